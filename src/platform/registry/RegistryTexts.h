/*
 * Defines constant rows of a section, a key and an English text, and gathers them into two arrays.
 * Whole messages quote the settings file or folder, and several take a second value that says why.
 * The rows after them supply such values, so they read as fragments without a full stop: the
 * surrounding message already has one. ProblemAtLine is shaped to wrap a damage row before the
 * result goes into Damaged. The arrays copy the rows, so they stand last, and a new row reaches
 * them only when its name is added there.
 */
#pragma once
// What the settings store tells the user about its file, as rows of the
// language files (section "Messages"); "%s" marks each value.
#include "platform/core/PlatformText.h"

#include <array>

namespace RegistryTexts {

// Two values, in this order: the path, then the reason. The reason lands just before the full
// stop, so it must not bring its own.
inline constexpr TPlatformTextRow CannotLock{"Messages", "Settings file lock",
                                             "Cannot lock the settings file \"%s\": %s."};
// Takes the path alone; a second value would have no mark to fill.
inline constexpr TPlatformTextRow UnreadableNotChanged{"Messages", "Settings file unreadable not changed",
                                                       "The settings file \"%s\" cannot be read, so it is not changed."};
inline constexpr TPlatformTextRow CannotCreateFolder{"Messages", "Settings folder not created",
                                                     "Cannot create the settings folder \"%s\"."};
inline constexpr TPlatformTextRow Damaged{
    "Messages", "Settings file damaged",
    "The settings file \"%s\" is damaged (%s). The settings that could be read are used; the damaged file is kept "
    "as a copy beside it when settings are next saved."};
// Unlike Damaged, this promises no partial use of the file: it tells the user that saving stays
// blocked until reading works.
inline constexpr TPlatformTextRow CannotRead{
    "Messages", "Settings file unreadable",
    "Cannot read the settings file \"%s\": %s. Settings cannot be saved until it can be read."};
inline constexpr TPlatformTextRow CannotKeepCopy{
    "Messages", "Settings file copy not kept",
    "Cannot keep a copy of the damaged settings file \"%s\" (%s), so it is not changed."};
inline constexpr TPlatformTextRow TooManyCopies{
    "Messages", "Settings file copies",
    "Too many copies of damaged settings files beside \"%s\"; it is not changed."};
inline constexpr TPlatformTextRow CannotSave{"Messages", "Settings file not saved",
                                             "Cannot save the settings file \"%s\": %s."};

// The reasons and the damage found, the values of the texts above.
inline constexpr TPlatformTextRow ChangedWhileSaved{"Messages", "Settings file changed while saved",
                                                    "it was changed by another program while it was saved"};
inline constexpr TPlatformTextRow NotRegularFile{"Messages", "Settings file not regular",
                                                 "it is not a regular file"};
// The text supplies the unit, so the value is a bare number of megabytes: 8 gives "larger than 8
// MB".
inline constexpr TPlatformTextRow TooLarge{"Messages", "Settings file too large",
                                           "the file is larger than %s MB; the rest is ignored"};
// The value is a count: 3 gives "3 more".
inline constexpr TPlatformTextRow MoreProblems{"Messages", "Settings file more problems", "%s more"};
inline constexpr TPlatformTextRow ProblemAtLine{"Messages", "Settings file problem at line", "line %s: %s"};
// From here on the rows take no value, and each one is also listed in Problems.
inline constexpr TPlatformTextRow HalfCharacter{"Messages", "Settings file half character",
                                                "the file ends in half a character"};
inline constexpr TPlatformTextRow EmptyFile{"Messages", "Settings file empty", "the file is empty"};
inline constexpr TPlatformTextRow NotHeader{"Messages", "Settings file no header", "not a settings file header"};
inline constexpr TPlatformTextRow UnrecognisedLine{"Messages", "Settings file unrecognised line",
                                                   "unrecognised line"};
inline constexpr TPlatformTextRow LineTooLong{"Messages", "Settings file line too long", "line too long"};
inline constexpr TPlatformTextRow NotText{"Messages", "Settings file not text", "not text"};
inline constexpr TPlatformTextRow BadValue{"Messages", "Settings file bad value", "bad value"};
inline constexpr TPlatformTextRow ValueOutsideKey{"Messages", "Settings file value outside key",
                                                  "value outside any key"};
// Keep the second half in step with the reader: it tells the user that the values under such a
// header are dropped, as the next three rows do.
inline constexpr TPlatformTextRow BadKeyHeader{"Messages", "Settings file bad key header",
                                               "bad key header; its values are skipped"};
inline constexpr TPlatformTextRow KeyDeletion{"Messages", "Settings file key deletion",
                                              "key deletion entry; its values are skipped"};
inline constexpr TPlatformTextRow KeyOutsideRoot{"Messages", "Settings file key outside root",
                                                 "key outside HKEY_CURRENT_USER; its values are skipped"};
inline constexpr TPlatformTextRow BadKeyName{"Messages", "Settings file bad key name",
                                             "bad key name; its values are skipped"};

// The damage a reading finds, as the reader words it (English).
inline constexpr std::array Problems{HalfCharacter, EmptyFile,   NotHeader,       UnrecognisedLine,
                                     LineTooLong,   NotText,     BadValue,        ValueOutsideKey,
                                     BadKeyHeader,  KeyDeletion, KeyOutsideRoot,  BadKeyName};

// Every text of the store, for the language files.
inline constexpr std::array All{CannotLock,     UnreadableNotChanged, CannotCreateFolder, Damaged,
                                CannotRead,     CannotKeepCopy,       TooManyCopies,      CannotSave,
                                ChangedWhileSaved, NotRegularFile,    TooLarge,           MoreProblems,
                                ProblemAtLine,  HalfCharacter,        EmptyFile,          NotHeader,
                                UnrecognisedLine, LineTooLong,        NotText,            BadValue,
                                ValueOutsideKey, BadKeyHeader,        KeyDeletion,        KeyOutsideRoot,
                                BadKeyName};

} // namespace RegistryTexts
