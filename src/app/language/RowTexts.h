/*
 * Defines message texts as named constants, each with a section, a key and an English wording, for
 * windows that take their texts by row and not through a TText. Code names the row it needs, and
 * the %s places in its wording are filled with values such as a path, a count or a system error.
 * Some rows are whole sentences and others are fragments meant to end another row's sentence. The
 * array at the end gathers the rows so that they can be walked as one list. Everything is an
 * inline constexpr constant, so including the header in several sources still gives one object for
 * each row.
 */
#pragma once
// Texts of the windows that are read by their rows and filled in through
// TPlatformMessage (PlatformText.h), each a row of the language files.
#include "platform/core/PlatformText.h"

#include <array>

namespace RowTexts {

// The print document window while it lays out a long document.
inline constexpr TPlatformTextRow LayingOutPages{"Print", "Laying out pages", "Laying out pages: %s% done"};
// Asked before a document or link is opened.
inline constexpr TPlatformTextRow ConfirmOpen{"Messages", "Open confirmation", "Do you want to open \"%s\"?"};
// The wallpaper without the calendar could not be written at exit.
inline constexpr TPlatformTextRow WallpaperNotWritten{
    "Messages", "Wallpaper not written",
    "The wallpaper \"%s\" cannot be written: %s. The desktop keeps showing the calendar."};


// Why a backup file could not be restored, shown under the restore's message.
inline constexpr TPlatformTextRow BackupNotRead{"Messages", "Backup file not read",
                                                "Cannot read the backup file \"%s\": %s"};
// A fragment, in lower case and without a full stop, because it reads as the second %s of
// BackupNotRead: Cannot read the backup file "x": it cannot be opened. The reasons down to
// BackupNotExtracted have the same form, and a translation has to fit that place too.
inline constexpr TPlatformTextRow BackupNotOpened{"Messages", "Backup file not opened", "it cannot be opened"};
// Variant of the row above for when an error text is at hand, so that no empty brackets appear
// without one.
inline constexpr TPlatformTextRow BackupNotOpenedError{"Messages", "Backup file not opened error",
                                                       "it cannot be opened (%s)"};
inline constexpr TPlatformTextRow BackupNotCabinet{"Messages", "Backup file not a cabinet",
                                                   "it is not a backup file"};
inline constexpr TPlatformTextRow BackupCut{"Messages", "Backup file cut",
                                            "it is shorter than the size recorded in it"};
inline constexpr TPlatformTextRow BackupDamaged{"Messages", "Backup file damaged", "it is damaged"};
// The count goes in as text through %s, not through a number format.
inline constexpr TPlatformTextRow BackupItemCount{"Messages", "Backup file item count",
                                                  "it holds %s items instead of one"};
inline constexpr TPlatformTextRow BackupItemName{"Messages", "Backup file item name",
                                                 "the name of the database in it is not allowed"};
// Names the folder that lacks the space, which need not be the one holding the backup file.
inline constexpr TPlatformTextRow BackupNoRoom{"Messages", "Backup file no room",
                                               "the folder \"%s\" has too little free space for the database in it"};
// Takes the target path first and the cause second; values have to be given in this order.
inline constexpr TPlatformTextRow BackupNotExtracted{"Messages", "Backup file not extracted",
                                                     "the database in it cannot be written to \"%s\" (%s)"};
// From here on the rows are sentences of their own and start with a capital.
inline constexpr TPlatformTextRow RestoreFolderNotMade{"Messages", "Restore folder not created",
                                                       "Cannot create the folder \"%s\"."};
inline constexpr TPlatformTextRow BackupDatabaseDamaged{"Messages", "Backup database damaged",
                                                        "The database in the backup is damaged: %s"};
inline constexpr TPlatformTextRow BackupDatabaseUnreadable{"Messages", "Backup database unreadable",
                                                           "The database in the backup cannot be read: %s"};
// "Calendar" is the table's real name in the database and not a word to translate, so it is
// written out in quotes.
inline constexpr TPlatformTextRow BackupNoCalendarTable{"Messages", "Backup database no table",
                                                        "The database in the backup has no table \"Calendar\"."};
inline constexpr TPlatformTextRow BackupNoColumn{"Messages", "Backup database no column",
                                                 "The table \"Calendar\" in the backup has no column \"%s\"."};
inline constexpr TPlatformTextRow RestoredFileMissing{"Messages", "Restored database missing",
                                                      "The extracted database \"%s\" is missing."};
inline constexpr TPlatformTextRow RestoredFileMode{"Messages", "Restored database permissions",
                                                   "Cannot set the permissions of \"%s\": %s"};
// The only row with three values: old name, new name and cause, in that order.
inline constexpr TPlatformTextRow RestoreRename{"Messages", "Restore rename", "Cannot rename \"%s\" to \"%s\": %s"};
inline constexpr TPlatformTextRow RestoredFileNotOpened{"Messages", "Restored database not opened",
                                                        "The restored database \"%s\" did not open."};

// Why an export could not be written.
inline constexpr TPlatformTextRow FileNotCreated{"Messages", "File not created", "Cannot create file \"%s\". %s"};
// The second %s follows a full stop, so the cause stands as its own sentence, unlike the causes
// after a colon above.
inline constexpr TPlatformTextRow FileNotWritten{"Messages", "File not written", "Cannot write file \"%s\". %s"};
inline constexpr TPlatformTextRow FileNotOpened{"Messages", "File not opened", "Cannot open file \"%s\". %s"};
inline constexpr TPlatformTextRow FileNotRead{"Messages", "File not read", "Cannot read file \"%s\". %s"};
// Concerns the file being read, while CalendarColumnMissing concerns the program's own calendar;
// the two are kept apart so that the user knows which side lacks the column.
inline constexpr TPlatformTextRow ImportColumnMissing{"Messages", "Import column missing",
                                                      "The table Calendar of the file has no column %s."};
inline constexpr TPlatformTextRow CalendarColumnMissing{"Messages", "Calendar column missing",
                                                        "The calendar has no column %s."};
inline constexpr TPlatformTextRow UnknownCodePage{"Messages", "Unknown code page", "Unknown code page %s."};
// A damaged auto-correct list put aside.
inline constexpr TPlatformTextRow ListKeptAs{"Messages", "Spelling list kept as", "It has been kept as \"%s\"."};
inline constexpr TPlatformTextRow CannotPrintTo{"Messages", "Cannot print to", "Cannot print to \"%s\"."};
inline constexpr TPlatformTextRow PictureNotLoaded{"Messages", "Picture not loaded", "Cannot load picture \"%s\". %s"};
// Same opening words as FileNotCreated but with a key of its own and no place for a cause.
inline constexpr TPlatformTextRow PictureNotSaved{"Messages", "Picture not saved", "Cannot create file \"%s\"."};
inline constexpr TPlatformTextRow NoRoomForCalendar{"Messages", "No room for calendar",
                                                    "The margins leave no room for the calendar on the page."};
inline constexpr TPlatformTextRow NoMonthChosen{"Messages", "No month chosen", "No month is chosen."};
inline constexpr TPlatformTextRow NoMemoryToScale{"Messages", "No memory to scale",
                                                  "Not enough memory to scale the picture."};
// For a code page that is named but cannot take the text; UnknownCodePage covers a number that is
// not recognised.
inline constexpr TPlatformTextRow CodePageConversion{"Messages", "Code page conversion",
                                                     "Cannot convert the text to code page %s."};

// Element type and length are deduced from the list, so a new row has to be added here by hand; a
// forgotten one still compiles and is simply absent from the array. The elements are copies of the
// rows, which is why the array stands after all of them. Its order differs from the definitions in
// places, for instance CodePageConversion follows UnknownCodePage, so find a row by its key and
// not by its index.
inline constexpr std::array All{LayingOutPages,        ConfirmOpen,         WallpaperNotWritten,
                                BackupNotRead,         BackupNotOpened,     BackupNotOpenedError, BackupNotCabinet,
                                BackupCut,             BackupDamaged,       BackupItemCount,
                                BackupItemName,        BackupNoRoom,        BackupNotExtracted,
                                RestoreFolderNotMade,  BackupDatabaseDamaged, BackupDatabaseUnreadable,
                                BackupNoCalendarTable, BackupNoColumn,      RestoredFileMissing,
                                RestoredFileMode,      RestoreRename,       RestoredFileNotOpened,
                                FileNotCreated,        FileNotWritten,      FileNotOpened,
                                FileNotRead,           ImportColumnMissing,
                                CalendarColumnMissing, UnknownCodePage,     CodePageConversion,
                                NoRoomForCalendar,     NoMonthChosen,       NoMemoryToScale,
                                CannotPrintTo,         PictureNotLoaded,    PictureNotSaved,
                                ListKeptAs};

} // namespace RowTexts
