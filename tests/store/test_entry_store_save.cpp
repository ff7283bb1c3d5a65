// Writing entries into table Calendar and deleting their rows.
#include "EntryStoreTestSupport.h"

#include "app/frame/ModalActive.h"
#include "store/RecurrenceCodec.h"

using namespace entrytest;

namespace {

// Checks SaveEntry and DeleteEntryRecord against a real table, reading rows back as text instead
// of trusting the return value. The usual path is to build an event in the storage, save it, then
// compare its row through ReadRow, or refill the storage with Load and compare the events. The
// fixtures build on each other: SaveTest fixes the clock and holds the updating guard,
// ExceptionSave adds a pattern that already has a row, and FailedSave repeats one save against
// several kinds of refusal. A pattern must be saved before its exceptions, because their rows
// carry its ID as OwnerID. Refused writes must leave table, event and storage unchanged, with no
// transaction open.
const QString CannotSave = QStringLiteral(
    "Cannot save entry. Database has been blocked by another user. Please retry this operation in few seconds.");
const QString CannotDelete = QStringLiteral(
    "Cannot delete entry. Database has been blocked by another user. Please retry this operation in few seconds.");
// Expected when a save finds no row to change. The two texts above stand for a write the database
// refused, so the tests can tell the two outcomes apart.
const QString RecordDeleted = QStringLiteral("This record has been deleted by another user.");

// The only time the code under test should see as now, so Modified can be compared exactly. The
// expected text comes from ToDbText, which leaves the text format out of these tests.
const TDateTime kNow = At(2024, 6, 1, 12, 34, 56, 789);

// Fills the optional columns with recognisable values. WriteExtras is what makes a save write
// them: a save given plain {} leaves the same columns of an existing row alone.
TEventFields extras()
{
    TEventFields f;
    f.WriteExtras = true;
    f.HasAttachment = "N";
    f.Attachments = QStringList();
    f.Priority = 1;
    f.Completion = 100;
    f.AlarmAction = 7;
    f.AlarmTasks = QStringList{"task one", "task two"};
    f.PlaySound = "Y";
    f.SoundFile = "/home/user/ding.wav";
    f.Categories = QStringList{"Work", "Personal"};
    // The length is given because the data holds a zero byte, and a plain C string would end
    // there. It counts 5 letters, 3 control bytes and the 5 bytes of " note", 13 in all.
    f.Description = QByteArray("MNOTE\x01\x00\xff note", 13);
    return f;
}

class SaveTest : public EntryStoreTest
{
protected:
    // A stored event, as the storage holds an entry before or after its save.
    TSchedulerEvent* Add(const QString& caption, TDateTime start, TDateTime finish, bool allDay = false)
    {
        auto event = storage.CreateEvent();
        event->SetCaption(caption);
        event->SetStart(start);
        event->SetFinish(finish);
        event->SetAllDay(allDay);
        return storage.Post(event);
    }
    TSchedulerEvent* AddPattern(const TRecurrenceValues& values, TDateTime start, TDateTime finish)
    {
        TSchedulerEvent* event = Add("Pattern", start, finish);
        // Applied after Post, so the event is already in the storage when it becomes a pattern.
        // The recurrence is given as column values, the same form RecurrenceToRecord produces for
        // the comparison later.
        RecurrenceFromRecord(*event, values);
        return event;
    }
    // Gives 0 for an empty or non-numeric ResourceID, so a result above 0 shows that the save has
    // handed the event its new row ID.
    qint64 IdOf(const TSchedulerEvent& event) { return event.ResourceID().toLongLong(); }
    // Every row, every column, for comparing the table before and after.
    QList<QMap<QString, QString>> Dump()
    {
        QList<QMap<QString, QString>> rows;
        // The fixed order by ID makes two dumps comparable as lists; without it equal tables could
        // differ only in row order.
        Query ids = db.Prepare("SELECT ID FROM Calendar ORDER BY ID");
        while (ids.Next()) rows << ReadRow(db, ids.Value(0).AsInt64());
        return rows;
    }

    // A member, so it is in force from the construction of the fixture on, including the save that
    // ExceptionSave does in SetUp.
    ScopedClock clock{kNow};
    TStorageUpdatingGuard updating; // as every caller of SaveEntry holds it
};

// Arguments follow the recurrence columns, except that the two rarely needed ones come last with
// defaults. In the tests perType "1" goes with a repeatCount, "2" with a perDate and "0" with
// neither, for example "12", "1" with 12 repeats.
TRecurrenceValues values(const char* repeat, const char* perType, int countVal, const char* weekDays, int dayM,
                         int monthY, int wNum, int dow, int repeatCount = 0, TDateTime perDate = {})
{
    TRecurrenceValues v;
    v.Repeat = repeat;
    v.Per_Type = perType;
    v.Count_Val = countVal;
    v.Week_Days = weekDays;
    v.Day_M = dayM;
    v.Month_Y = monthY;
    v.W_NUM = wNum;
    v.DOW = dow;
    v.Repeat_Count = repeatCount;
    v.Per_Date = perDate;
    return v;
}

TEST_F(SaveTest, EveryColumnIsWrittenAndLoadsBack)
{
    TSchedulerEvent* event =
        AddPattern(values("32", "2", 2, "", 0, 0, 5, 6, 0, At(2025, 3, 31)), At(2024, 5, 6, 9, 30), At(2024, 5, 6, 10, 15));
    event->SetCaption("Team meeting");
    event->SetReminder(true);
    event->SetReminderDate(At(2024, 5, 6, 9));
    event->SetReminderMinutesBeforeStart(120);
    // The recurrence info is a copy, so the new DismissDate reaches the event only through
    // SetRecurrenceInfo.
    TRecurrenceInfo info = event->RecurrenceInfo();
    info.DismissDate = At(2024, 5, 1);
    event->SetRecurrenceInfo(info);

    ASSERT_TRUE(SaveEntry(db, *event, true, false, extras()));
    const qint64 id = IdOf(*event);
    ASSERT_GT(id, 0);
    // A timed entry within one date has state 2 after its save. The tests below expect 0 for an
    // all-day entry and for one that runs over two dates.
    EXPECT_EQ(event->State(), 2);
    EXPECT_EQ(event->CustomField(TCustomField::HasDescription).toString(), "Y");

    // Compared as a whole map, so a missing, extra or changed column fails the test, and a new
    // column in the table needs its entry here. The 120 minutes set above appear as Remind_Before
    // 2 with unit 1. Type is empty and OwnerID is 0 because the row is no exception of another
    // entry.
    const QMap<QString, QString> expected = {
        {"ID", QString::number(id)},
        {"OwnerID", "0"},
        {"Type", ""},
        {"RecurrenceIndex", "0"},
        {"Title", "Team meeting"},
        {"B_Date", Db(2024, 5, 6, 9, 30)},
        {"End_Date", Db(2024, 5, 6, 10, 15)},
        {"All_Day", "N"},
        {"Repeat", "32"},
        {"Per_Type", "2"},
        {"Per_Date", Db(2025, 3, 31)},
        {"Repeat_Count", "0"},
        {"Count_Val", "2"},
        {"Week_Days", ""},
        {"Day_M", "0"},
        {"Month_Y", "0"},
        {"W_NUM", "5"},
        {"DOW", "6"},
        {"DismissDate", Db(2024, 5, 1)},
        {"HasException", "N"},
        {"Remind_Check", "Y"},
        {"Remind", Db(2024, 5, 6, 9)},
        {"Remind_Before", "2"},
        {"Remind_Before_Val", "1"},
        {"HasAttachment", "N"},
        {"Priority", "1"},
        {"Completion", "100"},
        {"Alarm_Action", "7"},
        {"Alarm_Tasks", "task one\r\ntask two\r\n"},
        {"Play_Sound", "Y"},
        {"Sound_File", "/home/user/ding.wav"},
        {"Category", "Work\r\nPersonal\r\n"},
        {"Description", "blob:" + QString::fromLatin1(extras().Description->toHex())},
        {"Modified", kNow.ToDbText()},
    };
    EXPECT_EQ(ReadRow(db, id), expected);
    // Each item is stored with a line break after it, the last one too. Reading must therefore
    // give two items for "task one\r\ntask two\r\n", not a third empty one.
    EXPECT_EQ(ColumnTextToList(expected["Alarm_Tasks"]), *extras().AlarmTasks);
    EXPECT_EQ(ColumnTextToList(expected["Category"]), *extras().Categories);

    // The values are copied before Load refills the storage. From here on the test uses this copy
    // and the loaded event, no longer the event pointer.
    const TEventValues saved = event->Values();
    Load();
    ASSERT_EQ(storage.Count(), 1);
    const TSchedulerEvent& loaded = *storage.Events()[0];
    EXPECT_EQ(loaded.EventType(), TEventType::Pattern);
    EXPECT_EQ(loaded.Caption(), saved.Caption);
    EXPECT_EQ(loaded.Start(), saved.Start);
    EXPECT_EQ(loaded.Finish(), saved.Finish);
    EXPECT_EQ(loaded.AllDay(), saved.AllDay);
    EXPECT_EQ(loaded.State(), saved.State);
    EXPECT_EQ(loaded.ResourceID(), saved.ResourceID);
    EXPECT_EQ(loaded.RecurrenceInfo(), *saved.Recurrence);
    EXPECT_EQ(loaded.CustomField(TCustomField::Completion), QVariant(100));
    EXPECT_EQ(loaded.CustomField(TCustomField::HasDescription).toString(), "Y");
}

TEST_F(SaveTest, EachRecurrenceCodeSurvivesTheDatabase)
{
    // One row for each repeat code used in these tests, with the three kinds of ending spread over
    // them. Fields that a code does not use must be zero or empty here, since the values read back
    // are compared as a whole.
    const TRecurrenceValues codes[] = {
        values("11", "0", 3, "", 0, 0, 0, 0),
        values("12", "1", 1, "", 0, 0, 0, 0, 12),
        values("2", "2", 2, "1000001", 0, 0, 0, 0, 0, At(2025, 1, 31)),
        values("31", "0", 1, "", 31, 0, 0, 0),
        values("32", "1", 3, "", 0, 0, 2, 3, 4),
        values("41", "0", 0, "", 29, 2, 0, 0),
        values("42", "2", 0, "", 0, 11, 4, 5, 0, At(2030, 12, 31)),
        values("0", "0", 0, "", 0, 0, 0, 0),
    };
    for (const TRecurrenceValues& code : codes) {
        SCOPED_TRACE(code.Repeat.toStdString());
        // Table and storage are both emptied, so the count of 1 after Load can only come from this
        // pass.
        db.Exec("DELETE FROM Calendar");
        storage.RemoveAll();
        TSchedulerEvent* event = AddPattern(code, At(2024, 1, 1, 8), At(2024, 1, 1, 9));
        const TRecurrenceInfo info = event->RecurrenceInfo();
        ASSERT_TRUE(SaveEntry(db, *event, true, false, {}));
        Load();
        ASSERT_EQ(storage.Count(), 1);
        const TSchedulerEvent& loaded = *storage.Events()[0];
        TRecurrenceValues back;
        RecurrenceToRecord(&loaded, back);
        EXPECT_EQ(back, code);
        // Code "0" means no recurrence, so there is no recurrence info worth comparing; the
        // comparison of the record values above still covers it.
        if (code.Repeat != u"0") {
            EXPECT_EQ(loaded.RecurrenceInfo(), info);
        }
    }
}

TEST_F(SaveTest, ANewEntryWithoutTitleIsUntitledWithTheDefaultReminder)
{
    TSchedulerEvent* event = Add("", At(2024, 5, 5, 10), At(2024, 5, 5, 11));
    ASSERT_TRUE(SaveEntry(db, *event, true, false, {}));
    const QMap<QString, QString> row = ReadRow(db, IdOf(*event));
    EXPECT_EQ(row["Title"], "Untitled");
    EXPECT_EQ(row["Repeat"], "0");
    EXPECT_EQ(row["Per_Type"], "0");
    EXPECT_EQ(row["Per_Date"], "<null>");
    EXPECT_EQ(row["DismissDate"], "<null>");
    // With no reminder set, a new row gets 15 in unit 0, which is minutes: the lead time test
    // stores 90 minutes as 90 with unit 0.
    EXPECT_EQ(row["Remind_Before"], "15");
    EXPECT_EQ(row["Remind_Before_Val"], "0");
    EXPECT_EQ(row["Remind"], Db(2024, 5, 5, 10)); // no reminder date: the start
    EXPECT_EQ(row["OwnerID"], "0");
    EXPECT_EQ(row["Description"], "<null>");
    EXPECT_EQ(event->CustomField(TCustomField::HasDescription).toString(), "N");
    EXPECT_EQ(event->Caption(), ""); // the storage keeps what the caller gave

    // The title for an empty caption is asked for at save time, so a provider set now affects the
    // second entry only. It is replaced by an empty one before the checks.
    SetUntitledTextProvider([] { return QStringLiteral("Sans titre"); });
    TSchedulerEvent* second = Add("", At(2024, 5, 5), At(2024, 5, 6), true);
    ASSERT_TRUE(SaveEntry(db, *second, true, false, {}));
    SetUntitledTextProvider({});
    EXPECT_EQ(ReadRow(db, IdOf(*second))["Title"], "Sans titre");
    EXPECT_EQ(ReadRow(db, IdOf(*second))["All_Day"], "Y");
    EXPECT_EQ(second->State(), 0);
    EXPECT_NE(IdOf(*second), IdOf(*event));
}

TEST_F(SaveTest, ReminderLeadTimeIsStoredInTheLargestUnit)
{
    // One lead time with the number and unit expected in the row. With isNew false the save
    // changes a prepared row instead of adding one.
    struct Case
    {
        int minutes;
        bool isNew;
        const char* before;
        const char* unit;
    };
    // The largest unit that divides the minutes evenly wins: 1440 is 1 day (unit 2), 120 is 2
    // hours (unit 1), 20160 is 2 weeks of 10080 (unit 3), while 90 is no whole hour and stays in
    // minutes (unit 0). Zero divides by everything, so a new row gets 0 weeks. On an existing row
    // zero or a negative value writes nothing, and the 7 and 1 stored before remain.
    const Case cases[] = {{1440, true, "1", "2"}, {120, true, "2", "1"}, {90, true, "90", "0"},
                          {20160, true, "2", "3"}, {0, true, "0", "3"},  {10080 * 3, false, "3", "3"},
                          {0, false, "7", "1"},    {-5, false, "7", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        TSchedulerEvent* event = Add("Call", At(2024, 5, 5, 10), At(2024, 5, 5, 11));
        if (!c.isNew) {
            // The row starts with 7 and 1, a pair that no case computes, so finding it afterwards
            // proves that the save left both columns alone.
            const qint64 id = InsertRow(db, {{"Title", QString("Call")},
                                             {"Remind_Before", qint64(7)},
                                             {"Remind_Before_Val", qint64(1)}});
            event->SetResourceID(QString::number(id));
        }
        event->SetReminderMinutesBeforeStart(c.minutes);
        ASSERT_TRUE(SaveEntry(db, *event, c.isNew, false, {}));
        const QMap<QString, QString> row = ReadRow(db, IdOf(*event));
        EXPECT_EQ(row["Remind_Before"], c.before);
        EXPECT_EQ(row["Remind_Before_Val"], c.unit);
        // Modified is written in every case, even where the lead time columns keep their old
        // values.
        EXPECT_EQ(row["Modified"], kNow.ToDbText());
    }
}

TEST_F(SaveTest, ChangingARowWithoutExtrasKeepsThem)
{
    TSchedulerEvent* event = Add("Before", At(2024, 5, 5, 10), At(2024, 5, 5, 11));
    ASSERT_TRUE(SaveEntry(db, *event, true, false, extras()));
    const QMap<QString, QString> before = ReadRow(db, IdOf(*event));

    event->SetCaption("After");
    event->SetFinish(At(2024, 5, 6, 11));
    ASSERT_TRUE(SaveEntry(db, *event, false, false, {}));
    // Starting from the earlier row and changing two entries states that nothing else may move.
    // Modified can stay as it is because the clock stands still between the two saves.
    QMap<QString, QString> expected = before;
    expected["Title"] = "After";
    expected["End_Date"] = Db(2024, 5, 6, 11);
    EXPECT_EQ(ReadRow(db, IdOf(*event)), expected);
    EXPECT_EQ(event->State(), 0); // over two dates now
    // The flag follows the note in the row: this save brought no description, but the earlier one
    // is still stored.
    EXPECT_EQ(event->CustomField(TCustomField::HasDescription).toString(), "Y");

    TEventFields other = extras();
    other.HasAttachment = "Y"; // new rows only
    other.Priority = 4;
    ASSERT_TRUE(SaveEntry(db, *event, false, false, other));
    EXPECT_EQ(ReadRow(db, IdOf(*event))["HasAttachment"], "N");
    EXPECT_EQ(ReadRow(db, IdOf(*event))["Priority"], "4");
}

// A save writes only the columns that the current repeat code uses. Going from "31" to "32" sets
// W_NUM and DOW but leaves Day_M at 17, although the new values carry 0 there.
TEST_F(SaveTest, ColumnsOfTheOtherVariantKeepTheirValues)
{
    TSchedulerEvent* monthly = AddPattern(values("31", "0", 1, "", 17, 0, 0, 0), At(2024, 5, 17, 8), At(2024, 5, 17, 9));
    ASSERT_TRUE(SaveEntry(db, *monthly, true, false, {}));
    RecurrenceFromRecord(*monthly, values("32", "1", 1, "", 0, 0, 3, 6, 4));
    ASSERT_TRUE(SaveEntry(db, *monthly, false, false, {}));
    QMap<QString, QString> row = ReadRow(db, IdOf(*monthly));
    EXPECT_EQ(row["Repeat"], "32");
    EXPECT_EQ(row["Day_M"], "17");
    EXPECT_EQ(row["W_NUM"], "3");
    EXPECT_EQ(row["DOW"], "6");
    EXPECT_EQ(row["Per_Type"], "1");
    EXPECT_EQ(row["Repeat_Count"], "4");

    TSchedulerEvent* weekly = AddPattern(values("2", "0", 1, "0100010", 0, 0, 0, 0), At(2024, 5, 6, 8), At(2024, 5, 6, 9));
    ASSERT_TRUE(SaveEntry(db, *weekly, true, false, {}));
    EXPECT_EQ(ReadRow(db, IdOf(*weekly))["Week_Days"], "0100010");

    // A pattern that becomes a single entry clears its recurrence columns.
    RecurrenceFromRecord(*monthly, values("0", "0", 0, "", 0, 0, 0, 0));
    ASSERT_TRUE(SaveEntry(db, *monthly, false, false, {}));
    row = ReadRow(db, IdOf(*monthly));
    // Only code "0" resets the whole group. Day_M 17, W_NUM 3, DOW 6 and Repeat_Count 4 from the
    // saves above all have to become 0, including the Day_M that the change to "32" left behind.
    for (const char* column : {"Repeat_Count", "Count_Val", "Day_M", "Month_Y", "W_NUM", "DOW"})
        EXPECT_EQ(row[column], "0") << column;
    EXPECT_EQ(row["Repeat"], "0");
    EXPECT_EQ(row["Per_Date"], "<null>");
}

// With WriteExtras set, a null array, an empty array and no value at all each clear the note. That
// differs from a save without extras, which keeps it.
TEST_F(SaveTest, AnEmptyNoteIsStoredAsNullOnEveryPath)
{
    TSchedulerEvent* event = Add("Note", At(2024, 5, 5, 10), At(2024, 5, 5, 11));
    TEventFields fields = extras();
    fields.Description = QByteArray(); // an empty stream
    ASSERT_TRUE(SaveEntry(db, *event, true, false, fields));
    EXPECT_EQ(ReadRow(db, IdOf(*event))["Description"], "<null>");
    EXPECT_EQ(event->CustomField(TCustomField::HasDescription).toString(), "N");

    fields.Description = QByteArray("x");
    ASSERT_TRUE(SaveEntry(db, *event, false, false, fields));
    EXPECT_EQ(event->CustomField(TCustomField::HasDescription).toString(), "Y");
    // Both elements are spelled out as optionals because a braced list in a range-for needs a
    // single element type.
    for (const std::optional<QByteArray>& none : {std::optional<QByteArray>(QByteArray("")),
                                                  std::optional<QByteArray>(std::nullopt)}) {
        fields.Description = none;
        ASSERT_TRUE(SaveEntry(db, *event, false, false, fields));
        EXPECT_EQ(ReadRow(db, IdOf(*event))["Description"], "<null>");
        EXPECT_EQ(event->CustomField(TCustomField::HasDescription).toString(), "N");
        // Puts a note back so that the next pass starts from a filled column; otherwise it would
        // find a null that the previous pass had left.
        fields.Description = QByteArray("x");
        ASSERT_TRUE(SaveEntry(db, *event, false, false, fields));
    }
}

class ExceptionSave : public SaveTest
{
protected:
    void SetUp() override
    {
        // The pattern gets its row here, since an exception cannot be saved without the ID of its
        // pattern. A failed ASSERT in SetUp keeps the test body from running.
        pattern = AddPattern(values("11", "1", 1, "", 0, 0, 0, 0, 10), At(2024, 5, 1, 10), At(2024, 5, 1, 11));
        ASSERT_TRUE(SaveEntry(db, *pattern, true, false, {}));
        ASSERT_EQ(ReadRow(db, IdOf(*pattern))["HasException"], "N");
    }
    TSchedulerEvent* pattern = nullptr;
};

TEST_F(ExceptionSave, ExceptionRowsBelongToTheirPatternWhichIsMarked)
{
    // The exception is not in the storage yet; it is saved first and posted after the save
    // succeeds. That order is why a failed save can leave the storage as it was.
    auto changed = CreateOccurrenceException(*pattern, 2, TEventType::ChangedOccurrence);
    ASSERT_TRUE(changed);
    changed->SetCaption("Later");
    changed->SetStart(At(2024, 5, 3, 15));
    changed->SetFinish(At(2024, 5, 3, 16));
    ASSERT_TRUE(SaveEntry(db, *changed, true, false, {}));
    QMap<QString, QString> row = ReadRow(db, IdOf(*changed));
    EXPECT_EQ(row["OwnerID"], QString::number(IdOf(*pattern)));
    EXPECT_EQ(row["Type"], "4");
    EXPECT_EQ(row["RecurrenceIndex"], "2");
    EXPECT_EQ(row["Title"], "Later");
    EXPECT_EQ(row["DismissDate"], "<null>");
    // The pattern was not saved again, so this mark was written by the save of the exception,
    // together with the exception row.
    EXPECT_EQ(ReadRow(db, IdOf(*pattern))["HasException"], "Y");
    // Posting matters for the end of this test: the later save of the pattern takes HasException
    // from the storage, where an exception that was never posted would not be found.
    ASSERT_TRUE(storage.Post(changed));

    // The deleted occurrence the storage makes when one occurrence is deleted.
    auto deleted = CreateOccurrenceException(*pattern, 4, TEventType::DeletedOccurrence);
    ASSERT_TRUE(deleted);
    // The only save here with the fourth argument true. The row still needs its owner and index
    // like a changed occurrence, but gets Type 3 instead of 4.
    ASSERT_TRUE(SaveEntry(db, *deleted, true, true, {}));
    row = ReadRow(db, IdOf(*deleted));
    EXPECT_EQ(row["Type"], "3");
    EXPECT_EQ(row["RecurrenceIndex"], "4");
    EXPECT_EQ(row["OwnerID"], QString::number(IdOf(*pattern)));
    ASSERT_TRUE(storage.Post(deleted));

    // Saving the pattern writes HasException from the storage.
    ASSERT_TRUE(SaveEntry(db, *pattern, false, false, {}));
    EXPECT_EQ(ReadRow(db, IdOf(*pattern))["HasException"], "Y");
    ASSERT_TRUE(storage.DeleteExceptions(*pattern));
    ASSERT_TRUE(SaveEntry(db, *pattern, false, false, {}));
    EXPECT_EQ(ReadRow(db, IdOf(*pattern))["HasException"], "N");
}

TEST_F(ExceptionSave, AnOccurrenceWhosePatternHasNoRowIsNotWritten)
{
    auto changed = CreateOccurrenceException(*pattern, 1, TEventType::ChangedOccurrence);
    ASSERT_TRUE(changed);
    // Only the event loses its ID; the pattern's row stays in the table. The save then has no
    // OwnerID to write and must refuse before it changes anything, and it reports this with the
    // general message, not as a deleted record.
    pattern->SetResourceID(QString());
    const auto before = Dump();
    EXPECT_FALSE(SaveEntry(db, *changed, true, false, {}));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Messages(), QStringList{CannotSave});
}

TEST_F(SaveTest, ARowThatIsGoneIsReportedAndNothingIsWritten)
{
    // An ID without a row, a text that is no number and an empty ID all count as a row that is
    // gone. The table must stay empty, so the change may not turn into an insert.
    for (const char* id : {"999", "abc", ""}) {
        SCOPED_TRACE(id);
        TSchedulerEvent* event = Add("Gone", At(2024, 5, 5, 10), At(2024, 5, 5, 11));
        event->SetResourceID(id);
        const TEventValues before = event->Values();
        EXPECT_FALSE(SaveEntry(db, *event, false, false, extras()));
        EXPECT_EQ(event->Values(), before);
        EXPECT_EQ(RowCount(db), 0);
        EXPECT_FALSE(db.InTransaction());
        EXPECT_FALSE(ModalActive());
    }
    // One message for each pass, since the list keeps growing over the loop.
    EXPECT_EQ(Messages(), QStringList({RecordDeleted, RecordDeleted, RecordDeleted}));
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    EXPECT_EQ(boxes.Shown()[0].caption, "Morvanta");
}

// A database that refuses the write at different moments: the table, the
// event and the storage stay exactly as they were.
class FailedSave : public ExceptionSave, public ::testing::WithParamInterface<const char*>
{
};

// Each parameter stops the save at another point: at the first write, between the two writes, at a
// statement that names a missing column, or at COMMIT. The result must be the same in all of them,
// so the checks do not depend on the parameter.
TEST_P(FailedSave, RollsBackAndLeavesEverythingAsItWas)
{
    // Turned into a std::string so that the comparisons below look at the text; comparing the
    // const char pointers would compare addresses.
    const std::string how = GetParam();
    auto changed = CreateOccurrenceException(*pattern, 3, TEventType::ChangedOccurrence);
    ASSERT_TRUE(changed);
    changed->SetCaption("Changed");
    if (how == "read-only") {
        Reopen({.exclusive = true, .readOnly = true});
    } else if (how == "pattern mark refused") {
        // The exception row goes in, then marking its pattern fails.
        db.Exec("CREATE TRIGGER refuse BEFORE UPDATE OF HasException ON Calendar "
                "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    } else if (how == "column missing") {
        // The saves below pass extras(), whose SoundFile belongs in this column.
        db.Exec("ALTER TABLE Calendar DROP COLUMN Sound_File");
    } else if (how == "commit refused") {
        // Every statement succeeds; the deferred check fails at COMMIT.
        db.Exec("PRAGMA foreign_keys = ON; "
                "CREATE TABLE Parent (ID INTEGER PRIMARY KEY); "
                "CREATE TABLE Child (ParentID INTEGER REFERENCES Parent (ID) DEFERRABLE INITIALLY DEFERRED); "
                "CREATE TRIGGER onInsert AFTER INSERT ON Calendar BEGIN INSERT INTO Child VALUES (404); END; "
                "CREATE TRIGGER onUpdate AFTER UPDATE ON Calendar BEGIN INSERT INTO Child VALUES (404); END");
    }
    // Taken after the database was altered, because a dropped column already changes every dumped
    // row. For the refused commit, each insert or update adds a Child row pointing at a Parent 404
    // that does not exist, which SQLite checks only when the transaction ends.
    const auto table = Dump();
    const int count = storage.Count();
    const TEventValues changedBefore = changed->Values();
    const TEventValues patternBefore = pattern->Values();

    EXPECT_FALSE(SaveEntry(db, *changed, true, false, extras()));
    EXPECT_EQ(Messages(), QStringList{CannotSave});
    // Matters most for the refused commit: SQLite keeps the transaction open when a deferred
    // foreign key fails at COMMIT, so an explicit rollback is needed.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(ModalActive());
    EXPECT_EQ(Dump(), table);
    EXPECT_EQ(changed->Values(), changedBefore);
    EXPECT_EQ(pattern->Values(), patternBefore);
    EXPECT_EQ(storage.Count(), count);

    // The pattern itself cannot be changed either.
    pattern->SetCaption("Renamed");
    // Taken after the renaming: a failed save keeps the caller's own edit and does not put the old
    // caption back. This save is an update, and it runs into the same refusals because it also
    // writes HasException and the extras.
    const TEventValues renamed = pattern->Values();
    EXPECT_FALSE(SaveEntry(db, *pattern, false, false, extras()));
    EXPECT_EQ(Dump(), table);
    EXPECT_EQ(pattern->Values(), renamed);
}

INSTANTIATE_TEST_SUITE_P(EntryStore, FailedSave,
                         ::testing::Values("read-only", "pattern mark refused", "column missing", "commit refused"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in the names
                             // of parameterised tests, so "read-only" becomes "read_only".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ' || c == '-') c = '_';
                             return name;
                         });

TEST_F(SaveTest, DeletingAMasterRowTakesItsExceptionRowsAlong)
{
    const qint64 master = InsertRow(db, {{"Title", QString("Series")}, {"Repeat", QString("11")},
                                         {"Count_Val", qint64(1)}, {"HasException", QString("Y")}});
    const qint64 first = InsertRow(db, {{"OwnerID", master}, {"Type", QString("3")}, {"RecurrenceIndex", qint64(1)}});
    InsertRow(db, {{"OwnerID", master}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(2)}});
    const qint64 other = InsertRow(db, {{"Title", QString("Other")}});

    // Not part of the storage and filled with nothing but an ID, which is all that deleting needs.
    TSchedulerEvent event;
    event.SetResourceID(QString::number(first));
    ASSERT_TRUE(DeleteEntryRecord(db, event));
    EXPECT_EQ(RowCount(db), 3); // an exception row goes alone

    event.SetResourceID(QString::number(master));
    ASSERT_TRUE(DeleteEntryRecord(db, event));
    // Of the four rows, the first delete took one exception. This one takes the master and its
    // remaining exception, leaving the unrelated entry.
    ASSERT_EQ(RowCount(db), 1);
    EXPECT_FALSE(ReadRow(db, other).isEmpty());

    // Gone already: false, and no message.
    EXPECT_FALSE(DeleteEntryRecord(db, event));
    // A text that is no number is treated like a missing row. Unlike a save, a delete that finds
    // nothing stays silent.
    event.SetResourceID("x");
    EXPECT_FALSE(DeleteEntryRecord(db, event));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SaveTest, ARefusedDeleteIsReportedAndKeepsEveryRow)
{
    const qint64 master = InsertRow(db, {{"Title", QString("Series")}, {"Repeat", QString("11")}});
    InsertRow(db, {{"OwnerID", master}, {"Type", QString("3")}});
    // The master row goes, then its exception rows cannot.
    db.Exec("CREATE TRIGGER refuse BEFORE DELETE ON Calendar WHEN old.OwnerID <> 0 "
            "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    const auto table = Dump();
    TSchedulerEvent event;
    event.SetResourceID(QString::number(master));
    EXPECT_FALSE(DeleteEntryRecord(db, event));
    // The master row must be back, which shows that both deletes run in one transaction and are
    // undone together.
    EXPECT_EQ(Dump(), table);
    EXPECT_EQ(Messages(), QStringList{CannotDelete});
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(ModalActive());
}

} // namespace
