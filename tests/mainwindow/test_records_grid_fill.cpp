// The records grid filled by the entry store from a real calendar file for
// one day, a week and a month of navigator selection.
#include "mainwindow/RecordsGrid.h"
#include "store/EntryStoreTestSupport.h"

#include <QAbstractItemModelTester>

using namespace entrytest;

namespace {

using C = TRecordsGridModel;

Row single(int i)
{
    // Single 00 to Single 23 on 1 to 24 May 2024; every sixth one completed.
    return {{"Title", QStringLiteral("Single %1").arg(i, 2, 10, QChar('0'))},
            {"B_Date", Db(2024, 5, 1 + i, 9 + i % 5)},
            {"End_Date", Db(2024, 5, 1 + i, 10 + i % 5)},
            {"Completion", qint64(i % 6 == 0 ? 100 : 0)}};
}

class GridFill : public EntryStoreTest
{
protected:
    GridFill()
    {
        EntryViews().MainGrid = &records;
        for (int i = 0; i < 24; ++i) InsertRow(db, single(i));
        InsertRow(db, {{"Title", QString("Holiday")}, {"B_Date", Db(2024, 5, 20)}, {"End_Date", Db(2024, 5, 21)},
                       {"All_Day", QString("Y")}, {"Description", QByteArray("note")}});
        // Daily at 08:00 from 13 May, ten times; the third deleted, the fifth moved to 20:00.
        const qint64 daily = InsertRow(db, {{"Title", QString("Daily")}, {"B_Date", Db(2024, 5, 13, 8)},
                                            {"End_Date", Db(2024, 5, 13, 9)}, {"Repeat", QString("11")},
                                            {"Per_Type", QString("1")}, {"Repeat_Count", qint64(10)},
                                            {"Count_Val", qint64(1)}, {"HasException", QString("Y")}});
        InsertRow(db, {{"OwnerID", daily}, {"Type", QString("3")}, {"RecurrenceIndex", qint64(2)},
                       {"Title", QString("Daily")}, {"B_Date", Db(2024, 5, 15, 8)}, {"End_Date", Db(2024, 5, 15, 9)}});
        InsertRow(db, {{"OwnerID", daily}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(4)},
                       {"Title", QString("Moved daily")}, {"B_Date", Db(2024, 5, 17, 20)},
                       {"End_Date", Db(2024, 5, 17, 21)}});
        // Every Wednesday at 10:00 from 1 May, five times.
        InsertRow(db, {{"Title", QString("Weekly")}, {"B_Date", Db(2024, 5, 1, 10)}, {"End_Date", Db(2024, 5, 1, 11)},
                       {"Repeat", QString("2")}, {"Per_Type", QString("1")}, {"Repeat_Count", qint64(5)},
                       {"Count_Val", qint64(1)}, {"Week_Days", QString("0001000")}});
        EXPECT_TRUE(Load().SkippedRowIds.isEmpty());
    }

    QStringList Shown() const
    {
        QStringList titles;
        for (int record : records.ShownRecords()) titles << records.Record(record).Title;
        return titles;
    }
    void ExpectSortedByStart() const
    {
        const QList<int> shown = records.ShownRecords();
        for (int i = 1; i < shown.size(); ++i)
            EXPECT_LE(records.Record(shown[i - 1]).Begin, records.Record(shown[i]).Begin) << i;
    }
    void HideCompleted()
    {
        storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });
    }

    TRecordsGrid records;
    QAbstractItemModelTester tester{&records.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(GridFill, OneDayListsItsEntriesByStart)
{
    navigator.Select(At(2024, 5, 17), 1);
    RefreshEntriesGrid(false);
    EXPECT_EQ(Shown(), QStringList({"Single 16", "Moved daily"}));
    const TEntryGridRow moved = records.Record(records.ShownRecords().last());
    EXPECT_EQ(moved.Icon, 1);
    EXPECT_EQ(moved.RecurrenceIndex, 4);
    EXPECT_EQ(moved.Begin, At(2024, 5, 17, 20));
    EXPECT_EQ(GridDateRange(), (TGridDateRange{At(2024, 5, 17), At(2024, 5, 17), 1}));
    // The first row shown is selected and focused.
    EXPECT_EQ(records.SelectedRecords(), QList<int>({records.ShownRecords().first()}));
    EXPECT_EQ(records.FocusedRecord(), records.ShownRecords().first());

    // The deleted occurrence of 15 May is not listed; the all-day entry of 20 May ends that day.
    navigator.Select(At(2024, 5, 15), 1);
    RefreshEntriesGrid(false);
    EXPECT_EQ(Shown(), QStringList({"Weekly", "Single 14"}));
    navigator.Select(At(2024, 5, 20), 1);
    RefreshEntriesGrid(false);
    EXPECT_EQ(Shown(), QStringList({"Holiday", "Daily", "Single 19"}));
    EXPECT_EQ(records.Record(records.ShownRecords().first()).End, At(2024, 5, 20));
    EXPECT_EQ(records.Record(records.ShownRecords().first()).Info, "Y");
    navigator.Select(At(2024, 5, 21), 1);
    RefreshEntriesGrid(false);
    EXPECT_FALSE(Shown().contains("Holiday"));
}

TEST_F(GridFill, AWeekAndAMonthWithCompletedShownAndHidden)
{
    struct Case
    {
        TDateTime first;
        int days;
        int shown, withoutCompleted;
    };
    // 13-19 May: Daily five times and its moved one, Weekly once, Single 12 to 18 (12 and 18 completed).
    // May: 24 singles (four completed), the holiday, nine of Daily, five of Weekly.
    for (const Case& c : {Case{At(2024, 5, 13), 7, 14, 12}, Case{At(2024, 5, 1), 31, 39, 35}}) {
        storage.SetFilter(nullptr);
        navigator.Select(c.first, c.days);
        RefreshEntriesGrid(true);
        EXPECT_EQ(records.RecordCount(), c.shown) << c.days;
        EXPECT_EQ(Shown().count("Daily") + Shown().count("Moved daily"), c.days == 7 ? 6 : 9);
        ExpectSortedByStart();

        HideCompleted();
        RefreshEntriesGrid(true);
        EXPECT_EQ(records.RecordCount(), c.withoutCompleted) << c.days;
        for (int record : records.ShownRecords()) EXPECT_NE(records.Record(record).Completion, 100);
        ExpectSortedByStart();
        EXPECT_EQ(GridDateRange().Count, c.days);
    }
}

TEST_F(GridFill, ASelectionWithoutEntriesEmptiesTheGrid)
{
    navigator.Select(At(2024, 7, 1), 3);
    RefreshEntriesGrid(false);
    EXPECT_EQ(records.RecordCount(), 0);
    EXPECT_EQ(records.SelectedRowCount(), 0);
    EXPECT_EQ(records.Model().rowCount(), 1); // the new-item row stays
}

} // namespace
