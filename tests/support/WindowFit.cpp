#include "support/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace testsupport {

namespace {

// "QLabel dateLabel in GoToDateFrm" names the control in a message.
QString describe(const QWidget* widget)
{
    QString name = widget->objectName();
    if (name.isEmpty()) {
        // The nearest named parent tells where an unnamed control sits.
        for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
            if (!p->objectName().isEmpty()) {
                name = QStringLiteral("(unnamed, in %1)").arg(p->objectName());
                break;
            }
        }
    }
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// The text as shown, without accelerator markers.
QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString sizeProblem(const QWidget* widget, const QString& text, QSize needed, QSize has)
{
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(describe(widget), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(has.width())
        .arg(has.height());
}

void checkLabel(const QLabel* label, QStringList& problems)
{
    const QString text = label->text();
    if (text.isEmpty()) return;
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            problems << sizeProblem(label, text, QSize(label->width(), needed), label->size());
        return;
    }
    const QSize needed = label->minimumSizeHint();
    if (needed.width() > label->width() || needed.height() > label->height())
        problems << sizeProblem(label, text, needed, label->size());
}

void checkButton(const QAbstractButton* button, QStringList& problems)
{
    if (button->text().isEmpty()) return;
    const QSize needed = button->sizeHint();
    if (needed.width() > button->width() || needed.height() > button->height())
        problems << sizeProblem(button, button->text(), needed, button->size());
}

void checkGroupBox(const QGroupBox* group, QStringList& problems)
{
    if (group->title().isEmpty()) return;
    const QSize needed = group->minimumSizeHint();
    if (needed.width() > group->width())
        problems << sizeProblem(group, group->title(), needed, group->size());
}

void checkTabBar(const QTabBar* bar, QStringList& problems)
{
    const QRect shown = bar->rect();
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const QString text = shownText(bar->tabText(i));
        const QRect tab = bar->tabRect(i);
        if (!shown.contains(tab)) {
            problems << QStringLiteral("%1: tab \"%2\" lies outside the bar").arg(describe(bar), text);
            continue;
        }
        int needed = bar->fontMetrics().horizontalAdvance(text) + space;
        if (!bar->tabIcon(i).isNull()) needed += bar->iconSize().width();
        if (needed > tab.width())
            problems << sizeProblem(bar, text, QSize(needed, tab.height()), tab.size());
    }
}

void checkHeader(const QHeaderView* header, QStringList& problems)
{
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = text;
        option.section = logical;
        option.orientation = header->orientation();
        option.fontMetrics = header->fontMetrics();
        const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        const int has = header->sectionSize(logical);
        if (header->orientation() == Qt::Horizontal ? needed.width() > has : needed.height() > has)
            problems << sizeProblem(header, text, needed,
                                    header->orientation() == Qt::Horizontal ? QSize(has, header->height())
                                                                            : QSize(header->width(), has));
    }
}

} // namespace

QStringList TextFitProblems(QWidget* window)
{
    QStringList problems;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(window) && widget != window) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) checkLabel(label, problems);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) checkButton(button, problems);
        else if (auto* group = qobject_cast<QGroupBox*>(widget)) checkGroupBox(group, problems);
        else if (auto* bar = qobject_cast<QTabBar*>(widget)) checkTabBar(bar, problems);
        else if (auto* header = qobject_cast<QHeaderView*>(widget)) checkHeader(header, problems);
    }
    return problems;
}

QString ScreenFitProblem(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) return QStringLiteral("%1 has no screen").arg(describe(window));
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (area.contains(frame)) return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 does not fit the screen's %6,%7 %8x%9")
        .arg(describe(window))
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

QStringList WindowFitProblems(QWidget* window)
{
    if (!window->isVisible()) window->show();
    QApplication::processEvents();
    QStringList problems;
    const QString screen = ScreenFitProblem(window);
    if (!screen.isEmpty()) problems << screen;
    problems << TextFitProblems(window);
    // Each page of a paged window in turn, then the page it showed.
    auto eachPage = [&](auto* pages) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (i == shown) continue;
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            problems << TextFitProblems(window);
        }
        pages->setCurrentIndex(shown);
        QApplication::processEvents();
    };
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (tabs->isVisibleTo(window)) eachPage(tabs);
    // A tab widget's own page stack was walked with its tabs.
    for (QStackedWidget* pages : window->findChildren<QStackedWidget*>())
        if (pages->isVisibleTo(window) && !qobject_cast<QTabWidget*>(pages->parentWidget())) eachPage(pages);
    problems.removeDuplicates();
    return problems;
}

} // namespace testsupport
