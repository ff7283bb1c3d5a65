#pragma once
// Steps through the raw occurrences of a pattern (its exceptions do not
// matter here) that touch a range, in time order, with their 0-based index.
// It starts at the range by arithmetic, however long ago the pattern began.
#include "platform/scheduler/RecurrencePlan.h"
#include "platform/scheduler/RecurrenceValidity.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <optional>

class TOccurrenceCalculator
{
public:
    // The event's recurrence information, start and finish, whatever its type.
    TOccurrenceCalculator(const TSchedulerEvent& event, TDateTime rangeStart, TDateTime rangeFinish);
    TOccurrenceCalculator(const TRecurrenceInfo& info, TDateTime start, TDateTime finish, Qt::DayOfWeek weekStart,
                          TDateTime rangeStart, TDateTime rangeFinish);

    // Moves to the next occurrence; false when there is none in the range.
    bool GetNextOccurrence();
    TDateTime OccurrenceStart() const;
    TDateTime OccurrenceFinish() const;
    int OccurrenceIndex() const { return m_current ? int(m_current->Index) : -1; }

private:
    TRecurrencePlan m_plan;
    TDateTime m_rangeStart, m_rangeFinish;
    std::optional<TRawOccurrence> m_current;
    bool m_started = false;
};

// The validity status of the event's recurrence information for its start and finish.
TRecurrenceValidStatus GetValidStatus(const TSchedulerEvent& event);

// The start of the event's first occurrence from its own start on (up to
// 31 December 3999); the zero date when the pattern is not valid or yields
// no occurrence.
TDateTime NextOccurrence(const TSchedulerEvent& event);
