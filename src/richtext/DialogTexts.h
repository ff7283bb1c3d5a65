#pragma once
// The texts of the rich-text dialogs, read from the language file by section
// and key, the key itself where the file has none.
#include "app/language/LocalizationFunctions.h"

#include <QString>

inline QString DialogText(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

// As the file holds it (TranslateRaw: no line-break conversion).
inline QString RawDialogText(const char* section, const char* key)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}
