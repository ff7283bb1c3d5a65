/*
 * Makes the default recurrence; a start on a Saturday (week day 6) sets OccurDays to 64.
 */
#include "platform/scheduler/RecurrenceInfo.h"

#include "platform/core/CivilCalendar.h"

TRecurrenceInfo TRecurrenceInfo::DefaultFor(TDateTime eventStart)
{
    TRecurrenceInfo info;
    info.OccurDays = weekdays::Of(civil::WeekDay(eventStart.DayIndex()));
    return info;
}
