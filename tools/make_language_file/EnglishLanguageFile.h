#pragma once
// The text of "Language/English.mrln": every row of the program's text table,
// grouped by section in the order the sections first appear, one
// "key=English text" line each, as UTF-8 without a byte-order mark.
#include "app/language/ProgramTexts.h"

#include <QByteArray>
#include <QString>

#include <span>

// Empty, with *error set, when a row cannot be written so that the language
// file reader gives back exactly its English text (a key with "=" or blanks
// at its ends, a value with blanks at its ends or longer than a value may be,
// a key given twice in one section).
QByteArray EnglishLanguageFile(std::span<const TProgramText> rows, QString* error);
