// Loading table Calendar into the scheduler storage.
#include "store/EntryStore.h"

#include "store/RecurrenceCodec.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"

#include <vector>

using namespace calendarrows;

namespace {

// Master rows. Only the columns the loader uses: the reminder, attachment,
// priority and category columns keep the storage's defaults anyway, and the
// note is only tested for NULL so its stream is never transferred. The
// yes/no tests come as one number of flags (IS never gives NULL), which
// spares reading four columns per row. Nearly every row is a master row, so
// reading the table in order beats the OwnerID index (the order is the same:
// the rows' order in the table).
const QString MasterRowsSql = QStringLiteral(
    "SELECT ID, Title, B_Date, End_Date, "
    "(All_Day IS 'Y') + 2 * (HasException IS 'Y') + 4 * (Description IS NOT NULL) + 8 * (Completion IS 100) "
    "+ 16 * (Repeat IS NOT '0'), "
    "Repeat, Per_Type, Repeat_Count, Per_Date, Count_Val, DismissDate, Week_Days, Day_M, DOW, W_NUM, Month_Y "
    "FROM Calendar NOT INDEXED WHERE OwnerID = 0");
enum MasterColumn {
    mID, mTitle, mBDate, mEndDate, mFlags,
    mRepeat, mPerType, mRepeatCount, mPerDate, mCountVal, mDismissDate, mWeekDays, mDayM, mDOW, mWNUM, mMonthY
};
enum MasterFlag { fAllDay = 1, fHasException = 2, fHasNote = 4, fCompleted = 8, fRecurring = 16 };

// The exception rows of one recurring entry.
const QString ExceptionRowsSql = QStringLiteral(
    "SELECT ID, Type, Title, B_Date, End_Date, All_Day, RecurrenceIndex, Completion IS 100, "
    "Description IS NOT NULL FROM Calendar WHERE OwnerID = ?1");
enum ExceptionColumn { xID, xType, xTitle, xBDate, xEndDate, xAllDay, xRecurrenceIndex, xCompleted, xHasNote };

// Read by ReloadCustomOccurrences.
const QString ChangedOccurrenceSql = QStringLiteral(
    "SELECT ID, B_Date, End_Date, All_Day, Title, Completion IS 100, ifnull(length(Description), 0) > 0 "
    "FROM Calendar WHERE ID = ?1");

const QString Yes = QStringLiteral("Y");
const QString No = QStringLiteral("N");

TRecurrenceValues recurrenceValuesOf(const Query& row, const QString& repeat)
{
    TRecurrenceValues values;
    values.Repeat = repeat;
    values.Per_Type = row.Value(mPerType).AsString();
    values.Repeat_Count = row.Value(mRepeatCount).AsInt();
    // Per_Date only matters when the recurrence ends on a date.
    if (values.Per_Type != u"0" && values.Per_Type != u"1") values.Per_Date = ReadDateOrZero(row.Value(mPerDate));
    values.Count_Val = row.Value(mCountVal).AsInt();
    values.Week_Days = row.Value(mWeekDays).AsString();
    values.Day_M = row.Value(mDayM).AsInt();
    values.Month_Y = row.Value(mMonthY).AsInt();
    values.W_NUM = row.Value(mWNUM).AsInt();
    values.DOW = row.Value(mDOW).AsInt();
    return values;
}

// The values every loaded event gets from its row and the defaults the
// program keeps for the others.
void setLoadedFields(TSchedulerEvent& event, int64_t id, int completion, bool hasNote)
{
    event.SetReminder(false);
    event.SetResourceID(QString::number(id));
    event.SetCustomField(TCustomField::HasAttachment, No);
    event.SetCustomField(TCustomField::Priority, 2);
    event.SetCustomField(TCustomField::Completion, completion);
    event.SetCustomField(TCustomField::HasDescription, hasNote ? Yes : No);
}

void loadExceptions(Query& rows, TSchedulerStorage& storage, TSchedulerEvent& pattern, int64_t patternId)
{
    rows.Bind(1, patternId);
    while (rows.Next()) {
        const QString type = rows.Value(xType).AsString();
        TEventType eventType;
        if (type == u"3")
            eventType = TEventType::DeletedOccurrence;
        else if (type == u"4")
            eventType = TEventType::ChangedOccurrence;
        else
            continue;
        const int index = rows.Value(xRecurrenceIndex).AsInt();
        auto exception = storage.CreateOccurrenceException(pattern, index, eventType);
        if (!exception) continue; // past the pattern's end, or that occurrence already has one

        // A new event: its edit bracket would report nothing, so the values
        // are set directly.
        SetRowTimes(*exception, ReadDateOrZero(rows.Value(xBDate)), ReadDateOrZero(rows.Value(xEndDate)),
                    IsYes(rows.Value(xAllDay)), true);
        exception->SetCaption(rows.Value(xTitle).AsString());
        exception->SetRecurrenceIndex(index);
        setLoadedFields(*exception, rows.Value(xID).AsInt64(), rows.Value(xCompleted).AsInt() ? 100 : 0,
                        rows.Value(xHasNote).AsInt() != 0);
        storage.Post(exception);
    }
    rows.Reset();
}

} // namespace

void LoadEntriesIntoStorage() { LoadEntriesIntoStorage(EntryDatabase(), EntryStorage()); }

void LoadEntriesIntoStorage(Database& db, TSchedulerStorage& storage)
{
    // Both are released however the load ends.
    TStorageUpdatingGuard updating;
    TSchedulerUpdateScope bracket(storage);
    storage.RemoveAll();

    Query masters = db.Prepare(MasterRowsSql);
    Query exceptions; // prepared when the first recurring entry with exceptions comes
    while (masters.Next()) {
        const int flags = masters.Value(mFlags).AsInt();
        std::unique_ptr<TSchedulerEvent> event = storage.CreateEvent();
        SetRowTimes(*event, ReadDateOrZero(masters.Value(mBDate)), ReadDateOrZero(masters.Value(mEndDate)),
                    flags & fAllDay, true);
        event->SetState(StateFor(*event));
        event->SetCaption(masters.Value(mTitle).AsString());

        if (flags & fRecurring) {
            RecurrenceFromRecord(*event, recurrenceValuesOf(masters, masters.Value(mRepeat).AsString()));
            TRecurrenceInfo info = event->RecurrenceInfo();
            info.DismissDate = ReadDateOrZero(masters.Value(mDismissDate)).DateOnly();
            event->SetRecurrenceInfo(info);
        }
        const int64_t id = masters.Value(mID).AsInt64();
        setLoadedFields(*event, id, flags & fCompleted ? 100 : 0, flags & fHasNote);

        TSchedulerEvent* posted = storage.Post(event);
        if (posted && posted->IsRecurring() && (flags & fHasException)) {
            if (!exceptions.IsPrepared()) exceptions = db.Prepare(ExceptionRowsSql);
            loadExceptions(exceptions, storage, *posted, id);
        }
    }
}

void ReloadCustomOccurrences(TSchedulerEvent& pattern) { ReloadCustomOccurrences(EntryDatabase(), pattern); }

void ReloadCustomOccurrences(Database& db, TSchedulerEvent& pattern)
{
    TSchedulerStorage* storage = pattern.Storage();
    if (!storage) return;
    TSchedulerUpdateScope bracket(*storage);
    Query row = db.Prepare(ChangedOccurrenceSql);
    // By storage ID: a handler may take exceptions out meanwhile.
    std::vector<int64_t> ids;
    for (const TSchedulerEvent* occurrence : storage->Exceptions(pattern))
        if (occurrence->EventType() == TEventType::ChangedOccurrence) ids.push_back(occurrence->ID());
    for (const int64_t storageId : ids) {
        TSchedulerEvent* occurrence = storage->FindByID(storageId);
        if (!occurrence) continue;
        const std::optional<int64_t> id = RowIdOf(occurrence->ResourceID());
        if (!id) continue;
        row.Bind(1, *id);
        if (!row.Next()) continue; // the row is gone: the occurrence stays as it is

        occurrence->BeginEditing();
        SetRowTimes(*occurrence, ReadDateOrZero(row.Value(1)), ReadDateOrZero(row.Value(2)), IsYes(row.Value(3)),
                    false);
        occurrence->SetCaption(row.Value(4).AsString());
        setLoadedFields(*occurrence, row.Value(0).AsInt64(), row.Value(5).AsInt() ? 100 : 0,
                        row.Value(6).AsInt() != 0);
        occurrence->EndEditing();
        row.Reset();
    }
}
