// The records grid's column layout kept in the settings: order, widths and
// sort, also when the stored lists are damaged.
#include "RecordsGridTestSupport.h"

#include "app/settings/GridLayoutSettings.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"

using namespace gridtest;

namespace {

using C = TRecordsGridModel;

// The one registry key these tests use: Store and Stored open it directly, and it holds the three
// lists CalendarColumnsList, CalendarSizeList and CalendarSortList.
const QString GridKey = ProductSubKey("MainForm\\Calendar");
// The last three names are key columns. They take part in the grid's order, but a save leaves them
// out of the columns list and a load skips them when they are named there.
const QStringList DesignOrder = {"tvAppointmentsIcon",       "tvAppointmentsTitle", "tvAppointmentsBegin",
                                 "tvAppointmentsEnd",        "tvAppointmentsCompletion", "tvAppointmentsInfo",
                                 "tvAppointmentsID",         "tvAppointmentsDatabaseID",
                                 "tvAppointmentsRecurrenceIndex"};

// --- List texts ---------------------------------------------------------------------

TEST(GridLayoutLists, JoinAndSplitAsTheSettingsStoreThem)
{
    // Empty items are dropped and each kept one ends with a semicolon, so a list of nothing but
    // empty items gives the same text as an empty list.
    EXPECT_EQ(JoinList({"a", "", "b"}), "a;b;");
    EXPECT_EQ(JoinList({}), "");
    EXPECT_EQ(JoinList({"", ""}), "");

    struct Case
    {
        QString text;
        QStringList expected;
    };
    // The last item needs no semicolon, and empty pieces vanish. A sort item keeps its "-A"
    // ending, since splitting looks only at semicolons.
    for (const Case& c : {Case{"a;;b;", {"a", "b"}}, Case{"a;b", {"a", "b"}}, Case{";;;", {}},
                          Case{"tvAppointmentsBegin-A;", {"tvAppointmentsBegin-A"}}}) {
        // Starts non-empty to show that the old contents are replaced, not added to.
        QStringList items = {"old"};
        SplitList(c.text, items);
        EXPECT_EQ(items, c.expected) << c.text.toStdString();
    }
    // An empty text leaves the list as it was, whereas ";;;" above empties it.
    QStringList kept = {"old"};
    SplitList("", kept);
    EXPECT_EQ(kept, QStringList({"old"}));
}

// --- Saving and loading ---------------------------------------------------------------

class GridLayoutTest : public GridWindowTest
{
protected:
    GridLayoutTest()
    {
        // As at start-up: the layout is loaded before the first fit.
        grid->SetGridFitPending(true);
        // SaveGridColumns(true) and LoadGridColumns(true) work on whichever grid is registered
        // here, so a test changes their target by calling this again.
        SetMainGridLayout(grid);
    }
    // Runs before the base class part is destroyed, so the layout routines are not left pointing
    // at a grid that is gone.
    ~GridLayoutTest() override { SetMainGridLayout(nullptr); }

    // Creates the key if it is absent. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    static void Store(const QString& name, const QString& value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(GridKey, true));
        reg.WriteString(name, value);
    }
    // The marker tells a value that was never written from one stored as an empty string, which is
    // what a removed sort looks like. The key is opened without creating it, so looking changes
    // nothing.
    static QString Stored(const QString& name)
    {
        TRegistry reg;
        if (!reg.OpenKey(GridKey, false) || !reg.ValueExists(name)) return QStringLiteral("<missing>");
        return reg.ReadString(name);
    }
    // Keyed by name, so widths can be compared even after columns have moved.
    QMap<QString, int> Widths() const
    {
        QMap<QString, int> widths;
        for (const QString& name : grid->ColumnNames()) widths[name] = grid->ColumnWidth(name);
        return widths;
    }
};

TEST_F(GridLayoutTest, ARoundTripKeepsOrderWidthsAndSort)
{
    grid->MoveColumn("tvAppointmentsEnd", 1);
    grid->SetColumnWidth("tvAppointmentsTitle", 300);
    grid->SetColumnWidth("tvAppointmentsEnd", 90);
    grid->SetSortColumns({{"tvAppointmentsTitle", true}, {"tvAppointmentsBegin", false}});
    SaveGridColumns(true);
    EXPECT_EQ(Stored("CalendarColumnsList"),
              "tvAppointmentsIcon;tvAppointmentsEnd;tvAppointmentsTitle;tvAppointmentsBegin;"
              "tvAppointmentsCompletion;tvAppointmentsInfo;");
    // Widths stand in the order of the saved columns, not the design order: icon 20, end 90, title
    // 300, begin 120, completion 40, info 20.
    EXPECT_EQ(Stored("CalendarSizeList"), "20;90;300;120;40;20;");
    // The flag true is written as "-D" and false as "-A"; the items keep the order of the sort
    // columns.
    EXPECT_EQ(Stored("CalendarSortList"), "tvAppointmentsTitle-D;tvAppointmentsBegin-A;");

    const QStringList order = grid->ColumnNames();
    const QMap<QString, int> widths = Widths();
    // A second grid takes the stored layout.
    TRecordsGrid other;
    other.SetGridFitPending(true);
    other.AppendRecord();
    other.SetRecord(0, Row("Row", At(2024, 5, 20, 9), At(2024, 5, 20, 10)));
    // Drops any selection first, so that the one checked below can only come from the load.
    other.ClearSelection();
    SetMainGridLayout(&other);
    LoadGridColumns(true);
    EXPECT_EQ(other.ColumnNames(), order);
    for (const QString& name : order) EXPECT_EQ(other.ColumnWidth(name), widths[name]) << name.toStdString();
    EXPECT_EQ(other.SortColumns(), grid->SortColumns());
    // The first row is selected and focused.
    EXPECT_EQ(other.SelectedRecords(), QList<int>({0}));
    SetMainGridLayout(grid);

    // A sort the user removed is stored empty and comes back as the design sort.
    grid->SetSortColumns({});
    SaveGridColumns(true);
    EXPECT_EQ(Stored("CalendarSortList"), "");
    // A sort other than the design one, to show that an empty stored list leaves the grid's
    // current sort alone. The fresh grid below ends with the design sort because it began with it.
    grid->SetSortColumns({{"tvAppointmentsTitle", false}});
    LoadGridColumns(true);
    EXPECT_EQ(grid->SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsTitle", false}}));
    TRecordsGrid fresh;
    SetMainGridLayout(&fresh);
    LoadGridColumns(true);
    EXPECT_EQ(fresh.SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsBegin", false}}));
    // The fresh grid dies at the end of this body, before the fixture's destructor runs, so it is
    // unregistered here.
    SetMainGridLayout(nullptr);
}

struct StoredLayout
{
    // Becomes part of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char* name;
    const char* columns; // nullptr: not stored
    const char* sizes;
    const char* sort;
    QStringList order;            // the first columns after loading (the rest keep the design order)
    QMap<QString, int> widths;    // widths expected (the others keep theirs)
    QList<TGridSortItem> sorting; // the grid's sort afterwards
};

class DamagedLayouts : public GridLayoutTest, public ::testing::WithParamInterface<StoredLayout>
{
};

// Each case states only what differs from the design. The expected order and widths are completed
// from DesignOrder and from the widths measured before the load.
TEST_P(DamagedLayouts, WhatCanBeUsedIsUsedTheRestKeepsTheDesign)
{
    const StoredLayout& c = GetParam();
    if (c.columns) Store("CalendarColumnsList", c.columns);
    if (c.sizes) Store("CalendarSizeList", c.sizes);
    if (c.sort) Store("CalendarSortList", c.sort);
    const QMap<QString, int> before = Widths();
    LoadGridColumns(true);

    QStringList expectedOrder = c.order;
    for (const QString& name : DesignOrder)
        if (!expectedOrder.contains(name)) expectedOrder << name;
    EXPECT_EQ(grid->ColumnNames(), expectedOrder);
    QMap<QString, int> expectedWidths = before;
    for (auto it = c.widths.begin(); it != c.widths.end(); ++it) expectedWidths[it.key()] = it.value();
    EXPECT_EQ(Widths(), expectedWidths);
    EXPECT_EQ(grid->SortColumns(), c.sorting);
}

const QList<TGridSortItem> DesignSort = {{"tvAppointmentsBegin", false}};

// Widths pair with names by position, and a skipped name still uses up its width: after "Bogus"
// with 500, the end column gets 77, its repeat with 66 is ignored, and so are the key column and
// the name in the wrong case. Numbers are held to the column's limits, so 99999999 becomes 8192
// for the title and -5 becomes 30 for the begin column, while "abc" leaves the width alone. Of a
// repeated sort column the first item wins.
INSTANTIATE_TEST_SUITE_P(
    RecordsGrid, DamagedLayouts,
    ::testing::Values(
        StoredLayout{"NothingStored", nullptr, nullptr, nullptr, {}, {}, DesignSort},
        StoredLayout{"TitleThenIconAtTheirWidths", "tvAppointmentsTitle;tvAppointmentsIcon;", "300;20;", "",
                     {"tvAppointmentsTitle", "tvAppointmentsIcon"}, {{"tvAppointmentsTitle", 300}}, DesignSort},
        StoredLayout{"NarrowCompletionLoadsAsForty", "tvAppointmentsCompletion;", "10;", nullptr,
                     {"tvAppointmentsCompletion"}, {{"tvAppointmentsCompletion", 40}}, DesignSort},
        StoredLayout{"UnknownRepeatedAndKeyNamesAreSkipped",
                     "Bogus;tvAppointmentsEnd;tvAppointmentsEnd;tvAppointmentsID;tvappointmentsTitle;tvAppointmentsInfo;",
                     "500;77;66;55;44;20;", nullptr, {"tvAppointmentsEnd", "tvAppointmentsInfo"},
                     {{"tvAppointmentsEnd", 77}}, DesignSort},
        StoredLayout{"WidthsHeldToTheColumnsLimits",
                     "tvAppointmentsTitle;tvAppointmentsBegin;tvAppointmentsEnd;tvAppointmentsIcon;",
                     "99999999;-5;abc;300;", nullptr,
                     {"tvAppointmentsTitle", "tvAppointmentsBegin", "tvAppointmentsEnd", "tvAppointmentsIcon"},
                     {{"tvAppointmentsTitle", 8192}, {"tvAppointmentsBegin", 30}, {"tvAppointmentsIcon", 20}},
                     DesignSort},
        StoredLayout{"ShortWidthsListKeepsTheRest", "tvAppointmentsEnd;tvAppointmentsBegin;", "150", nullptr,
                     {"tvAppointmentsEnd", "tvAppointmentsBegin"},
                     {{"tvAppointmentsEnd", 150}}, DesignSort},
        StoredLayout{"SortOfTwoColumns", nullptr, nullptr, "tvAppointmentsCompletion-D;tvAppointmentsTitle-A;", {}, {},
                     {{"tvAppointmentsCompletion", true}, {"tvAppointmentsTitle", false}}},
        StoredLayout{"LastSortItemWithoutSemicolon", nullptr, nullptr, "tvAppointmentsEnd-D", {}, {},
                     {{"tvAppointmentsEnd", true}}},
        StoredLayout{"UnusableSortItemsKeepTheDesignSort", nullptr, nullptr,
                     "Bogus-A;tvAppointmentsBegin;tvAppointmentsEnd-X;-A;", {}, {}, DesignSort},
        StoredLayout{"RepeatedSortColumnCountsOnce", nullptr, nullptr,
                     "tvAppointmentsTitle-A;Bogus-D;tvAppointmentsTitle-D;", {}, {}, {{"tvAppointmentsTitle", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridLayoutTest, ValuesOfAnotherTypeAreIgnored)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(GridKey, true));
        reg.WriteInteger("CalendarColumnsList", 5);
        reg.WriteInteger("CalendarSortList", 1);
    }
    // A proper string, so the load meets one usable list beside two values of the wrong type.
    Store("CalendarSizeList", "20;400;");
    LoadGridColumns(true);
    EXPECT_EQ(grid->ColumnNames(), DesignOrder);
    EXPECT_EQ(grid->SortColumns(), DesignSort);
}

// A grid whose columns can be chosen, to see what the routines do with it.
class FakeLayout : public IGridLayout
{
public:
    QStringList ColumnNames() const override { return names; }
    int ColumnWidth(const QString&) const override { return 50; }
    int ColumnMinWidth(const QString&) const override { return 20; }
    int ColumnMaxWidth(const QString&) const override { return 500; }
    // Changes to columns, sort or selection add to one counter and fits to another, so a test can
    // check the final fit by itself.
    void SetColumnWidth(const QString&, int) override { ++calls; }
    void MoveColumn(const QString&, int) override { ++calls; }
    QList<TGridSortItem> SortColumns() const override { return {}; }
    void SetSortColumns(const QList<TGridSortItem>&) override { ++calls; }
    bool HasRows() const override { return false; }
    void SelectFirstRow() override { ++calls; }
    void FitColumns() override { ++fits; }
    QStringList names = DesignOrder;
    int calls = 0, fits = 0;
};

TEST_F(GridLayoutTest, NothingIsWrittenWithoutTheKeyColumnsOrForTheDayPopup)
{
    FakeLayout fake;
    // With one key column absent, the save writes none of the three lists, not even those it could
    // fill.
    fake.names.removeAll("tvAppointmentsDatabaseID");
    SetMainGridLayout(&fake);
    SaveGridColumns(true);
    EXPECT_EQ(Stored("CalendarColumnsList"), "<missing>");
    EXPECT_EQ(Stored("CalendarSizeList"), "<missing>");
    EXPECT_EQ(Stored("CalendarSortList"), "<missing>");

    // The day popup's grid does not exist: nothing is read or written.
    Store("CalendarColumnsList", "tvAppointmentsTitle;");
    // The argument false selects the day popup. The fake is still registered as the main grid, so
    // zero counts show that the popup's calls do not fall through to it.
    SaveGridColumns(false);
    LoadGridColumns(false);
    EXPECT_EQ(fake.calls + fake.fits, 0);
    EXPECT_EQ(Stored("CalendarColumnsList"), "tvAppointmentsTitle;");

    // The main grid's fit follows every load.
    LoadGridColumns(true);
    EXPECT_EQ(fake.fits, 1);
    // With no grid registered, load and save simply return, and the count stays at the one fit
    // made before.
    SetMainGridLayout(nullptr);
    LoadGridColumns(true);
    SaveGridColumns(true);
    EXPECT_EQ(fake.fits, 1);
}

} // namespace
