#include "platform/scheduler/RecurrenceValidity.h"

#include "platform/scheduler/RecurrencePlan.h"

TRecurrenceValidStatus GetValidStatus(const TRecurrenceInfo& info, TDateTime start, TDateTime finish,
                                      Qt::DayOfWeek weekStart)
{
    const TRecurrencePlan plan(info, start, finish, weekStart);
    if (!plan.IsValid()) return TRecurrenceValidStatus::InvalidPattern;
    if (!plan.FirstOnOrAfterDay(start.DayIndex())) return TRecurrenceValidStatus::InvalidDuration;
    // Occurrences may touch (one ending as the next begins) but not overlap.
    // The event's own duration counts, not the plan's (which stops at the
    // span occurrences may lie in). The gap of a pattern every few billion
    // months is longer than any duration in milliseconds: compared in days
    // first, so the product cannot overflow.
    int64_t duration = 0;
    if (__builtin_sub_overflow(finish.ms(), start.ms(), &duration)) duration = finish > start ? INT64_MAX : 0;
    const int64_t gapDays = plan.MinimumGapDays();
    if (gapDays <= duration / TDateTime::MsPerDay && duration > gapDays * TDateTime::MsPerDay)
        return TRecurrenceValidStatus::InvalidDuration;
    if (info.Recurrence == TRecurrence::Monthly && info.DayType == TDayType::Day && info.DayNumber >= 29)
        return TRecurrenceValidStatus::DayBeyondShortMonths;
    return TRecurrenceValidStatus::Valid;
}
