#pragma once
// Proleptic Gregorian calendar arithmetic on day indexes (days since
// 1899-12-30, as TDateTime::DayIndex counts them). TDateTime and the
// recurrence engine work on these numbers: they are exact, cheap, and valid far before year 1
// (the "everything" sentinel ranges reach back there), where years are counted
// astronomically (year 0 is 1 BC).
#include <cstdint>

namespace civil {

struct YearMonthDay {
    int64_t year;
    int month; // 1..12
    int day;   // 1..31
};

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

constexpr bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int DaysInMonth(int64_t year, int month)
{
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0000-03-01 (the start of an era-aligned year) to 1899-12-30.
inline constexpr int64_t EpochShift = 693899;

// The era algorithm: 400-year eras of 146097 days, years starting on 1 March
// so that the leap day is the last day of the year.
// Day index of a calendar date (month and day must be in range).
constexpr int64_t DayIndex(int64_t year, int month, int day)
{
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                      // 0..399
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1; // 0..365
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // 0..146096
    return era * 146097 + doe - EpochShift;
}

constexpr YearMonthDay FromDayIndex(int64_t dayIndex)
{
    const int64_t z = dayIndex + EpochShift;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 Sunday .. 6 Saturday. Day index 0 (1899-12-30) was a Saturday.
constexpr int WeekDay(int64_t dayIndex) { return int(FloorMod(dayIndex + 6, 7)); }

// Months counted continuously: year * 12 + (month - 1).
constexpr int64_t MonthIndex(int64_t year, int month) { return year * 12 + (month - 1); }
constexpr int64_t YearOfMonthIndex(int64_t monthIndex) { return FloorDiv(monthIndex, 12); }
constexpr int MonthOfMonthIndex(int64_t monthIndex) { return int(FloorMod(monthIndex, 12)) + 1; }

} // namespace civil
