#pragma once
// Whether a pattern can be used, as the recurrence dialog asks before it
// accepts one. When several apply, InvalidPattern wins over InvalidDuration,
// which wins over DayBeyondShortMonths.
#include "platform/scheduler/RecurrenceInfo.h"

#include <Qt>

enum class TRecurrenceValidStatus : int {
    Valid = 0,
    // A monthly pattern on day 29, 30 or 31: valid, but in shorter months the
    // occurrence falls on the month's last day.
    DayBeyondShortMonths = 1,
    // An interval below 1, a weekly pattern without a week day, a day number,
    // ordinal, month or day type out of range, an unknown recurrence kind.
    InvalidPattern = 2,
    // An occurrence would begin before the previous one ends (the event lasts
    // longer than the shortest distance between occurrences), or the pattern
    // yields no occurrence at all.
    InvalidDuration = 3,
};

TRecurrenceValidStatus GetValidStatus(const TRecurrenceInfo& info, TDateTime start, TDateTime finish,
                                      Qt::DayOfWeek weekStart);
