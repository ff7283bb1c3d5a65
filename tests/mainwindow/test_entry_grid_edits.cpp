// In-place edits of the records grid over a real calendar file: the value
// committed in a cell travels through the application's edit queue and is
// applied to the row that was edited; refused values change nothing.
#include "mainwindow/EntryOperationsTestSupport.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/GridEdits.h"
#include "platform/ui/DateNavigator.h"
#include "store/EntryGridUpdates.h"
#include "store/EntryStoreContext.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using C = TRecordsGridModel;

class GridEditsTest : public EntryOperationsTest
{
protected:
    int RowOf(const QString& title, int index = -1)
    {
        TRecordsGrid& grid = *main->recordsGrid;
        for (int record = 0; record < grid.RecordCount(); ++record) {
            const TEntryGridRow row = grid.Record(record);
            if (row.Title == title && (index < 0 || row.RecurrenceIndex == index))
                return grid.Model().RowOfRecord(record);
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return -1;
    }
    QString Stored(const QString& title)
    {
        Query q = db().Prepare("SELECT B_Date, End_Date, All_Day FROM Calendar WHERE Title = ?1 ORDER BY ID DESC");
        q.Bind(1, title);
        if (!q.Next()) return "<none>";
        return q.Value(0).AsString() + " - " + q.Value(1).AsString() + " " + q.Value(2).AsString();
    }
    // Commits a value in a cell and lets the queued edit arrive.
    TGridEdits::TResult Edit(int row, int column, const QVariant& value)
    {
        const TGridEdits::TResult result = main->EntryOperations().GridEdits().EditValueChanged(row, column, value);
        QCoreApplication::processEvents();
        return result;
    }
    static QVariant At(int y, int mo, int d, int h = 0, int mi = 0)
    {
        return QVariant::fromValue(TDateTime::FromDateTime(y, mo, d, h, mi));
    }
};

TEST_F(GridEditsTest, EditsOfExistingRows)
{
    OpenOn(QDate(2024, 5, 15));
    main->dateNavigator->SelectRange(QDate(2024, 5, 15), QDate(2024, 5, 16));
    const QString endBeforeStart = "The end date you entered occurs before the start date.";
    struct Case
    {
        const char* name;
        QString row;
        int column;
        QVariant value;
        QString title;    // whose stored span is checked
        QString stored;   // B_Date - End_Date All_Day
        bool refused;
        QString message;  // shown, or empty
    };
    const QList<Case> cases = {
        {"start moved a day keeps the length", "Dentist", C::BeginColumn, At(2024, 5, 16, 9), "Dentist",
         Db(2024, 5, 16, 9) + " - " + Db(2024, 5, 16, 10) + " N", false, {}},
        {"all-day start moved stays all-day", "Holiday", C::BeginColumn, At(2024, 5, 17), "Holiday",
         Db(2024, 5, 17) + " - " + Db(2024, 5, 19) + " Y", false, {}},
        {"end before start is refused", "Lunch", C::EndColumn, At(2024, 5, 15, 11), "Lunch",
         Db(2024, 5, 15, 12) + " - " + Db(2024, 5, 15, 13) + " N", true, endBeforeStart},
        {"cleared start is put back", "Lunch", C::BeginColumn, QVariant::fromValue(TDateTime()), "Lunch",
         Db(2024, 5, 15, 12) + " - " + Db(2024, 5, 15, 13) + " N", true, {}},
        {"end moved later", "Lunch", C::EndColumn, At(2024, 5, 15, 14, 30), "Lunch",
         Db(2024, 5, 15, 12) + " - " + Db(2024, 5, 15, 14, 30) + " N", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = boxes.Shown().size();
        const TGridEdits::TResult result = Edit(RowOf(c.row), c.column, c.value);
        EXPECT_EQ(result.Refused, c.refused);
        EXPECT_EQ(Stored(c.title), c.stored);
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.Shown().size(), before);
        } else {
            ASSERT_EQ(boxes.Shown().size(), before + 1);
            EXPECT_EQ(boxes.Shown().last().text, c.message);
        }
    }
}

TEST_F(GridEditsTest, TitleGoesToTheEditedRowNotTheFirstSelectedOne)
{
    OpenOn(QDate(2024, 5, 15));
    Select({"Dentist", "Lunch"});
    Edit(RowOf("Lunch"), C::TitleColumn, QString("Long lunch"));
    EXPECT_EQ(Count("Title = 'Long lunch'"), 1);
    EXPECT_EQ(Count("Title = 'Dentist'"), 1);
    EXPECT_TRUE(Titles().contains("Long lunch"));
    EXPECT_TRUE(Titles().contains("Dentist"));

    // An empty title is stored and shown as "Untitled".
    Edit(RowOf("Dentist"), C::TitleColumn, QString());
    EXPECT_EQ(Count("Title = 'Untitled'"), 1);
    EXPECT_TRUE(Titles().contains("Untitled"));
}

TEST_F(GridEditsTest, OccurrenceBecomesAChangedOccurrenceOnceThenUpdatesInPlace)
{
    OpenOn(QDate(2024, 5, 15));
    const qint64 run = IdOf("Run");
    Edit(RowOf("Run"), C::BeginColumn, At(2024, 5, 15, 6));
    EXPECT_EQ(Count(QString("OwnerID = %1 AND Type = '4' AND RecurrenceIndex = 2").arg(run)), 1);
    EXPECT_EQ(Column("B_Date", "ID", run), QStringList({Db(2024, 5, 13, 7)})); // the series is unchanged
    Edit(RowOf("Run"), C::BeginColumn, At(2024, 5, 15, 5));
    EXPECT_EQ(Count(QString("OwnerID = %1 AND Type = '4' AND RecurrenceIndex = 2").arg(run)), 1);
    Query q = db().Prepare("SELECT B_Date, End_Date FROM Calendar WHERE OwnerID = ?1 AND RecurrenceIndex = 2");
    q.Bind(1, run);
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).AsString(), Db(2024, 5, 15, 5));
    EXPECT_EQ(q.Value(1).AsString(), Db(2024, 5, 15, 6));
}

TEST_F(GridEditsTest, EditOfARowThatWentAwayWritesNothing)
{
    OpenOn(QDate(2024, 5, 15));
    TGridEdits& edits = main->EntryOperations().GridEdits();
    edits.EditValueChanged(RowOf("Dentist"), C::TitleColumn, QString("Renamed"));
    // Deleted before the queued edit arrives.
    Select({"Dentist"});
    main->deleteAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("Title IN ('Renamed', 'Dentist')"), 0);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(GridEditsTest, NewItemRowMakesAnEntryOfTheFirstSelectedDay)
{
    OpenOn(QDate(2024, 5, 20));
    TGridEdits& edits = main->EntryOperations().GridEdits();
    edits.PresetNewRow();
    EXPECT_EQ(edits.NewStart, TDateTime::FromDate(2024, 5, 20));

    // A title alone: an all-day entry whose stored end is the next midnight.
    Edit(C::NewItemRow, C::TitleColumn, QString("Day off"));
    EXPECT_EQ(Stored("Day off"), Db(2024, 5, 20) + " - " + Db(2024, 5, 21) + " Y");
    EXPECT_TRUE(Titles().contains("Day off"));
    EXPECT_TRUE(edits.NewTitle.isEmpty()); // preset again

    // Start moves the end with it; an end before the start is refused.
    Edit(C::NewItemRow, C::BeginColumn, At(2024, 5, 20, 8));
    EXPECT_EQ(edits.NewEnd, TDateTime::FromDateTime(2024, 5, 20, 8, 0));
    Edit(C::NewItemRow, C::EndColumn, At(2024, 5, 20, 9, 30));
    EXPECT_TRUE(Edit(C::NewItemRow, C::EndColumn, At(2024, 5, 20, 7)).Refused);
    EXPECT_EQ(edits.NewEnd, TDateTime::FromDateTime(2024, 5, 20, 9, 30));
    Edit(C::NewItemRow, C::TitleColumn, QString("Call"));
    EXPECT_EQ(Stored("Call"), Db(2024, 5, 20, 8) + " - " + Db(2024, 5, 20, 9, 30) + " N");
}

// Focusing the new-item row opens its title editor; leaving it untouched
// (a click elsewhere, a style switch) must not save an empty entry.
TEST_F(GridEditsTest, LeavingAnUntouchedNewItemRowSavesNothing)
{
    OpenOn(QDate(2024, 5, 15));
    const int before = Count();
    TGridEdits& edits = main->EntryOperations().GridEdits();
    main->recordsGrid->setCurrentIndex(main->recordsGrid->Model().index(C::NewItemRow, C::TitleColumn));
    QCoreApplication::processEvents();
    auto* line = qobject_cast<QLineEdit*>(edits.OpenEditorWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().isEmpty());
    emit line->editingFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(Titles().contains(QString()));

    // A date changed and then the empty title left: the row was edited, so
    // it is posted as the user made it.
    Edit(C::NewItemRow, C::BeginColumn, At(2024, 5, 15, 8));
    Edit(C::NewItemRow, C::TitleColumn, QString());
    EXPECT_EQ(Count(), before + 1);
    EXPECT_FALSE(edits.NewRowModified); // preset again
}

TEST_F(GridEditsTest, TheCellEditorCommitsThroughTheGrid)
{
    OpenOn(QDate(2024, 5, 15));
    TGridEdits& edits = main->EntryOperations().GridEdits();
    ASSERT_TRUE(edits.OpenEditor(RowOf("Lunch"), C::TitleColumn));
    auto* line = qobject_cast<QLineEdit*>(edits.OpenEditorWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Lunch");
    line->setText("Brunch");
    emit line->editingFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(edits.OpenEditorWidget(), nullptr);
    EXPECT_EQ(Count("Title = 'Brunch'"), 1);
    EXPECT_FALSE(edits.OpenEditor(RowOf("Brunch"), C::CompletionColumn));
}

// Qt's view warns "commitData/closeEditor called with an editor that does not
// belong to this view" when an editor it has let go of still reports; here
// every such warning fails the test.
class ForeignEditorWarningsFail
{
public:
    ForeignEditorWarningsFail() { s_previous = qInstallMessageHandler(&handler); }
    ~ForeignEditorWarningsFail() { qInstallMessageHandler(s_previous); }
    ForeignEditorWarningsFail(const ForeignEditorWarningsFail&) = delete;
    ForeignEditorWarningsFail& operator=(const ForeignEditorWarningsFail&) = delete;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains("does not belong to this view")) ADD_FAILURE() << text.toStdString();
        if (s_previous) s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// Rows going away (a delete, a series saved, the grid refilled) never open
// the new-item row's title editor by themselves, and an open one goes
// quietly; the user's own click on the new-item row still opens it.
TEST_F(GridEditsTest, RowsGoingAwayLeaveTheNewItemRowsEditorClosed)
{
    ForeignEditorWarningsFail warningsFail;
    AddFixture();
    {
        // The 13th shows nothing but the series' first occurrence.
        Database file = Database::Open(calendarPath());
        file.Exec("DELETE FROM Calendar WHERE Title = 'Note 13'");
    }
    Open();
    SetEntryEditorService(&editors);
    SetOccurrenceQuestion([this](const TSchedulerEvent& event, bool deleteMode) {
        return editors.AskOnlyOccurrence(event, deleteMode);
    });
    main->resize(900, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    TRecordsGrid& grid = *main->recordsGrid;
    TGridEdits& edits = main->EntryOperations().GridEdits();
    const auto clickNewItemRow = [&] {
        const QRect cell = grid.visualRect(grid.Model().index(C::NewItemRow, C::TitleColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    };
    const auto saveSeries = [&] {
        const TSchedulerEvent* pattern = EntryStorage().FindByResourceID(QString::number(IdOf("Run")));
        ASSERT_NE(pattern, nullptr);
        UpdateGridsAfterEntryChange(false, *pattern, false);
    };
    struct Case
    {
        const char* name;
        QDate day;
        QStringList selected;
        bool editorOpenBefore; // the user had clicked the new-item row
        std::function<void()> act;
    };
    const QList<Case> cases = {
        {"the last row of a day deleted", QDate(2024, 5, 20), {"Note 20"}, false,
         [&] { main->deleteAction->trigger(); }},
        {"the first of several rows deleted", QDate(2024, 5, 16), {"Holiday"}, false,
         [&] { main->deleteAction->trigger(); }},
        {"several rows deleted at once", QDate(2024, 5, 15), {"Run", "Dentist", "Lunch", "Note 15"}, false,
         [&] { main->deleteAction->trigger(); }},
        {"the series on its only row saved", QDate(2024, 5, 13), {"Run"}, false, saveSeries},
        {"the grid refilled with the editor open", QDate(2024, 5, 15), {}, true,
         [&] { main->RefreshEntriesGrid(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->dateNavigator->SetDate(c.day);
        if (!c.selected.isEmpty()) {
            Select(c.selected);
            grid.selectionModel()->setCurrentIndex(grid.selectionModel()->selectedRows().first(),
                                                   QItemSelectionModel::NoUpdate);
        }
        if (c.editorOpenBefore) {
            clickNewItemRow();
            ASSERT_NE(edits.OpenEditorWidget(), nullptr) << "a click on the new-item row opens its title";
            ASSERT_TRUE(edits.OpenEditorWidget()->hasFocus());
        }
        c.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(edits.OpenEditorWidget(), nullptr);
        EXPECT_TRUE(grid.findChildren<QLineEdit*>("GridCellEditor").isEmpty() ||
                    !grid.findChildren<QLineEdit*>("GridCellEditor").first()->isVisible());
        EXPECT_NE(grid.FocusedRow(), int(C::NewItemRow));
        // The user's click still opens it.
        clickNewItemRow();
        EXPECT_NE(edits.OpenEditorWidget(), nullptr);
        edits.CloseEditor();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// The new-item row opens its title when it becomes current; a click on it
// while it already is current (as when the window starts, or after Esc)
// opens it as well, at the first click.
TEST_F(GridEditsTest, AClickOnTheCurrentNewItemRowOpensItsTitle)
{
    AddFixture();
    Open();
    main->resize(900, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->dateNavigator->SetDate(QDate(2024, 5, 15));
    TRecordsGrid& grid = *main->recordsGrid;
    TGridEdits& edits = main->EntryOperations().GridEdits();
    const QPoint newItemRow = grid.visualRect(grid.Model().index(C::NewItemRow, C::TitleColumn)).center();
    struct Case
    {
        const char* name;
        std::function<void()> closeIt; // leaves the new-item row current with no editor
    };
    const QList<Case> cases = {
        {"editor closed without a key", [&] { edits.CloseEditor(); }},
        {"editor closed by Esc",
         [&] {
             QTest::keyClick(edits.OpenEditorWidget(), Qt::Key_Escape);
             QCoreApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setFocus();
        grid.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        grid.selectionModel()->setCurrentIndex(grid.Model().index(C::NewItemRow, C::TitleColumn),
                                               QItemSelectionModel::NoUpdate);
        QCoreApplication::processEvents();
        ASSERT_NE(edits.OpenEditorWidget(), nullptr);
        c.closeIt();
        ASSERT_EQ(edits.OpenEditorWidget(), nullptr);
        ASSERT_EQ(grid.currentIndex().row(), int(C::NewItemRow));

        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, newItemRow);
        QCoreApplication::processEvents();
        ASSERT_NE(edits.OpenEditorWidget(), nullptr);
        EXPECT_TRUE(edits.OpenEditorWidget()->hasFocus());
        EXPECT_EQ(grid.SelectedRowCount(), 0);
        edits.CloseEditor();
        QCoreApplication::processEvents();
    }
    // A click on an entry's row opens nothing.
    grid.selectionModel()->setCurrentIndex(grid.Model().index(C::NewItemRow, C::TitleColumn),
                                           QItemSelectionModel::NoUpdate);
    edits.CloseEditor();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.Model().index(RowOf("Dentist"), C::TitleColumn)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(edits.OpenEditorWidget(), nullptr);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

} // namespace

namespace {

// A start after one that left its settings: the grid's stored layout read
// back, the window shown and activated. The focus arriving in the grid (Tab,
// the window's own focus) makes the new-item row current without opening
// it; the user's click opens it; a title typed there and Return make an
// all-day entry of the selected day with no complaint of the view's, and the
// navigator shows that day bold at once.
TEST_F(GridEditsTest, TheNewItemRowAtASecondStart)
{
    ForeignEditorWarningsFail warningsFail;
    AddFixture();
    Open();
    main->resize(900, 700);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // The first run's settings written as at exit. The end it asks for is only
    // counted: a real one would leave every later event loop of this test
    // process (the next tests' dialogs) at once.
    int endRequests = 0;
    SetProgramEnderForTesting([&endRequests] { ++endRequests; });
    main->close();
    SetProgramEnderForTesting({});
    EXPECT_EQ(endRequests, 1);
    QCoreApplication::processEvents();
    Close();

    Open();
    SetEntryEditorService(&editors);
    main->resize(900, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->dateNavigator->SetDate(QDate(2024, 5, 25));
    QCoreApplication::processEvents();
    TRecordsGrid& grid = *main->recordsGrid;
    TGridEdits& edits = main->EntryOperations().GridEdits();
    EXPECT_EQ(edits.OpenEditorWidget(), nullptr) << "nothing opens by itself";

    grid.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    main->dateNavigator->setFocus();
    grid.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(edits.OpenEditorWidget(), nullptr) << "the focus arriving opens nothing";

    main->dateNavigator->grab(); // paints, and so asks which days are bold
    EXPECT_TRUE(main->dateNavigator->IsBold(QDate(2024, 5, 25))); // "Note 25"
    db().Exec("DELETE FROM Calendar WHERE Title = 'Note 25'");
    main->RefreshEntriesGrid(true);
    QCoreApplication::processEvents();

    const QRect cell = grid.visualRect(grid.Model().index(C::NewItemRow, C::TitleColumn));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    auto* line = qobject_cast<QLineEdit*>(edits.OpenEditorWidget());
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, QStringLiteral("Standup"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::qWait(20); // a commit the view posted would arrive now
    EXPECT_EQ(Stored("Standup"), Db(2024, 5, 25) + " - " + Db(2024, 5, 26) + " Y");
    main->dateNavigator->grab();
    EXPECT_TRUE(main->dateNavigator->IsBold(QDate(2024, 5, 25))) << "bold without scrolling away and back";
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// An entry moved to an empty day makes it bold, and the day it left plain,
// at the next paint.
TEST_F(GridEditsTest, BoldDaysFollowSavedEntries)
{
    OpenOn(QDate(2024, 6, 3));
    main->dateNavigator->grab();
    EXPECT_FALSE(main->dateNavigator->IsBold(QDate(2024, 6, 10)));
    Edit(RowOf("Next month"), C::BeginColumn, At(2024, 6, 10, 10));
    main->dateNavigator->grab();
    EXPECT_TRUE(main->dateNavigator->IsBold(QDate(2024, 6, 10)));
    EXPECT_FALSE(main->dateNavigator->IsBold(QDate(2024, 6, 3)));
}

} // namespace
