#pragma once
// How every date box of the program shows and reads a date: the locale's
// short date with the year always in four digits, and typed text read in the
// locale's order of day, month and year whatever the separators ("7/4/2027",
// "07.04.27", "07042027"), with the month as a number or a name ("4 Jul
// 2027") and the year in any length: one or two digits are the year nearest
// to today in that century (26 is 2026, 99 is 1999 in 2026). Text that is
// none of these reads as no date, never as some other date.
#include "platform/core/SystemLocale.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace datetext {

// The locale's short date format with a four-digit year; by default the
// system's, whatever the interface language.
QString ShortDateFormat(const QLocale& locale = SystemLocale());
// The locale's short time format; by default the system's.
QString ShortTimeFormat(const QLocale& locale = SystemLocale());

struct TTypedDate
{
    QDate date;
    std::optional<QTime> time; // when a time of day followed the date
};

// Reads a typed date, optionally followed by a time of day ("18:00",
// "6:00 PM"), in the order of the locale's short date (by the system's locale
// the program passes); month names and AM/PM are read in that locale, in the
// interface language and in English. nearYear is the year a one- or
// two-digit year is taken near.
std::optional<TTypedDate> ReadTypedDate(const QString& text, const QLocale& locale, int nearYear);

} // namespace datetext
