#include "platform/scheduler/RecurrencePlan.h"

#include "platform/core/CivilCalendar.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>

namespace {

constexpr int64_t kMonthLimit = TRecurrencePlan::kDayLimit / 28;
// The Gregorian calendar, week days included, repeats every 400 years.
constexpr int64_t kCycleMonths = 4800;
constexpr int64_t kCycleDays = 146097;

// A month cycle's shape: period in months within the 400-year cycle, the
// class of its base month, the day rule.
struct GapKey {
    int64_t rest, monthClass;
    int dayType, dayNumber;
    bool operator<(const GapKey& o) const
    {
        return std::tie(rest, monthClass, dayType, dayNumber) < std::tie(o.rest, o.monthClass, o.dayType, o.dayNumber);
    }
};

TWeekDays daysOfType(TDayType type)
{
    switch (type) {
    case TDayType::Day:
    case TDayType::EveryDay: return weekdays::All;
    case TDayType::Weekday: return weekdays::MondayToFriday;
    case TDayType::WeekendDay: return weekdays::Weekend;
    default: return weekdays::Of(int(type) - int(TDayType::Sunday));
    }
}

bool isDayTypeInRange(TDayType type) { return int(type) >= 0 && int(type) <= int(TDayType::Saturday); }

// Day of the month (1-based) that the rule picks in the given month.
int dayInMonth(int64_t year, int month, TDayType type, int number)
{
    const int length = civil::DaysInMonth(year, month);
    if (type == TDayType::Day) return std::min(number, length); // past the end: the last day
    const TWeekDays wanted = daysOfType(type);
    const int firstWeekDay = civil::WeekDay(civil::DayIndex(year, month, 1));
    auto matches = [&](int day) { return (wanted & weekdays::Of((firstWeekDay + day - 1) % 7)) != 0; };
    if (number == kLastOrdinal) {
        int day = length;
        while (!matches(day)) --day;
        return day;
    }
    int seen = 0;
    for (int day = 1; day <= length; ++day)
        if (matches(day) && ++seen == number) return day;
    return length; // not reached: every month holds four of each kind
}

} // namespace

TRecurrencePlan::TRecurrencePlan(const TRecurrenceInfo& info, TDateTime start, TDateTime finish, Qt::DayOfWeek weekStart)
{
    m_startDay = start.DayIndex();
    m_timeOfDay = start.TimeOfDayMs();
    // Longer than the whole span of days an occurrence may lie in behaves
    // the same; the cut keeps every sum with it far from overflow.
    int64_t duration = 0;
    if (__builtin_sub_overflow(finish.ms(), start.ms(), &duration)) duration = finish > start ? INT64_MAX : 0;
    m_duration = std::clamp<int64_t>(duration, 0, kDurationLimit);
    m_end = info.End();
    m_count = info.Count;
    m_lastDay = info.Finish.DayIndex();
    if (m_startDay < -kDayLimit || m_startDay > kDayLimit || !isDayTypeInRange(info.DayType)) return;

    const int weekStartDay = int(weekStart) % 7; // Qt counts Monday 1 .. Sunday 7
    const int64_t startMonth = [&] {
        const auto ymd = civil::FromDayIndex(m_startDay);
        return civil::MonthIndex(ymd.year, ymd.month);
    }();
    const int64_t weekOfStart = m_startDay - (civil::WeekDay(m_startDay) - weekStartDay + 7) % 7;
    const bool ordinalOk = info.DayNumber >= 1 && info.DayNumber <= kLastOrdinal;

    switch (info.Recurrence) {
    case TRecurrence::Daily:
        // Day type EveryDay counts days; every other day type is stored as
        // "every weekday", so it expands as that too.
        if (info.DayType == TDayType::EveryDay) {
            if (info.Periodicity >= 1) compileEveryNDays(info.Periodicity);
        } else {
            compileDays(weekOfStart, 7, weekdays::MondayToFriday, weekStartDay);
        }
        break;
    case TRecurrence::Weekly:
        if (info.Periodicity >= 1 && (info.OccurDays & weekdays::All) != 0)
            compileDays(weekOfStart, 7 * int64_t(info.Periodicity), info.OccurDays, weekStartDay);
        break;
    case TRecurrence::Monthly:
        if (info.Periodicity >= 1
            && (info.DayType == TDayType::Day ? info.DayNumber >= 1 && info.DayNumber <= 31 : ordinalOk))
            compileMonths(startMonth, info.Periodicity, info);
        break;
    case TRecurrence::Yearly: {
        const int month = info.Periodicity;
        if (info.YearPeriodicity < 1 || month < 1 || month > 12) break;
        // 29 February is a valid yearly day: it falls on the 28th in other years.
        const int longest = month == 2 ? 29 : civil::DaysInMonth(2001, month);
        if (info.DayType == TDayType::Day ? info.DayNumber >= 1 && info.DayNumber <= longest : ordinalOk)
            compileMonths(civil::MonthIndex(civil::YearOfMonthIndex(startMonth), month), 12 * int64_t(info.YearPeriodicity), info);
        break;
    }
    }
}

void TRecurrencePlan::compileEveryNDays(int64_t periodDays)
{
    m_shape = Shape::DayCycle;
    m_base = m_startDay;
    m_periodDays = periodDays;
    m_offsets[0] = 0;
    m_slots = 1;
    m_skipped = 0;
}

void TRecurrencePlan::compileDays(int64_t base, int64_t periodDays, TWeekDays days, int weekStartDay)
{
    m_shape = Shape::DayCycle;
    m_base = base;
    m_periodDays = periodDays;
    m_slots = 0;
    for (int offset = 0; offset < 7; ++offset)
        if (days & weekdays::Of((weekStartDay + offset) % 7)) m_offsets[m_slots++] = offset;
    m_skipped = 0;
    while (m_skipped < m_slots && m_base + m_offsets[m_skipped] < m_startDay) ++m_skipped;
}

void TRecurrencePlan::compileMonths(int64_t baseMonth, int64_t periodMonths, const TRecurrenceInfo& info)
{
    m_shape = Shape::MonthCycle;
    m_baseMonth = baseMonth;
    m_periodMonths = periodMonths;
    m_dayType = info.DayType;
    m_dayNumber = info.DayNumber;
    m_slots = 1;
    m_skipped = dayOfMonthIndex(baseMonth) < m_startDay ? 1 : 0;
}

int64_t TRecurrencePlan::dayOfMonthIndex(int64_t monthIndex) const
{
    const int64_t year = civil::YearOfMonthIndex(monthIndex);
    const int month = civil::MonthOfMonthIndex(monthIndex);
    return civil::DayIndex(year, month, dayInMonth(year, month, m_dayType, m_dayNumber));
}

bool TRecurrencePlan::withinEnd(const TRawOccurrence& o) const
{
    switch (m_end) {
    case TRecurrenceEnd::ByCount: return o.Index < m_count;
    case TRecurrenceEnd::ByDate: return o.Day <= m_lastDay; // the whole last day counts
    case TRecurrenceEnd::Never: return true;
    }
    return true;
}

std::optional<TRawOccurrence> TRecurrencePlan::make(int64_t period, int slot) const
{
    TRawOccurrence o;
    o.Period = period;
    o.Slot = slot;
    o.Index = period * m_slots + slot - m_skipped;
    if (m_shape == Shape::DayCycle) {
        // period <= kDayLimit / m_periodDays + 1 keeps the product in range
        if (period > kDayLimit / m_periodDays + 1) return std::nullopt;
        o.Day = m_base + period * m_periodDays + m_offsets[slot];
    } else {
        if (period > kMonthLimit / m_periodMonths + 1) return std::nullopt;
        const int64_t month = m_baseMonth + period * m_periodMonths;
        if (month > kMonthLimit) return std::nullopt;
        o.Day = dayOfMonthIndex(month);
    }
    if (o.Day > kDayLimit || !withinEnd(o)) return std::nullopt;
    return o;
}

std::optional<TRawOccurrence> TRecurrencePlan::Next(const TRawOccurrence& o) const
{
    if (!IsValid()) return std::nullopt;
    return o.Slot + 1 < m_slots ? make(o.Period, o.Slot + 1) : make(o.Period + 1, 0);
}

std::optional<TRawOccurrence> TRecurrencePlan::FirstOnOrAfterDay(int64_t day) const
{
    if (!IsValid()) return std::nullopt;
    day = std::clamp(day, m_startDay, kDayLimit + 1);
    if (m_shape == Shape::DayCycle) {
        const int64_t period = std::max<int64_t>(0, civil::FloorDiv(day - m_base, m_periodDays));
        const int64_t first = m_base + period * m_periodDays;
        for (int slot = 0; slot < m_slots; ++slot)
            if (first + m_offsets[slot] >= day) return make(period, slot);
        return make(period + 1, 0);
    }
    const auto ymd = civil::FromDayIndex(day);
    int64_t period = std::max<int64_t>(0, civil::CeilDiv(civil::MonthIndex(ymd.year, ymd.month) - m_baseMonth, m_periodMonths));
    if (period > kMonthLimit / m_periodMonths + 1) return std::nullopt;
    if (dayOfMonthIndex(m_baseMonth + period * m_periodMonths) < day) ++period;
    return make(period, 0);
}

std::optional<TRawOccurrence> TRecurrencePlan::FirstEndingAtOrAfter(TDateTime moment) const
{
    // start + duration >= moment  <=>  day >= (moment - duration - time of day) / day length
    const int64_t far = 2 * kDurationLimit; // beyond every occurrence, with room for the sums
    const int64_t bound = std::clamp<int64_t>(std::clamp(moment.ms(), -far, far) - m_duration - m_timeOfDay,
                                              -(kDayLimit + 1) * TDateTime::MsPerDay,
                                              (kDayLimit + 1) * TDateTime::MsPerDay);
    return FirstOnOrAfterDay(civil::CeilDiv(bound, TDateTime::MsPerDay));
}

std::optional<TRawOccurrence> TRecurrencePlan::AtIndex(int64_t index) const
{
    // No pattern has more occurrences than days in its span times the slots of a period.
    if (!IsValid() || index < 0 || index > 2 * (kDayLimit + 1) * 7) return std::nullopt;
    const int64_t raw = index + m_skipped;
    return make(raw / m_slots, int(raw % m_slots));
}

std::optional<TRawOccurrence> TRecurrencePlan::StartingAt(TDateTime start) const
{
    if (!IsValid() || start.TimeOfDayMs() != m_timeOfDay) return std::nullopt;
    auto o = FirstOnOrAfterDay(start.DayIndex());
    if (o && o->Day == start.DayIndex()) return o;
    return std::nullopt;
}

int64_t TRecurrencePlan::MinimumGapDays() const
{
    if (m_shape == Shape::DayCycle) {
        int64_t gap = m_periodDays - m_offsets[m_slots - 1] + m_offsets[0];
        for (int slot = 1; slot < m_slots; ++slot) gap = std::min<int64_t>(gap, m_offsets[slot] - m_offsets[slot - 1]);
        return gap;
    }
    if (m_shape == Shape::None) return 0;
    // The months a pattern visits repeat with the 400-year cycle; a period of
    // q cycles plus r months moves each day by q * 146097 days plus the gap
    // of those r months. The visited months of one cycle are those of the
    // base month's class modulo gcd(r, 4800): the gap depends on nothing else
    // than that class, r and the day rule, so each such shape is walked once
    // (up to 4800 months) and remembered.
    const int64_t cycles = m_periodMonths / kCycleMonths;
    const int64_t rest = m_periodMonths % kCycleMonths;
    const int64_t classes = rest == 0 ? kCycleMonths : std::gcd(rest, kCycleMonths);
    const int64_t firstMonth = civil::FloorMod(m_baseMonth, classes);
    const GapKey key{rest, firstMonth, int(m_dayType), m_dayNumber};

    static std::mutex mutex;
    static std::map<GapKey, int64_t> known;
    {
        std::lock_guard lock(mutex);
        if (const auto it = known.find(key); it != known.end()) return it->second + cycles * kCycleDays;
    }
    const int64_t steps = kCycleMonths / classes;
    int64_t month = firstMonth + 2000 * 12; // any era will do
    int64_t gap = INT64_MAX;
    for (int64_t step = 0; step < steps; ++step) {
        gap = std::min(gap, dayOfMonthIndex(month + rest) - dayOfMonthIndex(month));
        month = civil::FloorMod(month + rest, kCycleMonths) + 2000 * 12;
    }
    std::lock_guard lock(mutex);
    if (known.size() >= 10'000) known.clear(); // only damaged data makes that many shapes
    known.emplace(key, gap);
    return gap + cycles * kCycleDays;
}

TRecurrencePlan::TCycle TRecurrencePlan::Cycle() const
{
    TCycle cycle;
    switch (m_shape) {
    case Shape::None: break;
    case Shape::DayCycle:
        cycle.Period = m_periodDays;
        for (int slot = 0; slot < m_slots; ++slot)
            cycle.Residues[size_t(cycle.Count++)] = civil::FloorMod(m_base + m_offsets[size_t(slot)], m_periodDays);
        break;
    case Shape::MonthCycle:
        cycle.Months = true;
        cycle.Period = m_periodMonths;
        cycle.Residues[0] = civil::FloorMod(m_baseMonth, m_periodMonths);
        cycle.Count = 1;
        break;
    }
    return cycle;
}
