#pragma once
// The XDG autostart entry that starts a program at logon:
// $XDG_CONFIG_HOME/autostart/<name>.desktop (XDG_CONFIG_HOME defaulting to
// ~/.config), a Desktop Entry of type Application whose Exec runs the
// executable and whose Path is its working folder.
#include <QByteArray>
#include <QString>

namespace Autostart {

QString EntryPath(const QString& name);

// One Exec argument quoted by the Desktop Entry rules: in double quotes, with
// '"', '`', '$' and '\' escaped by a backslash and '%' doubled. The result is
// still to be escaped as a string value (EscapeValue).
QString QuoteExecArgument(const QString& argument);
// A string value of an entry: '\' doubled, newline, tab and carriage return as
// \n, \t, \r, and a leading blank as \s.
QString EscapeValue(const QString& value);

// The whole entry. Empty when a path holds a character no entry can carry
// (a control character other than newline, tab and carriage return).
QByteArray EntryText(const QString& name, const QString& executable, const QString& workingFolder);

// Writes the entry atomically (an existing one is replaced); on failure
// *error says why and the old entry, if any, is unchanged.
bool WriteEntry(const QString& name, const QString& executable, const QString& workingFolder,
                QString* error = nullptr);
// Removes the entry when it exists (a link is removed, not its target).
bool RemoveEntry(const QString& name, QString* error = nullptr);
// Whether the entry exists as a file.
bool EntryExists(const QString& name);

} // namespace Autostart
