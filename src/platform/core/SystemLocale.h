#pragma once
// The locale of the user's system settings, apart from the interface language.
// The interface language makes its own locale the default one (month and day
// names, Qt's texts), but the order of day, month and year, the time format
// and the first day of the week stay the system's: an English interface on a
// Russian system still reads "03.04.2026" as 3 April.
#include <QLocale>
#include <QString>

#include <optional>

// The system's locale: the one remembered by RememberSystemLocale, else the
// default locale (nothing has replaced it yet).
QLocale SystemLocale();
// Remembers the system's locale before a language's locale replaces the
// default; nullopt forgets it (the default is the system's again).
void RememberSystemLocale(const std::optional<QLocale>& locale);

// The system's date format (QLocale::ShortFormat, LongFormat) with the
// locale's quoted words left out where they would mix two languages.
QString SystemDateFormat(QLocale::FormatType type);
QString SystemTimeFormat(QLocale::FormatType type);

// A date or time in the system's format with the interface language's words.
QString SystemDateText(const QDate& date, QLocale::FormatType type = QLocale::ShortFormat);
QString SystemTimeText(const QTime& time, QLocale::FormatType type = QLocale::ShortFormat);
