#pragma once
// The entry commands of the records grids, the day popup and the drop on the
// date navigator, at the level of the storage and table Calendar: deleting
// an entry, a series or one occurrence; applying a set of changed values
// (in-grid edits, Mark as Completed, the move to another day); creating the
// entry typed into the new-item row; copying an entry to another day.
//
// A grid row is never kept as a pointer to a storage event: a command reads
// the selected rows into TGridEventInfo values first and looks each one up
// again right before it acts on it, so a row whose entry went away in the
// meantime is skipped instead of touched.
//
// The writers hold StorageUpdating while they change the storage and write
// table Calendar themselves; only DeleteEntry lets the storage's handlers
// write. Main thread only.
#include "platform/core/TDateTime.h"
#include "store/EntryViews.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class TSchedulerEvent;
class TSchedulerEventList;

// One selected grid row between reading the selection and acting on it.
struct TGridEventInfo
{
    QString DatabaseID;      // tvAppointmentsDatabaseID
    bool IsOccurrence = false; // tvAppointmentsIcon is 1
    int RecurrenceIndex = 0;
    bool operator==(const TGridEventInfo&) const = default;
};
TGridEventInfo GridEventInfoOf(const TEntryGridRow& row);

// The storage event of a row among the events of firstDay .. lastDay (the
// filter applies); none when it is gone. The result lives as long as list.
TSchedulerEvent* FindGridEvent(const TGridEventInfo& row, TDateTime firstDay, TDateTime lastDay,
                               TSchedulerEventList& list);
// The same over the days of the main records grid (GridDateRange).
TSchedulerEvent* FindMainGridEvent(const TGridEventInfo& row, TSchedulerEventList& list);

// --- Deleting ------------------------------------------------------------------
// Deletes the entry (a single entry), or for a part of a recurring entry the
// occurrence or the whole series, through the storage with StorageUpdating
// clear, so the storage's handlers write the change. With askForOccurrence
// the occurrence question asks which one is meant (Cancel deletes nothing);
// without it, or without a question registered, only the occurrence goes. True
// when the storage took the deletion.
bool DeleteEntry(TSchedulerEvent& event, bool askForOccurrence);

// --- Changed values --------------------------------------------------------------
// One set of changed entry values. Finish is the end as a grid row shows it:
// an all-day entry's last day at 00:00. An edit is all-day when Start and
// Finish both lie at midnight.
struct TEntryEditValues
{
    bool TitleChanged = false;
    QString Title;
    bool DatesChanged = false;
    TDateTime Start;
    TDateTime Finish;
    bool CompletionChanged = false;
    int32_t Completion = 0;
    bool ReminderChanged = false;
    int32_t ReminderOn = 0;
    bool PriorityChanged = false;
    int32_t Priority = 2;
    bool CategoriesChanged = false;
    QStringList Categories;
};

// Applies the values to the entry a grid row shows. A single entry or a
// changed occurrence is updated in its row; a generated occurrence becomes a
// changed occurrence with a row of its own. Refused (false) while an open
// editor is turning the entry into a recurring one (that editor comes to the
// front); false after "This record has been deleted by another user." when
// the row is gone, and after the save message when the write failed: the
// storage and the grids then keep the old values. An open editor of the
// entry shows the new values.
bool UpdateEntryRecord(TSchedulerEvent& event, const TEntryEditValues& values);

// Mark as Completed for one entry: 100 when its row holds less, else 0 (the
// row decides, not the storage). False without a message when the row is
// gone.
bool ToggleEntryCompleted(TSchedulerEvent& event);

// The entry typed into the new-item row: start and end as the row shows them
// (both at midnight: an all-day entry whose last day is end). False, with
// nothing created, when the end lies before the start (after the date-order
// message) or the save failed (after its message).
bool SaveGridCellEdit(const QString& title, TDateTime start, TDateTime end, int completion);

// --- Another day ---------------------------------------------------------------------
// Moves an entry to day (its date part), keeping its time of day and length;
// a moved occurrence becomes a changed occurrence.
bool MoveEntryToDate(TSchedulerEvent& event, TDateTime day);
// Adds a single-entry copy on day with the same time of day and length, the
// source row's extra columns and note. Nothing after "This record has been
// deleted by another user." when the source row is gone.
bool CopyEntryToDate(TSchedulerEvent& event, TDateTime day);

// --- After a change ----------------------------------------------------------------
// Redraws the desktop calendar for one changed entry (when it shows there).
// The desktop library fills it at start-up; without it nothing is redrawn.
void SetEntryWallpaperRefresh(std::function<void(const TSchedulerEvent&)> refresh);
void RefreshWallpaperAfterEntryChange(const TSchedulerEvent& event);
