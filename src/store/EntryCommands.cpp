/*
 * Carries out the grid commands on calendar entries: delete, edit, complete, create, move and
 * copy. Edits and copies first read the Calendar row, because the storage event lacks some of its
 * columns. The writing commands then save the row, change or post the storage event only once that
 * save has succeeded, and refresh the grids last. Moving and completing merely fill a
 * TEntryEditValues and hand it to UpdateEntryRecord. Editors, the occurrence question, row focus
 * and the wallpaper are reached through services registered in shared globals, and their steps are
 * skipped while nothing is registered.
 */
#include "store/EntryCommands.h"

#include "app/helpers/SharedFunctions.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"
#include "store/EntryGridUpdates.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/OpenEntryEditors.h"

#include <QVariant>

using namespace calendarrows;

namespace {

// This pointer and the next are borrowed: nothing here deletes them. Whoever registers an object
// must set the pointer back to null before the object goes away.
TOpenEditors* g_openEditors = nullptr;
IEntryEditorService* g_editorService = nullptr;
// While this is empty, DeleteEntry does not ask and takes the single occurrence.
TOccurrenceQuestion g_occurrenceQuestion;
std::function<void(const TSchedulerEvent&)> g_wallpaperRefresh;
std::function<void(const TSchedulerEvent&)> g_focusEntryRow;

// The columns of an entry's row that the storage does not hold.
struct TRowExtras
{
    // These defaults also reach the table: SaveGridCellEdit fills in only completion and sound, so
    // a typed entry is stored with priority 2 and no alarm action.
    int32_t Priority = 2;
    int32_t Completion = 0;
    int32_t AlarmAction = 0;
    QStringList AlarmTasks;
    QString PlaySound;
    QString SoundFile;
    QStringList Categories;
    QByteArray Description;
};

// Gone and Failed are kept apart because rowUnusable shows a different message for each.
enum class TRowRead { Found, Gone, Failed };

// Reads the row whose ID the event carries. A database error is told as the
// failed save it turns the command into.
TRowRead readRow(const TSchedulerEvent& event, TRowExtras& extras)
{
    // An event whose ID does not name a row is treated as if its row were gone.
    const std::optional<int64_t> id = RowIdOf(event.ResourceID());
    if (!id) return TRowRead::Gone;
    try {
        Query query = EntryDatabase().Prepare(QStringLiteral(
            "SELECT Priority, Completion, Alarm_Action, Alarm_Tasks, Play_Sound, Sound_File, Category, Description "
            "FROM Calendar WHERE ID = ?1"));
        query.Bind(1, *id);
        if (!query.Next()) return TRowRead::Gone;
        // A NULL priority reads as 2, the same default as in TRowExtras.
        extras.Priority = query.Value(0).IsNull() ? 2 : query.Value(0).AsInt();
        extras.Completion = query.Value(1).AsInt();
        extras.AlarmAction = query.Value(2).AsInt();
        extras.AlarmTasks = ColumnTextToList(query.Value(3).AsString());
        extras.PlaySound = query.Value(4).AsString();
        extras.SoundFile = query.Value(5).AsString();
        extras.Categories = ColumnTextToList(query.Value(6).AsString());
        extras.Description = query.Value(7).AsBlob();
        return TRowRead::Found;
    } catch (const std::exception&) {
        return TRowRead::Failed;
    }
}

// Tells the user why a row could not be used; false for the caller to return.
bool rowUnusable(TRowRead read)
{
    // Called only when the read was not Found, so the else branch stands for Failed.
    if (read == TRowRead::Gone)
        ShowRecordDeleted();
    else
        ShowCannotSave();
    return false;
}

TEventFields newRowFields(const TRowExtras& extras, const QStringList& categories)
{
    // Builds the full set of extra columns for a row about to be inserted: a changed occurrence, a
    // typed entry or a copy. Categories come as a separate argument because the caller may replace
    // or drop those of the source row. The new row starts without attachments.
    TEventFields fields;
    fields.WriteExtras = true;
    fields.HasAttachment = YesNoText(false);
    fields.Attachments = QStringList();
    fields.Priority = extras.Priority;
    fields.Completion = extras.Completion;
    fields.AlarmAction = extras.AlarmAction;
    fields.AlarmTasks = extras.AlarmTasks;
    fields.PlaySound = extras.PlaySound;
    fields.SoundFile = extras.SoundFile;
    fields.Categories = categories;
    if (!extras.Description.isEmpty()) fields.Description = extras.Description;
    return fields;
}

void refreshGridsFor(bool added, const TSchedulerEvent& event)
{
    UpdateGridsAfterEntryChange(added, event, false);
    UpdateGridsAfterEntryChange(added, event, true);
}

// The open editor that shows exactly this entry or occurrence (the last one
// that matches).
IOpenEntryEditor* editorShowing(const TSchedulerEvent& event)
{
    if (!g_openEditors) return nullptr;
    // Decides which kind of editor may match. An editor without a series ID matches only an event
    // without a pattern. An editor with one needs an event that belongs to a series, or a deleted
    // occurrence, and the same recurrence index, so two occurrences sharing an ID are not mixed
    // up.
    const bool ofSeries = event.Pattern() != nullptr;
    const bool deletedOccurrence = event.EventType() == TEventType::DeletedOccurrence;
    IOpenEntryEditor* match = nullptr;
    for (IOpenEntryEditor* editor : g_openEditors->Editors()) {
        const QString id = editor->EventID();
        // An editor whose entry has no ID yet can match nothing, even if the event's ID is empty
        // too.
        if (id.isEmpty() || id != event.ResourceID()) continue;
        if (editor->SeriesID().isEmpty()) {
            if (!ofSeries) match = editor;
        } else if ((ofSeries || deletedOccurrence) && editor->OccurrenceIndex() == event.RecurrenceIndex()) {
            match = editor;
        }
    }
    return match;
}

// Writes the changed columns into the entry's own row in one transaction.
bool updateOwnRow(int64_t id, const TEntryEditValues& v, const QString& title, bool allDay)
{
    // Column texts and bind functions grow together, so entry i of one belongs to entry i of the
    // other and to placeholder i + 1. With title and priority changed, the statement becomes
    // "Title = ?1, Priority = ?2, Modified = ?3 WHERE ID = ?4".
    QStringList sets;
    QList<std::function<void(Query&, int)>> binds;
    auto set = [&](const char* column, std::function<void(Query&, int)> bind) {
        sets << QStringLiteral("%1 = ?%2").arg(QString::fromLatin1(column)).arg(sets.size() + 1);
        binds << std::move(bind);
    };
    // The helpers capture the value by copy because the binding runs later, when temporaries such
    // as the result of YesNoText no longer exist.
    auto text = [](const QString& value) { return [value](Query& q, int i) { q.Bind(i, value); }; };
    auto number = [](int64_t value) { return [value](Query& q, int i) { q.Bind(i, value); }; };
    auto date = [](TDateTime value) { return [value](Query& q, int i) { q.Bind(i, value); }; };

    if (v.TitleChanged) set("Title", text(title));
    // The row stores an all-day end as the midnight after the last day, while the edit carries the
    // last day itself. An entry from 5 to 6 May arrives with Finish 6 May 00:00 and is stored with
    // End_Date 7 May 00:00.
    if (v.DatesChanged) {
        set("All_Day", text(YesNoText(allDay)));
        set("B_Date", date(v.Start));
        set("End_Date", date(allDay ? v.Finish.AddDays(1) : v.Finish));
    }
    if (v.CompletionChanged) {
        set("Completion", number(v.Completion));
        // Completing an entry also switches its reminder off; applyValues does the same on the
        // storage event.
        if (v.Completion == 100) set("Remind_Check", text(YesNoText(false)));
    }
    if (v.ReminderChanged) set("Remind_Check", text(YesNoText(v.ReminderOn == 1)));
    if (v.PriorityChanged) set("Priority", number(v.Priority));
    set("Modified", date(Now()));
    // Preparing, binding and executing all come before the commit, so an exception in any of them
    // leaves the change uncommitted and ends in the save message.
    try {
        Database& db = EntryDatabase();
        Transaction transaction(db);
        Query query = db.Prepare(
            QStringLiteral("UPDATE Calendar SET %1 WHERE ID = ?%2").arg(sets.join(u", ")).arg(sets.size() + 1));
        // List indexes start at 0 and placeholders at 1. The row ID takes the number after the
        // last column.
        for (int i = 0; i < binds.size(); ++i) binds[i](query, i + 1);
        query.Bind(int(binds.size()) + 1, id);
        query.Exec();
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        ShowCannotSave(&e);
        return false;
    }
}

// The storage event takes the values that were written.
void applyValues(TSchedulerEvent& target, const TEntryEditValues& v, const QString& title, bool allDay)
{
    // Follows the same cases as updateOwnRow, including the extra day for all-day entries and the
    // reminder at 100 percent. A rule changed in one has to be changed in the other, or the event
    // and its row drift apart.
    target.BeginEditing();
    if (v.TitleChanged) target.SetCaption(title);
    if (v.DatesChanged) {
        // The times are set before StateFor is asked, since it is given the event itself.
        SetRowTimes(target, v.Start, allDay ? v.Finish.AddDays(1) : v.Finish, allDay, false);
        target.SetState(StateFor(target));
    }
    if (v.CompletionChanged) {
        target.SetCustomField(TCustomField::Completion, v.Completion);
        if (v.Completion == 100) target.SetReminder(false);
    }
    if (v.ReminderChanged) target.SetReminder(v.ReminderOn != 0);
    if (v.PriorityChanged) target.SetCustomField(TCustomField::Priority, v.Priority);
    target.EndEditing();
}

} // namespace

// --- Services ---------------------------------------------------------------------

TOpenEditors* OpenEditorsList() { return g_openEditors; }
void SetOpenEditorsList(TOpenEditors* editors) { g_openEditors = editors; }
IEntryEditorService* EntryEditorService() { return g_editorService; }
void SetEntryEditorService(IEntryEditorService* service) { g_editorService = service; }
void SetOccurrenceQuestion(TOccurrenceQuestion question) { g_occurrenceQuestion = std::move(question); }

void NewEntryForDate(TDateTime date)
{
    if (g_editorService) g_editorService->NewEntryForDate(date);
}

void OpenEntryEditor(TSchedulerEvent& event)
{
    if (g_editorService) g_editorService->OpenEntryEditor(event);
}

bool IsEntryOpenInEditor(const QString& seriesID)
{
    // Single entries have an empty series ID, so an empty argument would match all their editors;
    // it is turned away first. CloseEntryEditors does the same.
    if (!g_openEditors || seriesID.isEmpty()) return false;
    for (const IOpenEntryEditor* editor : g_openEditors->Editors())
        if (!editor->EventID().isEmpty() && editor->SeriesID() == seriesID) return true;
    return false;
}

void CloseEntryEditors(const QString& seriesID)
{
    if (!g_openEditors || seriesID.isEmpty()) return;
    // The editors are collected before any is closed, because closing one may change the list
    // being walked.
    std::vector<IOpenEntryEditor*> closing;
    for (IOpenEntryEditor* editor : g_openEditors->Editors())
        if (!editor->EventID().isEmpty() && editor->SeriesID() == seriesID) closing.push_back(editor);
    // Closing one editor can take others with it, or even the list itself, so both are checked
    // again before each pointer is used.
    for (IOpenEntryEditor* editor : closing)
        if (g_openEditors && g_openEditors->Contains(editor)) editor->CloseWithoutSaving();
}

void SetFocusEntryRowHandler(std::function<void(const TSchedulerEvent&)> handler)
{
    g_focusEntryRow = std::move(handler);
}

void FocusEntryRow(const TSchedulerEvent& event)
{
    if (g_focusEntryRow) g_focusEntryRow(event);
}

void SetEntryWallpaperRefresh(std::function<void(const TSchedulerEvent&)> refresh)
{
    g_wallpaperRefresh = std::move(refresh);
}

void RefreshWallpaperAfterEntryChange(const TSchedulerEvent& event)
{
    if (g_wallpaperRefresh) g_wallpaperRefresh(event);
}

// --- Rows ------------------------------------------------------------------------

TGridEventInfo GridEventInfoOf(const TEntryGridRow& row)
{
    return {row.DatabaseID, row.Icon == 1, row.RecurrenceIndex};
}

TSchedulerEvent* FindGridEvent(const TGridEventInfo& row, TDateTime firstDay, TDateTime lastDay,
                               TSchedulerEventList& list)
{
    if (row.DatabaseID.isEmpty()) return nullptr;
    return FindStorageEvent(row.DatabaseID, row.IsOccurrence, row.RecurrenceIndex, firstDay, lastDay, list);
}

TSchedulerEvent* FindMainGridEvent(const TGridEventInfo& row, TSchedulerEventList& list)
{
    const TGridDateRange& range = GridDateRange();
    // Without any days in the grid's range, First and Last are not used and no event is found.
    if (range.Count == 0) return nullptr;
    return FindGridEvent(row, range.First, range.Last, list);
}

// --- Deleting ------------------------------------------------------------------------

bool DeleteEntry(TSchedulerEvent& event, bool askForOccurrence)
{
    // For a single entry the value does not matter, as the target is then the event itself. For a
    // series, only an answer of false leads to the pattern, and deleting the pattern removes the
    // whole series.
    bool onlyOccurrence = true;
    if (event.IsRecurring() && askForOccurrence && g_occurrenceQuestion) {
        const std::optional<bool> answer = g_occurrenceQuestion(event, true);
        if (!answer) return false;
        onlyOccurrence = *answer;
    }
    TSchedulerEvent* target = event.IsRecurring() && !onlyOccurrence ? event.Pattern() : &event;
    if (!target) return false;
    // An event that names no storage falls back to the shared entry storage.
    TSchedulerStorage* storage = target->Storage() ? target->Storage() : &EntryStorage();
    // The storage's handlers write this change.
    TStorageUpdatingGuard handlersWrite(false);
    return storage->Delete(*target);
}

// --- Changed values ------------------------------------------------------------------

bool UpdateEntryRecord(TSchedulerEvent& event, const TEntryEditValues& v)
{
    // A generated occurrence is computed from its pattern and has no row of its own, so the
    // pattern is the source here. A changed occurrence already has a row and takes the same path
    // as a single entry.
    const bool generated = event.EventType() == TEventType::Occurrence;
    TSchedulerEvent* source = generated ? event.Pattern() : &event;
    if (!source) return false;
    TSchedulerStorage& storage = source->Storage() ? *source->Storage() : EntryStorage();

    // Looked up before anything is written, because an editor that is making the entry recurring
    // stops the whole edit.
    IOpenEntryEditor* editor = editorShowing(event);
    if (editor && editor->DatesFollowRecurrence() && event.EventType() != TEventType::Pattern) {
        // That editor is making the entry recurring: its save decides.
        editor->BringToFront();
        UpdateGridsAfterEntryChange(false, *source, false);
        return false;
    }

    // Checks that the row still exists and, for a generated occurrence, supplies the values the
    // edit does not change.
    TRowExtras row;
    if (const TRowRead read = readRow(event, row); read != TRowRead::Found) return rowUnusable(read);

    // Means something only when DatesChanged is set, because Start and Finish are otherwise left
    // at their defaults. It is used only under that condition.
    const bool allDay = v.Start.IsMidnight() && v.Finish.IsMidnight();
    TSchedulerEvent* target = nullptr;
    bool added = false;
    bool written = false;
    {
        TStorageUpdatingGuard updating;
        if (!generated) {
            // An emptied title is stored as the untitled text. The result goes to both the row and
            // the event, so they agree.
            const QString title = v.Title.isEmpty() ? EntryUntitledText() : v.Title;
            // The ID can be dereferenced without a check: readRow returns Found only for an event
            // that has one.
            written = updateOwnRow(*RowIdOf(event.ResourceID()), v, title, allDay);
            if (written) {
                // The event changes only after the row was written, so a failed write leaves the
                // old values in the storage.
                applyValues(*source, v, title, allDay);
                target = source;
            }
        } else {
            // Made from the occurrence's present start, before any new times are set, so it
            // belongs to the right place in the series. If no exception comes back, written stays
            // false and the edit ends as refused.
            std::unique_ptr<TSchedulerEvent> exception =
                storage.CreateException(*source, event.Start(), TEventType::ChangedOccurrence);
            if (exception) {
                if (v.TitleChanged) exception->SetCaption(v.Title);
                if (v.DatesChanged) {
                    SetRowTimes(*exception, v.Start, allDay ? v.Finish.AddDays(1) : v.Finish, allDay, false);
                    exception->SetState(StateFor(*exception));
                }
                // The changes are laid over the values read from the row. With priority 3 and
                // completion 40 in the row and only completion changed to 100, the new row gets
                // priority 3 and completion 100, and the reminder is switched off.
                TRowExtras values = row;
                if (v.PriorityChanged) values.Priority = v.Priority;
                if (v.CompletionChanged) {
                    values.Completion = v.Completion;
                    if (v.Completion == 100) exception->SetReminder(false);
                }
                if (v.ReminderChanged) exception->SetReminder(v.ReminderOn != 0);
                const QStringList categories = v.CategoriesChanged ? v.Categories : row.Categories;
                exception->SetCustomField(TCustomField::Priority, values.Priority);
                exception->SetCustomField(TCustomField::Completion, values.Completion);
                exception->SetCustomField(TCustomField::Category, ListToColumnText(categories));
                if (SaveEntry(*exception, true, false, newRowFields(values, categories))) {
                    // From here on the posted event is used through target, no longer through
                    // exception. The change counts as written only if the storage returned an
                    // event.
                    target = storage.Post(exception);
                    written = target != nullptr;
                    added = true;
                }
            }
        }
        // Runs while the updating guard is still held, and only after a successful write.
        if (written) storage.FullRefresh();
    }

    if (!written) {
        // The row shows the storage's values again.
        UpdateGridsAfterEntryChange(false, *source, false);
        return false;
    }
    refreshGridsFor(added, *target);
    RefreshWallpaperAfterEntryChange(*target);

    // The editor pointer dates from before the write and the refreshes, which may have closed it,
    // so it is looked up in the list again before use.
    if (editor && g_openEditors && g_openEditors->Contains(editor)) {
        if (v.TitleChanged) editor->ShowSubject(target->Caption());
        if (v.CompletionChanged) editor->ShowCompletion(target->CustomField(TCustomField::Completion).toInt() == 100);
        // Turns the storage's all-day end back into the last day: 7 May 00:00 is handed over as 6
        // May.
        if (v.DatesChanged && target->EventType() != TEventType::Pattern)
            editor->TakeDates(target->Start(), target->AllDay() ? target->Finish().AddDays(-1) : target->Finish());
        // An editor still marked as new receives the stored entry's ID.
        if (editor->IsNewEntry()) editor->BecomeStored(target->ResourceID());
    }
    return true;
}

bool ToggleEntryCompleted(TSchedulerEvent& event)
{
    TRowExtras row;
    if (readRow(event, row) != TRowRead::Found) return false;
    TEntryEditValues values;
    values.CompletionChanged = true;
    // Anything below 100 becomes 100, and 100 becomes 0. An entry at 40 therefore goes to 100 and,
    // on the next toggle, to 0 rather than back to 40.
    values.Completion = row.Completion < 100 ? 100 : 0;
    return UpdateEntryRecord(event, values);
}

bool SaveGridCellEdit(const QString& title, TDateTime start, TDateTime end, int completion)
{
    // Checked before an event is created, so a wrong order leaves nothing to undo.
    if (!CheckDateOrder(start, end)) return false;
    TSchedulerStorage& storage = EntryStorage();
    TSchedulerEvent* posted = nullptr;
    {
        TStorageUpdatingGuard updating;
        std::unique_ptr<TSchedulerEvent> event = storage.CreateEvent();
        // The row shows the last day, the storage needs the midnight after it. Start and end both
        // at 5 May 00:00 give a one-day entry ending 6 May 00:00.
        const bool allDay = start.IsMidnight() && end.IsMidnight();
        SetRowTimes(*event, start, allDay ? end.AddDays(1) : end, allDay, false);
        event->SetState(StateFor(*event));
        event->SetCaption(title);
        event->SetReminder(false);
        event->SetCustomField(TCustomField::Priority, 2);
        event->SetCustomField(TCustomField::Completion, completion);
        event->SetCustomField(TCustomField::HasAttachment, YesNoText(false));
        event->SetCustomField(TCustomField::Category, QString());
        TRowExtras extras;
        extras.Completion = completion;
        extras.PlaySound = YesNoText(false);
        // Returning here destroys the event before it was posted, so the storage never sees an
        // entry without a row.
        if (!SaveEntry(*event, true, false, newRowFields(extras, {}))) return false;
        posted = storage.Post(event);
    }
    if (!posted) return false;
    refreshGridsFor(true, *posted);
    RefreshWallpaperAfterEntryChange(*posted);
    return true;
}

// --- Another day ------------------------------------------------------------------------

bool MoveEntryToDate(TSchedulerEvent& event, TDateTime day)
{
    TEntryEditValues values;
    values.DatesChanged = true;
    // Takes the date from day and the time of day from the entry, then adds the old length. An
    // entry from 5 May 22:00 to 6 May 01:00 moved to 10 May runs from 10 May 22:00 to 11 May
    // 01:00.
    values.Start = day.DateOnly().AddMs(event.Start().TimeOfDayMs());
    values.Finish = values.Start.AddMs(event.Finish().ms() - event.Start().ms());
    // UpdateEntryRecord expects the last day and adds one day again, so without this step an
    // all-day entry would grow by a day with each move. Two days from 5 May, moved to 10 May, give
    // 12 May here, then 11 May, and are stored as 12 May.
    if (event.AllDay()) values.Finish = values.Finish.AddDays(-1);
    return UpdateEntryRecord(event, values);
}

bool CopyEntryToDate(TSchedulerEvent& event, TDateTime day)
{
    // Read before anything is created, so a missing or unreadable row ends the copy with only a
    // message.
    TRowExtras row;
    if (const TRowRead read = readRow(event, row); read != TRowRead::Found) return rowUnusable(read);

    TSchedulerStorage& storage = event.Storage() ? *event.Storage() : EntryStorage();
    TSchedulerEvent* posted = nullptr;
    {
        TStorageUpdatingGuard updating;
        std::unique_ptr<TSchedulerEvent> copy = storage.CreateEvent();
        const TDateTime start = day.DateOnly().AddMs(event.Start().TimeOfDayMs());
        // The distance between the old and the new start also shifts the reminder date, which
        // keeps its lead over the entry. From 5 May 09:00 to 10 May 09:00 it is five days.
        const int64_t delta = start.ms() - event.Start().ms();
        // The end is taken in the storage's own form, so an all-day copy needs no day added or
        // removed, unlike the path through UpdateEntryRecord.
        SetRowTimes(*copy, start, start.AddMs(event.Finish().ms() - event.Start().ms()), event.AllDay(), false);
        copy->SetState(StateFor(*copy));
        copy->SetReminder(event.Reminder());
        copy->SetReminderMinutesBeforeStart(event.ReminderMinutesBeforeStart());
        if (!event.ReminderDate().IsEmptyDate()) copy->SetReminderDate(event.ReminderDate().AddMs(delta));
        copy->SetCaption(event.Caption());
        copy->SetCustomField(TCustomField::HasAttachment, YesNoText(false));
        // The row is what the copy is made of; the storage keeps only some
        // of its values.
        copy->SetCustomField(TCustomField::Priority, row.Priority);
        copy->SetCustomField(TCustomField::Completion, row.Completion);
        copy->SetCustomField(TCustomField::HasDescription, YesNoText(!row.Description.isEmpty()));
        if (!SaveEntry(*copy, true, false, newRowFields(row, {}))) return false;
        // Posted only after the row was saved; a null result means the storage did not take the
        // copy, and the grids are left alone.
        posted = storage.Post(copy);
    }
    if (!posted) return false;
    refreshGridsFor(true, *posted);
    return true;
}
