/*
 * Keeps copied calendar entries as value records in the list held by DatabasesDM and turns them
 * back into new entries. Copying merges two sources: the extra columns and the note come from the
 * entry's Calendar row, while the times, caption, reminder, priority and completion come from the
 * storage event. Pasting builds a fresh event for each record, writes its row with SaveEntry,
 * posts the event to the storage and then updates the grids and the wallpaper. Copying appends, so
 * a caller that wants only the new selection has to call ClearEntryClipboard first.
 */
#include "store/EntryClipboard.h"

#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"
#include "store/Databases.h"
#include "store/EntryCommands.h"
#include "store/EntryGridUpdates.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QVariant>
#include <algorithm>
#include <memory>

using namespace calendarrows;

void ClearEntryClipboard()
{
    if (DatabasesDM) DatabasesDM->EntryClipboard.clear();
}

int EntryClipboardCount() { return DatabasesDM ? int(DatabasesDM->EntryClipboard.size()) : 0; }

bool CopyEntriesToClipboard(const TSchedulerEvent& event)
{
    if (!DatabasesDM) return false;
    // An event without a usable row ID skips the query and ends like a missing row, with the
    // deleted message.
    const std::optional<int64_t> id = RowIdOf(event.ResourceID());
    auto rec = std::make_shared<TCalendarClipboardRec>();
    bool found = false;
    if (id) {
        try {
            Query query = EntryDatabase().Prepare(QStringLiteral(
                "SELECT Alarm_Action, Alarm_Tasks, Play_Sound, Sound_File, Description FROM Calendar WHERE ID = ?1"));
            query.Bind(1, *id);
            if (query.Next()) {
                found = true;
                rec->AlarmAction = query.Value(0).AsInt();
                rec->AlarmTasks = ColumnTextToList(query.Value(1).AsString());
                rec->PlaySound = query.Value(2).AsString();
                rec->SoundFile = query.Value(3).AsString();
                rec->Description = query.Value(4).AsBlob();
            }
        } catch (const std::exception&) {
            // An exception can leave the record half filled; clearing found keeps it from being
            // appended.
            found = false;
        }
    }
    if (!found) {
        ShowRecordDeleted();
        return false;
    }
    rec->DatabaseID = event.ResourceID();
    rec->Start = event.Start();
    rec->Finish = event.Finish();
    rec->AllDay = event.AllDay();
    rec->Title = event.Caption();
    rec->ReminderOn = event.Reminder();
    rec->ReminderMinutes = event.ReminderMinutesBeforeStart();
    rec->ReminderDate = event.ReminderDate();
    // An unset priority has to become 2 here, because toInt on a null value would give 0. For
    // completion, that 0 is the wanted default.
    rec->Priority = event.CustomField(TCustomField::Priority).isNull() ? 2
                                                                        : event.CustomField(TCustomField::Priority).toInt();
    rec->Completion = event.CustomField(TCustomField::Completion).toInt();
    // The note is taken as the row holds it: it decides whether there is one.
    rec->HasDescription = YesNoText(!rec->Description.isEmpty());
    DatabasesDM->EntryClipboard.append(rec);
    return true;
}

int PasteEntriesFromClipboard(TDateTime targetDay)
{
    if (!DatabasesDM || DatabasesDM->EntryClipboard.isEmpty()) return 0;
    // A copy of the list: the records stay alive whatever happens meanwhile.
    const QList<std::shared_ptr<TCalendarClipboardRec>> records = DatabasesDM->EntryClipboard;
    // The list is in copy order, not date order, so the smallest day is searched for. With copies
    // starting on days 105 and 103 and a target day of 110, the offset is 110 - 103 = 7 and they
    // land on days 112 and 110.
    int64_t earliestDay = records.first()->Start.DayIndex();
    for (const auto& rec : records) earliestDay = std::min(earliestDay, rec->Start.DayIndex());
    // Whole days of wall-clock time: a daylight-saving change cannot shift it.
    const int64_t offset = targetDay.DayIndex() - earliestDay;

    TSchedulerStorage& storage = EntryStorage();
    int pasted = 0;
    for (const auto& rec : records) {
        // Declared outside the inner block so that the updating guard has ended before the grids
        // and the wallpaper are updated with the posted event.
        TSchedulerEvent* posted = nullptr;
        {
            TStorageUpdatingGuard updating;
            std::unique_ptr<TSchedulerEvent> event = storage.CreateEvent();
            // Both ends move by the same number of days, which keeps the length. Finish is already
            // in the storage's form, so an all-day entry gets no extra day here.
            SetRowTimes(*event, rec->Start.AddDays(offset), rec->Finish.AddDays(offset), rec->AllDay, false);
            event->SetState(StateFor(*event));
            event->SetCaption(rec->Title);
            event->SetReminder(rec->ReminderOn);
            event->SetReminderMinutesBeforeStart(rec->ReminderMinutes);
            // An empty reminder date means there is none and must not be shifted into a real one.
            if (!rec->ReminderDate.IsEmptyDate()) event->SetReminderDate(rec->ReminderDate.AddDays(offset));
            event->SetCustomField(TCustomField::HasAttachment, YesNoText(false));
            event->SetCustomField(TCustomField::Priority, rec->Priority);
            event->SetCustomField(TCustomField::Completion, rec->Completion);
            event->SetCustomField(TCustomField::Category, ListToColumnText(rec->Categories));
            event->SetCustomField(TCustomField::HasDescription, rec->HasDescription);

            TEventFields fields;
            fields.WriteExtras = true;
            fields.HasAttachment = YesNoText(false);
            fields.Attachments = QStringList();
            fields.Priority = rec->Priority;
            fields.Completion = rec->Completion;
            fields.AlarmAction = rec->AlarmAction;
            fields.AlarmTasks = rec->AlarmTasks;
            fields.PlaySound = rec->PlaySound;
            fields.SoundFile = rec->SoundFile;
            fields.Categories = rec->Categories;
            if (!rec->Description.isEmpty()) fields.Description = rec->Description;
            // A failed write has been told; what was pasted before stays.
            if (!SaveEntry(*event, true, false, fields)) break;
            // Posting comes after the row is written, so a failed save leaves no event in the
            // storage. A null result ends the paste without counting this record.
            posted = storage.Post(event);
        }
        if (!posted) break;
        ++pasted;
        UpdateGridsAfterEntryChange(true, *posted, false);
        UpdateGridsAfterEntryChange(true, *posted, true);
        RefreshWallpaperAfterEntryChange(*posted);
    }
    return pasted;
}
