#pragma once
// The recurrence information of a pattern event: which days it repeats on and
// how it ends. The numeric values are the ones the database columns and the
// recurrence codec carry, so the enums keep them explicit.
#include "platform/core/TDateTime.h"

#include <cstdint>

enum class TRecurrence : int { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

// 0 a day number; 1..3 a kind of day; 4..10 one week day (Sunday .. Saturday).
enum class TDayType : int {
    Day = 0,        // the day of the month in DayNumber
    EveryDay = 1,
    Weekday = 2,    // Monday to Friday
    WeekendDay = 3, // Saturday and Sunday
    Sunday = 4,
    Monday = 5,
    Tuesday = 6,
    Wednesday = 7,
    Thursday = 8,
    Friday = 9,
    Saturday = 10,
};

// Set of week days: bit 0 Sunday .. bit 6 Saturday, whatever the locale's
// first day of the week.
using TWeekDays = uint8_t;
namespace weekdays {
constexpr TWeekDays Sunday = 1 << 0;
constexpr TWeekDays Monday = 1 << 1;
constexpr TWeekDays Tuesday = 1 << 2;
constexpr TWeekDays Wednesday = 1 << 3;
constexpr TWeekDays Thursday = 1 << 4;
constexpr TWeekDays Friday = 1 << 5;
constexpr TWeekDays Saturday = 1 << 6;
constexpr TWeekDays All = 0x7F;
constexpr TWeekDays MondayToFriday = Monday | Tuesday | Wednesday | Thursday | Friday;
constexpr TWeekDays Weekend = Saturday | Sunday;
// weekDay: 0 Sunday .. 6 Saturday
constexpr TWeekDays Of(int weekDay) { return TWeekDays(1u << weekDay); }
} // namespace weekdays

// Ordinal in DayNumber for the week-day day types: 1..4, and this for "last".
constexpr int kLastOrdinal = 5;

enum class TRecurrenceEnd { Never, ByCount, ByDate };

struct TRecurrenceInfo {
    TRecurrence Recurrence = TRecurrence::Weekly;
    // Daily, weekly, monthly: every N days, weeks or months. Yearly: the month 1..12.
    int Periodicity = 1;
    TDayType DayType = TDayType::Day;
    // Day type Day: the day of the month. Other day types: the ordinal 1..4, 5 = last.
    int DayNumber = 1;
    TWeekDays OccurDays = 0; // weekly only
    int YearPeriodicity = 1; // every N years
    // Above 0: ends after that many occurrences; 0: ends on Finish; below 0: never.
    int Count = -1;
    TDateTime Finish;      // last day when Count is 0 (the whole day counts)
    TDateTime DismissDate; // carried for the database; the engine ignores it

    TRecurrenceEnd End() const
    {
        return Count > 0 ? TRecurrenceEnd::ByCount : Count == 0 ? TRecurrenceEnd::ByDate : TRecurrenceEnd::Never;
    }

    // The values a new event's recurrence starts with (weekly on the week day
    // of the event's start, every week, never ending).
    static TRecurrenceInfo DefaultFor(TDateTime eventStart);

    bool operator==(const TRecurrenceInfo&) const = default;
};
