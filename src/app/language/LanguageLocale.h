#pragma once
// The locale that goes with the interface language: month and weekday names,
// date formats and Qt's own texts (standard buttons, file dialogs) follow the
// language file the user chose, not only the system's settings.
#include <QLocale>
#include <QString>

// The locale of a language file's name ("Russian", "Deutsch"): the language
// whose English or native name it is, in the user's territory where the two go
// together, else in the language's main one. The user's own locale for English
// under an English (or C) locale, for the user's own language, and for a name
// that is no language.
QLocale LanguageLocale(const QString& languageName, const QLocale& userLocale);

// The user's locale: the default locale as it was before a language's own
// locale took its place.
QLocale UserLocale();

// Makes the language's locale the default one (every QLocale() and every
// widget without a locale of its own follows it, and open widgets are told)
// and installs Qt's own translation for it ("qtbase_<language>.qm" from Qt's
// translations folder) while it is not English. Back to the user's locale,
// without a translation, for English and for names that are no language.
void UseLanguageLocale(const QString& languageName);
