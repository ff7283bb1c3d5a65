#include "desktop/EntryWallpaperRefresh.h"

#include "desktop/DesktopMonth.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStoreContext.h"

namespace {

// From the first cell's day + 1 ms (an all-day entry of the day before ends
// at its midnight) to the last millisecond of the last cell's day.
std::pair<TDateTime, TDateTime> shownTime()
{
    const TDesktopMonthState& shown = DesktopCalendar().Shown;
    return {shown.CellDate(0, 0).DateOnly().AddMs(1), shown.CellDate(6, 5).DateOnly().AddDays(1).AddMs(-1)};
}

} // namespace

bool EntryShownOnDesktop(const TSchedulerEvent& event)
{
    const auto [first, last] = shownTime();
    TSchedulerEventList events;
    EntryStorage().GetEvents(events, first, last, false);

    const QString& id = event.ResourceID();
    const TEventType type = event.EventType();
    for (const TSchedulerEvent* listed : events) {
        switch (type) {
        case TEventType::None:
            if (listed->ResourceID() == id) return true;
            break;
        case TEventType::Pattern:
            // Its changed occurrences carry their own row IDs.
            if (listed->ResourceID() == id) return true;
            if (listed->EventType() == TEventType::ChangedOccurrence && event.ID() != 0 &&
                listed->PatternID() == event.ID())
                return true;
            break;
        default:
            if (listed->IsRecurring() && listed->ResourceID() == id &&
                listed->RecurrenceIndex() == event.RecurrenceIndex())
                return true;
            break;
        }
    }
    return false;
}

bool DesktopShowsTime(TDateTime start, TDateTime finish)
{
    const auto [first, last] = shownTime();
    const TDateTime end = finish < start ? start : finish;
    return !(last < start) && !(end < first);
}

void RefreshWallpaperForEntry(const TSchedulerEvent& event)
{
    if (EntryShownOnDesktop(event)) DesktopCalendar().RebuildWallpaper();
}
