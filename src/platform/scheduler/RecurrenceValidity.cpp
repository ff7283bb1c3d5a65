#include "platform/scheduler/RecurrenceValidity.h"

#include "platform/scheduler/RecurrencePlan.h"

TRecurrenceValidStatus GetValidStatus(const TRecurrenceInfo& info, TDateTime start, TDateTime finish,
                                      Qt::DayOfWeek weekStart)
{
    const TRecurrencePlan plan(info, start, finish, weekStart);
    if (!plan.IsValid()) return TRecurrenceValidStatus::InvalidPattern;
    if (!plan.FirstOnOrAfterDay(start.DayIndex())) return TRecurrenceValidStatus::InvalidDuration;
    // Occurrences may touch (one ending as the next begins) but not overlap.
    if (plan.DurationMs() > plan.MinimumGapDays() * TDateTime::MsPerDay) return TRecurrenceValidStatus::InvalidDuration;
    if (info.Recurrence == TRecurrence::Monthly && info.DayType == TDayType::Day && info.DayNumber >= 29)
        return TRecurrenceValidStatus::DayBeyondShortMonths;
    return TRecurrenceValidStatus::Valid;
}
