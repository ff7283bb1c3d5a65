#include "platform/ui/HeldEscape.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class THeldEscapeFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape) return false;
        const QObject* window = windowOf(watched);
        if (!window) return false;
        const quint64 time = key->timestamp();
        if (type == QEvent::KeyRelease) {
            if (time != 0) m_releaseTime = time;
            return false;
        }
        // The X server repeats a held key as a release and a press stamped
        // with the same time. (Qt's own mark of a repeat is not used: it is
        // set only when Qt sees both events at once, and stays set when the
        // key came up while no window of the program had the focus.)
        if (time == 0 || time != m_releaseTime) {
            // The key went down here: its repeats belong to this window.
            if (type == QEvent::KeyPress) m_downIn = window;
            return false;
        }
        // A repeat of a press made in another window, or in one gone since.
        return window != m_downIn;
    }

private:
    // The window a key event is for: the platform window it came to, or the
    // window of the widget it is passed on to.
    static const QObject* windowOf(const QObject* receiver)
    {
        if (!receiver) return nullptr;
        if (receiver->isWindowType()) return receiver;
        if (!receiver->isWidgetType()) return nullptr;
        const QWidget* top = static_cast<const QWidget*>(receiver)->window();
        return top ? top->windowHandle() : nullptr;
    }

    QPointer<const QObject> m_downIn;
    quint64 m_releaseTime = 0;
};

} // namespace

void KeepHeldEscapeInItsWindow()
{
    static QPointer<THeldEscapeFilter> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed) return;
    installed = new THeldEscapeFilter(app);
    app->installEventFilter(installed);
}
