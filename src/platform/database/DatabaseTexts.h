#pragma once
// What the database layer tells the user about a file, as rows of the
// language files (section "Messages"); "%s" marks each value. A failure is put
// into words when it is met: a database file is opened while the program runs
// in its chosen language.
#include "platform/core/PlatformText.h"

#include <array>

namespace DatabaseTexts {

inline constexpr TPlatformTextRow CannotOpen{"Messages", "Database file not opened",
                                             "Cannot open the database file \"%s\""};
inline constexpr TPlatformTextRow CannotOpenBecause{"Messages", "Database file not opened because",
                                                    "Cannot open the database file \"%s\": %s"};
inline constexpr TPlatformTextRow CannotCreate{"Messages", "Database file not created",
                                               "Cannot create the database file \"%s\": %s"};
inline constexpr TPlatformTextRow CannotLock{"Messages", "Database file not locked",
                                             "Cannot lock the database file \"%s\": %s"};
inline constexpr TPlatformTextRow InUseByPath{"Messages", "Database file in use",
                                              "The database file \"%s\" is in use by another user."};
inline constexpr TPlatformTextRow NotFound{"Messages", "Database file not found",
                                           "The database file \"%s\" was not found."};
inline constexpr TPlatformTextRow NotADatabaseFile{"Messages", "Not a database file", "\"%s\" is not a database file."};
inline constexpr TPlatformTextRow NoFileNamed{"Messages", "No database file named", "No database file was named."};
inline constexpr TPlatformTextRow WrongPassword{"Messages", "Database password wrong",
                                                "The password for the database file \"%s\" is missing or wrong."};
inline constexpr TPlatformTextRow CannotRun{"Messages", "Database statement not run",
                                            "Cannot run a statement on the database \"%s\""};
inline constexpr TPlatformTextRow CannotPrepare{"Messages", "Database statement not prepared",
                                                "Cannot prepare a statement on the database \"%s\""};
inline constexpr TPlatformTextRow TableMissing{"Messages", "Database table missing",
                                               "The table \"%s\" is missing in \"%s\"."};
inline constexpr TPlatformTextRow CannotCompact{"Messages", "Database file not compacted",
                                                "Cannot compact the database file \"%s\": %s"};

// Why SQLite refused, the second half of the texts above.
inline constexpr TPlatformTextRow InUse{"Messages", "Database reason in use", "the file is in use by another user"};
inline constexpr TPlatformTextRow NotADatabase{"Messages", "Database reason not a database",
                                               "the file is not a database"};
inline constexpr TPlatformTextRow Damaged{"Messages", "Database reason damaged", "the database file is damaged"};
inline constexpr TPlatformTextRow DiskFull{"Messages", "Database reason disk full", "the disk is full"};
// The damage SQLite finds in a file, in SQLite's own English words.
inline constexpr TPlatformTextRow Malformed{"Messages", "Database damage malformed", "database disk image is malformed"};
inline constexpr TPlatformTextRow NoDatabase{"Messages", "Database damage not a database", "file is not a database"};

// Every text of the layer, for the language files.
inline constexpr std::array All{CannotOpen,    CannotOpenBecause, CannotCreate, CannotLock,   InUseByPath,
                                NotFound,      NotADatabaseFile,  NoFileNamed,  WrongPassword, CannotRun,
                                CannotPrepare, CannotCompact,     InUse,        NotADatabase, Damaged,
                                DiskFull,      Malformed,         NoDatabase,   TableMissing};

// A row's text with its values, in the chosen language.
inline QString Text(const TPlatformTextRow& row, QList<TPlatformMessage> values = {})
{
    return TPlatformMessage(row, std::move(values)).Text();
}

} // namespace DatabaseTexts
