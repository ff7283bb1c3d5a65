#pragma once
// Proleptic Gregorian calendar arithmetic on day indexes (days since
// 1899-12-30, as TDateTime::DayIndex counts them). The recurrence engine works
// on these numbers only: they are exact, cheap, and valid far before year 1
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

// Day index of a calendar date (month and day must be in range).
int64_t DayIndex(int64_t year, int month, int day);
YearMonthDay FromDayIndex(int64_t dayIndex);

// 0 Sunday .. 6 Saturday. Day index 0 (1899-12-30) was a Saturday.
constexpr int WeekDay(int64_t dayIndex) { return int(FloorMod(dayIndex + 6, 7)); }

// Months counted continuously: year * 12 + (month - 1).
constexpr int64_t MonthIndex(int64_t year, int month) { return year * 12 + (month - 1); }
constexpr int64_t YearOfMonthIndex(int64_t monthIndex) { return FloorDiv(monthIndex, 12); }
constexpr int MonthOfMonthIndex(int64_t monthIndex) { return int(FloorMod(monthIndex, 12)) + 1; }

} // namespace civil
