// Storage lookups, the records grids and the entry commands.
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/CalendarRows.h"
#include "store/Databases.h"

using namespace calendarrows;

namespace {

// From the first day + 1 ms, so an entry that ends exactly at the first
// midnight (an all-day entry of the day before) is left out, to the last
// millisecond of the last day.
void eventsOfDays(TSchedulerEventList& list, TDateTime firstDay, TDateTime lastDay)
{
    // With 5 March as both days this asks for 5 March 00:00:00.001 to 23:59:59.999.
    EntryStorage().GetEvents(list, firstDay.DateOnly().AddMs(1), lastDay.DateOnly().AddDays(1).AddMs(-1));
}

} // namespace

TSchedulerEvent* FindEventByDatabaseID(const QString& id) { return EntryStorage().FindByResourceID(id); }

std::unique_ptr<TSchedulerEvent> CreateOccurrenceException(TSchedulerEvent& pattern, int recurrenceIndex,
                                                           TEventType type)
{
    // Refuses the types that do not stand for a single changed or deleted occurrence; a pattern
    // outside a storage gives null too.
    if (type != TEventType::DeletedOccurrence && type != TEventType::ChangedOccurrence) return nullptr;
    if (!pattern.Storage()) return nullptr;
    return pattern.Storage()->CreateOccurrenceException(pattern, recurrenceIndex, type);
}

TEntryGridRow EntryGridRowValues(const TSchedulerEvent& event)
{
    TEntryGridRow row;
    row.Icon = event.IsRecurring() ? 1 : 0;
    row.Title = event.Caption();
    row.Begin = event.Start();
    // An all-day event finishes at the midnight after its last day: one covering 3 and 4 March
    // finishes on 5 March, and the row shows 4 March.
    row.End = event.AllDay() ? event.Finish().AddDays(-1) : event.Finish();
    row.Completion = event.CustomField(TCustomField::Completion).toInt();
    row.Info = YesNoText(event.CustomField(TCustomField::HasDescription).toString() == YesNoText(true));
    row.ID = event.ID();
    row.DatabaseID = event.ResourceID();
    row.RecurrenceIndex = event.IsRecurring() ? event.RecurrenceIndex() : 0;
    return row;
}

void AddEntryGridRow(int row, const TSchedulerEvent& event, bool toDayPopup)
{
    IEntriesGrid* grid = toDayPopup ? EntryViews().DayPopupGrid : EntryViews().MainGrid;
    if (grid) grid->SetRecord(row, EntryGridRowValues(event));
}

void RefreshEntriesGrid(bool force)
{
    const TEntryViews& views = EntryViews();
    if (!views.MainGrid || !views.Navigator) return;
    const QList<TDateTime> days = views.Navigator->SelectedDays();
    TGridDateRange range;
    // With no day selected the range keeps Count 0, which leaves the grid empty below.
    if (!days.isEmpty()) range = {days.first(), days.last(), int(days.size())};
    // Count takes part in the comparison, so selecting 1 and 5 March differs from selecting 1 to 5
    // March although both ends match.
    if (!force && range == GridDateRange()) return;

    IEntriesGrid& grid = *views.MainGrid;
    grid.BeginUpdate();
    try {
        grid.DeleteAllRecords();
        if (range.Count > 0) {
            TSchedulerEventList events;
            eventsOfDays(events, range.First, range.Last);
            for (TSchedulerEvent* event : events) AddEntryGridRow(grid.AppendRecord(), *event, false);
        }
        // Recorded only once the rows are in. If the refill throws, the old range stays, and an
        // unforced call for the new selection tries again instead of returning early.
        GridDateRange() = range;
    } catch (...) {
        // Closes the update bracket before the exception travels on, or the grid would stay in its
        // updating state.
        grid.EndUpdate();
        throw;
    }
    grid.EndUpdate();
    // Selecting waits until the bracket is closed and is skipped for an empty grid, which has no
    // first row.
    if (grid.RecordCount() > 0) {
        grid.ClearSelection();
        grid.SelectFirstRow();
    }
    grid.UpdateGridBackground();
}

TSchedulerEvent* FindStorageEvent(const QString& databaseID, bool isRecurring, int recurrenceIndex,
                                  TDateTime firstDate, TDateTime lastDate, TSchedulerEventList& eventList)
{
    // The list belongs to the caller and is filled with the events of all the days; the returned
    // pointer is one of its elements.
    eventsOfDays(eventList, firstDate, lastDate);
    for (TSchedulerEvent* event : eventList) {
        if (event->ResourceID() != databaseID) continue;
        // The database ID alone does not settle which occurrence is meant, so the index must match
        // as well. For a non-recurring search the first event with the ID is taken.
        if (isRecurring && (!event->IsRecurring() || event->RecurrenceIndex() != recurrenceIndex)) continue;
        return event;
    }
    return nullptr;
}

void UpdateRecordButtons(bool selectionFlag, bool pasteFlag)
{
    const TEntryViews& views = EntryViews();
    if (!views.MainCommands) return;
    // Each flag picks which commands to update; a command group whose flag is false keeps its
    // present state.
    if (selectionFlag)
        views.MainCommands->SetRecordCommandsEnabled(views.MainGrid && views.MainGrid->SelectedRowCount() > 0);
    if (pasteFlag) views.MainCommands->SetPasteEnabled(DatabasesDM && !DatabasesDM->EntryClipboard.isEmpty());
}

void UpdateEntriesListButtons()
{
    const TEntryViews& views = EntryViews();
    if (!views.DayPopupGrid || !views.DayPopupCommands) return;
    views.DayPopupCommands->SetRecordCommandsEnabled(views.DayPopupGrid->SelectedRowCount() > 0);
}
