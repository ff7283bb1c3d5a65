#pragma once
// Translation of interface texts from the current language file. English is
// built in: every read takes the English text as its default, and while no
// language file is loaded every text stays English.
#include "app/language/ProgramTexts.h"
#include "platform/core/IniFile.h"

#include <QLocale>
#include <QString>
#include <memory>

// The reader of the current language file; null until the main window has
// built its Language menu (early start-up), then always set.
TIniFile* LanguageFile();
void SetLanguageFile(std::unique_ptr<TIniFile> file);

// The name of the current language as the Language menu shows it; "English"
// until a language is chosen.
QString LanguageName();
void SetLanguageName(const QString& name);

// The value of a key, or the default; "#n#r" becomes a line break.
QString Translate(const QString& section, const QString& key, const QString& defaultText);
// The value as the file holds it (no line-break conversion); the default while
// no language file is loaded.
QString TranslateRaw(const QString& section, const QString& key, const QString& defaultText);
// The same by section and key as a window's code names them: `english`, else
// the key itself, where the file has none.
inline QString LanguageText(const char* section, const char* key, const char* english = nullptr)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english ? english : key));
}
inline QString RawLanguageText(const char* section, const char* key)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}
QString ConvertLineBreaks(const QString& text);
QString EnsureColon(const QString& text);
QString EnsureEllipsis(const QString& text);

// The text of a message box: section "Messages", the box's key, English default.
// The first "%s" is replaced by arg literally (never used as a format string).
QString MessageText(const QString& key, const QString& englishText, const QString& arg = QString());

// The same reads for a row of the program's text table (ProgramTexts.h), which
// is where the program's own texts live.
QString Translate(TText text);
QString TranslateRaw(TText text);
QString MessageText(TText text, const QString& arg = QString());
// With two values: the first "%s" gets arg, the next one arg2, both literally.
QString MessageText(TText text, const QString& arg, const QString& arg2);
// The name of a file kind in a file dialog's filter ("Pictures", "All
// files"), read from section "Text Editor Miscellaneous".
QString FilterText(const char* english);
// A language with its country, "English (United States)", in the chosen
// language (section "Languages").
QString LocaleTitle(const QLocale& locale);
// The row's English text.
QString EnglishText(TText text);
