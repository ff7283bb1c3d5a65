#pragma once
// The hot-key capture box: a read-only text box that shows the key the user
// presses as a hot-key text ("F1" to "F12", or "Ctrl+Alt+" and a digit or a
// capital letter). The grammar works on the classic virtual key codes; the
// box maps Qt's keys onto them.
#include <QLineEdit>
#include <QString>

// The text after a key goes down: Backspace (8) and Delete (46) empty it,
// F1 to F12 (112 to 123) give "F1" to "F12", any other key "Ctrl+Alt+" with
// the key's character appended for 0-9 (48 to 57) and A-Z (65 to 90).
// Modifier state plays no part.
QString HotKeyTextAfterKeyDown(int virtualKey);
// The text after any key comes up: a bare "Ctrl+Alt+" is emptied.
QString HotKeyTextAfterKeyUp(const QString& text);

// The virtual key code of a Qt key event's key. Keypad keys, keys beyond F12
// and keys without a classic code give codes outside the ranges above (or 0).
int VirtualKeyOf(int qtKey, bool keypad);

class THotKeyBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit THotKeyBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
