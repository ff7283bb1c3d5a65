// The storage's inserted, modified and deleted handlers over a real calendar
// file: what reaches table Calendar, the records grids, the open editors and
// the desktop calendar, and that a refused write leaves all of them alone.
#include "store/EntryStoreTestSupport.h"

#include "app/frame/ModalActive.h"
#include "desktop/DesktopTestSupport.h"
#include "mainwindow/StorageHandlers.h"
#include "store/RecurrenceCodec.h"
#include "support/FailureInjection.h"

#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <optional>

using namespace entrytest;

namespace {

// Builds a small calendar in a database file, loads it into a storage that has the handlers
// attached, and shows it through fake grids, a fake day popup, fake editors and a fake wallpaper.
// A test changes the storage by Delete, Post or an event's setters. The handlers then either carry
// the change to the row and the views or refuse it, and the test compares both sides. Message
// boxes are collected, so a test can also demand silence. Desktop redraws are posted, not
// immediate, so RunPosted has to run before a redraw can be counted.
const QString CannotSave = QStringLiteral(
    "Cannot save entry. Database has been blocked by another user. Please retry this operation in few seconds.");
// Shown when an entry or a whole series cannot be deleted. Deleting one occurrence fails with the
// "save" text instead, because it writes an exception row and removes none.
const QString CannotDelete = QStringLiteral(
    "Cannot delete entry. Database has been blocked by another user. Please retry this operation in few seconds.");
const QString RecordDeleted = QStringLiteral("This record has been deleted by another user.");

// An open entry editor that records what it is told and leaves the list
// when it closes.
class FakeEditor : public IOpenEntryEditor
{
public:
    // Registers itself at once, so an editor counts as open from its declaration. The list must
    // outlive it. An empty seriesID marks an editor of a plain entry or of a whole series. An
    // editor of an occurrence without a row of its own passes the series' id as both ids, together
    // with its index and isNew = true.
    FakeEditor(TOpenEditors& list, QString eventID, QString seriesID = {}, int occurrenceIndex = 0,
               bool isNew = false)
        : list(list), eventID(std::move(eventID)), seriesID(std::move(seriesID)), occurrenceIndex(occurrenceIndex),
          isNew(isNew)
    {
        list.Add(this);
    }
    // For an editor that was already closed this is a second Remove, so the list has to accept one
    // that is no longer in it.
    ~FakeEditor() override { list.Remove(this); }

    QString EventID() const override { return eventID; }
    QString SeriesID() const override { return seriesID; }
    int OccurrenceIndex() const override { return occurrenceIndex; }
    bool IsNewEntry() const override { return isNew; }
    bool DatesFollowRecurrence() const override { return datesFollowRecurrence; }
    void BringToFront() override { ++broughtToFront; }
    // Counts the calls rather than setting a flag, so a test sees an editor closed twice as well
    // as one never closed.
    void CloseWithoutSaving() override
    {
        ++closed;
        list.Remove(this);
    }
    void ShowSubject(const QString& caption) override { subject = caption; }
    void TakeDates(TDateTime s, TDateTime e) override
    {
        start = s;
        end = e;
    }
    void ShowReminder(bool on) override { reminder = on; }
    // Takes the id of the new row, so an editor of a bare occurrence stops answering with the
    // series' id.
    void BecomeStored(const QString& id) override
    {
        isNew = false;
        eventID = id;
    }
    bool IsOpen() const { return list.Contains(this); }

    TOpenEditors& list;
    QString eventID, seriesID;
    int occurrenceIndex;
    bool isNew;
    bool datesFollowRecurrence = false;
    int broughtToFront = 0, closed = 0;
    // Empty until the editor is told something. This keeps "never told" apart from being told an
    // empty caption or a reminder that is off.
    std::optional<QString> subject;
    std::optional<TDateTime> start, end;
    std::optional<bool> reminder;
};

// A calendar of May 2024 loaded from its rows, shown in the main grid (6 to
// 19 May), in the day popup (8 May) and on the desktop (the month of May):
//  - "Single" Mon 6 May 09:00 with a reminder, "Holiday" all day Tue 7 May,
//  - "Weekly" every Wednesday 10:00 from 1 May, whose 15 May occurrence
//    (index 2) moved to Thursday 16 May as "Moved",
//  - "Far" on 1 July, outside both.
class StorageHandlersTest : public EntryStoreTest
{
protected:
    // The members, handlers included, are constructed before this body runs, so the rows are
    // loaded and the grids filled with the handlers already in place. Tests rely on exactly these
    // five rows.
    StorageHandlersTest()
    {
        single = InsertRow(db, {{"Title", QString("Single")}, {"B_Date", Db(2024, 5, 6, 9)},
                                {"End_Date", Db(2024, 5, 6, 10)}, {"Remind_Check", QString("Y")}});
        holiday = InsertRow(db, {{"Title", QString("Holiday")}, {"B_Date", Db(2024, 5, 7)},
                                 {"End_Date", Db(2024, 5, 8)}, {"All_Day", QString("Y")}});
        // The 1 in Week_Days is the fourth character, Wednesday when counting from Sunday.
        // Occurrence 0 is 1 May, 1 is 8 May and 2 is 15 May. The priority, alarm, sound and note
        // columns hold distinct values so that a test can tell whether an exception row took them
        // from the series.
        weekly = InsertRow(db, {{"Title", QString("Weekly")}, {"B_Date", Db(2024, 5, 1, 10)},
                                {"End_Date", Db(2024, 5, 1, 11)}, {"Repeat", QString("2")},
                                {"Per_Type", QString("0")}, {"Count_Val", qint64(1)},
                                {"Week_Days", QString("0001000")}, {"HasException", QString("Y")},
                                {"Priority", qint64(4)}, {"Alarm_Action", qint64(3)},
                                {"Alarm_Tasks", QString("one\r\ntwo\r\n")}, {"Play_Sound", QString("N")},
                                {"Sound_File", QString("/sounds/bell.wav")},
                                {"Description", QByteArray("series note")}});
        // RecurrenceIndex 2 ties this row to 15 May although its own dates are on the 16th, so the
        // series must not show an occurrence on the 15th.
        moved = InsertRow(db, {{"OwnerID", weekly}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(2)},
                               {"Title", QString("Moved")}, {"B_Date", Db(2024, 5, 16, 14)},
                               {"End_Date", Db(2024, 5, 16, 15)}});
        far = InsertRow(db, {{"Title", QString("Far")}, {"B_Date", Db(2024, 7, 1, 10)}, {"End_Date", Db(2024, 7, 1, 11)}});
        EXPECT_TRUE(Load().SkippedRowIds.isEmpty());

        // Fourteen days from Monday 6 May end on the 19th. "Weekly" is listed once, for 8 May: the
        // 1st lies before the range and the 15th is replaced by "Moved".
        navigator.Select(At(2024, 5, 6), 14);
        RefreshEntriesGrid(true);
        EXPECT_EQ(Titles(grid), QStringList({"Single", "Holiday", "Weekly", "Moved"}));
        // The popup's rows are filled by hand from the events of 8 May. Its only row is the
        // occurrence with index 1, so deleting that one empties it.
        popupWindow.day = At(2024, 5, 8);
        TSchedulerEventList list;
        for (TSchedulerEvent* e : EventsOfDays(list, popupWindow.day, popupWindow.day))
            popup.SetRecord(popup.AppendRecord(), EntryGridRowValues(*e));
        EntryViews().DayPopupGrid = &popup;
        EntryViews().DayPopup = &popupWindow;
        EXPECT_EQ(Titles(popup), QStringList({"Weekly"}));

        DesktopCalendar().Shown.ShowDate(QDate(2024, 5, 1));
        DesktopCalendar().Wallpaper = &wallpaper;
    }

    static QStringList Titles(const FakeGrid& g)
    {
        QStringList titles;
        for (const TEntryGridRow& row : g.rows) titles << row.Title;
        return titles;
    }
    TSchedulerEvent* Stored(qint64 id) { return FindEventByDatabaseID(QString::number(id)); }
    // The weekly entry's generated occurrence on a day; it lives as long as the list.
    TSchedulerEvent* OccurrenceOn(TSchedulerEventList& list, TDateTime day)
    {
        for (TSchedulerEvent* e : EventsOfDays(list, day, day))
            if (e->EventType() == TEventType::Occurrence) return e;
        return nullptr;
    }
    // Sorted by ID, which here is also the order of insertion, so tests can compare against a
    // plain list of the fixture's ids.
    QList<qint64> RowIds()
    {
        QList<qint64> ids;
        Query query = db.Prepare("SELECT ID FROM Calendar ORDER BY ID");
        while (query.Next()) ids << query.Value(0).AsInt64();
        return ids;
    }
    // The raw file content, so a comparison notices a write to another table or column just as
    // well as one to the entries.
    QByteArray FileBytes() const
    {
        QFile file(calendarPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The days of May as the storage lists them, for comparing before and after.
    QStringList ListedInMay() { return ListedInMay(storage); }
    static QStringList ListedInMay(const TSchedulerStorage& from)
    {
        TSchedulerEventList list;
        QStringList listed;
        // The end is the last millisecond of 31 May, so entries late on that day are still in the
        // range.
        from.GetEvents(list, At(2024, 5, 1), At(2024, 5, 31, 23, 59, 59, 999));
        // The ResourceID is part of the text, so an event that keeps its caption and start but
        // points to another row still counts as a difference.
        for (TSchedulerEvent* e : list)
            listed << QStringLiteral("%1 %2 %3").arg(e->Caption(), e->Start().ToDbText(), e->ResourceID());
        return listed;
    }
    // Lets the deferred wallpaper rebuild run.
    static void RunPosted() { QCoreApplication::processEvents(); }

    qint64 single = 0, holiday = 0, weekly = 0, moved = 0, far = 0;
    FakeGrid popup;
    FakeDayPopup popupWindow;
    desktoptest::ScopedDesktopCalendar desktop;
    desktoptest::FakeDesktopWallpaper wallpaper;
    TOpenEditors editors;
    // Declared last, so it is destroyed before the editors list it refers to. The explicit
    // Database& return type matters: without it the lambda's type would be deduced as a Database
    // by value, not a reference to the fixture's one.
    TStorageHandlers handlers{storage, editors, [this]() -> Database& { return db; }};
};

TEST_F(StorageHandlersTest, DeletingOneOccurrenceWritesItsDeletedRow)
{
    // All three editors carry the same event id, so only the series id and the index can tell them
    // apart. Index 1 is 8 May, the occurrence deleted below.
    FakeEditor ofThatOccurrence(editors, QString::number(weekly), QString::number(weekly), 1, true);
    FakeEditor ofAnotherOccurrence(editors, QString::number(weekly), QString::number(weekly), 3, true);
    FakeEditor ofTheSeries(editors, QString::number(weekly));

    TSchedulerEventList list;
    TSchedulerEvent* occurrence = OccurrenceOn(list, At(2024, 5, 8));
    ASSERT_TRUE(occurrence);
    ASSERT_TRUE(storage.Delete(*occurrence));

    // A new exception row of type 3, without the extra columns of the series.
    Query query = db.Prepare("SELECT ID FROM Calendar WHERE OwnerID = ?1 AND Type = '3'");
    query.Bind(1, weekly);
    ASSERT_TRUE(query.Next());
    const QMap<QString, QString> row = ReadRow(db, query.Value(0).AsInt64());
    EXPECT_EQ(row["RecurrenceIndex"], "1");
    EXPECT_EQ(row["B_Date"], Db(2024, 5, 8, 10));
    EXPECT_EQ(row["Title"], "Weekly");
    EXPECT_NE(row["Sound_File"], "/sounds/bell.wav");
    EXPECT_EQ(row["Description"], "<null>");
    EXPECT_EQ(ReadRow(db, weekly)["HasException"], "Y");

    // The occurrence's rows left both grids, and only its editor closed.
    EXPECT_EQ(Titles(grid), QStringList({"Single", "Holiday", "Moved"}));
    EXPECT_TRUE(popup.rows.empty());
    EXPECT_EQ(popupWindow.closed, 1) << "a day popup left without rows closes";
    EXPECT_EQ(ofThatOccurrence.closed, 1);
    EXPECT_FALSE(ofThatOccurrence.subject);
    EXPECT_TRUE(ofAnotherOccurrence.IsOpen());
    EXPECT_TRUE(ofTheSeries.IsOpen());
    EXPECT_EQ(ofTheSeries.closed + ofAnotherOccurrence.closed, 0);
    // Stays false even though a row was added to the table: storing the deletion of an occurrence
    // does not count as inserting an entry.
    EXPECT_FALSE(handlers.EntryInserted());
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // The desktop showed it: redrawn once the storage is done.
    EXPECT_TRUE(wallpaper.Builds.empty());
    RunPosted();
    ASSERT_EQ(wallpaper.Builds.size(), 1u);
    EXPECT_TRUE(wallpaper.Builds[0].drawCalendar);
    EXPECT_FALSE(wallpaper.Builds[0].repeatWhenNoPicture);
    EXPECT_EQ(wallpaper.PathRequests, std::vector<bool>{false});

    // The file says the same as the storage.
    TSchedulerStorage reloaded{Qt::Monday};
    EXPECT_TRUE(LoadEntriesIntoStorage(db, reloaded).SkippedRowIds.isEmpty());
    EXPECT_EQ(ListedInMay(reloaded), ListedInMay());
}

// The exception row must stay, with Type going from 4 to 3. It is what keeps the series from
// producing 15 May again, which would show as a second "Weekly" in the main grid.
TEST_F(StorageHandlersTest, DeletingAChangedOccurrenceTurnsItsRowIntoADeletedOne)
{
    FakeEditor ofIt(editors, QString::number(moved), QString::number(weekly), 2);
    const qint64 rows = RowCount(db);
    ASSERT_TRUE(storage.Delete(*Stored(moved)));

    EXPECT_EQ(RowCount(db), rows);
    EXPECT_EQ(ReadRow(db, moved)["Type"], "3");
    // The event also stays in the storage under the same id, now as a deleted occurrence that the
    // grids do not show.
    EXPECT_EQ(Stored(moved)->EventType(), TEventType::DeletedOccurrence);
    EXPECT_EQ(Titles(grid), QStringList({"Single", "Holiday", "Weekly"}));
    EXPECT_EQ(Titles(popup), QStringList({"Weekly"}));
    EXPECT_EQ(popupWindow.closed, 0);
    EXPECT_EQ(ofIt.closed, 1);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Matching goes by event id for the series' own editor and by series id for the occurrences,
// changed or not. Of five editors three close, leaving the one of "Single" and the unsaved one.
TEST_F(StorageHandlersTest, DeletingASeriesDeletesItsRowsAndClosesItsEditors)
{
    FakeEditor ofTheSeries(editors, QString::number(weekly));
    FakeEditor ofAnOccurrence(editors, QString::number(weekly), QString::number(weekly), 4, true);
    FakeEditor ofTheChangedOne(editors, QString::number(moved), QString::number(weekly), 2);
    FakeEditor ofSingle(editors, QString::number(single));
    FakeEditor unsaved(editors, QString(), QString::number(weekly)); // a new entry: never matched

    ASSERT_TRUE(storage.Delete(*Stored(weekly)));

    EXPECT_EQ(RowIds(), (QList<qint64>{single, holiday, far}));
    EXPECT_EQ(Stored(weekly), nullptr);
    EXPECT_EQ(Stored(moved), nullptr);
    // Its changed occurrence went with it: its row too.
    EXPECT_EQ(Titles(grid), QStringList({"Single", "Holiday"}));
    EXPECT_TRUE(popup.rows.empty());
    EXPECT_EQ(popupWindow.closed, 0) << "removing rows never closes the popup";
    EXPECT_EQ(ofTheSeries.closed + ofAnOccurrence.closed + ofTheChangedOne.closed, 3);
    EXPECT_TRUE(ofSingle.IsOpen());
    EXPECT_TRUE(unsaved.IsOpen());
    EXPECT_EQ(editors.Count(), 2);

    // Redrawn after the storage let it go, so the desktop no longer shows it.
    EXPECT_TRUE(wallpaper.Builds.empty());
    RunPosted();
    EXPECT_EQ(wallpaper.Builds.size(), 1u);
}

TEST_F(StorageHandlersTest, EntriesOutsideTheDesktopMonthDoNotRedrawIt)
{
    // Several deletions before the event loop runs redraw it once.
    ASSERT_TRUE(storage.Delete(*Stored(far)));
    RunPosted();
    EXPECT_TRUE(wallpaper.Builds.empty());

    // 6 and 7 May both lie in the month shown, and the two deletions together must give one build,
    // not two.
    ASSERT_TRUE(storage.Delete(*Stored(single)));
    ASSERT_TRUE(storage.Delete(*Stored(holiday)));
    RunPosted();
    EXPECT_EQ(wallpaper.Builds.size(), 1u);
    EXPECT_EQ(RowIds(), (QList<qint64>{weekly, moved}));
}

TEST_F(StorageHandlersTest, QuietWhileTheProgramChangesTheStorageItself)
{
    FakeEditor ofSingle(editors, QString::number(single));
    const QByteArray file = FileBytes();
    {
        // While the guard lives, the storage accepts the changes but the handlers pass nothing on.
        // The block ends it before the checks, so the later RunPosted also proves that no redraw
        // was left waiting.
        TStorageUpdatingGuard updating;
        ASSERT_TRUE(storage.Delete(*Stored(single)));
        Stored(holiday)->SetCaption("Renamed");
        auto event = storage.CreateEvent();
        event->SetCaption("New");
        event->SetStart(At(2024, 5, 9, 9));
        event->SetFinish(At(2024, 5, 9, 10));
        ASSERT_TRUE(storage.Post(event));
        TSchedulerEventList list;
        ASSERT_TRUE(storage.Delete(*OccurrenceOn(list, At(2024, 5, 8))));
    }
    EXPECT_EQ(FileBytes(), file);
    EXPECT_EQ(RowCount(db), 5);
    // The grid still lists the old titles although the storage has changed. Whoever holds the
    // guard has to refresh the views.
    EXPECT_EQ(Titles(grid), QStringList({"Single", "Holiday", "Weekly", "Moved"}));
    EXPECT_TRUE(ofSingle.IsOpen());
    EXPECT_FALSE(handlers.EntryInserted());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    RunPosted();
    EXPECT_TRUE(wallpaper.Builds.empty());
}

// --- A write that fails refuses the change --------------------------------------

class RefusedWrite;
struct FailureCase
{
    // Also becomes the last part of the test's name, so it must be unique and consist of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* how; // "file size", "closed", "read-only"
    // The list comes from the test body because a generated occurrence lives only as long as its
    // list. RefusedWrite is declared ahead for this signature, as it in turn needs FailureCase for
    // its parameter type.
    std::function<bool(RefusedWrite&, TSchedulerEventList&)> change;
    QString message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FailureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The using lines make protected fixture members public, so that the free functions passed as
// "change" can reach them.
class RefusedWrite : public StorageHandlersTest, public ::testing::WithParamInterface<FailureCase>
{
public:
    using StorageHandlersTest::OccurrenceOn;
    using StorageHandlersTest::Stored;
    using StorageHandlersTest::storage;
    using StorageHandlersTest::single;
    using StorageHandlersTest::weekly;
    using StorageHandlersTest::moved;
};

TEST_P(RefusedWrite, LeavesStorageGridsEditorsAndFileAsTheyWere)
{
    const FailureCase& c = GetParam();
    FakeEditor ofSingle(editors, QString::number(single));
    FakeEditor ofTheSeries(editors, QString::number(weekly));
    FakeEditor ofAnOccurrence(editors, QString::number(weekly), QString::number(weekly), 1, true);
    FakeEditor ofTheChangedOne(editors, QString::number(moved), QString::number(weekly), 2);
    // The state is recorded before the failure is set up, while the database is still open and
    // writable. The grids are copied whole, since the change would alter them in place.
    const QStringList listed = ListedInMay();
    const int count = storage.Count();
    const FakeGrid gridBefore = grid;
    const FakeGrid popupBefore = popup;
    const QByteArray file = FileBytes();

    const std::string how = c.how;
    if (how == "read-only") Reopen({.exclusive = true, .readOnly = true});
    if (how == "closed") db.Close();
    bool changed = true;
    {
        // The limit applies only within this block, so reading the file back and reporting results
        // happen without it.
        std::optional<testsupport::ScopedFileSizeLimit> limit;
        if (how == "file size") limit.emplace(1);
        TSchedulerEventList list;
        changed = c.change(*this, list);
    }

    EXPECT_FALSE(changed);
    EXPECT_EQ(boxes.Shown().size(), 1);
    // Also proves that the write was really tried: deleteOneOccurrence returns false when it finds
    // no occurrence, but then no message would appear.
    EXPECT_EQ(Messages(), QStringList{c.message});
    EXPECT_FALSE(ModalActive());
    EXPECT_EQ(storage.Count(), count);
    EXPECT_EQ(ListedInMay(), listed);
    EXPECT_EQ(grid.rows, gridBefore.rows);
    EXPECT_EQ(popup.rows, popupBefore.rows);
    EXPECT_EQ(popupWindow.closed, 0);
    EXPECT_EQ(editors.Count(), 4);
    EXPECT_FALSE(ofSingle.subject || ofTheSeries.subject || ofAnOccurrence.subject || ofTheChangedOne.subject);
    EXPECT_FALSE(handlers.EntryInserted());
    // A refused write must not leave its transaction open, or the next change would run inside it.
    // The question is skipped for the case that closed the database.
    if (db.IsOpen()) {
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(FileBytes(), file);
    RunPosted();
    EXPECT_TRUE(wallpaper.Builds.empty());
}

bool deleteOneOccurrence(RefusedWrite& t, TSchedulerEventList& list)
{
    TSchedulerEvent* occurrence = t.OccurrenceOn(list, At(2024, 5, 8));
    return occurrence && t.storage.Delete(*occurrence);
}
bool deleteChangedOccurrence(RefusedWrite& t, TSchedulerEventList&) { return t.storage.Delete(*t.Stored(t.moved)); }
bool deleteSingle(RefusedWrite& t, TSchedulerEventList&) { return t.storage.Delete(*t.Stored(t.single)); }
bool deleteSeries(RefusedWrite& t, TSchedulerEventList&) { return t.storage.Delete(*t.Stored(t.weekly)); }

// The expected text follows the kind of write, not the kind of failure. Both occurrence changes
// save a row of type 3 and so expect CannotSave; the entry and the series remove rows and expect
// CannotDelete.
INSTANTIATE_TEST_SUITE_P(
    StorageHandlers, RefusedWrite,
    ::testing::Values(FailureCase{"OccurrenceWithFileSizeLimit", "file size", deleteOneOccurrence, CannotSave},
                      FailureCase{"OccurrenceWithDatabaseClosed", "closed", deleteOneOccurrence, CannotSave},
                      FailureCase{"OccurrenceReadOnly", "read-only", deleteOneOccurrence, CannotSave},
                      FailureCase{"ChangedOccurrenceWithFileSizeLimit", "file size", deleteChangedOccurrence, CannotSave},
                      FailureCase{"SingleWithFileSizeLimit", "file size", deleteSingle, CannotDelete},
                      FailureCase{"SingleWithDatabaseClosed", "closed", deleteSingle, CannotDelete},
                      FailureCase{"SeriesReadOnly", "read-only", deleteSeries, CannotDelete},
                      FailureCase{"SeriesWithFileSizeLimit", "file size", deleteSeries, CannotDelete}),
    [](const auto& info) { return std::string(info.param.name); });

// The row is removed by SQL behind the storage's back, so the handler finds nothing to delete. It
// refuses, and the event stays in storage and grid. No box appears, unlike for a posted copy whose
// row is missing.
TEST_F(StorageHandlersTest, ARowThatIsAlreadyGoneKeepsTheEventWithoutAMessage)
{
    db.Exec(QStringLiteral("DELETE FROM Calendar WHERE ID = %1").arg(single));
    EXPECT_FALSE(storage.Delete(*Stored(single)));
    EXPECT_NE(Stored(single), nullptr);
    EXPECT_EQ(Titles(grid), QStringList({"Single", "Holiday", "Weekly", "Moved"}));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// --- Changes that reach the modified handler ----------------------------------------

TEST_F(StorageHandlersTest, AChangeOfAnEntryWhoseEditorMakesItRecurringIsRefused)
{
    FakeEditor editor(editors, QString::number(single));
    editor.datesFollowRecurrence = true;
    const QByteArray file = FileBytes();

    TSchedulerEvent* event = Stored(single);
    // A setter outside BeginEditing and EndEditing is a change of its own, so the handler runs
    // within this call and the old caption is back when it returns.
    event->SetCaption("Renamed elsewhere");
    EXPECT_EQ(event->Caption(), "Single");
    EXPECT_EQ(editor.broughtToFront, 1);
    EXPECT_FALSE(editor.subject);
    EXPECT_FALSE(handlers.EntryInserted());
    EXPECT_EQ(FileBytes(), file);

    // The series itself is governed by its recurrence anyway: written.
    FakeEditor seriesEditor(editors, QString::number(weekly));
    seriesEditor.datesFollowRecurrence = true;
    Stored(weekly)->SetCaption("Weekly meeting");
    EXPECT_EQ(seriesEditor.broughtToFront, 0);
    EXPECT_EQ(ReadRow(db, weekly)["Title"], "Weekly meeting");
    EXPECT_EQ(seriesEditor.subject, "Weekly meeting");
    EXPECT_FALSE(seriesEditor.start) << "a series' dates follow its recurrence";
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(StorageHandlersTest, AChangedEntryIsWrittenAndItsEditorShowsIt)
{
    FakeEditor editor(editors, QString::number(holiday));
    FakeEditor other(editors, QString::number(holiday), QString::number(weekly), 0); // an occurrence editor: no match

    TSchedulerEvent* event = Stored(holiday);
    // Groups the four setters into one change, so the handler sees the finished entry and not one
    // with a new start and an old finish. EndEditing reports whether the change was accepted.
    event->BeginEditing();
    event->SetCaption("");
    event->SetStart(At(2024, 5, 9));
    // The finish of an all-day entry is exclusive: midnight of 11 May means that 10 May is its
    // last day, and the editor is given the 10th.
    event->SetFinish(At(2024, 5, 11));
    event->SetReminder(true);
    ASSERT_TRUE(event->EndEditing());

    const QMap<QString, QString> row = ReadRow(db, holiday);
    EXPECT_EQ(row["Title"], "Untitled");
    EXPECT_EQ(row["B_Date"], Db(2024, 5, 9));
    EXPECT_EQ(row["Remind_Check"], "Y");
    // The default title goes back into the event as well as into the row, so storage and file
    // agree.
    EXPECT_EQ(event->Caption(), "Untitled");
    EXPECT_EQ(editor.subject, "Untitled");
    EXPECT_EQ(editor.start, At(2024, 5, 9));
    EXPECT_EQ(editor.end, At(2024, 5, 10)) << "an all-day entry's last day, not the day after";
    EXPECT_EQ(editor.reminder, true);
    EXPECT_FALSE(other.subject);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(StorageHandlersTest, AnOccurrenceChangedFromOutsideGetsItsOwnRowFromTheSeriesRow)
{
    FakeEditor editor(editors, QString::number(weekly), QString::number(weekly), 1, true);
    // Index 1 is the occurrence of 8 May. The exception moves it to the 9th and makes it an hour
    // longer, with no caption set.
    auto exception = CreateOccurrenceException(*Stored(weekly), 1, TEventType::ChangedOccurrence);
    ASSERT_TRUE(exception);
    exception->SetCaption("");
    exception->SetStart(At(2024, 5, 9, 10));
    exception->SetFinish(At(2024, 5, 9, 12));
    TSchedulerEvent* posted = storage.Post(exception);
    ASSERT_TRUE(posted);

    const qint64 id = posted->ResourceID().toLongLong();
    // Without an id of its own the checks below would read the series' row, where most of the
    // copied columns match anyway.
    ASSERT_NE(id, weekly);
    const QMap<QString, QString> row = ReadRow(db, id);
    EXPECT_EQ(row["Type"], "4");
    EXPECT_EQ(row["OwnerID"], QString::number(weekly));
    EXPECT_EQ(row["Title"], "Weekly") << "an empty caption takes the series'";
    EXPECT_EQ(row["Priority"], "4");
    EXPECT_EQ(row["Alarm_Action"], "3");
    EXPECT_EQ(row["Alarm_Tasks"], "one\r\ntwo\r\n");
    EXPECT_EQ(row["Play_Sound"], "N");
    EXPECT_EQ(row["Sound_File"], "/sounds/bell.wav");
    EXPECT_EQ(row["Description"], "blob:" + QString::fromLatin1(QByteArray("series note").toHex()));
    EXPECT_EQ(row["HasAttachment"], "N");
    EXPECT_EQ(posted->CustomField(TCustomField::Priority).toInt(), 4);

    EXPECT_EQ(editor.subject, "Weekly");
    EXPECT_EQ(editor.start, At(2024, 5, 9, 10));
    EXPECT_EQ(editor.end, At(2024, 5, 9, 12));
    // The editor was opened for an occurrence without a row. Now that one exists it must hold the
    // new id, so that it is no longer a new entry.
    EXPECT_FALSE(editor.isNew);
    EXPECT_EQ(editor.eventID, QString::number(id));
    EXPECT_FALSE(handlers.EntryInserted());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(StorageHandlersTest, ANewEntryFromOutsideGetsARowWithTheDefaults)
{
    auto event = storage.CreateEvent();
    event->SetStart(At(2024, 5, 10, 9));
    event->SetFinish(At(2024, 5, 10, 10));
    TSchedulerEvent* posted = storage.Post(event);
    ASSERT_TRUE(posted);
    const QMap<QString, QString> row = ReadRow(db, posted->ResourceID().toLongLong());
    EXPECT_EQ(row["Title"], "Untitled");
    EXPECT_EQ(row["Priority"], "2");
    EXPECT_EQ(row["Completion"], "0");
    EXPECT_EQ(row["Play_Sound"], "Y");
    EXPECT_EQ(row["HasAttachment"], "N");
    EXPECT_EQ(row["Description"], "<null>");
    // The defaults have to reach the posted event too, not just the row, so that it matches what a
    // reload would give.
    EXPECT_EQ(posted->CustomField(TCustomField::Completion).toInt(), 0);
    EXPECT_FALSE(handlers.EntryInserted());
}

TEST_F(StorageHandlersTest, ACopyWhoseRowIsGoneIsRefusedWithAMessage)
{
    const qint64 rows = RowCount(db);
    auto event = storage.CreateEvent();
    event->SetCaption("Copy");
    event->SetStart(At(2024, 5, 10, 9));
    event->SetFinish(At(2024, 5, 10, 10));
    // A resource id claims that a row already exists. The fixture has none with this id, so the
    // handler must neither update nor add one.
    event->SetResourceID("4242");
    EXPECT_EQ(storage.Post(event), nullptr);
    ASSERT_TRUE(event) << "handed back to the caller";
    EXPECT_EQ(RowCount(db), rows);
    EXPECT_EQ(Messages(), QStringList{RecordDeleted});
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    EXPECT_FALSE(ModalActive());
    EXPECT_FALSE(handlers.EntryInserted());

    // The next change starts clean: an existing entry is changed, not added.
    Stored(single)->SetCaption("Renamed");
    EXPECT_EQ(RowCount(db), rows);
    EXPECT_EQ(ReadRow(db, single)["Title"], "Renamed");
}

TEST_F(StorageHandlersTest, TheHandlersLeaveTheStorageWithTheirOwner)
{
    {
        // Creating a second set on the same storage takes the place of the fixture's handlers, and
        // its end leaves the storage with none. The deletion below therefore succeeds in memory
        // while all five rows stay in the file.
        TOpenEditors others;
        TStorageHandlers temporary(storage, others, [this]() -> Database& { return db; });
    }
    ASSERT_TRUE(storage.Delete(*Stored(single))); // nobody writes it now
    EXPECT_EQ(RowCount(db), 5);
}

} // namespace
