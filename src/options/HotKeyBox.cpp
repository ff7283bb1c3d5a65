/*
 * Turns key events into hot-key text, with the shown text as the sole state between events. A
 * press goes through VirtualKeyOf and HotKeyTextAfterKeyDown; a release passes the shown text
 * through HotKeyTextAfterKeyUp, which drops a prefix that got no character. Both handlers emit
 * textEdited themselves, since setText does not.
 */
#include "options/HotKeyBox.h"

#include <QKeyEvent>

namespace {
const QString CtrlAlt = QStringLiteral("Ctrl+Alt+");
} // namespace

QString HotKeyTextAfterKeyDown(int vk)
{
    if (vk == 8 || vk == 46) return {};
    // Code 112 gives 112 - 111 = 1, so "F1"; 123 gives "F12".
    if (vk >= 112 && vk <= 123) return QStringLiteral("F") + QString::number(vk - 111);
    if ((vk >= 48 && vk <= 57) || (vk >= 65 && vk <= 90)) return CtrlAlt + QChar(vk);
    return CtrlAlt;
}

QString HotKeyTextAfterKeyUp(const QString& text) { return text == CtrlAlt ? QString() : text; }

int VirtualKeyOf(int key, bool keypad)
{
    // Must precede the plain digit test. Keypad 5 becomes 101, outside 48 to 57, so it yields the
    // bare prefix, which its release clears.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0); // the keypad's own codes
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return keypad ? 110 : 46;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    default: return 0;
    }
}

THotKeyBox::THotKeyBox(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
}

void THotKeyBox::keyPressEvent(QKeyEvent* event)
{
    // Tab keeps moving the focus, so the dialog stays usable from the keyboard.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = HotKeyTextAfterKeyDown(VirtualKeyOf(event->key(), event->modifiers() & Qt::KeypadModifier));
    if (text != this->text()) {
        setText(text);
        Q_EMIT textEdited(text);
    }
    event->accept();
}

void THotKeyBox::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can send repeated releases; acting on them would make the prefix flicker.
    if (event->isAutoRepeat()) return;
    const QString text = HotKeyTextAfterKeyUp(this->text());
    if (text != this->text()) {
        setText(text);
        Q_EMIT textEdited(text);
    }
    event->accept();
}
