#pragma once
// A pattern compiled for expansion. Every pattern is one of two shapes:
//  - a day cycle: a period of N days (daily) or 7*N days (weekly, and the
//    daily "every weekday"), holding the same day offsets in each period;
//  - a month cycle: one day per period of P months (monthly) or 12*N months
//    (yearly), picked in its month by the day rule.
// Period 0 holds the pattern's start; its days before the start do not
// occur. The raw occurrences (exceptions are the storage's business) are
// numbered from 0, so an occurrence's index and the period holding any date
// are plain arithmetic: nothing walks from the pattern's start.
#include "platform/scheduler/RecurrenceInfo.h"

#include <Qt>
#include <array>
#include <cstdint>
#include <optional>

struct TRawOccurrence {
    int64_t Day = 0;   // day index of its start
    int64_t Index = 0; // 0-based among the raw occurrences
    int64_t Period = 0;
    int Slot = 0;      // which offset of a day-cycle period
};

class TRecurrencePlan
{
public:
    // Occurrences are not computed beyond this many days from 1899-12-30
    // (about the year 12800) in either direction; the arithmetic stays far
    // from overflow whatever the periodicity.
    static constexpr int64_t kDayLimit = 4'000'000;
    // Durations are held to the span of days occurrences may lie in.
    static constexpr int64_t kDurationLimit = 2 * (kDayLimit + 1) * TDateTime::MsPerDay;

    TRecurrencePlan(const TRecurrenceInfo& info, TDateTime start, TDateTime finish, Qt::DayOfWeek weekStart);

    // False for a pattern that is not valid (validity status 2): it has no occurrences.
    bool IsValid() const { return m_shape != Shape::None; }

    TDateTime StartOf(const TRawOccurrence& o) const { return TDateTime::FromMs(o.Day * TDateTime::MsPerDay + m_timeOfDay); }
    TDateTime FinishOf(const TRawOccurrence& o) const { return StartOf(o).AddMs(m_duration); }
    int64_t DurationMs() const { return m_duration; }

    // The first occurrence starting on day `day` or later.
    std::optional<TRawOccurrence> FirstOnOrAfterDay(int64_t day) const;
    // The first occurrence whose finish is not before `moment` (a zero-length
    // occurrence: whose start is not before it).
    std::optional<TRawOccurrence> FirstEndingAtOrAfter(TDateTime moment) const;
    std::optional<TRawOccurrence> Next(const TRawOccurrence& o) const;
    std::optional<TRawOccurrence> AtIndex(int64_t index) const;
    // The occurrence that starts exactly at `start`.
    std::optional<TRawOccurrence> StartingAt(TDateTime start) const;

    // The shortest distance in days between two consecutive occurrences
    // (ends ignored); the duration check of the validity status uses it.
    int64_t MinimumGapDays() const;

    // Where occurrences can start, whatever the pattern's start and end: a
    // day cycle only on the days whose index modulo Period is one of
    // Residues, a month cycle only in the months (civil::MonthIndex) whose
    // index modulo Period is. Range lookups use it to pass over patterns that
    // cannot occur in a range. Count is 0 for a plan that is not valid.
    struct TCycle {
        bool Months = false;
        int64_t Period = 1;
        std::array<int64_t, 7> Residues{};
        int Count = 0;
    };
    TCycle Cycle() const;

private:
    enum class Shape { None, DayCycle, MonthCycle };

    void compileEveryNDays(int64_t periodDays);
    void compileDays(int64_t base, int64_t periodDays, TWeekDays days, int weekStartDay);
    void compileMonths(int64_t baseMonth, int64_t periodMonths, const TRecurrenceInfo& info);
    int64_t dayOfMonthIndex(int64_t monthIndex) const;
    std::optional<TRawOccurrence> make(int64_t period, int slot) const;
    bool withinEnd(const TRawOccurrence& o) const;

    Shape m_shape = Shape::None;
    int64_t m_startDay = 0;
    int64_t m_timeOfDay = 0;
    int64_t m_duration = 0;

    // Day cycle.
    int64_t m_base = 0; // first day of period 0
    int64_t m_periodDays = 1;
    std::array<int, 7> m_offsets{};
    int m_slots = 0;

    // Month cycle.
    int64_t m_baseMonth = 0;
    int64_t m_periodMonths = 1;
    TDayType m_dayType = TDayType::Day;
    int m_dayNumber = 1;

    int64_t m_skipped = 0; // slots of period 0 that lie before the start
    TRecurrenceEnd m_end = TRecurrenceEnd::Never;
    int64_t m_count = 0;
    int64_t m_lastDay = 0;
};
