// Copy, Cut and Paste of the records grid and dragging rows onto a day of the
// date navigator, over a real calendar file: what the file holds afterwards.
#include "mainwindow/EntryOperationsTestSupport.h"
#include "store/EntryClipboard.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using C = TRecordsGridModel;

class EntryClipboardTest : public EntryOperationsTest
{
protected:
    // The stored start, end and all-day flag of the rows with a title, in ID order.
    QStringList Spans(const QString& title)
    {
        Query q = db().Prepare("SELECT B_Date, End_Date, All_Day, Repeat FROM Calendar WHERE Title = ?1 ORDER BY ID");
        q.Bind(1, title);
        QStringList spans;
        while (q.Next())
            spans << QStringLiteral("%1 - %2 %3 %4")
                         .arg(q.Value(0).AsString(), q.Value(1).AsString(), q.Value(2).AsString(), q.Value(3).AsString());
        return spans;
    }
    QString Span(int y, int mo, int d, int h, int mi, int y2, int mo2, int d2, int h2, int mi2, bool allDay = false)
    {
        return QStringLiteral("%1 - %2 %3 0").arg(Db(y, mo, d, h, mi), Db(y2, mo2, d2, h2, mi2), allDay ? "Y" : "N");
    }
    void AddNote(const QString& title, const QByteArray& note)
    {
        Query q = db().Prepare("UPDATE Calendar SET Description = ?1 WHERE Title = ?2");
        q.Bind(1, note).Bind(2, title);
        q.Exec();
    }
    bool Drop(QDate day, bool copy, QObject* source = nullptr)
    {
        QMimeData data;
        data.setData(TEntryOperations::DragFormat(), QByteArray());
        return main->EntryOperations().DropOnDay(source ? source : main->recordsGrid, &data, day, copy);
    }
};

TEST_F(EntryClipboardTest, PasteShiftsByWholeDaysAcrossMonthEndAndDaylightSaving)
{
    // The test main pins TZ to Europe/Berlin, where daylight saving changes
    // on 31 March and 27 October 2024; the stored times are wall-clock times
    // and must come out the same.
    AddFixture();
    {
        Database file = Database::Open(calendarPath());
        single(file, "Night", Db(2024, 5, 14, 23), Db(2024, 5, 15, 1));
    }
    Open();
    main->dateNavigator->SelectRange(QDate(2024, 5, 14), QDate(2024, 5, 16));
    Select({"Night", "Dentist", "Holiday"});
    main->copyAction->trigger();
    ASSERT_EQ(EntryClipboardCount(), 3);
    ASSERT_TRUE(main->pasteAction->isEnabled());

    struct Case
    {
        QDate target; // the earliest copied day (14 May) lands here
        QString night, dentist, holiday;
    };
    const QList<Case> cases = {
        {QDate(2024, 5, 31), Span(2024, 5, 31, 23, 0, 2024, 6, 1, 1, 0), Span(2024, 6, 1, 9, 0, 2024, 6, 1, 10, 0),
         Span(2024, 6, 2, 0, 0, 2024, 6, 4, 0, 0, true)},
        {QDate(2024, 3, 30), Span(2024, 3, 30, 23, 0, 2024, 3, 31, 1, 0), Span(2024, 3, 31, 9, 0, 2024, 3, 31, 10, 0),
         Span(2024, 4, 1, 0, 0, 2024, 4, 3, 0, 0, true)},
        {QDate(2024, 10, 26), Span(2024, 10, 26, 23, 0, 2024, 10, 27, 1, 0),
         Span(2024, 10, 27, 9, 0, 2024, 10, 27, 10, 0), Span(2024, 10, 28, 0, 0, 2024, 10, 30, 0, 0, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toString(Qt::ISODate).toStdString());
        main->dateNavigator->SetDate(c.target);
        main->pasteAction->trigger();
        EXPECT_EQ(Spans("Night").last(), c.night);
        EXPECT_EQ(Spans("Dentist").last(), c.dentist);
        EXPECT_EQ(Spans("Holiday").last(), c.holiday);
    }
    EXPECT_EQ(Spans("Dentist").size(), 4); // the source and three copies
    EXPECT_EQ(EntryClipboardCount(), 3);   // Paste leaves the clipboard as it was
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(EntryClipboardTest, CopiesSurviveTheirSourceAndKeepTheNote)
{
    OpenOn(QDate(2024, 5, 15));
    const QByteArray note("MVNT note bytes\0\1\2", 19);
    AddNote("Dentist", note);
    Select({"Dentist", "Run"});
    main->cutAction->trigger(); // copies, then deletes (the occurrence only)
    EXPECT_FALSE(Titles().contains("Dentist"));
    EXPECT_EQ(Count("Title = 'Dentist'"), 0);

    main->dateNavigator->SetDate(QDate(2024, 5, 20));
    main->pasteAction->trigger();
    EXPECT_EQ(Spans("Dentist"), QStringList({Span(2024, 5, 20, 9, 0, 2024, 5, 20, 10, 0)}));
    // The occurrence pastes as a single entry.
    EXPECT_EQ(Spans("Run").last(), Span(2024, 5, 20, 7, 0, 2024, 5, 20, 8, 0));
    Query q = db().Prepare("SELECT Description FROM Calendar WHERE Title = 'Dentist'");
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).AsBlob(), note);
    EXPECT_TRUE(Titles().contains("Dentist"));
    EXPECT_TRUE(Titles().contains("Run"));
}

TEST_F(EntryClipboardTest, PasteStopsAtTheFirstRowThatCannotBeWritten)
{
    OpenOn(QDate(2024, 5, 15));
    Select({"Dentist", "Lunch", "Note 15"});
    main->copyAction->trigger();
    // The file refuses new rows titled "Lunch".
    db().Exec("CREATE TRIGGER refuse_lunch BEFORE INSERT ON Calendar WHEN NEW.Title = 'Lunch' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    main->dateNavigator->SetDate(QDate(2024, 5, 21));
    main->pasteAction->trigger();

    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown().first().text.startsWith("Cannot save entry.")) << boxes.Shown().first().text.toStdString();
    EXPECT_EQ(Spans("Dentist").size(), 2); // written before the failure, kept
    EXPECT_EQ(Spans("Lunch").size(), 1);
    EXPECT_EQ(Spans("Note 15").size(), 1); // after it: not written
    EXPECT_EQ(Titles(), QStringList({"Dentist", "Note 21"}));
}

TEST_F(EntryClipboardTest, CopyOfAGoneRowIsToldAndEmptyClipboardDisablesPaste)
{
    OpenOn(QDate(2024, 5, 15));
    EXPECT_FALSE(main->pasteAction->isEnabled());
    main->pasteAction->trigger();
    EXPECT_EQ(Count("Title = 'Dentist'"), 1);

    db().Exec(QStringLiteral("DELETE FROM Calendar WHERE Title = 'Dentist'"));
    Select({"Dentist"});
    main->copyAction->trigger();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().text, "This record has been deleted by another user.");
    EXPECT_EQ(EntryClipboardCount(), 0);
    EXPECT_FALSE(main->pasteAction->isEnabled());
}

TEST_F(EntryClipboardTest, DropMovesAndCtrlDropCopies)
{
    OpenOn(QDate(2024, 5, 15));
    main->dateNavigator->SelectRange(QDate(2024, 5, 15), QDate(2024, 5, 16));
    AddNote("Dentist", QByteArray("note"));

    struct Case
    {
        const char* name;
        QStringList rows;
        QDate day;
        bool copy;
        QString title;        // checked afterwards
        QStringList spans;    // its rows in the file
    };
    const QList<Case> cases = {
        {"same day, plain drop: nothing", {"Dentist"}, QDate(2024, 5, 15), false, "Dentist",
         {Span(2024, 5, 15, 9, 0, 2024, 5, 15, 10, 0)}},
        {"same day with Ctrl: a duplicate", {"Lunch"}, QDate(2024, 5, 15), true, "Lunch",
         {Span(2024, 5, 15, 12, 0, 2024, 5, 15, 13, 0), Span(2024, 5, 15, 12, 0, 2024, 5, 15, 13, 0)}},
        {"move keeps time and length", {"Dentist", "Holiday"}, QDate(2024, 5, 22), false, "Holiday",
         {Span(2024, 5, 22, 0, 0, 2024, 5, 24, 0, 0, true)}},
        {"copy to another day", {"Done already"}, QDate(2024, 5, 30), true, "Done already",
         {Span(2024, 5, 15, 14, 0, 2024, 5, 15, 15, 0), Span(2024, 5, 30, 14, 0, 2024, 5, 30, 15, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.rows);
        EXPECT_TRUE(Drop(c.day, c.copy));
        EXPECT_EQ(Spans(c.title), c.spans);
    }
    EXPECT_EQ(Spans("Dentist"), QStringList({Span(2024, 5, 22, 9, 0, 2024, 5, 22, 10, 0)}));
    EXPECT_EQ(Column("Description", "Title", "Dentist"), QStringList({"note"}));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(EntryClipboardTest, DroppedOccurrenceBecomesAChangedOccurrence)
{
    OpenOn(QDate(2024, 5, 15));
    Select({"Run"});
    ASSERT_TRUE(Drop(QDate(2024, 5, 19), false));
    const qint64 run = IdOf("Run");
    Query q = db().Prepare("SELECT Type, B_Date FROM Calendar WHERE OwnerID = ?1 AND RecurrenceIndex = 2");
    q.Bind(1, run);
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).AsString(), "4");
    EXPECT_EQ(q.Value(1).AsString(), Db(2024, 5, 19, 7));
    EXPECT_FALSE(Titles().contains("Run"));
    main->dateNavigator->SetDate(QDate(2024, 5, 19));
    EXPECT_TRUE(Titles().contains("Run"));
}

TEST_F(EntryClipboardTest, DropsFromElsewhereOrOffTheDaysAreRefused)
{
    OpenOn(QDate(2024, 5, 15));
    Select({"Dentist"});
    QWidget other;
    QMimeData rows;
    rows.setData(TEntryOperations::DragFormat(), QByteArray());
    QMimeData text;
    text.setText("Dentist");
    TEntryOperations& ops = main->EntryOperations();
    EXPECT_FALSE(ops.AcceptsDrag(&other, &rows, QDate(2024, 5, 20)));
    EXPECT_FALSE(ops.AcceptsDrag(main->recordsGrid, &text, QDate(2024, 5, 20)));
    EXPECT_FALSE(ops.AcceptsDrag(main->recordsGrid, &rows, QDate()));
    EXPECT_TRUE(ops.AcceptsDrag(main->recordsGrid, &rows, QDate(2024, 5, 20)));
    EXPECT_FALSE(Drop(QDate(2024, 5, 20), false, &other));
    EXPECT_FALSE(Drop(QDate(), true));
    EXPECT_EQ(Spans("Dentist"), QStringList({Span(2024, 5, 15, 9, 0, 2024, 5, 15, 10, 0)}));
}

// Pressing the row of any entry and moving the mouse drags it, whether it was
// selected or not; a press on one of several selected rows drags them all.
// The drag is run by the test instead of the platform, and dropped on the
// 20th, so what it carried is what moved.
TEST_F(EntryClipboardTest, PressingAndMovingAnyRowDragsIt)
{
    OpenOn(QDate(2024, 5, 15));
    main->resize(900, 700);
    main->show();
    TRecordsGrid& grid = *main->recordsGrid;
    TEntryOperations& ops = main->EntryOperations();
    const auto pointOf = [&grid](const QString& title) {
        for (int record = 0; record < grid.RecordCount(); ++record)
            if (grid.Record(record).Title == title)
                return grid.visualRect(grid.Model().index(grid.Model().RowOfRecord(record), C::TitleColumn)).center();
        return QPoint(-1, -1);
    };
    const auto selectedTitles = [&grid] {
        QStringList titles;
        for (int record : grid.SelectedRecords()) titles << grid.Record(record).Title;
        titles.sort();
        return titles;
    };
    struct Case
    {
        const char* name;
        QStringList selectedBefore;
        QString pressed;
        QStringList dragged; // sorted
    };
    const QList<Case> cases = {
        {"a row that is not selected", {"Lunch"}, "Dentist", {"Dentist"}},
        {"the selected row", {"Dentist"}, "Dentist", {"Dentist"}},
        {"nothing selected", {}, "Lunch", {"Lunch"}},
        {"one of two selected rows", {"Dentist", "Lunch"}, "Lunch", {"Dentist", "Lunch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->dateNavigator->SetDate(QDate(2024, 5, 15));
        Select(c.selectedBefore);
        QStringList dragged;
        int drags = 0;
        ops.SetRowDragRunner([&](QDrag& drag) {
            ++drags;
            dragged = selectedTitles();
            EXPECT_TRUE(ops.AcceptsDrag(drag.source(), drag.mimeData(), QDate(2024, 5, 20)));
            EXPECT_TRUE(ops.DropOnDay(drag.source(), drag.mimeData(), QDate(2024, 5, 20), false));
        });
        const QPoint press = pointOf(c.pressed);
        ASSERT_TRUE(grid.viewport()->rect().contains(press));
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, press);
        // Less than the drag distance is no drag yet.
        const QPoint near = press + QPoint(1, 0);
        QMouseEvent wiggle(QEvent::MouseMove, near, grid.viewport()->mapToGlobal(near), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &wiggle);
        EXPECT_EQ(drags, 0);
        const QPoint moved = press + QPoint(QApplication::startDragDistance() + 2, 0);
        QMouseEvent move(QEvent::MouseMove, moved, grid.viewport()->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, moved);
        EXPECT_EQ(drags, 1);
        EXPECT_EQ(dragged, c.dragged);
        const bool dentistMoved = c.dragged.contains("Dentist"), lunchMoved = c.dragged.contains("Lunch");
        EXPECT_EQ(Spans("Dentist"), QStringList({dentistMoved ? Span(2024, 5, 20, 9, 0, 2024, 5, 20, 10, 0)
                                                              : Span(2024, 5, 15, 9, 0, 2024, 5, 15, 10, 0)}));
        EXPECT_EQ(Spans("Lunch"), QStringList({lunchMoved ? Span(2024, 5, 20, 12, 0, 2024, 5, 20, 13, 0)
                                                          : Span(2024, 5, 15, 12, 0, 2024, 5, 15, 13, 0)}));
        // Back to the 15th for the next case.
        if (!dragged.isEmpty()) {
            main->dateNavigator->SetDate(QDate(2024, 5, 20));
            Select(dragged);
            ASSERT_TRUE(Drop(QDate(2024, 5, 15), false));
        }
    }
    ops.SetRowDragRunner(nullptr);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

} // namespace
