// Going to an entry found by the Find dialog, focusing an entry's row after
// an editor saved it, and the open editors of a series' occurrences.
#include "mainwindow/EntryOperationsTestSupport.h"
#include "store/OpenFoundEntry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

class GoToEntryTest : public EntryOperationsTest
{
protected:
    // The focused row as "title#index", and how many rows are selected.
    QString Focused() const
    {
        TRecordsGrid& grid = *main->recordsGrid;
        const QModelIndex current = grid.currentIndex();
        if (!current.isValid()) return "<none>";
        const int record = grid.Model().RecordOfRow(current.row());
        if (record < 0) return "<new item row>";
        const TEntryGridRow row = grid.Record(record);
        return row.Title + "#" + QString::number(row.RecurrenceIndex);
    }
    void GoTo(const QString& title, bool recurring = false, int index = 0)
    {
        const TDateTime first = TDateTime::FromDate(2024, 5, 1), last = TDateTime::FromDate(2024, 5, 31);
        OpenFoundEntry(QString::number(IdOf(title)), recurring, index, first, last, int(TFoundEntryAction::GoTo),
                       true);
        QCoreApplication::processEvents();
    }
    void HideCompleted()
    {
        ASSERT_TRUE(main->ShowCompleted);
        main->showCompletedAction->trigger();
        ASSERT_FALSE(main->ShowCompleted);
    }
};

TEST_F(GoToEntryTest, FoundEntriesAreShownWithTheirRowFocused)
{
    OpenOn(QDate(2024, 5, 20));
    HideCompleted();
    struct Case
    {
        const char* title;
        bool recurring;
        int index;
        QDate day; // the navigator's date afterwards
        const char* focused;
    } cases[] = {
        {"Dentist", false, 0, QDate(2024, 5, 15), "Dentist#0"},
        {"Run", true, 4, QDate(2024, 5, 17), "Run#4"},
        // A completed entry turns Show Completed on first.
        {"Done already", false, 0, QDate(2024, 5, 15), "Done already#0"},
        {"Holiday", false, 0, QDate(2024, 5, 16), "Holiday#0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        main->dateNavigator->SetDate(QDate(2024, 5, 28));
        main->hide();
        GoTo(c.title, c.recurring, c.index);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->dateNavigator->SelectedDates(), QList<QDate>{c.day});
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_EQ(main->recordsGrid->SelectedRowCount(), 1);
    }
    EXPECT_TRUE(main->ShowCompleted);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(GoToEntryTest, ADaySelectedAlreadyKeepsTheSelection)
{
    OpenOn(QDate(2024, 5, 15));
    main->dateNavigator->SelectRange(QDate(2024, 5, 14), QDate(2024, 5, 16));
    QCoreApplication::processEvents();
    Select({"Note 16"});
    GoTo("Lunch");
    EXPECT_EQ(main->dateNavigator->SelectedDates().size(), 3);
    EXPECT_EQ(Focused(), "Lunch#0");
    EXPECT_EQ(main->recordsGrid->SelectedRowCount(), 1);

    // The last day of an all-day entry counts too: the Holiday's row ends on
    // the 18th at midnight, so its last day is the 17th.
    main->dateNavigator->SetDate(QDate(2024, 5, 17));
    GoTo("Holiday");
    EXPECT_EQ(main->dateNavigator->SelectedDates(), QList<QDate>{QDate(2024, 5, 17)});
    EXPECT_EQ(Focused(), "Holiday#0");
}

TEST_F(GoToEntryTest, OpenFromTheFindDialogReachesTheEditor)
{
    OpenOn(QDate(2024, 5, 20));
    OpenFoundEntry(QString::number(IdOf("Lunch")), false, 0, TDateTime::FromDate(2024, 5, 15),
                   TDateTime::FromDate(2024, 5, 15), int(TFoundEntryAction::OpenEditor), true);
    EXPECT_EQ(editors.opened, QStringList{QString::number(IdOf("Lunch")) + "/0"});
}

TEST_F(GoToEntryTest, FocusEntryRowAfterASave)
{
    OpenOn(QDate(2024, 5, 15));
    TSchedulerStorage& storage = main->schedulerStorage;
    const TSchedulerEvent* lunch = storage.FindByResourceID(QString::number(IdOf("Lunch")));
    const TSchedulerEvent* done = storage.FindByResourceID(QString::number(IdOf("Done already")));
    ASSERT_TRUE(lunch && done);
    Select({"Dentist"});
    FocusEntryRow(*lunch);
    EXPECT_EQ(Focused(), "Lunch#0");
    EXPECT_EQ(main->recordsGrid->SelectedRowCount(), 1);

    // A completed entry while completed ones are hidden: the focus stays.
    HideCompleted();
    Select({"Dentist"});
    const QString before = Focused();
    FocusEntryRow(*done);
    EXPECT_EQ(Focused(), before);
    // Not on the days shown: nothing happens.
    const TSchedulerEvent* nextMonth = storage.FindByResourceID(QString::number(IdOf("Next month")));
    ASSERT_TRUE(nextMonth);
    FocusEntryRow(*nextMonth);
    EXPECT_EQ(Focused(), before);
}

// An editor as the open-editors list sees it.
class FakeOpenEditor : public IOpenEntryEditor
{
public:
    FakeOpenEditor(QString eventID, QString seriesID) : m_eventID(std::move(eventID)), m_seriesID(std::move(seriesID)) {}
    QString EventID() const override { return m_eventID; }
    QString SeriesID() const override { return m_seriesID; }
    int OccurrenceIndex() const override { return 0; }
    bool IsNewEntry() const override { return false; }
    bool DatesFollowRecurrence() const override { return false; }
    void BringToFront() override {}
    void CloseWithoutSaving() override
    {
        closed = true;
        if (OpenEditorsList()) OpenEditorsList()->Remove(this); // leaves the list as it closes
    }
    void ShowSubject(const QString&) override {}
    void TakeDates(TDateTime, TDateTime) override {}
    void ShowReminder(bool) override {}
    void BecomeStored(const QString&) override {}
    bool closed = false;

private:
    QString m_eventID, m_seriesID;
};

TEST(OpenSeriesEditors, FoundAndClosedByTheirSeries)
{
    TOpenEditors list;
    SetOpenEditorsList(&list);
    FakeOpenEditor series("7", ""), occurrence("7", "7"), changed("12", "7"), unsaved("", "7"), other("9", "8");
    for (FakeOpenEditor* e : {&series, &occurrence, &changed, &unsaved, &other}) list.Add(e);

    EXPECT_TRUE(IsEntryOpenInEditor("7"));
    EXPECT_TRUE(IsEntryOpenInEditor("8"));
    EXPECT_FALSE(IsEntryOpenInEditor("9"));
    EXPECT_FALSE(IsEntryOpenInEditor(""));

    CloseEntryEditors("7");
    EXPECT_TRUE(occurrence.closed);
    EXPECT_TRUE(changed.closed);
    EXPECT_FALSE(series.closed);  // the series itself, not one of its occurrences
    EXPECT_FALSE(unsaved.closed); // no EventID
    EXPECT_FALSE(other.closed);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(IsEntryOpenInEditor("7"));
    SetOpenEditorsList(nullptr);
}

} // namespace
