// Loading table Calendar into the scheduler storage.
#include "store/EntryStore.h"

#include "store/RecurrenceCodec.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseError.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"

#include <QVariant>
#include <sqlite3.h>
#include <algorithm>
#include <array>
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
    "(All_Day IS 'Y') + 2 * (HasException IS 'Y') + 4 * (Description IS NOT NULL) + 8 * (Completion IS 100), "
    "Repeat, Per_Type, Repeat_Count, Per_Date, Count_Val, DismissDate, Week_Days, Day_M, DOW, W_NUM, Month_Y "
    "FROM Calendar NOT INDEXED WHERE OwnerID = 0");
// The same up to a given ID (the rows before those just appended).
const QString MasterRowsBeforeSql = MasterRowsSql + QStringLiteral(" AND ID < ?1");
// Whether the rows from an ID on are exactly the ones appended.
const QString RowsFromSql = QStringLiteral("SELECT count(*), min(ID), max(ID) FROM Calendar WHERE ID >= ?1");
enum MasterColumn {
    mID, mTitle, mBDate, mEndDate, mFlags,
    mRepeat, mPerType, mRepeatCount, mPerDate, mCountVal, mDismissDate, mWeekDays, mDayM, mDOW, mWNUM, mMonthY
};
enum MasterFlag { fAllDay = 1, fHasException = 2, fHasNote = 4, fCompleted = 8 };

// The exception rows of one recurring entry.
const QString ExceptionRowsSql = QStringLiteral(
    "SELECT ID, Type, Title, B_Date, End_Date, All_Day IS 'Y', RecurrenceIndex, Completion IS 100, "
    "Description IS NOT NULL FROM Calendar WHERE OwnerID = ?1");
// The same past the OwnerID index, when that is damaged: a scan of the table
// for each such entry, which only a calendar opened as damaged pays.
const QString ExceptionRowsScanSql = QStringLiteral(
    "SELECT ID, Type, Title, B_Date, End_Date, All_Day IS 'Y', RecurrenceIndex, Completion IS 100, "
    "Description IS NOT NULL FROM Calendar NOT INDEXED WHERE OwnerID = ?1");
enum ExceptionColumn { xID, xType, xTitle, xBDate, xEndDate, xAllDay, xRecurrenceIndex, xCompleted, xHasNote };

// Read by ReloadCustomOccurrences.
const QString ChangedOccurrenceSql = QStringLiteral(
    "SELECT ID, B_Date, End_Date, All_Day, Title, Completion IS 100, ifnull(length(Description), 0) > 0 "
    "FROM Calendar WHERE ID = ?1");

// The custom fields a loaded event gets: no attachment, normal priority, its
// completion and whether it has a note. Only four sets exist, made once and
// shared by every loaded event.
const TSharedCustomFields& loadedFields(bool completed, bool hasNote)
{
    static const auto sets = [] {
        std::array<TSharedCustomFields, 4> made;
        for (int i = 0; i < 4; ++i) {
            TCustomFieldArray fields;
            fields[size_t(TCustomField::HasAttachment)] = YesNoText(false);
            fields[size_t(TCustomField::Priority)] = 2;
            fields[size_t(TCustomField::Completion)] = (i & 1) ? 100 : 0;
            fields[size_t(TCustomField::HasDescription)] = YesNoText(i & 2);
            made[size_t(i)] = std::make_shared<const TCustomFieldArray>(std::move(fields));
        }
        return made;
    }();
    return sets[size_t((completed ? 1 : 0) | (hasNote ? 2 : 0))];
}

// The values every loaded event gets from its row and the defaults the
// program keeps for the others. A new event has no category to keep; an
// event read again keeps its own.
void setLoadedFields(TSchedulerEvent& event, int64_t id, bool completed, bool hasNote)
{
    event.SetReminder(false);
    event.SetResourceRowID(id);
    const TCustomFieldArray& loaded = *loadedFields(completed, hasNote);
    if (event.CustomField(TCustomField::Category).isNull()) {
        event.SetCustomFields(loadedFields(completed, hasNote));
        return;
    }
    for (const TCustomField field :
         {TCustomField::HasAttachment, TCustomField::Priority, TCustomField::Completion, TCustomField::HasDescription})
        event.SetCustomField(field, loaded[size_t(field)]);
}

bool isNull(const Query& row, int column) { return row.TypeAt(column) == Query::ColumnType::Null; }

// A whole-number column the row needs.
bool readRequiredInt(const Query& row, int column, int32_t& value)
{
    if (isNull(row, column)) return false;
    value = int32_t(row.Int64At(column));
    return true;
}

// The start and finish of a row; false when either is not a date.
bool readTimes(const Query& row, int startColumn, int finishColumn, TDateTime& start, TDateTime& finish)
{
    const TColumnDate s = ReadDateAt(row, startColumn);
    const TColumnDate f = ReadDateAt(row, finishColumn);
    if (s.kind != TColumnDate::Date || f.kind != TColumnDate::Date) return false;
    start = s.value;
    finish = f.value;
    return true;
}

// The same for a row shown whatever its dates hold: a date that is not one
// (garbled, or NULL) takes the row's other date, so the entry stays on the
// day it can be found on and lasts no time; both unreadable leave both empty.
// False when either was not a date.
bool readTimesOrOther(const Query& row, int startColumn, int finishColumn, TDateTime& start, TDateTime& finish)
{
    const TColumnDate s = ReadDateAt(row, startColumn);
    const TColumnDate f = ReadDateAt(row, finishColumn);
    const bool startRead = s.kind == TColumnDate::Date, finishRead = f.kind == TColumnDate::Date;
    start = startRead ? s.value : finishRead ? f.value : TDateTime();
    finish = finishRead ? f.value : start;
    return startRead && finishRead;
}

// The columns each recurrence code reads besides its end rule.
enum RecurrenceColumnUse { uCountVal = 1, uWeekDays = 2, uDayM = 4, uWeekDay = 8, uMonthY = 16 };
struct TRepeatCode
{
    const char* code;
    QString text;
    int uses;
};
const TRepeatCode RepeatCodes[] = {
    {"11", QStringLiteral("11"), uCountVal},
    {"12", QStringLiteral("12"), uCountVal},
    {"2", QStringLiteral("2"), uCountVal | uWeekDays},
    {"31", QStringLiteral("31"), uCountVal | uDayM},
    {"32", QStringLiteral("32"), uCountVal | uWeekDay},
    {"41", QStringLiteral("41"), uDayM | uMonthY},
    {"42", QStringLiteral("42"), uWeekDay | uMonthY},
};

// The end rules as the codec reads them: "0" never, "1" after a count, any
// other text on Per_Date.
const QString PerTypeNever = QStringLiteral("0");
const QString PerTypeCount = QStringLiteral("1");
const QString PerTypeDate = QStringLiteral("2");

// The recurrence of a master row whose Repeat is not "0". False when it
// cannot be read: an unknown code, or a NULL or unreadable value in a column
// the code and its end rule read. A dismiss date that is no date reads as
// none and sets `dismissDamaged`.
bool readRecurrence(const Query& row, QByteArrayView repeat, TRecurrenceValues& values, TDateTime& dismissDate,
                    bool& dismissDamaged)
{
    const TRepeatCode* code = nullptr;
    for (const TRepeatCode& c : RepeatCodes)
        if (repeat == QByteArrayView(c.code)) code = &c;
    if (!code) return false;
    values = TRecurrenceValues();
    values.Repeat = code->text;

    if (isNull(row, mPerType)) return false;
    const QByteArrayView perType = row.TextAt(mPerType);
    if (perType == QByteArrayView("0")) {
        values.Per_Type = PerTypeNever;
    } else if (perType == QByteArrayView("1")) {
        values.Per_Type = PerTypeCount;
        if (!readRequiredInt(row, mRepeatCount, values.Repeat_Count)) return false;
    } else {
        // Per_Date only matters when the recurrence ends on a date.
        values.Per_Type = PerTypeDate;
        const TColumnDate last = ReadDateAt(row, mPerDate);
        if (last.kind != TColumnDate::Date) return false;
        values.Per_Date = last.value;
    }

    if ((code->uses & uCountVal) && !readRequiredInt(row, mCountVal, values.Count_Val)) return false;
    if (code->uses & uWeekDays) {
        if (isNull(row, mWeekDays)) return false;
        values.Week_Days = row.StringAt(mWeekDays);
    }
    if ((code->uses & uDayM) && !readRequiredInt(row, mDayM, values.Day_M)) return false;
    if ((code->uses & uMonthY) && !readRequiredInt(row, mMonthY, values.Month_Y)) return false;
    if ((code->uses & uWeekDay) &&
        (!readRequiredInt(row, mWNUM, values.W_NUM) || !readRequiredInt(row, mDOW, values.DOW)))
        return false;

    // The dismiss date may be NULL (day 0); anything else that is no date is damage.
    const TColumnDate dismiss = ReadDateAt(row, mDismissDate);
    dismissDamaged = dismiss.kind == TColumnDate::Unreadable;
    dismissDate = dismiss.kind == TColumnDate::Date ? dismiss.value.DateOnly() : TDateTime();
    return true;
}

// The ID of a row that was left out or shown damaged, as the user would look it up.
QString skippedIdOf(const Query& row, int idColumn)
{
    return isNull(row, idColumn) ? QStringLiteral("NULL") : row.StringAt(idColumn);
}

void loadExceptions(Query& rows, TSchedulerStorage& storage, TSchedulerEvent& pattern, int64_t patternId,
                    TEntryLoadResult& result)
{
    rows.Bind(1, patternId);
    while (rows.Next()) {
        // Without its type or index an exception has no occurrence to stand for.
        const std::optional<TEventType> type = ExceptionTypeAt(rows, xType);
        if (!type || isNull(rows, xRecurrenceIndex)) {
            result.SkippedRowIds << skippedIdOf(rows, xID);
            continue;
        }
        TDateTime start, finish;
        const bool timesRead = readTimesOrOther(rows, xBDate, xEndDate, start, finish);
        const int index = int(rows.Int64At(xRecurrenceIndex));
        auto exception = storage.CreateOccurrenceException(pattern, index, *type);
        if (!exception) continue; // past the pattern's end, or that occurrence already has one

        // A new event: its edit bracket would report nothing, so the values
        // are set directly.
        SetRowTimes(*exception, start, finish, rows.Int64At(xAllDay) != 0, timesRead);
        exception->SetCaption(rows.StringAt(xTitle));
        exception->SetRecurrenceIndex(index);
        setLoadedFields(*exception, rows.Int64At(xID), rows.Int64At(xCompleted) != 0, rows.Int64At(xHasNote) != 0);
        storage.Post(exception);
        if (!timesRead) result.DamagedRowIds << skippedIdOf(rows, xID);
    }
    rows.Reset();
}

// The highest ID the table has handed out: about the number of its rows, read
// without counting them. Held to a sane bound, since the file may say anything.
int expectedEntryCount(Database& db)
{
    try {
        Query query = db.Prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Calendar'"));
        if (!query.Next()) return 0;
        return int(std::clamp<int64_t>(query.Int64At(0), 0, 1'000'000));
    } catch (const std::exception&) {
        return 0; // no sequence table: nothing to go by
    }
}

} // namespace

void LoadEntriesIntoStorage()
{
    const TEntryLoadResult result = LoadEntriesIntoStorage(EntryDatabase(), EntryStorage());
    ShowRowsSkipped(result.SkippedRowIds, result.DamagedRowIds);
}

namespace {

// Posts the event of a readable master row; the posted event, or null.
// `midnightRule` is off for a row whose dates could not both be read: one
// date standing for both is no entry from midnight to midnight.
TSchedulerEvent* postMaster(TSchedulerStorage& storage, int64_t id, QByteArrayView titleUtf8, TDateTime start,
                            TDateTime finish, int flags, const TRecurrenceValues* recurrence, TDateTime dismissDate,
                            bool midnightRule = true)
{
    std::unique_ptr<TSchedulerEvent> event = storage.CreateEvent();
    SetRowTimes(*event, start, finish, flags & fAllDay, midnightRule);
    event->SetState(StateFor(*event));
    event->SetCaptionUtf8(titleUtf8); // decoded when first shown
    if (recurrence) RecurrenceFromRecord(*event, *recurrence, dismissDate);
    setLoadedFields(*event, id, flags & fCompleted, flags & fHasNote);
    return storage.Post(event);
}

// The appended rows, posted as their rows would be read: the title in the
// UTF-8 the table holds (QString::toUtf8 is what writing a text stores).
void postAppended(TSchedulerStorage& storage, const TAppendedEntries& appended)
{
    QByteArray utf8;
    char ascii[256];
    for (const TAppendedEntry& row : appended) {
        QByteArrayView title;
        const qsizetype size = row.Title.size();
        bool plain = size <= qsizetype(sizeof ascii);
        if (plain) {
            const QChar* text = row.Title.constData();
            for (qsizetype i = 0; i < size && plain; ++i) {
                plain = text[i].unicode() < 0x80;
                ascii[i] = char(text[i].unicode());
            }
        }
        if (plain) {
            title = QByteArrayView(ascii, size);
        } else {
            utf8 = row.Title.toUtf8();
            title = utf8;
        }
        const int flags = (row.AllDay ? fAllDay : 0) | (row.Completed ? fCompleted : 0) | (row.HasNote ? fHasNote : 0);
        postMaster(storage, row.ID, title, row.Start, row.Finish, flags, nullptr, TDateTime());
    }
}

// Whether the table's rows from the first appended ID on are exactly the
// appended ones.
bool appendedRowsAreTheTail(Database& db, const TAppendedEntries& appended)
{
    const int64_t first = appended.front().ID, last = appended.back().ID;
    if (first <= 0 || last - first + 1 != int64_t(appended.size())) return false;
    Query rows = db.Prepare(RowsFromSql);
    rows.Bind(1, first);
    return rows.Next() && rows.Int64At(0) == int64_t(appended.size()) && rows.Int64At(1) == first &&
           rows.Int64At(2) == last;
}

TEntryLoadResult load(Database& db, TSchedulerStorage& storage, const TAppendedEntries* appended)
{
    // Both are released however the load ends.
    TStorageUpdatingGuard updating;
    TSchedulerUpdateScope bracket(storage);
    if (appended && (appended->empty() || !appendedRowsAreTheTail(db, *appended))) appended = nullptr;
    storage.RemoveAll();
    storage.Reserve(expectedEntryCount(db));

    TEntryLoadResult result;
    Query masters = db.Prepare(appended ? MasterRowsBeforeSql : MasterRowsSql);
    if (appended) masters.Bind(1, appended->front().ID);
    Query exceptions; // prepared when the first recurring entry with exceptions comes
    bool scanning = false; // exceptions reads past a damaged index
    TRecurrenceValues recurrence;
    while (masters.Next()) {
        // Every read of a column locks the connection: the common case asks
        // for as few as it can (a NULL Repeat reads as no text at all, and an
        // ID is never 0 or less, which is also what NULL reads as).
        const int64_t id = masters.Int64At(mID);
        if (id <= 0) {
            // No entry can be found by it again.
            result.SkippedRowIds << skippedIdOf(masters, mID);
            continue;
        }
        // A row is shown whatever else the damage garbled in it: a date
        // takes the row's other date, a recurrence that cannot be read makes
        // it a single entry, and the row is told as shown damaged.
        const QByteArrayView repeat = masters.TextAt(mRepeat);
        bool recurring = repeat.data() && repeat != QByteArrayView("0");
        TDateTime start, finish, dismissDate;
        const bool timesRead = readTimesOrOther(masters, mBDate, mEndDate, start, finish);
        bool damaged = !timesRead || !repeat.data();
        if (recurring) {
            bool dismissDamaged = false;
            recurring = readRecurrence(masters, repeat, recurrence, dismissDate, dismissDamaged);
            damaged = damaged || !recurring || dismissDamaged;
        }
        if (damaged) result.DamagedRowIds << skippedIdOf(masters, mID);

        const int flags = int(masters.Int64At(mFlags));
        TSchedulerEvent* posted = postMaster(storage, id, masters.TextAt(mTitle), start, finish, flags,
                                             recurring ? &recurrence : nullptr, dismissDate, timesRead);
        if (posted && posted->IsRecurring() && (flags & fHasException)) {
            if (!exceptions.IsPrepared()) exceptions = db.Prepare(ExceptionRowsSql);
            try {
                loadExceptions(exceptions, storage, *posted, id, result);
            } catch (const DatabaseError& e) {
                if ((e.SqliteCode() & 0xff) != SQLITE_CORRUPT || scanning) throw;
                // Occurrences loaded before the damage was met are not made twice.
                scanning = true;
                exceptions = db.Prepare(ExceptionRowsScanSql);
                loadExceptions(exceptions, storage, *posted, id, result);
            }
        }
    }
    if (appended) postAppended(storage, *appended);
    return result;
}

} // namespace

TEntryLoadResult LoadEntriesIntoStorage(Database& db, TSchedulerStorage& storage)
{
    return load(db, storage, nullptr);
}

TEntryLoadResult LoadEntriesIntoStorage(Database& db, TSchedulerStorage& storage, const TAppendedEntries& appended)
{
    return load(db, storage, &appended);
}

void LoadEntriesIntoStorage(const TAppendedEntries& appended)
{
    const TEntryLoadResult result = LoadEntriesIntoStorage(EntryDatabase(), EntryStorage(), appended);
    ShowRowsSkipped(result.SkippedRowIds, result.DamagedRowIds);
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
        // A row that is gone or cannot be read leaves the occurrence as it is.
        TDateTime start, finish;
        if (!row.Next() || !readTimes(row, 1, 2, start, finish)) continue;

        occurrence->BeginEditing();
        SetRowTimes(*occurrence, start, finish, IsYesAt(row, 3), false);
        occurrence->SetCaption(row.StringAt(4));
        setLoadedFields(*occurrence, row.Int64At(0), row.Int64At(5) != 0, row.Int64At(6) != 0);
        occurrence->EndEditing();
    }
}
