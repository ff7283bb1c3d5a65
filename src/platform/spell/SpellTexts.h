/*
 * Defines the spelling service's messages as constant rows and gathers them in the array All. A
 * row goes to SpellResult::Failure together with the values for its "%s" marks, so the marks must
 * agree in number and order with what the callers pass. Some rows are whole sentences; others are
 * only reasons, written in lower case without a full stop because they are set into
 * NotADictionary. A new row has to be entered in All as well.
 */
#pragma once
// What the spelling service tells the user about its files, as rows of the
// language files (section "Messages"); "%s" marks each value.
#include "platform/core/PlatformText.h"

#include <array>

namespace SpellTexts {

inline constexpr TPlatformTextRow FileMissing{"Messages", "Spelling file missing", "The file \"%s\" does not exist."};
// Used for a path that exists but is no regular file, such as a folder; a path that does not exist
// gets FileMissing before that.
inline constexpr TPlatformTextRow NotAFile{"Messages", "Spelling not a file", "\"%s\" is not a file."};
// Given both when the size is too large before opening and when reading brings more bytes than the
// limit.
inline constexpr TPlatformTextRow DictionaryTooLarge{"Messages", "Dictionary too large",
                                                     "The file \"%s\" is too large for a dictionary."};
// The second value is the system's error text, from a failed open or a failed read.
inline constexpr TPlatformTextRow FileUnreadable{"Messages", "Spelling file unreadable",
                                                 "The file \"%s\" cannot be read: %s."};
// The second value is the finished text of one of the reasons below, and the full stop here closes
// the sentence. A count of 5000 over 20 lines ends it with "it announces 5000 words but holds 20
// lines (the file may be cut short)."
inline constexpr TPlatformTextRow NotADictionary{"Messages", "Not a dictionary",
                                                 "The file \"%s\" is not a usable dictionary file: %s."};
// Load passes the word file's path, although the memory may run out on either file of the pair.
inline constexpr TPlatformTextRow NoMemory{"Messages", "Dictionary no memory",
                                           "There is not enough memory to load the dictionary \"%s\"."};
// The second value is the what() text of the exception that came out of Hunspell's constructor.
inline constexpr TPlatformTextRow NotLoaded{"Messages", "Dictionary not loaded",
                                            "The dictionary \"%s\" cannot be loaded: %s."};
inline constexpr TPlatformTextRow NoUserFile{"Messages", "User dictionary not given",
                                             "No user dictionary file was given."};
inline constexpr TPlatformTextRow UserUnreadable{"Messages", "User dictionary unreadable",
                                                 "The user dictionary \"%s\" cannot be read: %s."};
inline constexpr TPlatformTextRow UserTooLarge{"Messages", "User dictionary too large",
                                               "The user dictionary \"%s\" is too large."};
inline constexpr TPlatformTextRow UserNotText{"Messages", "User dictionary not text",
                                              "The user dictionary \"%s\" is not UTF-8 text."};
inline constexpr TPlatformTextRow NoUserDictionary{"Messages", "No user dictionary", "There is no user dictionary."};
inline constexpr TPlatformTextRow WordRefused{"Messages", "Word not added", "\"%s\" cannot be added to the dictionary."};
inline constexpr TPlatformTextRow UserUnwritable{"Messages", "User dictionary unwritable",
                                                 "The user dictionary \"%s\" cannot be written: %s."};
inline constexpr TPlatformTextRow ListTooLarge{"Messages", "Spelling list too large", "The file \"%s\" is too large."};
// Takes three values, with the reason before the line number.
inline constexpr TPlatformTextRow ListDamaged{"Messages", "Spelling list damaged",
                                              "The file \"%s\" is damaged: %s (line %s)."};
inline constexpr TPlatformTextRow NotAList{"Messages", "Not an auto-correct list",
                                           "The file \"%s\" is not an auto-correct list."};
inline constexpr TPlatformTextRow ListUnwritable{"Messages", "Spelling list unwritable",
                                                 "The file \"%s\" cannot be written: %s."};

// Why a dictionary file is not usable, the value of NotADictionary.
inline constexpr TPlatformTextRow NotText{"Messages", "Dictionary not text", "it is not a text file"};
// The name comes from the SET line or, after loading, from Hunspell's own report of the encoding.
inline constexpr TPlatformTextRow Encoding{"Messages", "Dictionary encoding", "its encoding \"%s\" is not supported"};
// The line number starts at 1 and counts blank lines and comments too, so it matches what a text
// editor shows.
inline constexpr TPlatformTextRow NotDirective{"Messages", "Dictionary not directive",
                                               "line %s is not an affix file directive"};
inline constexpr TPlatformTextRow LineNotText{"Messages", "Dictionary line not text", "line %s is not valid %s text"};
// A PFX or SFX header gets this when its count is not all digits or has more than nine. For the
// other tables only too many digits lead here, since a first line without a number is not treated
// as a header.
inline constexpr TPlatformTextRow BadCount{"Messages", "Dictionary bad count", "line %s has an invalid entry count"};
// The comparison is with all lines left in the file, not with the entries that really belong to
// the header.
inline constexpr TPlatformTextRow TooFewEntries{"Messages", "Dictionary too few entries",
                                                "line %s announces more entries than the file holds"};
// Also given for a file that holds nothing but white space or a byte order mark.
inline constexpr TPlatformTextRow Empty{"Messages", "Dictionary empty", "it is empty"};
// Covers a count of zero and one of more than nine digits, as well as a first line that is no
// number.
inline constexpr TPlatformTextRow NoWordCount{"Messages", "Dictionary no word count",
                                              "its first line is not a word count"};
// The second value leaves out the count line itself. The message comes only when the count exceeds
// twice the lines plus 100, so a roughly wrong count does not cause it.
inline constexpr TPlatformTextRow CutShort{"Messages", "Dictionary cut short",
                                           "it announces %s words but holds %s lines (the file may be cut short)"};
// Used for the word file when the affix file declares UTF-8; a bad line in the affix file itself
// gets LineNotText.
inline constexpr TPlatformTextRow NotUtf8{"Messages", "Dictionary not UTF-8", "it is not valid UTF-8 text"};

// Every text of the service, for the language files.
inline constexpr std::array All{FileMissing,    NotAFile,     DictionaryTooLarge, FileUnreadable, NotADictionary,
                                NoMemory,       NotLoaded,    NoUserFile,         UserUnreadable, UserTooLarge,
                                UserNotText,    NoUserDictionary, WordRefused,    UserUnwritable, NotText,
                                Encoding,       NotDirective, LineNotText,        BadCount,       TooFewEntries,
                                Empty,          NoWordCount,  CutShort,           NotUtf8,        ListTooLarge,
                                ListDamaged,    NotAList,     ListUnwritable};

} // namespace SpellTexts
