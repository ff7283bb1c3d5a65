/*
 * Turns short text literals into times, ranges, recurrence descriptions and posted events, and
 * turns query results back into text, so a test states its input and its expectation in one
 * notation. The recurrence builders return plain values and nest: EndAfter(Weekly(1, days), 3) is
 * a weekly pattern with an end. The Post helpers fill an event that the storage created and then
 * post it. Starts queries the same storage with a Range and formats the result with Text.
 */
#pragma once
// Small builders shared by the scheduler tests.
#include "platform/scheduler/SchedulerStorage.h"

#include <QStringList>
#include <memory>

namespace schedtest {

// "2024-01-07" or "2024-01-07 10:30" (local wall-clock).
inline TDateTime At(const char* text)
{
    const QString s = QString::fromLatin1(text);
    // Fields are cut at fixed positions and the separators are not looked at, so month, day and
    // hour need their leading zero.
    const TDateTime day = TDateTime::FromDate(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    // Text shorter than 16 characters counts as a date alone, and characters after the 16th are
    // ignored.
    if (s.size() < 16) return day;
    return day.AddMs(s.mid(11, 2).toInt() * TDateTime::MsPerHour + s.mid(14, 2).toInt() * TDateTime::MsPerMinute);
}

// Date and time formatted apart: wall-clock times inside a daylight-saving
// gap are real times here.
inline QString Text(TDateTime t)
{
    return t.Date().toString(QStringLiteral("yyyy-MM-dd ")) + t.Time().toString(QStringLiteral("HH:mm"));
}

// The days from `first` to `last` as every range query of the program asks
// for them: from the first midnight plus 1 ms to 23:59:59.999 of the last day.
struct Range {
    TDateTime start, finish;
};
inline Range Days(const char* first, const char* last)
{
    // An event ending exactly at the first midnight finishes before this range starts, and one
    // starting at the midnight after the last day begins after it.
    return {At(first).AddMs(1), At(last).AddDays(1).AddMs(-1)};
}

inline TRecurrenceInfo Daily(int every)
{
    TRecurrenceInfo r;
    r.Recurrence = TRecurrence::Daily;
    r.DayType = TDayType::EveryDay;
    r.Periodicity = every;
    return r;
}
inline TRecurrenceInfo EveryWeekday()
{
    TRecurrenceInfo r = Daily(1);
    r.DayType = TDayType::Weekday;
    return r;
}
inline TRecurrenceInfo Weekly(int every, TWeekDays days)
{
    TRecurrenceInfo r;
    r.Recurrence = TRecurrence::Weekly;
    r.Periodicity = every;
    r.OccurDays = days;
    return r;
}
inline TRecurrenceInfo MonthlyDay(int every, int day)
{
    TRecurrenceInfo r;
    r.Recurrence = TRecurrence::Monthly;
    r.Periodicity = every;
    r.DayType = TDayType::Day;
    r.DayNumber = day;
    return r;
}
inline TRecurrenceInfo MonthlyNth(int every, int ordinal, TDayType type)
{
    // The ordinal travels in DayNumber; DayType alone tells "the 2nd Tuesday" from "day 2".
    TRecurrenceInfo r = MonthlyDay(every, ordinal);
    r.DayType = type;
    return r;
}
inline TRecurrenceInfo YearlyDay(int month, int day, int everyYears = 1)
{
    TRecurrenceInfo r;
    r.Recurrence = TRecurrence::Yearly;
    // For yearly patterns Periodicity holds the month. YearlyDay(6, 15, 2) gives Periodicity 6,
    // YearPeriodicity 2, DayNumber 15.
    r.Periodicity = month;
    r.YearPeriodicity = everyYears;
    r.DayType = TDayType::Day;
    r.DayNumber = day;
    return r;
}
inline TRecurrenceInfo YearlyNth(int month, int ordinal, TDayType type)
{
    TRecurrenceInfo r = YearlyDay(month, ordinal);
    r.DayType = type;
    return r;
}
inline TRecurrenceInfo EndAfter(TRecurrenceInfo r, int count)
{
    r.Count = count;
    return r;
}
inline TRecurrenceInfo EndOn(TRecurrenceInfo r, TDateTime lastDay)
{
    // Count 0 marks an end by date; the default of -1 means no end.
    r.Count = 0;
    r.Finish = lastDay;
    return r;
}

inline TSchedulerEvent* PostPattern(TSchedulerStorage& storage, TDateTime start, TDateTime finish,
                                    const TRecurrenceInfo& info, const QString& resourceID = QString())
{
    auto event = storage.CreateEvent();
    event->SetStart(start);
    event->SetFinish(finish);
    event->SetEventType(TEventType::Pattern);
    event->SetRecurrenceInfo(info);
    event->SetResourceID(resourceID);
    return storage.Post(event);
}

inline TSchedulerEvent* PostSingle(TSchedulerStorage& storage, TDateTime start, TDateTime finish,
                                   const QString& resourceID = QString(), const QString& caption = QString())
{
    auto event = storage.CreateEvent();
    event->SetStart(start);
    event->SetFinish(finish);
    event->SetResourceID(resourceID);
    event->SetCaption(caption);
    return storage.Post(event);
}

// "start" of every listed event, in list order.
inline QStringList Starts(const TSchedulerStorage& storage, Range range, bool applyFilter = true)
{
    TSchedulerEventList list;
    storage.GetEvents(list, range.start, range.finish, applyFilter);
    QStringList out;
    for (const TSchedulerEvent* e : list) out << Text(e->Start());
    return out;
}

} // namespace schedtest
