#include "platform/desktop/KeyboardState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QKeyEvent>

KeyboardState& KeyboardState::Instance()
{
    // Never destroyed, like the application's own filters: it must watch
    // every key until the application ends.
    static KeyboardState* instance = [] {
        auto* state = new KeyboardState;
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(state);
        return state;
    }();
    return *instance;
}

void KeyboardState::SetOverwrite(bool overwrite)
{
    if (overwrite == m_overwrite) return;
    m_overwrite = overwrite;
    Q_EMIT OverwriteChanged(overwrite);
}

namespace {

// A widget the user types text into (an editable text box or editor) has the
// focus.
bool typingHasFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

bool KeyboardState::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A key event reaches the window first and then each widget it is passed
    // on to; counting it at the window counts each press once.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // A held key's repeats are not new presses; with a modifier the key is a
    // clipboard command, not the toggle. Where nothing is typed the key has
    // other uses (in the records list it adds an entry), so it leaves the
    // typing mode alone there.
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Insert && !key->isAutoRepeat()
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && typingHasFocus())
        SetOverwrite(!m_overwrite);
    Q_EMIT KeyActivity();
    return false;
}
