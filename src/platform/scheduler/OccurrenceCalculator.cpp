/*
 * Walks a recurrence plan through a date range, one occurrence per call. Both constructors build
 * the plan; GetNextOccurrence moves the current occurrence, and the two accessors turn it into
 * times, or into a zero date when there is none.
 */
#include "platform/scheduler/OccurrenceCalculator.h"

TOccurrenceCalculator::TOccurrenceCalculator(const TSchedulerEvent& event, TDateTime rangeStart, TDateTime rangeFinish)
    : TOccurrenceCalculator(event.RecurrenceInfo(), event.Start(), event.Finish(), event.WeekStart(), rangeStart,
                            rangeFinish)
{
}

TOccurrenceCalculator::TOccurrenceCalculator(const TRecurrenceInfo& info, TDateTime start, TDateTime finish,
                                             Qt::DayOfWeek weekStart, TDateTime rangeStart, TDateTime rangeFinish)
    : m_plan(info, start, finish, weekStart), m_rangeStart(rangeStart), m_rangeFinish(rangeFinish)
{
}

bool TOccurrenceCalculator::GetNextOccurrence()
{
    // Once the range is exhausted it stays so; Next needs an occurrence to step from.
    if (m_started && !m_current) return false;
    // The first step also finds an occurrence that began before the range but ends at or after its
    // start.
    m_current = m_started ? m_plan.Next(*m_current) : m_plan.FirstEndingAtOrAfter(m_rangeStart);
    m_started = true;
    // A start exactly at the range's finish still counts.
    if (m_current && m_plan.StartOf(*m_current) > m_rangeFinish) m_current.reset();
    return m_current.has_value();
}

TDateTime TOccurrenceCalculator::OccurrenceStart() const { return m_current ? m_plan.StartOf(*m_current) : TDateTime(); }

TDateTime TOccurrenceCalculator::OccurrenceFinish() const
{
    return m_current ? m_plan.FinishOf(*m_current) : TDateTime();
}

TRecurrenceValidStatus GetValidStatus(const TSchedulerEvent& event)
{
    return GetValidStatus(event.RecurrenceInfo(), event.Start(), event.Finish(), event.WeekStart());
}

TDateTime NextOccurrence(const TSchedulerEvent& event)
{
    // A pattern that is not valid (status 2) is exactly one whose plan has no
    // shape: asked directly, without the duration check of the full status.
    TOccurrenceCalculator calculator(event, event.Start(), TDateTime::FromOle(767010.0));
    return calculator.GetNextOccurrence() ? calculator.OccurrenceStart() : TDateTime();
}
