#pragma once
// The XDG autostart entry that starts a program at logon:
// $XDG_CONFIG_HOME/autostart/<name>.desktop (XDG_CONFIG_HOME defaulting to
// ~/.config), a Desktop Entry of type Application whose Exec runs the
// executable and whose Path is its working folder.
#include "platform/core/PlatformText.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace Autostart {

// What the user is told when the entry cannot be written or removed.
inline constexpr TPlatformTextRow PathNotWritable{"Messages", "Autostart path not writable",
                                                  "The program path cannot be written into an autostart entry."};
inline constexpr TPlatformTextRow FolderNotCreated{"Messages", "Autostart folder not created",
                                                   "Cannot create the folder \"%s\"."};
inline constexpr TPlatformTextRow NotWritten{"Messages", "Autostart entry not written", "Cannot write \"%s\": %s"};
inline constexpr TPlatformTextRow IsAFolder{"Messages", "Autostart entry is a folder", "\"%s\" is a folder."};
inline constexpr TPlatformTextRow NotDeleted{"Messages", "Autostart entry not deleted", "Cannot delete \"%s\": %s"};
inline constexpr std::array Texts{PathNotWritable, FolderNotCreated, NotWritten, IsAFolder, NotDeleted};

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
                TPlatformMessage* error = nullptr);
// Removes the entry when it exists (a link is removed, not its target).
bool RemoveEntry(const QString& name, TPlatformMessage* error = nullptr);
// Whether the entry exists as a file.
bool EntryExists(const QString& name);

} // namespace Autostart
