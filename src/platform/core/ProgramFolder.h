#pragma once
// The program's own folder: a per-user writable folder that holds the calendar
// database, templates, language files, dictionaries and the scratch folder.
//   $MORVANTA_HOME when set, else $XDG_DATA_HOME/Morvanta (~/.local/share/Morvanta).
// Read-only shipped data lives in share/morvanta beside the binary's prefix
// ($MORVANTA_SHARE overrides it). When the program folder does not exist at all,
// the first start creates it from the shipped data.
#include <QString>
#include <QStringList>

namespace ProgramFolder {

// Absolute path without a trailing separator.
QString Path();
// A file or folder inside the program folder ("Templates/export.tdb").
QString FilePath(const QString& relative);
// The scratch folder "TmpFiles" inside the program folder.
QString TmpFolder();
// Creates the scratch folder when it is missing, for this user alone (0700,
// whatever the umask; a looser existing one is narrowed). Its path, or empty
// when it cannot be made.
QString MakeTmpFolder();
// The shipped read-only data folder.
QString ShareDir();
// Where the system keeps Hunspell dictionaries ($MORVANTA_HUNSPELL_DIR overrides).
QString SystemDictionaryDir();

enum class SeedResult { AlreadyThere, Seeded, Failed };

// Creates the program folder from the shipped data when it does not exist yet.
// The copy is assembled in a sibling folder and renamed into place, so a failed
// first start never leaves a half-filled folder behind. An existing folder is
// never touched. On failure, *error says why. Every call first removes the
// staging folders of earlier starts whose process is gone (killed mid-copy).
SeedResult EnsureExists(QString* error = nullptr);

// The Hunspell pairs copied into "Dictionaries" on the first start.
QStringList SeededDictionaries();

} // namespace ProgramFolder
