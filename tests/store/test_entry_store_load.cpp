// Loading table Calendar into the scheduler storage.
#include "EntryStoreTestSupport.h"

#include "store/Databases.h"

#include <QMap>
#include <algorithm>

using namespace entrytest;

namespace {

// The extra columns are appended, not merged, so more must not name one of the three columns
// again; changed, further down, is the helper that replaces values.
Row masterRow(const QString& title, const Value& begin, const Value& end, Row more = {})
{
    Row row{{"Title", title}, {"B_Date", begin}, {"End_Date", end}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

// --- One master row, one event ------------------------------------------------

struct LoadCase
{
    const char* name;
    Row row;
    TDateTime start, finish;
    bool allDay = false;
    // In the cases below this is 2 for a timed entry within one date, and 0 for all-day entries
    // and for those that run over midnight.
    int state = 0;
    int completion = 0;
    const char* hasDescription = "N";
};

// EntryStoreTest is a plain fixture, so the parameter comes in through WithParamInterface.
class LoaderRules : public EntryStoreTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoaderRules, RowBecomesTheEvent)
{
    const LoadCase& c = GetParam();
    const qint64 id = InsertRow(db, c.row);
    EXPECT_TRUE(Load().SkippedRowIds.isEmpty());

    // Has to stop the test on failure, since the next line reads the first event.
    ASSERT_EQ(storage.Count(), 1);
    const TSchedulerEvent& event = *storage.Events()[0];
    EXPECT_EQ(event.EventType(), TEventType::None);
    EXPECT_EQ(event.Caption(), "Entry");
    EXPECT_EQ(event.Start(), c.start);
    EXPECT_EQ(event.Finish(), c.finish);
    EXPECT_EQ(event.AllDay(), c.allDay);
    EXPECT_EQ(event.State(), c.state);
    EXPECT_EQ(event.ResourceID(), QString::number(id));
    EXPECT_FALSE(event.Reminder());
    EXPECT_EQ(event.CustomField(TCustomField::Completion), QVariant(c.completion));
    EXPECT_EQ(event.CustomField(TCustomField::HasDescription).toString(), c.hasDescription);
    // No case sets a priority or an attachment, so these two are what a row without them loads as.
    EXPECT_EQ(event.CustomField(TCustomField::Priority), QVariant(2));
    EXPECT_EQ(event.CustomField(TCustomField::HasAttachment).toString(), "N");
    // Both the updating flag and the storage's update bracket must be released once the load
    // returns.
    EXPECT_FALSE(StorageUpdating());
    EXPECT_FALSE(storage.IsUpdating());
}

// Midnight to midnight becomes all-day even without All_Day, and an empty span at midnight grows
// to one day. An All_Day row from 10:00 to 09:00 on 5 May is moved to the midnights of 5 and 6
// May. Just a capital "Y" counts. Completion loads as 100 or 0, so 50 becomes 0. A note counts as
// a description whatever bytes it holds, unless it is NULL.
INSTANTIATE_TEST_SUITE_P(
    EntryStore, LoaderRules,
    ::testing::Values(
        LoadCase{"TimedMidnightToNextMidnightIsOneAllDay", masterRow("Entry", Db(2024, 5, 5), Db(2024, 5, 6)),
                 At(2024, 5, 5), At(2024, 5, 6), true, 0},
        LoadCase{"MidnightToTheSameMidnightIsOneAllDay", masterRow("Entry", Db(2024, 5, 5), Db(2024, 5, 5)),
                 At(2024, 5, 5), At(2024, 5, 6), true, 0},
        LoadCase{"AllDayRowMovesToItsMidnights",
                 masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 9), {{"All_Day", QString("Y")}}),
                 At(2024, 5, 5), At(2024, 5, 6), true, 0},
        LoadCase{"AllDayOverThreeDays",
                 masterRow("Entry", Db(2024, 5, 5), Db(2024, 5, 8), {{"All_Day", QString("Y")}}), At(2024, 5, 5),
                 At(2024, 5, 8), true, 0},
        LoadCase{"TimedWithinOneDateHasStateTwo", masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 11, 30)),
                 At(2024, 5, 5, 10), At(2024, 5, 5, 11, 30), false, 2},
        LoadCase{"TimedOverTwoDatesHasStateZero", masterRow("Entry", Db(2024, 5, 5, 22), Db(2024, 5, 6, 1)),
                 At(2024, 5, 5, 22), At(2024, 5, 6, 1), false, 0},
        LoadCase{"LowercaseYIsNotAllDay",
                 masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 11), {{"All_Day", QString("y")}}),
                 At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, 2},
        LoadCase{"CompletionFiftyLoadsAsZero",
                 masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 11), {{"Completion", 50.0}}),
                 At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, 2, 0},
        LoadCase{"CompletionHundredIsCompleted",
                 masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 11), {{"Completion", qint64(100)}}),
                 At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, 2, 100},
        LoadCase{"NullNoteHasNoDescription",
                 masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 11), {{"Description", std::monostate()}}),
                 At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, 2, 0, "N"},
        LoadCase{"AnyNoteHasADescription",
                 masterRow("Entry", Db(2024, 5, 5, 10), Db(2024, 5, 5, 11),
                           {{"Description", QByteArray("MNOTE\x01 some text", 16)}}),
                 At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, 2, 0, "Y"},
        LoadCase{"DatesInOtherStoredForms",
                 Row{{"Title", QString("Entry")},
                     {"B_Date", QString("2024-05-05 10:15")},
                     {"End_Date", QString("2024-05-05 12:00:00")}},
                 At(2024, 5, 5, 10, 15), At(2024, 5, 5, 12), false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryStoreTest, EmptyTableLoadsAnEmptyStorageAndTheGridShowsNothing)
{
    // An event from before the load, which has to be gone afterwards: a load replaces the
    // storage's content and does not add to it.
    auto stale = storage.CreateEvent();
    storage.Post(stale);
    ASSERT_EQ(storage.Count(), 1);

    Load();
    EXPECT_EQ(storage.Count(), 0);
    navigator.Select(At(2024, 5, 1), 31);
    RefreshEntriesGrid(true);
    EXPECT_EQ(grid.RecordCount(), 0);
    EXPECT_EQ(grid.selected, -1);
    // An empty grid has no first row, so the refill must not try to select one.
    EXPECT_EQ(grid.firstRowSelections, 0);
}

// The titles are decoded only when first read: each reads as the column's
// text reads, an empty one as empty but not null (the exports tell them
// apart), and a title read or edited before a reload stays as it was.
TEST_F(EntryStoreTest, TitlesReadAsTheColumnsText)
{
    // The fourth title is not valid UTF-8. The expected text is therefore read back from the
    // column and not written here, so both sides decode the bytes by the same rules.
    const Value titles[] = {
        QString("Dentist"),
        QString(""),
        QString::fromUtf8("Z\xc3\xbcrich \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"),
        QByteArray("\xff\xfe not UTF-8 \xc3"), // stored as bytes, as a foreign writer may
        QString(5000, u'w'),
    };
    std::vector<qint64> ids;
    for (const Value& title : titles) ids.push_back(InsertRow(db, Row{{"Title", title}, {"B_Date", Db(2024, 5, 5, 10)},
                                                                       {"End_Date", Db(2024, 5, 5, 11)}}));
    auto columnText = [&](qint64 id) {
        Query row = db.Prepare("SELECT Title FROM Calendar WHERE ID = ?1");
        row.Bind(1, id);
        EXPECT_TRUE(row.Next());
        return row.StringAt(0);
    };
    ASSERT_TRUE(Load().SkippedRowIds.isEmpty());
    // The loop below pairs events with IDs by position, which needs one event for each row, in the
    // order of insertion.
    ASSERT_EQ(storage.Count(), int(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const QString expected = columnText(ids[i]);
        const TSchedulerEvent& event = *storage.Events()[i];
        EXPECT_EQ(event.Caption(), expected);
        // Qt treats a null and an empty QString as equal, so the comparison above cannot tell them
        // apart and this one is needed.
        EXPECT_EQ(event.Caption().isNull(), expected.isNull());
    }
    EXPECT_FALSE(storage.Events()[1]->Caption().isNull());

    // A copy taken before the reload, which must keep its text when the events it came from are
    // replaced.
    const QString readBefore = storage.Events()[0]->Caption();
    {
        TStorageUpdatingGuard updating;
        // The edited text has to win over the column's text until the next load, which then brings
        // back what the table holds.
        storage.Events()[2]->SetCaption("Edited");
    }
    EXPECT_EQ(storage.Events()[2]->Caption(), "Edited");
    db.Exec("UPDATE Calendar SET Title = 'Dentist at 10'");
    Load();
    EXPECT_EQ(readBefore, "Dentist");
    for (const auto& event : storage.Events()) EXPECT_EQ(event->Caption(), "Dentist at 10");
}

// --- Recurring entries and their exceptions ------------------------------------

// Every Wednesday 10:00-11:00 from 1 May 2024, five times: 1, 8, 15, 22, 29 May.
Row weeklyPattern(const char* hasException)
{
    // Position 3 of Week_Days is Wednesday. Per_Type "1" ends the pattern by Repeat_Count, so the
    // text in Per_Date does no harm. DismissDate has a time of day to show that the load drops it.
    return masterRow("Weekly", Db(2024, 5, 1, 10), Db(2024, 5, 1, 11),
                     {{"Repeat", QString("2")},
                      {"Per_Type", QString("1")},
                      {"Repeat_Count", qint64(5)},
                      {"Per_Date", QString("not a date: unused when the count ends it")},
                      {"Count_Val", qint64(1)},
                      {"Week_Days", QString("0001000")},
                      {"DismissDate", Db(2024, 5, 2, 13, 45)},
                      {"HasException", QString(hasException)}});
}

// OwnerID ties the exception to its pattern's ID, and Type is "3" for a deleted and "4" for a
// changed occurrence. The index counts from 0, so index 1 of the weekly pattern is 8 May.
Row exceptionRow(qint64 owner, const char* type, int index, const QString& title, const QString& begin,
                 const QString& end, Row more = {})
{
    Row row{{"OwnerID", owner}, {"Type", QString(type)}, {"RecurrenceIndex", qint64(index)},
            {"Title", title},   {"B_Date", begin},       {"End_Date", end}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

struct Listed
{
    TEventType type;
    TDateTime start;
    QString caption;
    int index;
    bool operator==(const Listed&) const = default;
};

// GoogleTest finds this through the argument's namespace and uses it to print a Listed in a failed
// comparison.
void PrintTo(const Listed& l, std::ostream* os)
{
    *os << int(l.type) << " " << l.start.ToDbText().toStdString() << " " << l.caption.toStdString() << " #"
        << l.index;
}

class PatternLoad : public EntryStoreTest
{
protected:
    qint64 AddPatternWithExceptions(const char* hasException)
    {
        const qint64 pattern = InsertRow(db, weeklyPattern(hasException));
        // Index 1 is 8 May, which this row hides.
        deleted = InsertRow(db, exceptionRow(pattern, "3", 1, "Weekly", Db(2024, 5, 8, 10), Db(2024, 5, 8, 11)));
        // Index 2 belongs to 15 May; the row moves it to 16 May at 14:00 and gives it its own
        // title, completion and note.
        changed = InsertRow(db, exceptionRow(pattern, "4", 2, "Moved", Db(2024, 5, 16, 14), Db(2024, 5, 16, 15),
                                             {{"Completion", qint64(100)}, {"Description", QByteArray("n")}}));
        // Skipped: an unknown type, an index past the last occurrence, and a
        // second exception for an occurrence that already has one.
        odd = InsertRow(db, exceptionRow(pattern, "5", 3, "Odd", Db(2024, 5, 22, 10), Db(2024, 5, 22, 11)));
        InsertRow(db, exceptionRow(pattern, "3", 9, "Late", Db(2024, 7, 3, 10), Db(2024, 7, 3, 11)));
        // Index 2 was taken by the "Moved" row, which comes first, so this one finds no free
        // occurrence.
        InsertRow(db, exceptionRow(pattern, "3", 2, "Twice", Db(2024, 5, 15, 10), Db(2024, 5, 15, 11)));
        return pattern;
    }

    std::vector<Listed> ListedInMay()
    {
        TSchedulerEventList list;
        std::vector<Listed> listed;
        // The fields are copied out, so the result does not depend on the list, which ends with
        // this method.
        for (TSchedulerEvent* e : EventsOfDays(list, At(2024, 5, 1), At(2024, 5, 31)))
            listed.push_back({e->EventType(), e->Start(), e->Caption(), e->RecurrenceIndex()});
        return listed;
    }

    // Filled anew by each call of AddPatternWithExceptions; only the pattern's ID is returned.
    qint64 deleted = 0, changed = 0, odd = 0;
};

TEST_F(PatternLoad, ExceptionRowsHideAndMoveTheirOccurrences)
{
    const qint64 pattern = AddPatternWithExceptions("Y");
    const TEntryLoadResult result = Load();
    // Of the three rows that get no event, only the one with the unknown type is reported. The
    // late one and the second one for the same occurrence are dropped without a word.
    EXPECT_EQ(result.SkippedRowIds, QStringList{QString::number(odd)}) << "the row of an unknown type";

    ASSERT_EQ(storage.Count(), 3); // the pattern and two exceptions
    TSchedulerEvent* master = storage.FindByResourceID(QString::number(pattern));
    ASSERT_TRUE(master);
    EXPECT_EQ(master->EventType(), TEventType::Pattern);
    // The whole structure is compared, so the fields not set here must be at their defaults after
    // the load.
    TRecurrenceInfo expected;
    expected.Recurrence = TRecurrence::Weekly;
    expected.OccurDays = weekdays::Wednesday;
    expected.Periodicity = 1;
    expected.Count = 5;
    expected.DismissDate = At(2024, 5, 2); // whole days
    EXPECT_EQ(master->RecurrenceInfo(), expected);

    // Indexes 1 and 2 are gone from the pattern's own occurrences. The moved one comes last
    // although 16 May is before 22 May: the list is not sorted by start here.
    const std::vector<Listed> expectedList = {
        {TEventType::Occurrence, At(2024, 5, 1, 10), "Weekly", 0},
        {TEventType::Occurrence, At(2024, 5, 22, 10), "Weekly", 3},
        {TEventType::Occurrence, At(2024, 5, 29, 10), "Weekly", 4},
        {TEventType::ChangedOccurrence, At(2024, 5, 16, 14), "Moved", 2},
    };
    EXPECT_EQ(ListedInMay(), expectedList);

    const TSchedulerEvent* moved = storage.FindByResourceID(QString::number(changed));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Pattern(), master);
    EXPECT_EQ(moved->CustomField(TCustomField::Completion), QVariant(100));
    EXPECT_EQ(moved->CustomField(TCustomField::HasDescription).toString(), "Y");
    EXPECT_EQ(moved->CustomField(TCustomField::Priority), QVariant(2));
    const TSchedulerEvent* hidden = storage.FindByResourceID(QString::number(deleted));
    ASSERT_TRUE(hidden);
    // A deleted occurrence stays in the storage as an event of its own; that is what keeps 8 May
    // out of the list.
    EXPECT_EQ(hidden->EventType(), TEventType::DeletedOccurrence);
    EXPECT_EQ(hidden->RecurrenceIndex(), 1);
    EXPECT_EQ(hidden->CustomField(TCustomField::HasDescription).toString(), "N");
}

TEST_F(PatternLoad, ExceptionsOfAPatternWithoutHasExceptionYAreNotLoaded)
{
    // The flag is compared exactly: a small "y" and an empty text both count as no exceptions.
    for (const char* flag : {"N", "y", ""}) {
        SCOPED_TRACE(flag);
        db.Exec("DELETE FROM Calendar");
        AddPatternWithExceptions(flag);
        Load();
        EXPECT_EQ(storage.Count(), 1);
        // The exception rows are in the table, yet all five Wednesdays appear, with those of 8 and
        // 15 May at their regular times.
        const std::vector<Listed> all = {
            {TEventType::Occurrence, At(2024, 5, 1, 10), "Weekly", 0},
            {TEventType::Occurrence, At(2024, 5, 8, 10), "Weekly", 1},
            {TEventType::Occurrence, At(2024, 5, 15, 10), "Weekly", 2},
            {TEventType::Occurrence, At(2024, 5, 22, 10), "Weekly", 3},
            {TEventType::Occurrence, At(2024, 5, 29, 10), "Weekly", 4},
        };
        EXPECT_EQ(ListedInMay(), all);
    }
}

TEST_F(EntryStoreTest, MonthlyByWeekDayWithoutAValidDowTakesTheOrdinalAsTheDay)
{
    // DOW runs from 1 to 7, so 0 and 8 name no day. The day type then stays Day, and W_NUM 10 is
    // read as the day of the month: 10 January, 10 February and 10 March.
    for (const qint64 dow : {qint64(0), qint64(8)}) {
        db.Exec("DELETE FROM Calendar");
        InsertRow(db, masterRow("Rent", Db(2024, 1, 10, 9), Db(2024, 1, 10, 10),
                                {{"Repeat", QString("32")},
                                 {"Per_Type", QString("0")},
                                 {"Count_Val", qint64(1)},
                                 {"W_NUM", qint64(10)},
                                 {"DOW", dow}}));
        Load();
        TSchedulerEventList list;
        std::vector<TDateTime> starts;
        for (TSchedulerEvent* e : EventsOfDays(list, At(2024, 1, 1), At(2024, 3, 31))) starts.push_back(e->Start());
        const std::vector<TDateTime> expected = {At(2024, 1, 10, 9), At(2024, 2, 10, 9), At(2024, 3, 10, 9)};
        EXPECT_EQ(starts, expected) << "DOW " << dow;
    }
}

TEST_F(EntryStoreTest, PatternsWithoutAnyOccurrenceLoadAndListNothing)
{
    // Every 0 days, and weekly on no day: neither may loop.
    const qint64 daily = InsertRow(db, masterRow("Zero", Db(2024, 5, 1, 8), Db(2024, 5, 1, 9),
                                                 {{"Repeat", QString("11")},
                                                  {"Per_Type", QString("0")},
                                                  {"Count_Val", qint64(0)},
                                                  {"HasException", QString("Y")}}));
    // A pattern that never occurs has no index 0 either, so this exception is dropped.
    InsertRow(db, exceptionRow(daily, "3", 0, "Zero", Db(2024, 5, 1, 8), Db(2024, 5, 1, 9)));
    InsertRow(db, masterRow("NoDay", Db(2024, 5, 1, 8), Db(2024, 5, 1, 9),
                            {{"Repeat", QString("2")},
                             {"Per_Type", QString("2")},
                             {"Per_Date", Db(2030, 1, 1)},
                             {"Count_Val", qint64(1)},
                             {"Week_Days", QString("0000000")}}));
    // An interval of -3 months would step backwards for ever; it has to count as no occurrence.
    InsertRow(db, masterRow("NegativeMonths", Db(2024, 5, 1, 8), Db(2024, 5, 1, 9),
                            {{"Repeat", QString("31")}, {"Per_Type", QString("0")}, {"Count_Val", qint64(-3)},
                             {"Day_M", qint64(1)}}));
    Load();
    EXPECT_EQ(storage.Count(), 3); // the exception found no occurrence to stand for

    TSchedulerEventList list;
    // A range of a hundred years, so that a search which does not stop by itself would show here.
    storage.GetEvents(list, At(2000, 1, 1), At(2099, 12, 31));
    EXPECT_EQ(list.Count(), 0);
    for (const auto& event : storage.Events())
        EXPECT_FALSE(CreateOccurrenceException(*event, 0, TEventType::DeletedOccurrence)) << event->Caption().toStdString();
}

TEST_F(EntryStoreTest, AFailedLoadReleasesTheFlagAndTheUpdateBracket)
{
    InsertRow(db, masterRow("Good", Db(2024, 5, 1, 8), Db(2024, 5, 1, 9)));
    db.Exec("ALTER TABLE Calendar DROP COLUMN Week_Days"); // the load's query cannot run

    EXPECT_THROW(Load(), DatabaseError);
    EXPECT_FALSE(StorageUpdating());
    EXPECT_FALSE(storage.IsUpdating());

    // A caller that holds the flag keeps holding it.
    TStorageUpdatingGuard held;
    EXPECT_THROW(Load(), DatabaseError);
    EXPECT_TRUE(StorageUpdating());
    EXPECT_FALSE(storage.IsUpdating());
}

TEST_F(EntryStoreTest, TheDatabaseModulesReloadLoadsAndRefillsTheGrid)
{
    const qint64 id = InsertRow(db, masterRow("Dentist", Db(2024, 5, 6, 9), Db(2024, 5, 6, 10)));
    db.Close(); // the module opens the file exclusively

    TDatabasesDM* dm = CreateDatabasesDM();
    // Has to come before OpenDatabase: opening the file sets off the reload, and by then the store
    // must be connected.
    ConnectEntryStore(*dm);
    navigator.Select(At(2024, 5, 6), 1);
    GridDateRange() = {At(2024, 5, 6), At(2024, 5, 6), 1}; // the reload refills even an unchanged range
    dm->OpenDatabase(calendarPath());
    ASSERT_TRUE(dm->ADOConnection1().IsOpen());

    EXPECT_EQ(storage.Count(), 1);
    ASSERT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.rows[0].Title, "Dentist");
    EXPECT_EQ(grid.rows[0].DatabaseID, QString::number(id));
    EXPECT_EQ(grid.selected, 0);
    FreeDatabasesDM();
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PatternLoad, ReloadCustomOccurrencesReadsTheChangedOccurrencesRows)
{
    const qint64 pattern = AddPatternWithExceptions("Y");
    // The "Odd" row has index 3 as well, but its type is unknown and it gets no event, so this
    // occurrence on 22 May is free.
    const qint64 second = InsertRow(db, exceptionRow(pattern, "4", 3, "Gone", Db(2024, 5, 22, 12), Db(2024, 5, 22, 13)));
    Load();
    TSchedulerEvent* master = storage.FindByResourceID(QString::number(pattern));
    ASSERT_TRUE(master);

    // All_Day is set while B_Date keeps 10:00, so the reload has to apply the same midnight rule
    // as a full load: the start becomes 17 May at 00:00.
    Query change = db.Prepare("UPDATE Calendar SET Title = 'Moved again', B_Date = ?1, End_Date = ?2, "
                              "All_Day = 'Y', Completion = 0, Description = NULL WHERE ID = ?3");
    change.Bind(1, Db(2024, 5, 17, 10)).Bind(2, Db(2024, 5, 18)).Bind(3, changed).Exec();
    Query remove = db.Prepare("DELETE FROM Calendar WHERE ID = ?1");
    remove.Bind(1, second).Exec();

    // The flag is held by the caller for the whole reload.
    TStorageUpdatingGuard updating;
    ReloadCustomOccurrences(db, *master);

    const TSchedulerEvent* moved = storage.FindByResourceID(QString::number(changed));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Caption(), "Moved again");
    EXPECT_TRUE(moved->AllDay());
    EXPECT_EQ(moved->Start(), At(2024, 5, 17));
    EXPECT_EQ(moved->Finish(), At(2024, 5, 18));
    EXPECT_EQ(moved->CustomField(TCustomField::Completion), QVariant(0));
    EXPECT_EQ(moved->CustomField(TCustomField::HasDescription).toString(), "N");
    // The row is deleted but its event stays, with the values of the last load: this reload
    // refreshes changed occurrences and removes none.
    const TSchedulerEvent* kept = storage.FindByResourceID(QString::number(second));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Caption(), "Gone");
    EXPECT_EQ(kept->Start(), At(2024, 5, 22, 12));
    EXPECT_FALSE(storage.IsUpdating());
}

// --- Rows the program cannot read ------------------------------------------------

// Table Calendar as another program may have made it: the same columns without
// types or constraints, so any column may hold NULL or a value of any kind
// (a date as a number too). IDs are given by the rows.
void loosenCalendarTable(Database& db)
{
    // The new table takes over the column names alone. Existing rows are lost, so this runs before
    // any insert. With the constraints the defaults go too, and a row has to bring its own
    // OwnerID, Repeat and ID.
    db.Exec(QString("CREATE TABLE Loose (%1); DROP TABLE Calendar; ALTER TABLE Loose RENAME TO Calendar")
                .arg(db.TableColumns("Calendar").join(", ")));
}

Row withId(qint64 id, Row row)
{
    row.insert(row.begin(), {"ID", id});
    return row;
}

// Every column of every row, as SQLite stores it.
QStringList storedRows(Database& db)
{
    QStringList rows;
    Query query = db.Prepare("SELECT * FROM Calendar ORDER BY rowid");
    while (query.Next()) {
        QStringList values;
        for (int i = 0; i < query.ColumnCount(); ++i) {
            const Field field = query.Value(i);
            // NULL is marked apart from an empty value, which gives an empty text. Hex digits
            // contain neither the mark nor the separator, so two different lists of values cannot
            // join to the same line.
            values << (field.IsNull() ? QString("<null>") : QString::fromLatin1(field.AsBlob().toHex()));
        }
        rows << values.join('|');
    }
    return rows;
}

// The row with some of its columns replaced or added.
Row changed(Row row, const Row& changes)
{
    for (const auto& [column, value] : changes) {
        // The capture gives the structured binding a plain reference, as not every compiler lets a
        // lambda capture a binding directly.
        auto it = std::find_if(row.begin(), row.end(), [&column = column](const auto& c) { return c.first == column; });
        if (it != row.end())
            it->second = value;
        else
            row.push_back({column, value});
    }
    return row;
}

// The columns a daily pattern needs (three times from 1 May 2024), with changes.
Row dailyPattern(const Row& changes = {})
{
    // Repeat "11" with Repeat_Count 3 gives 1, 2 and 3 May. OwnerID 0 marks a row that is no
    // exception; it is spelled out because the loosened table has no default for it.
    return changed({{"Title", QString("Daily")}, {"B_Date", Db(2024, 5, 1, 8)}, {"End_Date", Db(2024, 5, 1, 9)},
                    {"Repeat", QString("11")}, {"Per_Type", QString("1")}, {"Repeat_Count", qint64(3)},
                    {"Count_Val", qint64(1)}, {"OwnerID", qint64(0)}, {"HasException", QString("N")}},
                   changes);
}

struct BadRow
{
    const char* why;
    Row row;
    // How the entry is shown: "<start> <finish> <event type>"; empty for a
    // row left out.
    const char* shown;
};

// One row of each kind of damage SQLite reads past. Master rows get IDs from
// 100, exception rows (of the pattern with ID 2) from 200. A date that is no
// date takes the row's other date; a recurrence that cannot be read leaves a
// single entry; an exception without its type or index is left out.
constexpr const char* Eight = "2024-05-01 08:00:00.000";
constexpr const char* Nine = "2024-05-01 09:00:00.000";
// arg replaces each %1, so start and finish get the same time. This is the form of an entry whose
// one damaged date took the other.
const QString AtNine = QString("%1 %1 single").arg(Nine);
const QString AtEight = QString("%1 %1 single").arg(Eight);
const QString EightToNine = QString("%1 %2 single").arg(Eight, Nine);
// The position gives the ID: the first case is 100, and the eighth, NULL Repeat, is 107. The first
// eight are titled "Bad" and the rest "Daily", which the load test checks with the limit 108, so a
// case put in before that needs a new limit there. The list must also stay below 100 cases, as
// exceptions start at 200.
const BadRow BadMasterRows[] = {
    {"text that is no date", masterRow("Bad", QString("yesterday-ish"), Db(2024, 5, 1, 9)), "at nine"},
    {"a year past 9999", masterRow("Bad", Db(2024, 5, 1, 8), QString("300000000-01-01 00:00:00.000")), "at eight"},
    {"an impossible day", masterRow("Bad", QString("2024-02-30 08:00:00.000"), Db(2024, 5, 1, 9)), "at nine"},
    {"a blob as date", masterRow("Bad", Db(2024, 5, 1, 8), QByteArray("\x01\x02")), "at eight"},
    {"OLE days out of range", masterRow("Bad", 1e12, Db(2024, 5, 1, 9)), "at nine"},
    {"NULL start", masterRow("Bad", std::monostate(), Db(2024, 5, 1, 9)), "at nine"},
    {"NULL finish", masterRow("Bad", Db(2024, 5, 1, 8), std::monostate()), "at eight"},
    {"NULL Repeat", masterRow("Bad", Db(2024, 5, 1, 8), Db(2024, 5, 1, 9), {{"Repeat", std::monostate()}}),
     "eight to nine"},
    {"unknown Repeat code", dailyPattern({{"Repeat", QString("99")}}), "eight to nine"},
    {"NULL Per_Type", dailyPattern({{"Per_Type", std::monostate()}}), "eight to nine"},
    {"NULL Repeat_Count of a counted end", dailyPattern({{"Repeat_Count", std::monostate()}}), "eight to nine"},
    {"NULL Per_Date of a dated end", dailyPattern({{"Per_Type", QString("2")}, {"Per_Date", std::monostate()}}),
     "eight to nine"},
    {"unreadable Per_Date", dailyPattern({{"Per_Type", QString("2")}, {"Per_Date", QString("soon")}}),
     "eight to nine"},
    {"NULL Count_Val", dailyPattern({{"Count_Val", std::monostate()}}), "eight to nine"},
    {"NULL Week_Days of a weekly code", dailyPattern({{"Repeat", QString("2")}, {"Week_Days", std::monostate()}}),
     "eight to nine"},
    {"NULL Day_M of a monthly code", dailyPattern({{"Repeat", QString("31")}, {"Day_M", std::monostate()}}),
     "eight to nine"},
    {"NULL DOW of a yearly code", dailyPattern({{"Repeat", QString("42")}, {"W_NUM", qint64(1)},
                                                 {"Month_Y", qint64(5)}, {"DOW", std::monostate()}}),
     "eight to nine"},
    // The recurrence stands; only the day it was last dismissed is lost.
    {"unreadable DismissDate", dailyPattern({{"DismissDate", QString("2024-13-01")}}), "pattern"},
};
// All of them stand for index 1, 2 May, which the intact exception with ID 3 does not use. Three
// lack a usable type or index. The fourth has hour 25 in its start, so it is shown from 09:00 to
// 09:00.
const BadRow BadExceptionRows[] = {
    {"unknown Type", exceptionRow(2, "5", 1, "Bad", Db(2024, 5, 2, 8), Db(2024, 5, 2, 9)), ""},
    {"NULL Type", changed(exceptionRow(2, "3", 1, "Bad", Db(2024, 5, 2, 8), Db(2024, 5, 2, 9)),
                          {{"Type", std::monostate()}}), ""},
    {"NULL RecurrenceIndex", changed(exceptionRow(2, "4", 1, "Bad", Db(2024, 5, 2, 8), Db(2024, 5, 2, 9)),
                                     {{"RecurrenceIndex", std::monostate()}}), ""},
    {"unreadable start", exceptionRow(2, "4", 1, "Bad", QString("2024-05-02 25:00:00.000"), Db(2024, 5, 2, 9)),
     "changed at nine"},
};

// What a "shown" of the tables above stands for.
QString shownAs(const char* shown)
{
    const QString s = QString::fromLatin1(shown);
    if (s == "at nine") return AtNine;
    if (s == "at eight") return AtEight;
    if (s == "eight to nine") return EightToNine;
    if (s == "pattern") return QString("%1 %2 pattern").arg(Eight, Nine);
    if (s == "changed at nine") return QString("%1 %1 changed").arg(Db(2024, 5, 2, 9));
    // An empty text comes back as it is and marks a row that is left out.
    return s;
}

QString describe(const TSchedulerEvent& event)
{
    // Every type other than these two reads as "single", so a case that expects a single entry
    // fails if a pattern was made of it.
    const char* type = event.EventType() == TEventType::Pattern           ? "pattern"
                       : event.EventType() == TEventType::ChangedOccurrence ? "changed"
                                                                            : "single";
    return QString("%1 %2 %3").arg(event.Start().ToDbText(), event.Finish().ToDbText(), QString::fromLatin1(type));
}

class UnreadableRows : public EntryStoreTest
{
protected:
    UnreadableRows()
    {
        // Must run before the inserts, because it replaces the table and its rows.
        loosenCalendarTable(db);
        InsertRow(db, withId(1, masterRow("Single", Db(2024, 5, 6, 9), Db(2024, 5, 6, 10), {{"OwnerID", qint64(0)},
                                                                                          {"Repeat", QString("0")}})));
        // HasException has to be "Y", or the load would pass over the exception rows that name ID
        // 2 as their owner.
        InsertRow(db, withId(2, dailyPattern({{"HasException", QString("Y")}})));
        InsertRow(db, withId(3, exceptionRow(2, "4", 2, "Moved", Db(2024, 5, 3, 14), Db(2024, 5, 3, 15))));
        // Dates as numbers of OLE days, which a column without a type keeps.
        InsertRow(db, withId(4, Row{{"Title", QString("Numbers")}, {"OwnerID", qint64(0)}, {"Repeat", QString("0")},
                                    {"B_Date", At(2024, 6, 10, 9).ToOle()},
                                    {"End_Date", qint64(At(2024, 6, 11).ToOle())}}));
        // IDs are given out in table order, and each one is stored with the text its event should
        // give.
        qint64 id = 100;
        for (const BadRow& bad : BadMasterRows) {
            // A master row of a single entry unless the case says otherwise.
            InsertRow(db, withId(id, changed({{"OwnerID", qint64(0)}, {"Repeat", QString("0")}}, bad.row)));
            expectedShown.insert(id++, shownAs(bad.shown));
        }
        id = 200;
        for (const BadRow& bad : BadExceptionRows) {
            InsertRow(db, withId(id, bad.row));
            // Cases with an empty shown are expected among the skipped rows, the others among the
            // damaged ones; a row is never in both.
            if (*bad.shown)
                expectedShown.insert(id, shownAs(bad.shown));
            else
                expectedSkipped << QString::number(id);
            ++id;
        }
    }

    // The IDs of the rows shown damaged as the load meets them: an exception
    // row with its pattern (ID 2), before the masters from 100.
    QStringList DamagedInLoadOrder() const
    {
        QStringList ids;
        for (const qint64 id : expectedShown.keys()) ids << QString::number(id);
        // The map gives ascending IDs, 100 to 117 and then 203. The partition moves 203 to the
        // front and has to be stable, so that the masters keep their order.
        std::stable_partition(ids.begin(), ids.end(), [](const QString& id) { return id.toLongLong() >= 200; });
        return ids;
    }

    QStringList expectedSkipped;
    QMap<qint64, QString> expectedShown; // the rows shown with damaged fields
};

TEST_F(UnreadableRows, OnlyExceptionsWithoutTypeOrIndexAreLeftOutTheOthersAreShownAsFarAsTheyRead)
{
    const TEntryLoadResult result = Load();

    QStringList skipped = result.SkippedRowIds;
    // Sorted so that the order of skipping does not matter. All these IDs have three digits, so
    // sorting as text is the same as sorting by number.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, expectedSkipped);
    const QStringList damagedIds = DamagedInLoadOrder();
    EXPECT_EQ(result.DamagedRowIds, damagedIds) << "each once";
    // Four intact rows, the damaged masters and the one exception that could still be read: 4 + 18
    // + 1 = 23.
    ASSERT_EQ(storage.Count(), 4 + int(std::size(BadMasterRows)) + 1);
    for (auto shown = expectedShown.begin(); shown != expectedShown.end(); ++shown) {
        SCOPED_TRACE(shown.key());
        const TSchedulerEvent* event = storage.FindByResourceID(QString::number(shown.key()));
        ASSERT_TRUE(event);
        EXPECT_EQ(describe(*event), shown.value());
        if (shown.key() < 200) EXPECT_EQ(event->Caption(), shown.key() < 108 ? "Bad" : "Daily");
    }
    EXPECT_TRUE(storage.FindByResourceID("1"));
    const TSchedulerEvent* numbers = storage.FindByResourceID("4");
    ASSERT_TRUE(numbers);
    // The dates of this row are stored as numbers, one a fraction and one a whole number. Both are
    // valid forms, so the row is not among the damaged ones.
    EXPECT_EQ(numbers->Start(), At(2024, 6, 10, 9));
    EXPECT_EQ(numbers->Finish(), At(2024, 6, 11));
    const TSchedulerEvent* pattern = storage.FindByResourceID("2");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->EventType(), TEventType::Pattern);
    const TSchedulerEvent* moved = storage.FindByResourceID("3");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->EventType(), TEventType::ChangedOccurrence);
    EXPECT_EQ(moved->Start(), At(2024, 5, 3, 14));
    EXPECT_FALSE(StorageUpdating());
    EXPECT_FALSE(storage.IsUpdating());
    EXPECT_TRUE(Messages().isEmpty()) << "the load with a database of its own tells nothing";
}

TEST_F(UnreadableRows, TheProgramStartsSaysOnceWhichAndNeverTouchesThem)
{
    const QStringList before = storedRows(db);
    db.Close();
    // Taken after the database is closed, so that the bytes compared later are those of a file
    // that nobody is writing to. The rows are compared as well, which tells what changed if the
    // bytes differ.
    const QByteArray fileBefore = testsupport::readFile(calendarPath());

    TDatabasesDM* dm = CreateDatabasesDM();
    ConnectEntryStore(*dm);
    navigator.Select(At(2024, 5, 1), 7);
    // The load runs inside this call, and so does the message about the rows.
    dm->OpenDatabase(calendarPath());
    ASSERT_TRUE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(storage.Count(), 4 + int(std::size(BadMasterRows)) + 1);

    ASSERT_EQ(boxes.Shown().size(), 1) << "one box says both";
    const MessageAnswerer::Record& box = boxes.Shown()[0];
    EXPECT_EQ(box.icon, TMsgIcon::Warning);
    EXPECT_EQ(box.caption, "Morvanta");
    const QStringList damagedIds = DamagedInLoadOrder();
    // The skipped rows are named first, then the damaged ones in the order of loading. With 19
    // damaged rows the list is still under the limit of thirty and is written out in full.
    EXPECT_EQ(box.text, "Some entries in the calendar database could not be read and are not shown. They are left "
                        "unchanged in the file. Row IDs: " + expectedSkipped.join(", ") +
                        "\n\nSome entries in the calendar database have damaged fields. They are shown with the "
                        "fields that could be read: a damaged date takes the entry's other date, and other damaged "
                        "fields are left empty. Row IDs: " + damagedIds.join(", "));

    // The module holds the file exclusively, so it has to go before the file is read and opened
    // again.
    FreeDatabasesDM();
    EXPECT_EQ(testsupport::readFile(calendarPath()), fileBefore) << "the file is as it was, byte for byte";
    db = Database::Open(calendarPath());
    EXPECT_EQ(storedRows(db), before);
}

TEST_F(EntryStoreTest, ALongListOfSkippedRowsNamesTheFirstThirty)
{
    loosenCalendarTable(db);
    // Only the start is unreadable, so each of these rows is shown with its finish as both dates
    // and counts as damaged. All 40 land in one list, which is what makes it too long.
    for (qint64 id = 1; id <= 40; ++id)
        InsertRow(db, withId(id, masterRow("Bad", QString("never"), Db(2024, 5, 1), {{"OwnerID", qint64(0)},
                                                                                    {"Repeat", QString("0")}})));
    db.Close();
    TDatabasesDM* dm = CreateDatabasesDM();
    ConnectEntryStore(*dm);
    dm->OpenDatabase(calendarPath());
    FreeDatabasesDM();

    ASSERT_EQ(boxes.Shown().size(), 1);
    const QString text = boxes.Shown()[0].text;
    EXPECT_TRUE(text.contains("1, 2, 3,")) << text.toStdString();
    // The list is cut after the thirtieth ID and ends in dots. The next check looks for "31"
    // anywhere in the text, so no other part of the message may contain it.
    EXPECT_TRUE(text.contains("29, 30, ...")) << text.toStdString();
    EXPECT_FALSE(text.contains("31")) << text.toStdString();
}

} // namespace
