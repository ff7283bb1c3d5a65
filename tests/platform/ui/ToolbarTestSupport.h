/*
 * Builds a small window with toolbars for tests and acts on modal windows while their exec blocks
 * the caller. TBarWindow hands its window, both bars and a way to add more to a TToolbarOwner, so
 * the code being tested changes the same layout that Order reads back. WhenUp must be called
 * before the modal window opens, because its timer fires only while an event loop runs.
 */
#pragma once
// A plain window with two bars in a column, as the entry editor keeps them,
// and a place for the bars the user makes.
#include "platform/ui/ToolbarLayout.h"

#include <QAction>
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace toolbartest {

// Runs act on the modal window named `name` as soon as it is up (the caller
// then opens it and waits in its exec).
inline void WhenUp(const QString& name, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        // Stopping first keeps act from running twice if it starts an event loop of its own.
        // Deletion is deferred because the timer is still emitting and its connection holds act.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

struct TBarWindow
{
    TBarWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        for (const char* name : {"Cut", "Copy", "Paste", "Bold", "Italic", "Find"}) {
            auto* action = new QAction(QString::fromLatin1(name), &window);
            action->setObjectName(QString::fromLatin1(name));
            actions.append(action);
        }
        standard = new QToolBar(QStringLiteral("Standard"), &window);
        standard->setObjectName(QStringLiteral("StandardBar"));
        standard->addAction(action("Cut"));
        standard->addAction(action("Copy"));
        standard->addSeparator();
        standard->addAction(action("Paste"));
        format = new QToolBar(QStringLiteral("Format"), &window);
        format->setObjectName(QStringLiteral("FormatBar"));
        format->addAction(action("Bold"));
        format->addAction(action("Italic"));
        layout->addWidget(standard);
        layout->addWidget(format);
        layout->addStretch();
        owner.Window = &window;
        owner.Bars = {standard, format};
        owner.AddBar = [layout, this](const QString& caption) {
            auto* bar = new QToolBar(caption, &window);
            // The stretch is the last item, so count() - 1 puts the bar just above it: with two
            // bars the count is 3 and the new bar gets index 2.
            layout->insertWidget(layout->count() - 1, bar);
            return bar;
        };
    }
    QAction* action(const char* name) const
    {
        for (QAction* a : actions)
            if (a->objectName() == QLatin1String(name)) return a;
        return nullptr;
    }
    // The bars from top to bottom.
    QStringList Order() const
    {
        QStringList names;
        auto* layout = static_cast<QVBoxLayout*>(window.layout());
        // The stretch has no widget, so the cast gives null and it is skipped.
        for (int i = 0; i < layout->count(); ++i)
            if (auto* bar = qobject_cast<QToolBar*>(layout->itemAt(i)->widget())) names << bar->windowTitle();
        return names;
    }
    QToolBar* UserBar(const QString& caption) const
    {
        for (QToolBar* bar : OwnerToolbars(owner))
            if (IsUserToolbar(bar) && bar->windowTitle() == caption) return bar;
        return nullptr;
    }

    // Owns the actions and bars as their parent. Being declared first it is destroyed last, after
    // the owner that points to them.
    QWidget window;
    QList<QAction*> actions;
    QToolBar* standard = nullptr;
    QToolBar* format = nullptr;
    TToolbarOwner owner;
};

// "-" stands for the separator. Both lists must follow the order in which the constructor adds the
// actions.
inline const QStringList kStandardBuiltIn = {"Cut", "Copy", "-", "Paste"};
inline const QStringList kFormatBuiltIn = {"Bold", "Italic"};

} // namespace toolbartest
