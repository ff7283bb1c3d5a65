/*
 * Brings a records grid into line with one entry change without refilling it. An update picks the
 * main grid or the day popup's grid, lists the storage's events for the days that grid shows, and
 * then branches on the changed event's type to append, rewrite or delete rows. A row is matched to
 * an event by row ID, plus the recurrence index where the rows of one series must be told apart.
 * The removal path needs no event list, because it works from the rows already in the grid.
 */
#include "store/EntryGridUpdates.h"

#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace {

using RowTest = std::function<bool(const TEntryGridRow&)>;
using EventTest = std::function<bool(const TSchedulerEvent&)>;

std::optional<int> firstRow(const IEntriesGrid& grid, const RowTest& test)
{
    for (int row = 0; row < grid.RecordCount(); ++row)
        if (test(grid.Record(row))) return row;
    return std::nullopt;
}

// The pointer is borrowed from the list, so it must not be used after the list is gone.
const TSchedulerEvent* firstEvent(const TSchedulerEventList& events, const EventTest& test)
{
    for (const TSchedulerEvent* event : events)
        if (test(*event)) return event;
    return nullptr;
}

void appendRow(IEntriesGrid& grid, const TSchedulerEvent& event)
{
    grid.SetRecord(grid.AppendRecord(), EntryGridRowValues(event));
}

// The row and the listed event of one entry: rewrite the row when both are
// there, append a row for an event that has none, drop a row whose event
// left the range.
void syncRow(IEntriesGrid& grid, const TSchedulerEventList& events, const RowTest& rowTest,
             const EventTest& eventTest)
{
    const std::optional<int> row = firstRow(grid, rowTest);
    const TSchedulerEvent* listed = firstEvent(events, eventTest);
    if (row && listed)
        grid.SetRecord(*row, EntryGridRowValues(*listed));
    else if (listed)
        appendRow(grid, *listed);
    else if (row)
        grid.DeleteRecord(*row);
}

// Deleting a row moves the later ones up, so the walk goes backwards. With matches in rows 2 and
// 3, a forward walk would delete 2, find the other match now in row 2, and step past it to 3.
void deleteRowsFromTheEnd(IEntriesGrid& grid, const RowTest& test)
{
    for (int row = grid.RecordCount() - 1; row >= 0; --row)
        if (test(grid.Record(row))) grid.DeleteRecord(row);
}

bool isSeriesPart(TEventType type)
{
    return type == TEventType::Pattern || type == TEventType::Occurrence || type == TEventType::DeletedOccurrence;
}

void updateGrid(IEntriesGrid& grid, bool added, const TSchedulerEvent& event, const TSchedulerEventList& events)
{
    const QString& id = event.ResourceID();
    const int index = event.RecurrenceIndex();
    auto sameEntry = [&](const TSchedulerEvent& e) { return e.ResourceID() == id; };
    auto sameOccurrence = [&](const TSchedulerEvent& e) { return e.ResourceID() == id && e.RecurrenceIndex() == index; };
    auto rowOfEntry = [&](const TEntryGridRow& r) { return r.DatabaseID == id; };
    auto rowOfOccurrence = [&](const TEntryGridRow& r) { return r.DatabaseID == id && r.RecurrenceIndex == index; };

    switch (event.EventType()) {
    case TEventType::None:
        if (added) {
            // An entry just added has no old row to look for; when the list lacks it, nothing is
            // appended.
            if (const TSchedulerEvent* listed = firstEvent(events, sameEntry)) appendRow(grid, *listed);
        } else {
            syncRow(grid, events, rowOfEntry, sameEntry);
        }
        break;
    case TEventType::Pattern:
        if (added) {
            // Every listed event with the series' row ID gets its own row, so a daily series over
            // a seven-day range can add seven.
            for (const TSchedulerEvent* listed : events)
                if (sameEntry(*listed)) appendRow(grid, *listed);
        } else {
            // Plain occurrences are rebuilt from the storage; changed ones
            // carry their own row ID and keep their rows.
            deleteRowsFromTheEnd(grid, rowOfEntry);
            const int64_t patternID = event.ID();
            for (const TSchedulerEvent* listed : events) {
                // The pattern is matched by its own storage ID, its occurrences by the ID of the
                // pattern they point to. Changed occurrences fail isSeriesPart, since their rows
                // were not deleted above and would otherwise appear twice.
                const bool ofThisSeries = listed->EventType() == TEventType::Pattern ? listed->ID() == patternID
                                                                                      : listed->PatternID() == patternID;
                if (isSeriesPart(listed->EventType()) && ofThisSeries) appendRow(grid, *listed);
            }
        }
        break;
    case TEventType::ChangedOccurrence:
        if (added) {
            // The row that showed the occurrence before it changed carries
            // the series' row ID.
            const TSchedulerEvent* pattern = event.Pattern();
            if (!pattern) {
                if (const TSchedulerEvent* listed = firstEvent(events, sameOccurrence)) appendRow(grid, *listed);
                break;
            }
            const QString patternRowID = pattern->ResourceID();
            // The two tests deliberately use different row IDs. If series "12" has occurrence 3
            // saved as its own row "40", the grid row ("12", 3) is looked up and rewritten with
            // the values of event ("40", 3). If that event has left the range, the old row is
            // deleted; if only the event is found, a row is appended.
            syncRow(grid, events,
                    [&](const TEntryGridRow& r) { return r.DatabaseID == patternRowID && r.RecurrenceIndex == index; },
                    sameOccurrence);
        } else {
            // On a later save the grid row already carries the occurrence's own row ID, so both
            // tests use it.
            syncRow(grid, events, rowOfOccurrence, sameOccurrence);
        }
        break;
    case TEventType::DeletedOccurrence: {
        // Just written: its row ID is new, so the occurrence's row is found by
        // the series' storage identifier.
        const int64_t patternID = event.PatternID();
        const std::optional<int> row =
            added ? firstRow(grid, [&](const TEntryGridRow& r) { return r.ID == patternID && r.RecurrenceIndex == index; })
                  : firstRow(grid, rowOfOccurrence);
        if (row) grid.DeleteRecord(*row);
        break;
    }
    case TEventType::Occurrence:
        break;
    }
}

} // namespace

void UpdateGridsAfterEntryChange(bool added, const TSchedulerEvent& event, bool toDayPopup)
{
    const TEntryViews& views = EntryViews();
    IEntriesGrid* grid = nullptr;
    TDateTime first, last;
    if (toDayPopup) {
        if (!views.DayPopup || !views.DayPopupGrid) return;
        grid = views.DayPopupGrid;
        first = last = views.DayPopup->ShownDay();
    } else {
        // A grid that has never been filled shows no days.
        if (!views.MainGrid || GridDateRange().Count == 0) return;
        grid = views.MainGrid;
        first = GridDateRange().First;
        last = GridDateRange().Last;
    }

    TSchedulerEventList events;
    // For a single day the window runs from 00:00:00.001 to 23:59:59.999, so neither bounding
    // midnight is in it.
    EntryStorage().GetEvents(events, first.DateOnly().AddMs(1), last.DateOnly().AddDays(1).AddMs(-1));
    updateGrid(*grid, added, event, events);

    if (!toDayPopup)
        grid->UpdateGridBackground();
    else if (grid->RecordCount() == 0)
        views.DayPopup->ClosePopup();
}

void RemoveEntryGridRows(const TSchedulerEvent& event, bool toDayPopup)
{
    const TEntryViews& views = EntryViews();
    IEntriesGrid* grid = toDayPopup ? views.DayPopupGrid : views.MainGrid;
    if (!grid) return;

    const QString& id = event.ResourceID();
    switch (event.EventType()) {
    case TEventType::None:
    case TEventType::ChangedOccurrence:
        if (const std::optional<int> row = firstRow(*grid, [&](const TEntryGridRow& r) { return r.DatabaseID == id; }))
            grid->DeleteRecord(*row);
        break;
    case TEventType::Pattern: {
        // Its changed occurrences leave the storage with it; their rows carry
        // their own row IDs.
        QStringList ids{id};
        // The exceptions are read from the storage, so this has to run before the pattern is taken
        // out of it; without a storage only rows with the pattern's own ID go. Empty row IDs are
        // left out so that they cannot match rows whose DatabaseID is empty.
        if (event.Storage())
            for (const TSchedulerEvent* exception : event.Storage()->Exceptions(event))
                if (exception->EventType() == TEventType::ChangedOccurrence && !exception->ResourceID().isEmpty())
                    ids << exception->ResourceID();
        deleteRowsFromTheEnd(*grid, [&](const TEntryGridRow& r) { return ids.contains(r.DatabaseID); });
        break;
    }
    case TEventType::Occurrence:
    case TEventType::DeletedOccurrence:
        break;
    }
    if (!toDayPopup) grid->UpdateGridBackground();
}
