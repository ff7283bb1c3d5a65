#pragma once
// Typing into a line edit as the user does: Ctrl+A first, so the text goes
// over everything the box showed, then key by key, letters outside ASCII as
// a keyboard layout sends them.
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace testsupport {

inline void TypeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        if (c.unicode() < 0x80) QTest::keyClick(edit, char(c.unicode()));
        else QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace testsupport
