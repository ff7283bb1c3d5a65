#include "platform/scheduler/CivilCalendar.h"

namespace civil {

namespace {
// Days from 0000-03-01 (the start of an era-aligned year) to 1899-12-30.
constexpr int64_t kEpochShift = 693899;
}

// The era algorithm: 400-year eras of 146097 days, years starting on 1 March
// so that the leap day is the last day of the year.
int64_t DayIndex(int64_t year, int month, int day)
{
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                      // 0..399
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1; // 0..365
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // 0..146096
    return era * 146097 + doe - kEpochShift;
}

YearMonthDay FromDayIndex(int64_t dayIndex)
{
    const int64_t z = dayIndex + kEpochShift;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace civil
