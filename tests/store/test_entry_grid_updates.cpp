// The records grids after one entry change: only the rows of that entry are
// added, rewritten or removed, and the grid then lists what a full refill of
// its days would list.
#include "EntryStoreTestSupport.h"

#include "store/EntryGridUpdates.h"
#include "store/RecurrenceCodec.h"

#include <algorithm>
#include <functional>
#include <ostream>

using namespace entrytest;

static void PrintTo(const TEntryGridRow& r, std::ostream* os)
{
    *os << "{" << r.Title.toStdString() << " " << r.Begin.ToDbText().toStdString() << ".."
        << r.End.ToDbText().toStdString() << " id " << r.ID << " db " << r.DatabaseID.toStdString() << " #"
        << r.RecurrenceIndex << " done " << r.Completion << "}";
}

namespace {

using Rows = std::vector<TEntryGridRow>;

Rows sorted(Rows rows)
{
    auto key = [](const TEntryGridRow& r) {
        return std::make_tuple(r.Begin, r.DatabaseID, r.RecurrenceIndex, r.Title, r.ID, r.End);
    };
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return rows;
}

// The calendar of a few weeks in May 2024, loaded from its rows:
//  - "Single" Mon 6 May 09:00, "Other" Tue 7 May 10:00, "Far" 1 July,
//  - "Done", completed, Mon 6 May 12:00 (hidden: completed entries are not shown),
//  - "Weekly" every Wednesday 10:00 from 1 May; its third occurrence (15 May)
//    moved to Thursday 16 May 14:00 as "Moved".
// The main grid shows 6 to 19 May.
class GridUpdates : public EntryStoreTest
{
protected:
    GridUpdates()
    {
        single = InsertRow(db, {{"Title", QString("Single")}, {"B_Date", Db(2024, 5, 6, 9)}, {"End_Date", Db(2024, 5, 6, 10)}});
        InsertRow(db, {{"Title", QString("Other")}, {"B_Date", Db(2024, 5, 7, 10)}, {"End_Date", Db(2024, 5, 7, 11)}});
        InsertRow(db, {{"Title", QString("Far")}, {"B_Date", Db(2024, 7, 1, 10)}, {"End_Date", Db(2024, 7, 1, 11)}});
        InsertRow(db, {{"Title", QString("Done")}, {"B_Date", Db(2024, 5, 6, 12)}, {"End_Date", Db(2024, 5, 6, 13)},
                       {"Completion", qint64(100)}});
        weekly = InsertRow(db, {{"Title", QString("Weekly")}, {"B_Date", Db(2024, 5, 1, 10)},
                                {"End_Date", Db(2024, 5, 1, 11)}, {"Repeat", QString("2")},
                                {"Per_Type", QString("0")}, {"Count_Val", qint64(1)},
                                {"Week_Days", QString("0001000")}, {"HasException", QString("Y")}});
        moved = InsertRow(db, {{"OwnerID", weekly}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(2)},
                               {"Title", QString("Moved")}, {"B_Date", Db(2024, 5, 16, 14)},
                               {"End_Date", Db(2024, 5, 16, 15)}});
        EXPECT_TRUE(Load().SkippedRowIds.isEmpty());
        storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });

        navigator.Select(At(2024, 5, 6), 14);
        RefreshEntriesGrid(true);
        EXPECT_EQ(grid.RecordCount(), 4); // Single, Other, Weekly on 8 May, Moved
    }

    TSchedulerEvent* Stored(qint64 id) { return FindEventByDatabaseID(QString::number(id)); }

    // A new single entry, as a writer posts it after its save.
    TSchedulerEvent* AddSingle(const QString& title, TDateTime start, TDateTime finish, const QString& rowID,
                               int completion = 0)
    {
        auto event = storage.CreateEvent();
        event->SetCaption(title);
        event->SetStart(start);
        event->SetFinish(finish);
        event->SetResourceID(rowID);
        event->SetCustomField(TCustomField::Completion, completion);
        event->SetCustomField(TCustomField::HasDescription, "N");
        return storage.Post(event);
    }

    // A changed occurrence of the weekly entry, as the entry editor saves it.
    TSchedulerEvent* ChangeOccurrence(int index, const QString& title, TDateTime start, TDateTime finish,
                                      const QString& rowID)
    {
        auto exception = CreateOccurrenceException(*Stored(weekly), index, TEventType::ChangedOccurrence);
        if (!exception) return nullptr;
        exception->SetCaption(title);
        exception->SetStart(start);
        exception->SetFinish(finish);
        exception->SetResourceID(rowID);
        return storage.Post(exception);
    }

    // The rows a full refill of days first .. last gives.
    Rows Refill(TDateTime first, TDateTime last)
    {
        TSchedulerEventList list;
        Rows rows;
        for (TSchedulerEvent* e : EventsOfDays(list, first, last)) rows.push_back(EntryGridRowValues(*e));
        return rows;
    }
    Rows MainRefill() { return Refill(At(2024, 5, 6), At(2024, 5, 19)); }

    qint64 single = 0, weekly = 0, moved = 0;
    TStorageUpdatingGuard updating; // as every writer holds it
};

// One change of the storage and the call a writer makes after it.
class GridChangeTable;
struct ChangeCase
{
    const char* name;
    std::function<std::pair<bool, TSchedulerEvent*>(GridChangeTable&, TSchedulerEventList&)> change;
    int rowsAfter;             // rows of the main grid afterwards
    QStringList touchedTitles; // rows the change may add, rewrite or remove; the others stay where they were
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class GridChangeTable : public GridUpdates, public ::testing::WithParamInterface<ChangeCase>
{
public:
    // The fixture's own helpers, for the table's lambdas.
    using GridUpdates::AddSingle;
    using GridUpdates::ChangeOccurrence;
    using GridUpdates::Stored;
    using GridUpdates::moved;
    using GridUpdates::single;
    using GridUpdates::storage;
    using GridUpdates::weekly;
};

TEST_P(GridChangeTable, OnlyTheEntrysRowsChangeAndTheGridMatchesARefill)
{
    const ChangeCase& c = GetParam();
    const Rows before = grid.rows;
    TSchedulerEventList list; // holds a generated occurrence
    const auto [added, event] = c.change(*this, list);
    ASSERT_TRUE(event);

    UpdateGridsAfterEntryChange(added, *event, false);

    EXPECT_EQ(sorted(grid.rows), sorted(MainRefill()));
    EXPECT_EQ(grid.RecordCount(), c.rowsAfter);
    EXPECT_EQ(grid.clears, 1) << "never refilled";
    EXPECT_EQ(grid.backgrounds, 2) << "the refill's and this update's";
    // The rows of other entries keep their order and their values.
    auto untouched = [&](const Rows& rows) {
        Rows kept;
        for (const TEntryGridRow& r : rows)
            if (!c.touchedTitles.contains(r.Title)) kept.push_back(r);
        return kept;
    };
    EXPECT_EQ(untouched(grid.rows), untouched(before));
}

INSTANTIATE_TEST_SUITE_P(
    EntryStore, GridChangeTable,
    ::testing::Values(
        // added, type 0
        ChangeCase{"NewSingleInRangeIsAppended",
                   [](GridChangeTable& t, TSchedulerEventList&) { return std::pair{true, t.AddSingle("New", At(2024, 5, 10, 8), At(2024, 5, 10, 9), "50")}; },
                   5, {"New"}},
        ChangeCase{"NewSingleOutsideTheRangeAddsNoRow",
                   [](GridChangeTable& t, TSchedulerEventList&) { return std::pair{true, t.AddSingle("New", At(2024, 5, 20, 8), At(2024, 5, 20, 9), "50")}; },
                   4, {}},
        ChangeCase{"NewCompletedSingleHiddenAddsNoRow",
                   [](GridChangeTable& t, TSchedulerEventList&) { return std::pair{true, t.AddSingle("New", At(2024, 5, 10, 8), At(2024, 5, 10, 9), "50", 100)}; },
                   4, {}},
        // added, type 1: a row per occurrence in the range
        ChangeCase{"NewDailySeriesGetsARowPerDay",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.AddSingle("Daily", At(2024, 5, 17, 7), At(2024, 5, 17, 8), "60");
                       TRecurrenceValues v;
                       v.Repeat = "11";
                       v.Per_Type = "0";
                       v.Count_Val = 1;
                       RecurrenceFromRecord(*e, v);
                       return std::pair{true, e};
                   },
                   7, {"Daily"}},
        // added, type 4: the occurrence's row is found by the series' row ID
        ChangeCase{"ChangedOccurrenceRewritesItsRowWithItsOwnRowID",
                   [](GridChangeTable& t, TSchedulerEventList&) { return std::pair{true, t.ChangeOccurrence(1, "Renamed", At(2024, 5, 8, 10), At(2024, 5, 8, 11), "70")}; },
                   4, {"Weekly", "Renamed"}},
        ChangeCase{"OccurrenceMovedOutOfTheRangeLosesItsRow",
                   [](GridChangeTable& t, TSchedulerEventList&) { return std::pair{true, t.ChangeOccurrence(1, "Weekly", At(2024, 6, 3, 10), At(2024, 6, 3, 11), "70")}; },
                   3, {"Weekly"}},
        ChangeCase{"OccurrenceMovedIntoTheRangeGetsARow",
                   [](GridChangeTable& t, TSchedulerEventList&) { return std::pair{true, t.ChangeOccurrence(3, "Early", At(2024, 5, 18, 10), At(2024, 5, 18, 11), "70")}; },
                   5, {"Early"}},
        // added, type 3: found by the series' storage identifier
        ChangeCase{"DeletedOccurrenceLosesItsRow",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       auto e = CreateOccurrenceException(*t.Stored(t.weekly), 1, TEventType::DeletedOccurrence);
                       e->SetResourceID("80"); // its new row
                       return std::pair{true, t.storage.Post(e)};
                   },
                   3, {"Weekly"}},
        // changed, type 0
        ChangeCase{"RenamedSingleIsRewrittenInPlace",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.single);
                       e->SetCaption("Renamed");
                       return std::pair{false, e};
                   },
                   4, {"Single", "Renamed"}},
        ChangeCase{"SingleMovedOutOfTheRangeLosesItsRow",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.single);
                       e->SetStart(At(2024, 5, 21, 9));
                       e->SetFinish(At(2024, 5, 21, 10));
                       return std::pair{false, e};
                   },
                   3, {"Single"}},
        ChangeCase{"SingleMarkedCompletedWhileHiddenLosesItsRow",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.single);
                       e->SetCustomField(TCustomField::Completion, 100);
                       return std::pair{false, e};
                   },
                   3, {"Single"}},
        // changed, type 4
        ChangeCase{"ChangedOccurrenceRenamedInPlace",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.moved);
                       e->SetCaption("Moved again");
                       return std::pair{false, e};
                   },
                   4, {"Moved", "Moved again"}},
        ChangeCase{"ChangedOccurrenceMovedOutLosesItsRow",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.moved);
                       e->SetStart(At(2024, 5, 30, 14));
                       e->SetFinish(At(2024, 5, 30, 15));
                       return std::pair{false, e};
                   },
                   3, {"Moved"}},
        // changed, type 1: plain occurrences rebuilt, changed ones kept
        ChangeCase{"ChangedSeriesRebuildsItsPlainOccurrences",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.weekly);
                       TRecurrenceValues v;
                       v.Repeat = "2";
                       v.Per_Type = "0";
                       v.Count_Val = 1;
                       v.Week_Days = "0101000"; // Mondays and Wednesdays
                       RecurrenceFromRecord(*e, v);
                       return std::pair{false, e};
                   },
                   6, {"Weekly"}}, // Mondays 6 and 13, Wednesday 15; the 8th is the moved one
        // changed, type 3: a changed occurrence that became a deleted one
        ChangeCase{"ChangedOccurrenceDeletedLosesItsRow",
                   [](GridChangeTable& t, TSchedulerEventList&) {
                       TSchedulerEvent* e = t.Stored(t.moved);
                       e->BeginEditing();
                       e->SetEventType(TEventType::DeletedOccurrence);
                       e->EndEditing();
                       return std::pair{false, e};
                   },
                   3, {"Moved"}},
        // type 2 changes nothing, added or not
        ChangeCase{"GeneratedOccurrenceChangesNothing",
                   [](GridChangeTable& t, TSchedulerEventList& list) {
                       t.storage.GetEvents(list, At(2024, 5, 8), At(2024, 5, 9));
                       return std::pair{true, list.Count() ? list[0] : nullptr};
                   },
                   4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridUpdates, AMovedEntryLeavesAndComesBackAtTheEnd)
{
    TSchedulerEvent* e = Stored(single);
    e->SetStart(At(2024, 5, 25, 9));
    e->SetFinish(At(2024, 5, 25, 10));
    UpdateGridsAfterEntryChange(false, *e, false);
    ASSERT_EQ(grid.RecordCount(), 3);

    e->SetStart(At(2024, 5, 9, 9));
    e->SetFinish(At(2024, 5, 9, 10));
    UpdateGridsAfterEntryChange(false, *e, false);
    ASSERT_EQ(grid.RecordCount(), 4);
    EXPECT_EQ(grid.rows.back(), EntryGridRowValues(*e)); // the view's sort puts it in start order
}

TEST_F(GridUpdates, TheDayPopupFollowsItsDayAndClosesWhenEmpty)
{
    FakeGrid popupGrid;
    FakeDayPopup popup;
    popup.day = At(2024, 5, 16);
    EntryViews().DayPopupGrid = &popupGrid;
    EntryViews().DayPopup = &popup;
    TSchedulerEventList list;
    for (TSchedulerEvent* e : EventsOfDays(list, popup.day, popup.day)) AddEntryGridRow(popupGrid.AppendRecord(), *e, true);
    ASSERT_EQ(popupGrid.RecordCount(), 1); // "Moved"

    // A new entry on the popup's day outside the main grid's days.
    GridDateRange() = {At(2024, 5, 6), At(2024, 5, 12), 7};
    TSchedulerEvent* added = AddSingle("Lunch", At(2024, 5, 16, 12), At(2024, 5, 16, 13), "90");
    UpdateGridsAfterEntryChange(true, *added, false);
    UpdateGridsAfterEntryChange(true, *added, true);
    EXPECT_EQ(grid.RecordCount(), 4);
    ASSERT_EQ(popupGrid.RecordCount(), 2);
    EXPECT_EQ(popupGrid.rows[1].Title, "Lunch");
    EXPECT_EQ(popup.closed, 0);
    EXPECT_EQ(popupGrid.backgrounds, 0) << "the popup has no background of its own";

    // Deleting a row through RemoveEntryGridRows never closes the popup ...
    RemoveEntryGridRows(*added, true);
    {
        TStorageUpdatingGuard quiet;
        storage.Delete(*added);
    }
    ASSERT_EQ(popupGrid.RecordCount(), 1);
    TSchedulerEvent* changed = Stored(moved);
    changed->SetStart(At(2024, 5, 17, 14));
    changed->SetFinish(At(2024, 5, 17, 15));
    // ... an update that leaves it empty does.
    UpdateGridsAfterEntryChange(false, *changed, true);
    EXPECT_EQ(popupGrid.RecordCount(), 0);
    EXPECT_EQ(popup.closed, 1);
    EXPECT_EQ(EntryViews().DayPopupGrid, nullptr);

    // Without a popup nothing happens, and the emptied popup is not asked again.
    UpdateGridsAfterEntryChange(false, *changed, true);
    RemoveEntryGridRows(*changed, true);
    EXPECT_EQ(popup.closed, 1);
}

TEST_F(GridUpdates, AGridThatShowsNoDaysGetsNoRows)
{
    EntryViews().MainGrid = nullptr;
    TSchedulerEvent* added = AddSingle("New", At(2024, 5, 10, 8), At(2024, 5, 10, 9), "50");
    UpdateGridsAfterEntryChange(true, *added, false); // no main grid: nothing to do
    UpdateGridsAfterEntryChange(true, *added, true);  // no day popup

    EntryViews().MainGrid = &grid;
    GridDateRange() = {};
    grid.rows.clear();
    UpdateGridsAfterEntryChange(true, *added, false);
    EXPECT_EQ(grid.RecordCount(), 0);
}

// --- Removing the rows of a deleted entry -----------------------------------------

class GridRemoveTable;
struct RemoveCase
{
    const char* name;
    std::function<TSchedulerEvent*(GridRemoveTable&, TSchedulerEventList&)> event;
    int rowsAfter;
    bool matchesRefillAfterDelete; // the storage's delete then leaves exactly the refill's rows
};

void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class GridRemoveTable : public GridUpdates, public ::testing::WithParamInterface<RemoveCase>
{
public:
    using GridUpdates::moved;
    using GridUpdates::single;
    using GridUpdates::storage;
    using GridUpdates::Stored;
    using GridUpdates::weekly;
};

TEST_P(GridRemoveTable, RemovesTheRowsOfTheEntry)
{
    const RemoveCase& c = GetParam();
    TSchedulerEventList list;
    TSchedulerEvent* event = c.event(*this, list);
    ASSERT_TRUE(event);
    FakeGrid popupGrid = grid;
    EntryViews().DayPopupGrid = &popupGrid; // a popup without its window still loses rows

    // The deleted handler runs while the event is still stored.
    RemoveEntryGridRows(*event, false);
    RemoveEntryGridRows(*event, true);
    EXPECT_EQ(grid.RecordCount(), c.rowsAfter);
    EXPECT_EQ(popupGrid.rows, grid.rows);
    EXPECT_EQ(grid.backgrounds, 2);
    EXPECT_EQ(popupGrid.backgrounds, 1) << "only the main grid chooses a background";

    if (c.matchesRefillAfterDelete) {
        storage.Delete(*event);
        EXPECT_EQ(sorted(grid.rows), sorted(MainRefill()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EntryStore, GridRemoveTable,
    ::testing::Values(
        RemoveCase{"Single", [](GridRemoveTable& t, TSchedulerEventList&) { return t.Stored(t.single); }, 3, true},
        // A series takes its changed occurrences along: their rows go too.
        RemoveCase{"SeriesWithItsChangedOccurrence", [](GridRemoveTable& t, TSchedulerEventList&) { return t.Stored(t.weekly); },
                   2, true},
        RemoveCase{"ChangedOccurrence", [](GridRemoveTable& t, TSchedulerEventList&) { return t.Stored(t.moved); }, 3, false},
        RemoveCase{"GeneratedOccurrenceRemovesNothing",
                   [](GridRemoveTable& t, TSchedulerEventList& list) {
                       t.storage.GetEvents(list, At(2024, 5, 8), At(2024, 5, 9));
                       return list.Count() ? list[0] : nullptr;
                   },
                   4, false},
        RemoveCase{"DeletedOccurrenceRemovesNothing",
                   [](GridRemoveTable& t, TSchedulerEventList&) {
                       auto e = CreateOccurrenceException(*t.Stored(t.weekly), 3, TEventType::DeletedOccurrence);
                       e->SetResourceID(QString::number(t.weekly));
                       return t.storage.Post(e);
                   },
                   4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridUpdates, RemovingWithoutGridsDoesNothing)
{
    EntryViews().MainGrid = nullptr;
    RemoveEntryGridRows(*Stored(single), false);
    RemoveEntryGridRows(*Stored(single), true);
    EXPECT_EQ(grid.RecordCount(), 4);
}

} // namespace
