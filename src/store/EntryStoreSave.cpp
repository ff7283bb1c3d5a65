// Writing and deleting rows of table Calendar.
#include "store/RecurrenceCodec.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"
#include "store/EntryStore.h"

#include <QRegularExpression>
#include <variant>
#include <vector>

using namespace calendarrows;

namespace {

// One column of the row being written. Column names are this file's own
// literals; every value is a bound parameter.
struct Assignment
{
    using Value = std::variant<std::monostate, int64_t, QString, TDateTime, QByteArray>; // monostate: NULL
    const char* column;
    Value value;
};

// Collects the columns of one row and writes them as an INSERT or an UPDATE. The position in
// m_items fixes the parameter number, so the SQL text and run must walk the list in the same
// order. A column that was not set does not appear in the statement: an update leaves its stored
// value alone.
class RowValues
{
public:
    void Set(const char* column, Assignment::Value value) { m_items.push_back({column, std::move(value)}); }
    void SetNull(const char* column) { Set(column, std::monostate()); }
    void SetText(const char* column, const QString& text)
    {
        // A null QString would be a NULL; text columns hold empty text.
        Set(column, text.isNull() ? QStringLiteral("") : text);
    }
    void SetInt(const char* column, int64_t value) { Set(column, value); }
    void SetDate(const char* column, TDateTime value) { Set(column, value); }

    // Appends a new row; its ID is the connection's last insert id.
    void Insert(Database& db) const
    {
        QStringList names, parameters;
        for (size_t i = 0; i < m_items.size(); ++i) {
            names << QString::fromLatin1(m_items[i].column);
            parameters << QStringLiteral("?%1").arg(i + 1);
        }
        run(db, QStringLiteral("INSERT INTO Calendar (%1) VALUES (%2)").arg(names.join(u", "), parameters.join(u", ")),
            std::nullopt);
    }

    void Update(Database& db, int64_t id) const
    {
        QStringList sets;
        for (size_t i = 0; i < m_items.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(QString::fromLatin1(m_items[i].column)).arg(i + 1);
        // The ID takes the number after the last column: with 20 columns set, it is ?21.
        run(db, QStringLiteral("UPDATE Calendar SET %1 WHERE ID = ?%2").arg(sets.join(u", ")).arg(m_items.size() + 1),
            id);
    }

private:
    void run(Database& db, const QString& sql, std::optional<int64_t> id) const
    {
        Query query = db.Prepare(sql);
        int index = 1;
        for (const Assignment& item : m_items) {
            // Picks the Bind call by the type the variant holds at the moment; monostate is bound
            // as a null pointer.
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::monostate>)
                        query.Bind(index, nullptr);
                    else
                        query.Bind(index, value);
                },
                item.value);
            ++index;
        }
        // The loop has left index one past the last column, which is the number Update gave the
        // ID. Insert passes no ID.
        if (id) query.Bind(index, *id);
        query.Exec();
    }

    std::vector<Assignment> m_items;
};

bool isExceptionType(TEventType type)
{
    return type == TEventType::DeletedOccurrence || type == TEventType::ChangedOccurrence;
}

bool rowExists(Database& db, int64_t id)
{
    Query query = db.Prepare(QStringLiteral("SELECT 1 FROM Calendar WHERE ID = ?1"));
    query.Bind(1, id);
    return query.Next();
}

// The reminder lead time in the largest unit that divides it: 3 weeks,
// 2 days, 1 hours, 0 minutes.
std::pair<int, int> reminderLeadTime(int minutes)
{
    // The tests run from the largest unit down, so the first that divides wins: 20160 gives 2
    // weeks, 2880 gives 2 days, 90 stays 90 minutes. Zero divides evenly as well and gives {0, 3}.
    if (minutes % 10080 == 0) return {minutes / 10080, 3};
    if (minutes % 1440 == 0) return {minutes / 1440, 2};
    if (minutes % 60 == 0) return {minutes / 60, 1};
    return {minutes, 0};
}

// Adds the recurrence part of the row. An event of type None gets neutral values; the others get
// their rule through RecurrenceColumns, and an occurrence row also gets the link to its pattern.
void recurrenceColumns(RowValues& row, const TSchedulerEvent& event, bool isException)
{
    const TEventType type = event.EventType();
    // Every rule column is written, not skipped, so that updating an entry that used to recur
    // wipes its old rule.
    if (type == TEventType::None) {
        row.SetText("Repeat", QStringLiteral("0"));
        row.SetNull("Per_Date");
        row.SetInt("Repeat_Count", 0);
        row.SetText("Per_Type", QStringLiteral("0"));
        row.SetInt("Count_Val", 0);
        row.SetText("Week_Days", QString());
        for (const char* column : {"Day_M", "Month_Y", "W_NUM", "DOW"}) row.SetInt(column, 0);
        row.SetNull("DismissDate");
        return;
    }
    const TRecurrenceInfo info = event.RecurrenceInfo();
    const TRecurrenceColumns columns = RecurrenceColumns(info);
    row.SetText("Repeat", columns.Repeat);
    row.SetText("Per_Type", columns.Per_Type);
    // A column without a value for this rule is left out, so an update keeps what the row holds
    // there.
    if (columns.Per_Date) row.SetDate("Per_Date", *columns.Per_Date);
    if (columns.Repeat_Count) row.SetInt("Repeat_Count", *columns.Repeat_Count);
    if (columns.Count_Val) row.SetInt("Count_Val", *columns.Count_Val);
    if (columns.Week_Days) row.SetText("Week_Days", *columns.Week_Days);
    if (columns.Day_M) row.SetInt("Day_M", *columns.Day_M);
    if (columns.Month_Y) row.SetInt("Month_Y", *columns.Month_Y);
    if (columns.W_NUM) row.SetInt("W_NUM", *columns.W_NUM);
    if (columns.DOW) row.SetInt("DOW", *columns.DOW);

    // isException is tested together with the deleted type and before the changed one, so it
    // decides the text even for a changed occurrence.
    if (type == TEventType::DeletedOccurrence || isException)
        row.SetText("Type", ExceptionTypeText(TEventType::DeletedOccurrence));
    else if (type == TEventType::ChangedOccurrence)
        row.SetText("Type", ExceptionTypeText(TEventType::ChangedOccurrence));

    if (isException || isExceptionType(type)) {
        // Without its pattern's row an exception row would turn into an
        // entry of its own: refuse the write instead.
        const TSchedulerEvent* pattern = event.Pattern();
        // The pattern must have been saved before its occurrences, because its ResourceID supplies
        // the owner's row ID.
        const std::optional<int64_t> owner = pattern ? RowIdOf(pattern->ResourceID()) : std::nullopt;
        if (!owner) throw DatabaseError(QStringLiteral("The recurring entry of this occurrence has no row."));
        row.SetInt("OwnerID", *owner);
        row.SetInt("RecurrenceIndex", event.RecurrenceIndex());
    }
    // Only the pattern's row carries the dismiss date; an occurrence row has it cleared.
    if (type == TEventType::Pattern)
        row.SetDate("DismissDate", info.DismissDate);
    else
        row.SetNull("DismissDate");
}

// Builds the full set of columns for SaveEntry without touching the database. It can throw through
// recurrenceColumns, so it has to run inside SaveEntry's try block.
RowValues rowValues(const TSchedulerEvent& event, bool isNew, bool isException, const TEventFields& fields)
{
    RowValues row;
    row.SetDate("B_Date", event.Start());
    row.SetDate("End_Date", event.Finish());
    row.SetText("All_Day", YesNoText(event.AllDay()));
    row.SetText("Title", event.Caption().isEmpty() ? EntryUntitledText() : event.Caption());

    recurrenceColumns(row, event, isException);

    row.SetText("Remind_Check", YesNoText(event.Reminder()));
    // Without a reminder date of its own the entry's start is stored, so the column always
    // receives a date.
    row.SetDate("Remind", event.ReminderDate().IsEmptyDate() ? event.Start() : event.ReminderDate());
    const int leadMinutes = event.ReminderMinutesBeforeStart();
    // On an update, a lead time of 0 leaves the stored amount and unit as they are; a new row
    // needs both from the beginning.
    if (isNew || leadMinutes > 0) {
        const auto [amount, unit] = reminderLeadTime(leadMinutes);
        row.SetInt("Remind_Before", amount);
        row.SetInt("Remind_Before_Val", unit);
    }

    // When the caller supplies no extras, these columns stay out of the statement and an update
    // preserves them, the note included.
    if (fields.WriteExtras) {
        // Written on insert only; saving an existing entry does not change it.
        if (isNew) row.SetText("HasAttachment", fields.HasAttachment);
        row.SetInt("Priority", fields.Priority);
        row.SetInt("Completion", fields.Completion);
        row.SetInt("Alarm_Action", fields.AlarmAction);
        row.SetText("Alarm_Tasks", fields.AlarmTasks ? ListToColumnText(*fields.AlarmTasks) : QString());
        row.SetText("Play_Sound", fields.PlaySound);
        row.SetText("Sound_File", fields.SoundFile);
        row.SetText("Category", fields.Categories ? ListToColumnText(*fields.Categories) : QString());
        // An entry without a note has NULL, never an empty stream.
        if (fields.Description && !fields.Description->isEmpty())
            row.Set("Description", *fields.Description);
        else
            row.SetNull("Description");
    }

    if (!isNew && !isException && event.EventType() == TEventType::Pattern) {
        // With DropExceptionRows set the answer is no whatever the storage says, because SaveEntry
        // deletes those rows in the same transaction.
        const bool hasExceptions =
            !fields.DropExceptionRows && event.Storage() && event.Storage()->HasExceptions(event);
        row.SetText("HasException", YesNoText(hasExceptions));
    }
    row.SetDate("Modified", Now());
    return row;
}

// Asks the table rather than the fields, since a save without extras keeps a note that the fields
// do not mention. ifnull makes a NULL note count as length 0.
bool rowHasNote(Database& db, int64_t id)
{
    Query query = db.Prepare(QStringLiteral("SELECT ifnull(length(Description), 0) > 0 FROM Calendar WHERE ID = ?1"));
    query.Bind(1, id);
    return query.Next() && query.Value(0).AsInt() != 0;
}

} // namespace

QString ListToColumnText(const QStringList& lines)
{
    QString text;
    // Each line gets a break, the last one too: "a" and "b" become "a\r\nb\r\n". That keeps a list
    // of one empty line apart from an empty list.
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

QStringList ColumnTextToList(const QString& text)
{
    if (text.isEmpty()) return {};
    // The pair \r\n stands first so that it counts as one break; otherwise "a\r\nb" would split
    // into three lines with an empty one between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // Only one trailing empty line goes: "a\r\n\r\n" comes back as "a" and an empty line, just as
    // ListToColumnText wrote it.
    if (lines.last().isEmpty()) lines.removeLast(); // the break after the last line
    return lines;
}

bool SaveEntry(TSchedulerEvent& event, bool isNew, bool isException, const TEventFields& fields)
{
    return SaveEntry(EntryDatabase(), event, isNew, isException, fields);
}

// Writes the row and the related exception changes in one transaction, and updates the event only
// after the commit. A failure or a vanished row shows its message and returns false with the event
// unchanged.
bool SaveEntry(Database& db, TSchedulerEvent& event, bool isNew, bool isException, const TEventFields& fields)
{
    const bool exceptionRow = isException || isExceptionType(event.EventType());
    int64_t id = 0;
    bool hasNote = false;
    bool rowGone = false;
    try {
        Transaction transaction(db);
        if (!isNew) {
            const std::optional<int64_t> existing = RowIdOf(event.ResourceID());
            // A ResourceID that yields no row ID is treated like a row that has been deleted:
            // nothing is written.
            rowGone = !existing || !rowExists(db, *existing);
            if (!rowGone) id = *existing;
        }
        if (!rowGone) {
            const RowValues row = rowValues(event, isNew, isException, fields);
            if (isNew) {
                row.Insert(db);
                // Read straight after the insert, before other statements run on the connection.
                id = db.LastInsertId();
                if (exceptionRow) {
                    // The first exception row of a pattern marks it.
                    Query mark = db.Prepare(
                        QStringLiteral("UPDATE Calendar SET HasException = ?1 WHERE ID = ?2 AND HasException IS NOT ?1"));
                    // IS NOT also holds for NULL, so a pattern whose mark was never written gets
                    // it, while one already marked is not written again.
                    mark.Bind(1, YesNoText(true)).Bind(2, RowIdOf(event.Pattern()->ResourceID()).value_or(0));
                    mark.Exec();
                }
            } else {
                row.Update(db, id);
                // An exception row has no exception rows of its own, so the option applies only to
                // other entries.
                if (fields.DropExceptionRows && !exceptionRow) {
                    Query drop = db.Prepare(QStringLiteral("DELETE FROM Calendar WHERE OwnerID = ?1"));
                    drop.Bind(1, id).Exec();
                }
            }
            // Read after the write but before the commit, so it reflects the new row and a failing
            // read still undoes the save.
            hasNote = rowHasNote(db, id);
            transaction.Commit();
        }
        // else: the guard rolls back
    } catch (const std::exception& e) {
        // The transaction guard has rolled back: the table is as it was, and
        // the event has not been touched yet.
        ShowCannotSave(&e);
        return false;
    }
    if (rowGone) {
        ShowRecordDeleted();
        return false;
    }

    event.BeginEditing();
    event.SetState(StateFor(event));
    event.SetCustomField(TCustomField::HasDescription, YesNoText(hasNote));
    event.EndEditing();
    if (isNew) {
        event.BeginEditing();
        // Ties the event to its row: with ID 57 the ResourceID becomes "57", which later saves,
        // deletes and FindEventByDatabaseID rely on.
        event.SetResourceID(QString::number(id));
        event.EndEditing();
    }
    return true;
}

bool DeleteEntryRecord(const TSchedulerEvent& event) { return DeleteEntryRecord(EntryDatabase(), event); }

// Deletes the entry's row, and for a master row its exception rows too, in one transaction. The
// event itself is not changed; the result tells whether a row was removed.
bool DeleteEntryRecord(Database& db, const TSchedulerEvent& event)
{
    const std::optional<int64_t> id = RowIdOf(event.ResourceID());
    // An event without a row ID has nothing in the table, so this returns before a transaction
    // starts.
    if (!id) return false;
    try {
        Transaction transaction(db);
        Query owner = db.Prepare(QStringLiteral("SELECT OwnerID FROM Calendar WHERE ID = ?1"));
        owner.Bind(1, *id);
        if (!owner.Next()) return false; // gone already: no message
        // Exception rows hold their pattern's row ID in OwnerID, as recurrenceColumns writes it; 0
        // means the row belongs to no other.
        const bool masterRow = owner.Value(0).AsInt64() == 0;
        // The query object lives to the end of the block, so its read is ended here, before the
        // deletes and the commit.
        owner.Reset();

        Query remove = db.Prepare(QStringLiteral("DELETE FROM Calendar WHERE ID = ?1"));
        remove.Bind(1, *id).Exec();
        // A master row's exception rows would never be loaded again, yet the
        // search and the export would still find them.
        if (masterRow) {
            Query exceptions = db.Prepare(QStringLiteral("DELETE FROM Calendar WHERE OwnerID = ?1"));
            exceptions.Bind(1, *id).Exec();
        }
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        ShowCannotDelete(&e);
        return false;
    }
}
