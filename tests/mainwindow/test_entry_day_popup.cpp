// The day popup of the desktop calendar's double click over a real calendar
// file: what it lists, its commands, its closing (never while one of its own
// handlers runs) and its remembered size.
#include "mainwindow/DayPopup.h"
#include "mainwindow/EntryOperationsTestSupport.h"
#include "store/EntryStoreContext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

class DayPopupTest : public EntryOperationsTest
{
protected:
    ~DayPopupTest() override
    {
        if (EntriesListFrm) EntriesListFrm->ClosePopup();
        flush();
    }
    // Runs the deferred deletions.
    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QStringList PopupTitles() const
    {
        QStringList titles;
        if (!EntriesListFrm) return titles;
        for (int record : EntriesListFrm->recordsGrid->ShownRecords())
            titles << EntriesListFrm->recordsGrid->Record(record).Title;
        return titles;
    }
    void SelectInPopup(const QStringList& titles)
    {
        TRecordsGrid& grid = *EntriesListFrm->recordsGrid;
        grid.clearSelection();
        for (int record = 0; record < grid.RecordCount(); ++record)
            if (titles.contains(grid.Record(record).Title))
                grid.selectionModel()->select(grid.Model().index(grid.Model().RowOfRecord(record), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(DayPopupTest, ListsTheDayOrOpensANewEntryForAnEmptyDay)
{
    OpenOn(QDate(2024, 5, 1));
    main->ShowDayEntriesList(2, 2, TDateTime::FromDate(2024, 5, 16));
    ASSERT_TRUE(EntriesListFrm);
    // The all-day entry of the days before is listed; sorted by start.
    EXPECT_EQ(PopupTitles(), QStringList({"Holiday", "Late run", "Note 16"}));
    EXPECT_EQ(EntriesListFrm->ShownDay(), TDateTime::FromDate(2024, 5, 16));
    EXPECT_EQ(EntriesListFrm->recordsGrid->SelectedRowCount(), 1);
    EXPECT_TRUE(EntriesListFrm->editAction->isEnabled());
    EXPECT_EQ(EntriesListFrm->windowTitle(), "Records list");

    // Another day replaces it; an empty day closes it and asks for a new entry.
    QPointer<TEntriesListFrm> first = EntriesListFrm.data();
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 6, 10));
    EXPECT_FALSE(EntriesListFrm);
    flush();
    EXPECT_FALSE(first);
    ASSERT_EQ(editors.newEntries.size(), 1);
    EXPECT_EQ(editors.newEntries.first(), TDateTime::FromDate(2024, 6, 10));

    // An all-day entry ending at the day's midnight is not listed.
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 5, 19));
    ASSERT_TRUE(EntriesListFrm);
    EXPECT_EQ(PopupTitles(), QStringList({"Note 19"}));
}

TEST_F(DayPopupTest, EditOpensTheSelectedOccurrenceAndCloses)
{
    OpenOn(QDate(2024, 5, 1));
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 5, 17));
    ASSERT_TRUE(EntriesListFrm);
    SelectInPopup({"Run"});
    EntriesListFrm->editEntries();
    // The series listed on several days is found by its index (4 on the 17th).
    EXPECT_EQ(editors.opened, QStringList({QString("%1/4").arg(IdOf("Run"))}));
    EXPECT_FALSE(EntriesListFrm);
}

// Enter in the popup's grid runs Edit (the main grid's Enter shows the
// details of the Info cell instead); with nothing selected it does nothing.
TEST_F(DayPopupTest, EnterInTheGridEditsTheSelectedEntry)
{
    OpenOn(QDate(2024, 5, 1));
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 5, 15));
    ASSERT_TRUE(EntriesListFrm);
    EntriesListFrm->recordsGrid->clearSelection();
    QTest::keyClick(EntriesListFrm->recordsGrid, Qt::Key_Return);
    EXPECT_TRUE(editors.opened.isEmpty());
    ASSERT_TRUE(EntriesListFrm);

    SelectInPopup({"Lunch"});
    QTest::keyClick(EntriesListFrm->recordsGrid, Qt::Key_Return);
    EXPECT_EQ(editors.opened, QStringList({QString("%1/0").arg(IdOf("Lunch"))}));
    EXPECT_FALSE(EntriesListFrm);
}

TEST_F(DayPopupTest, DeletingTheLastRowsClosesThePopupSafely)
{
    OpenOn(QDate(2024, 5, 1));
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 5, 13));
    ASSERT_TRUE(EntriesListFrm);
    ASSERT_EQ(PopupTitles(), QStringList({"Run", "Note 13"}));
    QPointer<TEntriesListFrm> popup = EntriesListFrm.data();

    // One of two: the popup stays with the first row selected.
    SelectInPopup({"Note 13"});
    EntriesListFrm->deleteEntries();
    ASSERT_TRUE(EntriesListFrm);
    EXPECT_EQ(PopupTitles(), QStringList({"Run"}));
    EXPECT_EQ(EntriesListFrm->recordsGrid->SelectedRowCount(), 1);

    // The last one, an occurrence: the storage's handler closes the popup
    // while the popup's own Delete is still running.
    SelectInPopup({"Run"});
    EntriesListFrm->deleteEntries();
    EXPECT_FALSE(EntriesListFrm);
    EXPECT_TRUE(popup); // released only once the handler has returned
    flush();
    EXPECT_FALSE(popup);
    EXPECT_EQ(Count("Title = 'Note 13'"), 0);
    EXPECT_EQ(Count("Type = '3' AND RecurrenceIndex = 0"), 1);
    EXPECT_EQ(EntryViews().DayPopupGrid, nullptr);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(DayPopupTest, MarkCompletedKeepsItOpenAndShowCompletedFollows)
{
    OpenOn(QDate(2024, 5, 1));
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 6, 3));
    ASSERT_EQ(PopupTitles(), QStringList({"Next month"}));
    SelectInPopup({"Next month"});
    EntriesListFrm->markEntriesCompleted();
    ASSERT_TRUE(EntriesListFrm);
    EXPECT_EQ(Column("Completion", "Title", "Next month"), QStringList({"100"}));
    EXPECT_EQ(EntriesListFrm->recordsGrid->Record(0).Completion, 100);

    // Hiding completed entries empties the popup, which closes.
    main->showCompletedAction->trigger();
    EXPECT_FALSE(EntriesListFrm);
}

TEST_F(DayPopupTest, SizeIsKeptForTheNextPopup)
{
    OpenOn(QDate(2024, 5, 1));
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 5, 15));
    ASSERT_TRUE(EntriesListFrm);
    EntriesListFrm->resize(420, 260);
    EntriesListFrm->ClosePopup();
    flush();
    main->ShowDayEntriesList(0, 0, TDateTime::FromDate(2024, 5, 16));
    ASSERT_TRUE(EntriesListFrm);
    EXPECT_EQ(EntriesListFrm->size(), QSize(420, 260));
    // Never below its minimum.
    EntriesListFrm->resize(100, 100);
    EXPECT_EQ(EntriesListFrm->size(), QSize(TEntriesListFrm::MinWidth, TEntriesListFrm::MinHeight));
}

} // namespace
