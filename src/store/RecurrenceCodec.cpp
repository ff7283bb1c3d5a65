/*
 * Translates a recurrence between the codes and numbers of a calendar record and the scheduler's
 * TRecurrenceInfo. Reading goes through RecurrenceFromRecord to ApplyRecurrenceValues, which
 * changes only the fields the record's codes decide. Writing goes through RecurrenceToRecord to
 * RecurrenceColumns, which leaves the columns a pattern does not use either zeroed or unset. The
 * two directions mirror each other, so a changed code or offset in one needs its counterpart in
 * the other.
 */
#include "store/RecurrenceCodec.h"

#include "platform/scheduler/SchedulerEvent.h"

namespace {

bool isWeekDayCode(int32_t dow) { return dow >= 1 && dow <= 7; }

// DOW 1 becomes day type value 4 and DOW 7 becomes 10; dayColumns takes the same 3 off again.
TDayType dayTypeOfDow(int32_t dow) { return TDayType(dow + 3); }

bool isWeekDayType(TDayType type) { return int(type) >= int(TDayType::Sunday) && int(type) <= int(TDayType::Saturday); }

TWeekDays weekDaysFromText(const QString& text)
{
    // Position i stands for day i, and any character but "1" leaves its day out: "0100010" gives
    // days 1 and 5. Shorter text leaves the remaining days off, and characters after the seventh
    // are ignored.
    TWeekDays days = 0;
    for (int i = 0; i < 7 && i < text.size(); ++i)
        if (text[i] == u'1') days |= weekdays::Of(i);
    return days;
}

QString weekDaysToText(TWeekDays days)
{
    QString text(7, u'0');
    for (int i = 0; i < 7; ++i)
        if (days & weekdays::Of(i)) text[i] = u'1';
    return text;
}

// The day rule of "32" and "42": the ordinal of a week day. A DOW outside
// Sunday..Saturday leaves the day type as it was.
void applyWeekDayOrdinal(const TRecurrenceValues& values, TRecurrenceInfo& info)
{
    if (isWeekDayCode(values.DOW)) info.DayType = dayTypeOfDow(values.DOW);
    info.DayNumber = values.W_NUM;
}

// The counterpart for "31"/"32" and "41"/"42": only the columns of the
// variant in use are written.
void dayColumns(const TRecurrenceInfo& info, TRecurrenceColumns& columns, const char* dayCode, const char* weekDayCode)
{
    if (info.DayType != TDayType::Day) {
        columns.Repeat = QLatin1String(weekDayCode);
        // A day type that is no single week day has no DOW code, so the column stays unset.
        if (isWeekDayType(info.DayType)) columns.DOW = int(info.DayType) - 3;
        columns.W_NUM = info.DayNumber;
    } else {
        columns.Repeat = QLatin1String(dayCode);
        columns.Day_M = info.DayNumber;
    }
}

} // namespace

void ApplyRecurrenceValues(const TRecurrenceValues& values, TRecurrenceInfo& info)
{
    // Count carries the kind of end as well: 1 or more is a number of occurrences, -1 is no end,
    // and 0 means the pattern runs until Finish. Any Per_Type other than "1" and "0", empty text
    // included, is read as an end date.
    if (values.Per_Type == u"1") {
        info.Count = values.Repeat_Count;
    } else if (values.Per_Type == u"0") {
        info.Count = -1;
    } else {
        info.Finish = values.Per_Date;
        info.Count = 0;
    }
    // The yearly codes below replace this with Month_Y, since a yearly pattern keeps its month in
    // Periodicity; the line therefore has to come before them.
    info.Periodicity = values.Count_Val;

    const QString& code = values.Repeat;
    if (code == u"11") {
        info.Recurrence = TRecurrence::Daily;
        info.DayType = TDayType::EveryDay;
    } else if (code == u"12") {
        info.Recurrence = TRecurrence::Daily;
        info.DayType = TDayType::Weekday;
    } else if (code == u"2") {
        info.Recurrence = TRecurrence::Weekly;
        info.OccurDays = weekDaysFromText(values.Week_Days);
    } else if (code == u"31") {
        info.Recurrence = TRecurrence::Monthly;
        info.DayType = TDayType::Day;
        info.DayNumber = values.Day_M;
    } else if (code == u"32") {
        info.Recurrence = TRecurrence::Monthly;
        applyWeekDayOrdinal(values, info);
    } else if (code == u"41") {
        info.Recurrence = TRecurrence::Yearly;
        info.YearPeriodicity = 1;
        info.DayType = TDayType::Day;
        info.DayNumber = values.Day_M;
        info.Periodicity = values.Month_Y;
    } else if (code == u"42") {
        info.Recurrence = TRecurrence::Yearly;
        info.YearPeriodicity = 1;
        applyWeekDayOrdinal(values, info);
        info.Periodicity = values.Month_Y;
    }
    // Any other code: a pattern with the kind and day values it already had.
}

TRecurrenceColumns RecurrenceColumns(const TRecurrenceInfo& info)
{
    TRecurrenceColumns columns;
    if (info.Count >= 1) {
        columns.Per_Type = QStringLiteral("1");
        columns.Repeat_Count = info.Count;
    } else if (info.Count == 0) {
        columns.Per_Type = QStringLiteral("2");
        columns.Per_Date = info.Finish;
    } else {
        columns.Per_Type = QStringLiteral("0");
    }
    // For a yearly pattern Periodicity is the month, which goes to Month_Y below, while Count_Val
    // is written as 0.
    if (info.Recurrence != TRecurrence::Yearly) columns.Count_Val = info.Periodicity;

    switch (info.Recurrence) {
    case TRecurrence::Daily:
        columns.Repeat = info.DayType == TDayType::EveryDay ? QStringLiteral("11") : QStringLiteral("12");
        columns.Week_Days = QStringLiteral(""); // written as empty text, never NULL
        columns.Day_M = columns.Month_Y = columns.W_NUM = columns.DOW = 0;
        break;
    case TRecurrence::Weekly:
        columns.Repeat = QStringLiteral("2");
        columns.Week_Days = weekDaysToText(info.OccurDays);
        columns.Day_M = columns.Month_Y = columns.W_NUM = columns.DOW = 0;
        break;
    case TRecurrence::Monthly:
        dayColumns(info, columns, "31", "32");
        columns.Week_Days = QStringLiteral("");
        columns.Month_Y = 0;
        break;
    case TRecurrence::Yearly:
        dayColumns(info, columns, "41", "42");
        columns.Month_Y = info.Periodicity;
        columns.Count_Val = 0;
        columns.Week_Days = QStringLiteral("");
        break;
    }
    return columns;
}

void RecurrenceFromRecord(TSchedulerEvent& event, const TRecurrenceValues& values, std::optional<TDateTime> dismissDate)
{
    if (values.Repeat == u"0") {
        event.SetEventType(TEventType::None);
        return;
    }
    event.SetEventType(TEventType::Pattern);
    // Starts from the event's present recurrence, so whatever the record does not decide survives,
    // such as Finish when the pattern ends after a count.
    TRecurrenceInfo info = event.RecurrenceInfo();
    ApplyRecurrenceValues(values, info);
    if (dismissDate) info.DismissDate = *dismissDate;
    event.SetRecurrenceInfo(info);
}

void RecurrenceToRecord(const TSchedulerEvent* event, TRecurrenceValues& values)
{
    // A missing event and a plain one both reset the whole record, so no column of an earlier
    // pattern remains.
    if (!event || event->EventType() == TEventType::None) {
        values = TRecurrenceValues();
        values.Repeat = QStringLiteral("0");
        values.Per_Type = QStringLiteral("0");
        values.Week_Days = QStringLiteral("");
        return;
    }
    const TRecurrenceColumns columns = RecurrenceColumns(event->RecurrenceInfo());
    values.Repeat = columns.Repeat;
    values.Per_Type = columns.Per_Type;
    // An unset column keeps what the record held: going from code "32" to "31" writes Day_M but
    // leaves the old W_NUM and DOW, which code "31" does not read.
    if (columns.Per_Date) values.Per_Date = *columns.Per_Date;
    if (columns.Repeat_Count) values.Repeat_Count = *columns.Repeat_Count;
    if (columns.Count_Val) values.Count_Val = *columns.Count_Val;
    if (columns.Week_Days) values.Week_Days = *columns.Week_Days;
    if (columns.Day_M) values.Day_M = *columns.Day_M;
    if (columns.Month_Y) values.Month_Y = *columns.Month_Y;
    if (columns.W_NUM) values.W_NUM = *columns.W_NUM;
    if (columns.DOW) values.DOW = *columns.DOW;
}
