#pragma once
// Month and weekday names as calendar headings and captions show them: the
// locale's name with a capital first letter. Some languages write the names in
// lower case ("декабрь", "пн"); standing alone as a heading they start with a
// capital, as in English.
#include <QLocale>
#include <QString>
#include <QStringList>

inline QString CalendarName(const QString& name)
{
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

// The seven weekday names of the locale as headings, Monday first.
inline QStringList CalendarDayNames(const QLocale& locale, QLocale::FormatType format)
{
    QStringList names;
    for (int day = 1; day <= 7; ++day) names << CalendarName(locale.dayName(day, format));
    return names;
}
