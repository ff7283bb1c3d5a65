// The month date navigator: selection by mouse, keys and program, the months
// that fit, week numbers, bold days, today's frame, the context menu and the
// drop target. Driven with real events at the widget's own geometry.
#include "platform/ui/DateNavigator.h"

#include "platform/core/TDateTime.h"
#include "support/AccessibleTables.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <set>
#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Today is pinned to 10 December 2026, a Thursday; weeks start on Monday
// unless a test says otherwise.
class DateNavigatorTest : public ::testing::Test
{
protected:
    // The clock is pinned in the fixture's constructor, which runs before the test body, so a
    // navigator made in a test already takes 10 December 2026 as today.
    DateNavigatorTest() : m_clock(TDateTime::FromDateTime(2026, 12, 10, 9, 30)) {}

    // A navigator of `cols` x `rows` month blocks, shown on screen.
    std::unique_ptr<TDateNavigator> Make(int cols = 1, int rows = 1, bool weekNumbers = false)
    {
        auto nav = std::make_unique<TDateNavigator>();
        // Set explicitly, so that the expected cells do not depend on the navigator's own default
        // for the first day of the week.
        nav->SetFirstDayOfWeek(Qt::Monday);
        nav->SetShowWeekNumbers(weekNumbers);
        // Measured after the week numbers are switched, because their column widens a month. With
        // the order reversed, a navigator asked for two columns would be too narrow for the second
        // and show one month.
        const QSize month = nav->MonthSize();
        nav->resize(month.width() * cols, month.height() * rows);
        nav->show();
        // The exposure is checked with EXPECT, since gtest's ASSERT macros return without a value
        // and cannot be used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
        return nav;
    }

    // Held as a member so that the pinned time lasts for the whole test. gtest builds a new
    // fixture for each test, so no test inherits the clock of another.
    ScopedClock m_clock;
};

// Turns a day into the point that mouse and drag events are aimed at. A day that is not shown
// records a failure but does not stop the test: the centre of the null rectangle is still returned
// and the event is sent there.
QPoint At(const TDateNavigator& nav, QDate d)
{
    const QRect r = nav.DayRect(d);
    EXPECT_FALSE(r.isNull()) << d.toString(Qt::ISODate).toStdString() << " is not shown";
    return r.center();
}

// A click on a day by its date. The day must be shown at that moment, so a case that scrolls first
// has to scroll to a month whose block holds the day.
void Click(TDateNavigator& nav, QDate d, Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(&nav, Qt::LeftButton, mods, At(nav, d));
}

// For places that are no day, such as the caption arrows. It takes the point as it is, without the
// check that At makes.
void ClickAt(TDateNavigator& nav, QPoint pos) { QTest::mouseClick(&nav, Qt::LeftButton, {}, pos); }

// A move with the left button held (QTest's own move carries no buttons).
void MoveHeld(TDateNavigator& nav, QPoint pos)
{
    // The event names no button as its cause, as Qt does for a move, and the left one as held. It
    // is sent directly rather than posted, so the navigator has handled it when this function
    // returns.
    QMouseEvent move(QEvent::MouseMove, pos, nav.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&nav, &move);
}

// Presses on `from`, moves through the points in order and releases on the last one. The points
// may lie off the days, which is how a case drags over the caption. With no points the release
// falls on the pressed day and the whole is a plain click.
void Drag(TDateNavigator& nav, QDate from, const QList<QPoint>& through)
{
    QTest::mousePress(&nav, Qt::LeftButton, {}, At(nav, from));
    for (const QPoint& p : through) MoveHeld(nav, p);
    QTest::mouseRelease(&nav, Qt::LeftButton, {}, through.isEmpty() ? At(nav, from) : through.last());
}

// Sends `times` separate key presses, not one press with a repeat count, so three shifted arrows
// can give three selection changes.
void Key(TDateNavigator& nav, Qt::Key key, Qt::KeyboardModifiers mods = {}, int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(&nav, key, mods);
}

TEST_F(DateNavigatorTest, StartsOnTodayAsTheOnlySelectedDay)
{
    auto nav = Make();
    EXPECT_EQ(nav->Date(), D(2026, 12, 10));
    EXPECT_EQ(nav->SelectedDates(), QList<QDate>{D(2026, 12, 10)});
    EXPECT_EQ(nav->FirstShownMonth(), D(2026, 12, 1));
    EXPECT_EQ(nav->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(nav->acceptDrops());
}

TEST_F(DateNavigatorTest, SelectionRules)
{
    using Steps = std::function<void(TDateNavigator&)>;
    // One row of the table: the steps run on a new navigator with 10 December selected, and the
    // remaining fields describe what must hold afterwards.
    struct Case
    {
        const char* name;
        Steps steps;
        QDate first, last;
        // Counted with both ends. From 10 December to 10 January is 31 days forward, so the
        // shift-page-down case expects 32.
        int count;
        QList<QDate> alsoSelected; // besides first and last
        QList<QDate> notSelected;
        // An event that leaves the selection as it was must send no signal. Two ctrl-clicks on the
        // same day count as 2 even though the selection ends where it began, because each of them
        // changed it.
        int changes; // SelectionChanged signals
        // The current day need not be a selected one: after ctrl-clicking the 15th in and out
        // again, the current day is the 15th while the 10th alone is selected.
        QDate current;
        // Given as the first day of the month. Clicking the greyed 30 November leaves December in
        // place, whereas reaching a November day by key scrolls to November.
        QDate shownMonth;
    };
    const QDate dec1 = D(2026, 12, 1);
    const Case cases[] = {
        {"click", [](auto& n) { Click(n, D(2026, 12, 15)); }, D(2026, 12, 15), D(2026, 12, 15), 1, {}, {D(2026, 12, 10)}, 1, D(2026, 12, 15), dec1},
        {"click on the selected day", [](auto& n) { Click(n, D(2026, 12, 10)); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), dec1},
        {"click a greyed day of the month before",
         [](auto& n) { Click(n, D(2026, 11, 30)); }, D(2026, 11, 30), D(2026, 11, 30), 1, {}, {}, 1, D(2026, 11, 30), dec1},
        {"click then shift-click",
         [](auto& n) { Click(n, D(2026, 12, 8)); Click(n, D(2026, 12, 12), Qt::ShiftModifier); },
         D(2026, 12, 8), D(2026, 12, 12), 5, {D(2026, 12, 10)}, {}, 2, D(2026, 12, 12), dec1},
        {"shift-click before the anchor",
         [](auto& n) { Click(n, D(2026, 12, 3), Qt::ShiftModifier); },
         D(2026, 12, 3), D(2026, 12, 10), 8, {}, {}, 1, D(2026, 12, 3), dec1},
        {"two shift-clicks keep the anchor",
         [](auto& n) { Click(n, D(2026, 12, 14), Qt::ShiftModifier); Click(n, D(2026, 12, 7), Qt::ShiftModifier); },
         D(2026, 12, 7), D(2026, 12, 10), 4, {}, {D(2026, 12, 14)}, 2, D(2026, 12, 7), dec1},
        {"ctrl-click adds single days",
         [](auto& n) { Click(n, D(2026, 12, 20), Qt::ControlModifier); Click(n, D(2026, 12, 15), Qt::ControlModifier); },
         D(2026, 12, 10), D(2026, 12, 20), 3, {D(2026, 12, 15)}, {D(2026, 12, 11), D(2026, 12, 19)}, 2, D(2026, 12, 15), dec1},
        {"ctrl-click twice takes the day out again",
         [](auto& n) { Click(n, D(2026, 12, 15), Qt::ControlModifier); Click(n, D(2026, 12, 15), Qt::ControlModifier); },
         D(2026, 12, 10), D(2026, 12, 10), 1, {}, {D(2026, 12, 15)}, 2, D(2026, 12, 15), dec1},
        {"ctrl-click on the only selected day keeps it",
         [](auto& n) { Click(n, D(2026, 12, 10), Qt::ControlModifier); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), dec1},
        {"shift-click after ctrl-click ranges from the ctrl-clicked day",
         [](auto& n) { Click(n, D(2026, 12, 20), Qt::ControlModifier); Click(n, D(2026, 12, 22), Qt::ShiftModifier); },
         D(2026, 12, 20), D(2026, 12, 22), 3, {}, {D(2026, 12, 10)}, 2, D(2026, 12, 22), dec1},
        {"drag over days and off them",
         [](auto& n) {
             // Traced: the press selects the 14th (first signal), the move to the 17th extends the
             // range (second), the repeated point and the caption change nothing, and the 24th
             // extends it again (third). The range 14 to 24 holds 11 days, as if the pointer had
             // never left the days.
             Drag(n, D(2026, 12, 14), {At(n, D(2026, 12, 17)), At(n, D(2026, 12, 17)), n.CaptionRect(0).center(), At(n, D(2026, 12, 24))});
         },
         D(2026, 12, 14), D(2026, 12, 24), 11, {}, {D(2026, 12, 10)}, 3, D(2026, 12, 24), dec1},
        {"drag backwards onto the greyed next month",
         [](auto& n) { Drag(n, D(2027, 1, 2), {At(n, D(2026, 12, 30))}); },
         D(2026, 12, 30), D(2027, 1, 2), 4, {}, {}, 2, D(2026, 12, 30), dec1},
        {"arrow keys move the day", [](auto& n) { Key(n, Qt::Key_Right); Key(n, Qt::Key_Down); Key(n, Qt::Key_Left, {}, 2); },
         D(2026, 12, 16), D(2026, 12, 16), 1, {}, {D(2026, 12, 10)}, 4, D(2026, 12, 16), dec1},
        {"up a week into the month before",
         [](auto& n) { Key(n, Qt::Key_Up, {}, 2); }, D(2026, 11, 26), D(2026, 11, 26), 1, {}, {}, 2, D(2026, 11, 26), D(2026, 11, 1)},
        {"shift-arrows extend and shrink",
         [](auto& n) { Key(n, Qt::Key_Right, Qt::ShiftModifier, 3); Key(n, Qt::Key_Left, Qt::ShiftModifier, 5); },
         D(2026, 12, 8), D(2026, 12, 10), 3, {D(2026, 12, 9)}, {D(2026, 12, 11)}, 8, D(2026, 12, 8), dec1},
        {"shift-down across the year end shows the next month",
         [](auto& n) { Click(n, D(2026, 12, 28)); Key(n, Qt::Key_Down, Qt::ShiftModifier); },
         D(2026, 12, 28), D(2027, 1, 4), 8, {D(2027, 1, 1)}, {}, 2, D(2027, 1, 4), D(2027, 1, 1)},
        {"page down a month", [](auto& n) { Key(n, Qt::Key_PageDown); }, D(2027, 1, 10), D(2027, 1, 10), 1, {}, {}, 1, D(2027, 1, 10), D(2027, 1, 1)},
        {"page up from the 31st lands on the month's last day",
         [](auto& n) { Click(n, D(2026, 12, 31)); Key(n, Qt::Key_PageUp); }, D(2026, 11, 30), D(2026, 11, 30), 1, {}, {}, 2, D(2026, 11, 30), D(2026, 11, 1)},
        {"shift-page down selects a month and a day",
         [](auto& n) { Key(n, Qt::Key_PageDown, Qt::ShiftModifier); }, D(2026, 12, 10), D(2027, 1, 10), 32, {}, {}, 1, D(2027, 1, 10), D(2027, 1, 1)},
        {"home and end", [](auto& n) { Key(n, Qt::Key_Home); Key(n, Qt::Key_End); }, D(2026, 12, 31), D(2026, 12, 31), 1, {}, {}, 2, D(2026, 12, 31), dec1},
        {"shift-end", [](auto& n) { Key(n, Qt::Key_End, Qt::ShiftModifier); }, D(2026, 12, 10), D(2026, 12, 31), 22, {}, {}, 1, D(2026, 12, 31), dec1},
        {"shift-home", [](auto& n) { Key(n, Qt::Key_Home, Qt::ShiftModifier); }, D(2026, 12, 1), D(2026, 12, 10), 10, {}, {}, 1, D(2026, 12, 1), dec1},
        {"typed characters change nothing",
         [](auto& n) { QTest::keyClicks(&n, "a7 "); Key(n, Qt::Key_Return); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), dec1},
        {"caption arrows scroll without selecting",
         [](auto& n) { ClickAt(n, n.NextArrowRect().center()); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), D(2027, 1, 1)},
        {"caption arrows back twice",
         [](auto& n) { ClickAt(n, n.PreviousArrowRect().center()); ClickAt(n, n.PreviousArrowRect().center()); },
         D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), D(2026, 10, 1)},
        {"a key after scrolling away brings the day back",
         [](auto& n) { ClickAt(n, n.NextArrowRect().center()); ClickAt(n, n.NextArrowRect().center()); Key(n, Qt::Key_Right); },
         D(2026, 12, 11), D(2026, 12, 11), 1, {}, {}, 1, D(2026, 12, 11), dec1},
        {"SetDate shows the day", [](auto& n) { n.SetDate(D(2027, 3, 5)); }, D(2027, 3, 5), D(2027, 3, 5), 1, {}, {}, 1, D(2027, 3, 5), D(2027, 3, 1)},
        {"SetDate on the selected day", [](auto& n) { n.SetDate(D(2026, 12, 10)); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), dec1},
        {"SetDate of an invalid date", [](auto& n) { n.SetDate(QDate()); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), dec1},
        {"SelectRange given backwards",
         [](auto& n) { n.SelectRange(D(2026, 12, 20), D(2026, 12, 5)); }, D(2026, 12, 5), D(2026, 12, 20), 16, {}, {}, 1, D(2026, 12, 5), dec1},
        {"SelectRange then shift-right grows from its first day",
         [](auto& n) { n.SelectRange(D(2026, 12, 5), D(2026, 12, 8)); Key(n, Qt::Key_Right, Qt::ShiftModifier); },
         D(2026, 12, 5), D(2026, 12, 9), 5, {}, {}, 2, D(2026, 12, 9), dec1},
        {"SelectDates sorts and drops doubles",
         [](auto& n) { n.SelectDates({D(2026, 12, 24), D(2026, 12, 1), D(2026, 12, 24), QDate()}); },
         D(2026, 12, 1), D(2026, 12, 24), 2, {}, {D(2026, 12, 10)}, 1, D(2026, 12, 1), dec1},
        {"SelectDates with nothing", [](auto& n) { n.SelectDates({}); n.SelectDates({QDate()}); }, D(2026, 12, 10), D(2026, 12, 10), 1, {}, {}, 0, D(2026, 12, 10), dec1},
    };
    // Each case gets its own navigator, so the order of the rows does not matter and a failing
    // case cannot disturb the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nav = Make();
        // Attached after Make, so that signals sent while the navigator is set up are not counted
        // among the changes of the case.
        QSignalSpy spy(nav.get(), &TDateNavigator::SelectionChanged);
        c.steps(*nav);
        EXPECT_EQ(nav->FirstDate(), c.first);
        EXPECT_EQ(nav->LastDate(), c.last);
        EXPECT_EQ(nav->SelectedCount(), c.count);
        EXPECT_TRUE(nav->IsSelected(c.first));
        EXPECT_TRUE(nav->IsSelected(c.last));
        for (const QDate& d : c.alsoSelected) EXPECT_TRUE(nav->IsSelected(d)) << d.toString(Qt::ISODate).toStdString();
        for (const QDate& d : c.notSelected) EXPECT_FALSE(nav->IsSelected(d)) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(spy.count(), c.changes);
        EXPECT_EQ(nav->Date(), c.current);
        EXPECT_EQ(nav->FirstShownMonth(), c.shownMonth);
        // The list agrees with the count and is ascending without doubles.
        const QList<QDate> list = nav->SelectedDates();
        EXPECT_EQ(list.size(), c.count);
        // Strictly less, so this one comparison rules out both a wrong order and a day listed
        // twice.
        for (qsizetype i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]);
    }
}

TEST_F(DateNavigatorTest, KeysStayInsideTheReachableDays)
{
    auto nav = Make(2, 1);
    // Two days before the end, so that a step of one week overshoots by five days. The step must
    // be cut back to the last reachable day, not dropped.
    nav->SetDate(TDateNavigator::MaximumDate().addDays(-2));
    QSignalSpy spy(nav.get(), &TDateNavigator::SelectionChanged);
    Key(*nav, Qt::Key_Down);
    EXPECT_EQ(nav->Date(), TDateNavigator::MaximumDate());
    Key(*nav, Qt::Key_PageDown);
    // Page down on the last reachable day moves nothing and so sends no signal; the single change
    // is the one from the Down key.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(nav->LastShownMonth(), D(9999, 12, 1));
    // With two blocks shown, the last block stops at December 9999, which leaves November in the
    // first one. The arrow click that follows must not push either block further.
    EXPECT_EQ(nav->FirstShownMonth(), D(9999, 11, 1));
    ClickAt(*nav, nav->NextArrowRect().center());
    EXPECT_EQ(nav->LastShownMonth(), D(9999, 12, 1));
    // Cells past the last reachable day stay empty and are not asked about.
    EXPECT_EQ(nav->LastShownDate(), TDateNavigator::MaximumDate());
    const QRect last = nav->DayRect(TDateNavigator::MaximumDate());
    // One cell's width to the right of the last reachable day the grid goes on, but the cell there
    // must give an invalid date, not a day beyond the limit.
    EXPECT_FALSE(nav->DateAt(last.center() + QPoint(last.width(), 0)).isValid());

    nav->SetDate(TDateNavigator::MinimumDate());
    // At the first reachable day neither a step of one day nor one of a month has anywhere to go,
    // so the date and the shown month stay as they are.
    Key(*nav, Qt::Key_Left);
    Key(*nav, Qt::Key_PageUp);
    EXPECT_EQ(nav->Date(), TDateNavigator::MinimumDate());
    EXPECT_EQ(nav->FirstShownMonth(), D(1900, 1, 1));
    ClickAt(*nav, nav->PreviousArrowRect().center());
    EXPECT_EQ(nav->FirstShownMonth(), D(1900, 1, 1));
    nav->SetFirstDayOfWeek(Qt::Sunday); // 1900 began on a Monday: one cell before it
    EXPECT_EQ(nav->FirstShownDate(), TDateNavigator::MinimumDate());
    const QRect first = nav->DayRect(TDateNavigator::MinimumDate());
    // With Sunday first, the cell to the left of 1 January 1900 would be 31 December 1899. It lies
    // before the first reachable day, so it must read as empty.
    EXPECT_FALSE(nav->DateAt(first.center() - QPoint(first.width(), 0)).isValid());
}

TEST_F(DateNavigatorTest, TypedCharactersStopAtTheNavigator)
{
    auto nav = Make();
    struct Case
    {
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers mods;
        // Whether the navigator accepts the key. An accepted key ends here; an ignored one is
        // offered to the parent widgets, where a dialog can act on Return or Escape.
        bool taken;
    };
    const Case cases[] = {
        {Qt::Key_A, "a", {}, true},
        {Qt::Key_7, "7", {}, true},
        {Qt::Key_Space, " ", {}, true},
        {Qt::Key_A, "A", Qt::ShiftModifier, true},
        {Qt::Key_C, "\x03", Qt::ControlModifier, false}, // shortcuts go on
        {Qt::Key_Return, "\r", {}, false},                // the default button of a dialog
        {Qt::Key_Escape, "\x1b", {}, false},
        {Qt::Key_F5, "", {}, false},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        // A QKeyEvent starts out accepted. Ignoring it before it is sent means that an accepted
        // event afterwards was accepted by a handler on purpose, and not merely left alone.
        e.ignore();
        QApplication::sendEvent(nav.get(), &e);
        EXPECT_EQ(e.isAccepted(), c.taken) << c.text.toStdString();
    }
    // Taking a character is not the same as acting on it: none of the keys above may move the
    // selection.
    EXPECT_EQ(nav->SelectedDates(), QList<QDate>{D(2026, 12, 10)});
}

TEST_F(DateNavigatorTest, MonthsThatFit)
{
    TDateNavigator probe;
    const QSize m = probe.MonthSize();
    // Lower bounds that the cases below rest on: a 20 x 20 widget is then certainly smaller than
    // one month, and the spare 5 or 10 pixels in other cases are too few for another column or
    // row.
    ASSERT_GT(m.width(), 7 * 10);
    ASSERT_GT(m.height(), 8 * 10);
    EXPECT_EQ(probe.sizeHint(), m);
    struct Case
    {
        QSize size;
        int cols, rows;
        // A block has six rows of seven days whatever the month needs. December 2026 starts its
        // grid on Monday 30 November, and 41 days later is 10 January 2027. March 2027 begins on a
        // Monday, so its 42 cells run from 1 March to 11 April.
        QDate lastMonth, lastShown;
    };
    const Case cases[] = {
        {m, 1, 1, D(2026, 12, 1), D(2027, 1, 10)},
        {QSize(20, 20), 1, 1, D(2026, 12, 1), D(2027, 1, 10)}, // too small: still one month
        {QSize(2 * m.width() - 1, m.height() + 5), 1, 1, D(2026, 12, 1), D(2027, 1, 10)},
        {QSize(2 * m.width(), m.height()), 2, 1, D(2027, 1, 1), D(2027, 2, 7)},
        {QSize(m.width(), 2 * m.height()), 1, 2, D(2027, 1, 1), D(2027, 2, 7)},
        {QSize(2 * m.width() + 10, 2 * m.height() + 10), 2, 2, D(2027, 3, 1), D(2027, 4, 11)},
        {QSize(3 * m.width(), 2 * m.height()), 3, 2, D(2027, 5, 1), D(2027, 6, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        // Never shown on screen: the months that fit must follow from the size alone, without
        // waiting for a show or a paint.
        TDateNavigator nav;
        nav.SetFirstDayOfWeek(Qt::Monday);
        nav.resize(c.size);
        EXPECT_EQ(nav.MonthColumns(), c.cols);
        EXPECT_EQ(nav.MonthRows(), c.rows);
        EXPECT_EQ(nav.MonthCount(), c.cols * c.rows);
        EXPECT_EQ(nav.FirstShownDate(), D(2026, 11, 30));
        EXPECT_EQ(nav.LastShownMonth(), c.lastMonth);
        EXPECT_EQ(nav.LastShownDate(), c.lastShown);
        // Blocks sit side by side in reading order, each the size of one month.
        for (int i = 0; i < nav.MonthCount(); ++i) EXPECT_EQ(nav.MonthRect(i).size(), m);
        if (c.cols > 1) {
            // QRect's right edge is the last pixel inside the rectangle, so the neighbouring block
            // starts one pixel further. The same holds for the bottom edge in the check of the
            // rows.
            EXPECT_EQ(nav.MonthRect(1).topLeft(), nav.MonthRect(0).topRight() + QPoint(1, 0));
        }
        if (c.rows > 1) {
            // Blocks are numbered along the row first, so the block with index `cols` is the first
            // one of the second row.
            EXPECT_EQ(nav.MonthRect(c.cols).topLeft(), nav.MonthRect(0).bottomLeft() + QPoint(0, 1));
        }
    }
}

TEST_F(DateNavigatorTest, MonthSizeFollowsFontAndWeekNumbers)
{
    TDateNavigator nav;
    QFont small = nav.font();
    small.setPointSize(8);
    nav.SetNavigatorFont(small);
    const QSize at8 = nav.MonthSize();
    QFont large = small;
    large.setPointSize(16);
    nav.SetNavigatorFont(large);
    const QSize at16 = nav.MonthSize();
    EXPECT_GT(at16.width(), at8.width());
    EXPECT_GT(at16.height(), at8.height());
    EXPECT_EQ(nav.font().pointSize(), 16);
    nav.SetShowWeekNumbers(true);
    // The week numbers take a column of their own at the side, so they make the month wider but
    // must leave its height alone.
    EXPECT_GT(nav.MonthSize().width(), at16.width());
    EXPECT_EQ(nav.MonthSize().height(), at16.height());
    EXPECT_EQ(nav.minimumSizeHint(), nav.MonthSize());
}

TEST_F(DateNavigatorTest, GreyedDaysOnlyAtTheEndsOfTheShownMonths)
{
    auto nav = Make(2, 1);
    // December 2026 starts on a Tuesday and January 2027 ends on a Sunday.
    EXPECT_FALSE(nav->DayRect(D(2026, 11, 30)).isNull());                     // before, in the first block
    EXPECT_FALSE(nav->MonthRect(0).contains(nav->DayRect(D(2027, 1, 1)))); // January 1st: in the second block
    EXPECT_TRUE(nav->MonthRect(1).contains(nav->DayRect(D(2027, 1, 1))));
    EXPECT_TRUE(nav->MonthRect(1).contains(nav->DayRect(D(2027, 2, 1))));        // after, in the last block
    // 29 November is the Sunday before the first row, and 8 February the Monday after January's
    // sixth row. Neither has a cell, which DayRect reports with a null rectangle.
    EXPECT_TRUE(nav->DayRect(D(2026, 11, 29)).isNull());
    EXPECT_TRUE(nav->DayRect(D(2027, 2, 8)).isNull());
    // The December block's cell after the 31st is empty, as is January's before the 1st.
    const QRect dec31 = nav->DayRect(D(2026, 12, 31));
    // 31 December 2026 is a Thursday, so the cell to its right would be Friday 1 January. That day
    // belongs to the second block, and showing it here as well would give one date two places.
    EXPECT_FALSE(nav->DateAt(dec31.center() + QPoint(dec31.width(), 0)).isValid());
    const QRect jan1 = nav->DayRect(D(2027, 1, 1));
    EXPECT_FALSE(nav->DateAt(jan1.center() - QPoint(jan1.width(), 0)).isValid());
}

TEST_F(DateNavigatorTest, DateAtDaysAndEverythingElse)
{
    // Made with week numbers, so that there is a strip to the left of the days that belongs to the
    // block but to no day.
    auto nav = Make(2, 1, true);
    const QRect d15 = nav->DayRect(D(2026, 12, 15));
    const QRect caption = nav->CaptionRect(1);
    const QRect block0 = nav->MonthRect(0);
    struct Case
    {
        const char* where;
        QPoint pos;
        QDate date;
    };
    const Case cases[] = {
        {"centre of a day", d15.center(), D(2026, 12, 15)},
        {"top left pixel of a day", d15.topLeft(), D(2026, 12, 15)},
        {"bottom right pixel of a day", d15.bottomRight(), D(2026, 12, 15)},
        {"next pixel to the right", d15.topRight() + QPoint(1, 0), D(2026, 12, 16)},
        {"greyed day of the month before", nav->DayRect(D(2026, 11, 30)).center(), D(2026, 11, 30)},
        {"greyed day of the month after", nav->DayRect(D(2027, 2, 7)).center(), D(2027, 2, 7)},
        {"caption", caption.center(), QDate()},
        {"arrow", nav->NextArrowRect().center(), QDate()},
        {"day names", QPoint(d15.center().x(), nav->DayRect(D(2026, 12, 1)).top() - 3), QDate()},
        {"week numbers", QPoint(block0.left() + 8, d15.center().y()), QDate()},
        {"right padding of the first block", QPoint(block0.right() - 1, d15.center().y()), QDate()},
        {"under the last row", QPoint(d15.center().x(), block0.bottom() - 1), QDate()},
        {"outside", QPoint(-1, -1), QDate()},
        {"past the right edge", QPoint(nav->width() + 3, d15.center().y()), QDate()},
    };
    // One loop for hits and misses: the default QDate in a row is invalid and compares equal to
    // the invalid date DateAt gives for a place without a day.
    for (const Case& c : cases) EXPECT_EQ(nav->DateAt(c.pos), c.date) << c.where;
    // Every shown day maps back to itself.
    for (QDate d = nav->FirstShownDate(); d <= nav->LastShownDate(); d = d.addDays(1)) {
        // Looks up each date between the first and the last shown one. A date without a cell is
        // passed over here, since this loop checks that DayRect and DateAt agree and not which
        // days are shown.
        const QRect r = nav->DayRect(d);
        if (!r.isNull()) {
            EXPECT_EQ(nav->DateAt(r.center()), d);
        }
    }
}

// The Sunday-first rule as the desktop calendar states it, worked from the
// last day of the row: an independent oracle for the navigator's rule.
int SundayWeekOracle(QDate rowEnd)
{
    // Counts whole weeks from the Saturday before week 1. If 1 January falls on Sunday to
    // Wednesday, its week has at least four days in the new year and is week 1, so `start` is the
    // Saturday before it. From Thursday on, `start` is the Saturday that ends that week, and week
    // 1 is the next one.
    auto count = [](QDate jan1, QDate d) {
        const int n = jan1.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
        const QDate start = n <= 4 ? jan1.addDays(-n) : jan1.addDays(7 - n);
        return int(start.daysTo(d) / 7);
    };
    int week = count(QDate(rowEnd.year(), 1, 1), rowEnd);
    // Zero means that the row ends before week 1 and belongs to the old year. For the row ending 2
    // January 2027, `start` is that same Saturday, so the count is 0. `end` is then the Saturday
    // closing the week of 31 December 2026, again 2 January, and 364 days from 3 January 2026 give
    // week 52.
    if (week == 0) {
        const QDate dec31(rowEnd.year() - 1, 12, 31);
        const QDate end = dec31.addDays(7 - (dec31.dayOfWeek() % 7 + 1));
        week = count(QDate(dec31.year(), 1, 1), end);
    }
    return week;
}

TEST(DateNavigatorWeeks, WeekNumbersAcrossTheYearEnd)
{
    struct Case
    {
        // The first day of the row, whose weekday picks the rule: Monday rows follow ISO
        // numbering, Sunday rows the Sunday-first one. 27 December 2026 starts a Sunday row in
        // week 52, while the Monday row of the next day is week 53.
        QDate rowStart;
        int week;
    };
    const Case cases[] = {
        {D(2026, 12, 21), 52}, {D(2026, 12, 28), 53}, {D(2027, 1, 4), 1},   // Monday rows: ISO
        {D(2025, 12, 29), 1},  {D(2020, 12, 28), 53}, {D(2021, 1, 4), 1},
        {D(2026, 12, 27), 52}, {D(2027, 1, 3), 1},    {D(2022, 12, 25), 52}, // Sunday rows
        {D(2022, 1, 2), 1},    {D(2021, 12, 26), 52}, {D(2014, 12, 28), 53},
    };
    for (const Case& c : cases) EXPECT_EQ(TDateNavigator::WeekNumber(c.rowStart), c.week) << c.rowStart.toString(Qt::ISODate).toStdString();

    // Starts on a Monday and steps by seven, so `d` remains a Monday through the seventy years.
    // ASSERT ends the test at the first wrong week instead of reporting thousands.
    for (QDate d = D(1990, 1, 1); d < D(2060, 1, 1); d = d.addDays(7)) { // Mondays
        ASSERT_EQ(TDateNavigator::WeekNumber(d), d.weekNumber()) << d.toString(Qt::ISODate).toStdString();
        // The day before is the Sunday that opens a Sunday-first row. The oracle works from the
        // end of the row, which is the Saturday six days later.
        const QDate sunday = d.addDays(-1);
        ASSERT_EQ(TDateNavigator::WeekNumber(sunday), SundayWeekOracle(sunday.addDays(6))) << sunday.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(DateNavigatorTest, FirstDayOfTheWeekMovesTheColumns)
{
    auto nav = Make();
    // Monday first: Thursday the 10th in the fourth column, 2026-11-30 the first cell.
    const QRect monday = nav->DayRect(D(2026, 11, 30));
    EXPECT_EQ(nav->DayRect(D(2026, 12, 10)).left() - monday.left(), 3 * monday.width());
    nav->SetFirstDayOfWeek(Qt::Sunday);
    EXPECT_EQ(nav->FirstShownDate(), D(2026, 11, 29));
    // Thursday moves from the fourth column to the fifth when the week starts on Sunday, hence
    // four cell widths from the first cell where it was three before.
    EXPECT_EQ(nav->DayRect(D(2026, 12, 10)).left() - nav->DayRect(D(2026, 11, 29)).left(), 4 * monday.width());
    // Sunday the 6th and Saturday the 12th are now the two ends of one row; with Monday first they
    // stood in different rows.
    EXPECT_EQ(nav->DayRect(D(2026, 12, 6)).top(), nav->DayRect(D(2026, 12, 12)).top());
}

// A source of bold days that also records each question put to it, so the tests can tell an answer
// kept by the navigator from one asked for again.
class CountingBoldDays : public IDateNavigatorBoldDays
{
public:
    std::vector<bool> BoldDays(QDate first, QDate last) const override
    {
        // Noted before the answer is built, one entry per call. BoldDays is const, which is why
        // `asked` is mutable.
        asked.push_back({first, last});
        // One flag per day with both ends included, so the index of a day is its distance from
        // `first`. From 30 November to 7 February is 69 days, which makes 70 flags. Days of the
        // set outside the span are left out, as their index would fall outside the vector.
        std::vector<bool> out(size_t(first.daysTo(last) + 1));
        for (QDate d : bold)
            if (d >= first && d <= last) out[size_t(first.daysTo(d))] = true;
        return out;
    }
    // A test may change this set at any time, but the navigator is not told of it: RefreshBoldDays
    // has to follow for a shown day to change.
    std::set<QDate> bold;
    mutable std::vector<std::pair<QDate, QDate>> asked;
};

TEST_F(DateNavigatorTest, BoldDaysAskedOnceForTheShownSpan)
{
    auto nav = Make(2, 1);
    CountingBoldDays source;
    // The day in 2030 lies outside the shown span. It is there to be left out of the answer
    // without disturbing the other two.
    source.bold = {D(2026, 12, 15), D(2027, 1, 20), D(2030, 1, 1)};
    nav->SetBoldDaysSource(&source);
    EXPECT_TRUE(source.asked.empty()); // nothing asked before a paint
    (void)nav->grab();
    ASSERT_EQ(source.asked.size(), 1u);
    EXPECT_EQ(source.asked[0], std::make_pair(D(2026, 11, 30), D(2027, 2, 7)));
    EXPECT_TRUE(nav->IsBold(D(2026, 12, 15)));
    EXPECT_TRUE(nav->IsBold(D(2027, 1, 20)));
    EXPECT_FALSE(nav->IsBold(D(2026, 12, 16)));

    (void)nav->grab(); // the same span: no second question
    // A click on a shown day changes the selection and needs a repaint, but the span stays the
    // same, so the answer already held must serve.
    Click(*nav, D(2026, 12, 16));
    (void)nav->grab();
    EXPECT_EQ(source.asked.size(), 1u);

    source.bold.insert(D(2026, 12, 16));
    nav->RefreshBoldDays();
    (void)nav->grab();
    ASSERT_EQ(source.asked.size(), 2u);
    EXPECT_TRUE(nav->IsBold(D(2026, 12, 16)));

    ClickAt(*nav, nav->NextArrowRect().center());
    (void)nav->grab();
    ASSERT_EQ(source.asked.size(), 3u);
    // One month on, the blocks are January and February. January's grid starts on 28 December, and
    // February 2027 begins on a Monday, so its six rows end on 14 March.
    EXPECT_EQ(source.asked[2], std::make_pair(D(2026, 12, 28), D(2027, 3, 14)));
    EXPECT_FALSE(nav->IsBold(D(2026, 12, 15))); // no longer shown

    nav->SetBoldDaysSource(nullptr);
    (void)nav->grab();
    EXPECT_FALSE(nav->IsBold(D(2027, 1, 20)));
}

// The device pixels of a logical rectangle of a grabbed image.
QImage Part(const QImage& image, const QRect& logical)
{
    // DayRect gives logical pixels while a grabbed image holds device pixels. At a ratio of 2 a
    // cell at (10, 20) starts at pixel (20, 40), so without the scaling the wrong part would be
    // compared.
    const qreal r = image.devicePixelRatio();
    return image.copy(QRectF(QPointF(logical.topLeft()) * r, QSizeF(logical.size()) * r).toRect());
}

// Counts exact matches of the colour. Pixels blended by smoothing do not count, so the checks
// below hold for solid frames and fills. The alpha value plays no part, as QColor's rgb() leaves
// it out.
int CountColour(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

TEST_F(DateNavigatorTest, PaintsBoldDaysSelectionAndTodaysFrame)
{
    auto nav = Make();
    nav->clearFocus(); // no focus frame in the pictures
    // Selects a day away from the 10th, 15th and 16th, so that these are drawn without the
    // highlight, which would hide the differences looked for below.
    nav->SetDate(D(2026, 12, 22));
    CountingBoldDays source;
    nav->SetBoldDaysSource(&source);
    const QImage plain = nav->grab().toImage();
    source.bold = {D(2026, 12, 15)};
    // Needed before the second picture: the navigator keeps the earlier answer for this span, and
    // without the refresh both pictures would be the same.
    nav->RefreshBoldDays();
    const QImage bold = nav->grab().toImage();

    const QRect d15 = nav->DayRect(D(2026, 12, 15)), d16 = nav->DayRect(D(2026, 12, 16));
    EXPECT_NE(Part(plain, d15), Part(bold, d15)); // the bold day's text changed
    EXPECT_EQ(Part(plain, d16), Part(bold, d16)); // a plain day did not

    // Today (the 10th) carries the frame; no other day does.
    const QColor frame = TDateNavigator::TodayFrameColor();
    const QRect today = nav->DayRect(D(2026, 12, 10));
    // A frame one pixel thick has 2 * (w + h) - 4 pixels, because the four corners belong to two
    // sides each. A cell of 20 x 16 gives 68. A thicker frame or a scaled screen gives more, hence
    // at least.
    EXPECT_GE(CountColour(Part(bold, today), frame), 2 * (today.width() + today.height()) - 4);
    EXPECT_EQ(CountColour(Part(bold, d16), frame), 0);

    // The selected day is filled with the highlight colour, an unselected one is not.
    const QColor highlight = nav->palette().color(QPalette::Highlight);
    const QRect d22 = nav->DayRect(D(2026, 12, 22));
    // Two pixels in from the corner, to meet the fill and not the edge of the cell or the digits
    // in the middle. The point is scaled to device pixels, as in Part.
    EXPECT_EQ(bold.pixelColor(QPointF(d22.topLeft() + QPoint(2, 2)).toPoint() * bold.devicePixelRatio()).rgb(), highlight.rgb());
    EXPECT_EQ(CountColour(Part(bold, d16), highlight), 0);
}

TEST_F(DateNavigatorTest, FocusFrameShowsOnTheCurrentDay)
{
    auto nav = Make();
    nav->SetDate(D(2026, 12, 22));
    nav->clearFocus();
    const QRect d22 = nav->DayRect(D(2026, 12, 22));
    const QImage unfocused = nav->grab().toImage();
    nav->activateWindow();
    nav->setFocus();
    // A widget has the keyboard focus only while its window is active, and the window system may
    // activate it later, so the test waits before it takes the second picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->hasFocus(); }));
    const QImage focused = nav->grab().toImage();
    EXPECT_NE(Part(unfocused, d22), Part(focused, d22));
    const QRect d16 = nav->DayRect(D(2026, 12, 16));
    // The 16th is compared as a control: gaining the focus must not change how another day is
    // drawn.
    EXPECT_EQ(Part(unfocused, d16), Part(focused, d16));
}

TEST_F(DateNavigatorTest, ContextMenuSelectsTheDayUnderAClickOutsideTheSelection)
{
    auto nav = Make();
    QMenu menu;
    menu.addAction("Go to Today");
    nav->setContextMenu(&menu);
    nav->SelectRange(D(2026, 12, 5), D(2026, 12, 12));
    // Attached after SelectRange, so the counts below belong to the right-clicks alone.
    QSignalSpy spy(nav.get(), &TDateNavigator::SelectionChanged);

    // Sends the event straight to the navigator and returns whether it was taken. Accepted means
    // that the menu was opened; ignored lets the event pass on.
    auto rightClick = [&](QPoint pos) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, pos, nav->mapToGlobal(pos));
        QApplication::sendEvent(nav.get(), &e);
        return e.isAccepted();
    };
    // Inside the selection: the selection stays.
    EXPECT_TRUE(rightClick(At(*nav, D(2026, 12, 8))));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(nav->SelectedCount(), 8);
    EXPECT_EQ(spy.count(), 0);
    // Hidden after each step, so that the next check for a visible menu shows that the next click
    // opened it and not that it was still open.
    menu.hide();

    // Outside it: that day alone.
    EXPECT_TRUE(rightClick(At(*nav, D(2026, 12, 20))));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(nav->SelectedDates(), QList<QDate>{D(2026, 12, 20)});
    EXPECT_EQ(nav->Date(), D(2026, 12, 20));
    // One signal although the whole range was replaced: eight days out and one in count as a
    // single change. The later steps must leave the count at 1.
    EXPECT_EQ(spy.count(), 1);
    menu.hide();

    // On the caption: the menu, selection unchanged.
    EXPECT_TRUE(rightClick(nav->CaptionRect(0).center()));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(spy.count(), 1);
    menu.hide();

    // From the keyboard: at the current day, nothing selected.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), nav->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(nav.get(), &key);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(spy.count(), 1);
    menu.hide();

    // Without a menu the event goes on to the parent.
    nav->setContextMenu(nullptr);
    EXPECT_FALSE(rightClick(At(*nav, D(2026, 12, 21))));
}

TEST_F(DateNavigatorTest, DropTargetReportsTheDayUnderThePoint)
{
    auto nav = Make();
    QMimeData mime;
    mime.setText("rows");
    QList<QDate> over, dropped;
    // The receiver takes drags over days only, as the main window does.
    QObject::connect(nav.get(), &TDateNavigator::DragOverDay, [&](QDragMoveEvent* e, QDate d) {
        // Records the date before deciding, invalid ones included, so the test also sees that the
        // receiver is asked about places that are no day.
        over << d;
        if (d.isValid()) e->acceptProposedAction();
    });
    QObject::connect(nav.get(), &TDateNavigator::DroppedOnDay, [&](QDropEvent* e, QDate d) {
        dropped << d;
        if (d.isValid()) e->acceptProposedAction();
    });
    // Returns the receiver's decision: a drop event starts out ignored and becomes accepted when
    // the slot above takes it.
    auto moveTo = [&](QPoint pos, QEvent::Type type = QEvent::DragMove) {
        QDragMoveEvent e(pos, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {}, type);
        QApplication::sendEvent(nav.get(), &e);
        return e.isAccepted();
    };

    // The enter makes the navigator the target (Qt delivers moves and the
    // drop only then); the receiver is asked at the moves.
    auto enter = [&](QPoint pos) {
        QDragEnterEvent e(pos, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(nav.get(), &e);
        return e.isAccepted();
    };
    // The enter is accepted even over the caption. If it were refused there, a drag coming in
    // across the caption would never reach the days. The receiver is not asked yet, so `over`
    // stays empty.
    EXPECT_TRUE(enter(nav->CaptionRect(0).center()));
    EXPECT_TRUE(over.isEmpty());
    EXPECT_FALSE(moveTo(nav->CaptionRect(0).center()));
    // The highlight follows the receiver's answer: a move that it refuses leaves no day marked.
    EXPECT_FALSE(nav->DropHighlightDate().isValid());

    EXPECT_TRUE(moveTo(At(*nav, D(2026, 12, 17))));
    EXPECT_EQ(nav->DropHighlightDate(), D(2026, 12, 17));
    const QImage hovered = nav->grab().toImage();
    EXPECT_FALSE(moveTo(nav->CaptionRect(0).center()));
    EXPECT_FALSE(nav->DropHighlightDate().isValid());
    const QImage off = nav->grab().toImage();
    const QRect d17 = nav->DayRect(D(2026, 12, 17));
    EXPECT_NE(Part(hovered, d17), Part(off, d17)); // the day under the drag was highlighted

    EXPECT_TRUE(moveTo(At(*nav, D(2026, 12, 3))));
    EXPECT_EQ(nav->DropHighlightDate(), D(2026, 12, 3));
    QDragLeaveEvent leave;
    // A drag that leaves without a drop must take the highlight with it, or the day would stay
    // marked after the drag has gone elsewhere.
    QApplication::sendEvent(nav.get(), &leave);
    EXPECT_FALSE(nav->DropHighlightDate().isValid());

    // The leave ended the navigator's turn as the target, so a new enter is needed before the
    // drop. 2 January is a greyed day of the next month and takes a drop like a day of the shown
    // month.
    EXPECT_TRUE(enter(At(*nav, D(2027, 1, 2))));
    EXPECT_TRUE(moveTo(At(*nav, D(2027, 1, 2))));
    QDropEvent drop(QPointF(At(*nav, D(2027, 1, 2))), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(nav.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(dropped, QList<QDate>{D(2027, 1, 2)});
    EXPECT_FALSE(nav->DropHighlightDate().isValid());

    EXPECT_TRUE(enter(nav->CaptionRect(0).center()));
    QDropEvent offDays(QPointF(nav->CaptionRect(0).center()), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(nav.get(), &offDays);
    EXPECT_FALSE(offDays.isAccepted());
    // A drop beside the days is still reported, with an invalid date, and it is left to the
    // receiver to refuse it.
    EXPECT_EQ(dropped.size(), 2);
    EXPECT_FALSE(dropped.last().isValid());

    EXPECT_EQ(over.first(), QDate());
    // The selection never moved under the drag.
    EXPECT_EQ(nav->SelectedDates(), QList<QDate>{D(2026, 12, 10)});
}

// A rough check that something was drawn: it samples every second pixel in both directions and
// asks for more than eight colours. An empty or plainly filled picture fails; the right look is
// left to the other tests.
bool LooksPainted(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// --- What a screen reader reads ----------------------------------------------------

// Accessibility events while one lives, as a screen reader would be told of
// them (Qt's own platform bridge hears nothing of them here).
class HeardEvents
{
public:
    // The earlier state is stored before accessibility is switched on, so the destructor can put
    // it back. `s_heard` is set before the handler is installed, so the first event already finds
    // its receiver.
    HeardEvents() : m_wasActive(QAccessible::isActive())
    {
        s_heard = this;
        QAccessible::installUpdateHandler(&HeardEvents::Hear);
        QAccessible::setActive(true);
    }
    ~HeardEvents()
    {
        // The handler goes first and the pointer last, so no event arrives for an object that is
        // being destroyed.
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::setActive(m_wasActive);
        s_heard = nullptr;
    }
    // The names of the cells that took the focus, in order.
    QStringList focused;
    int resets = 0;

private:
    // Qt takes a plain function as its handler, so this is static and finds the object through
    // `s_heard`. Hence one HeardEvents at a time: a second would take over the events of the
    // first.
    static void Hear(QAccessibleEvent* event)
    {
        if (!s_heard) return;
        // An event about the widget itself carries the child index -1. From 0 on it names a cell,
        // and these are the ones that tell which day took the focus.
        if (event->type() == QAccessible::Focus && event->child() >= 0)
            if (QAccessibleInterface* cell = event->accessibleInterface())
                s_heard->focused << cell->text(QAccessible::Name);
        if (event->type() == QAccessible::TableModelChanged) ++s_heard->resets;
    }
    static inline HeardEvents* s_heard = nullptr;
    bool m_wasActive;
};

// Uses the default locale, so the expected text follows the language of the machine that runs the
// test.
QString LongDate(QDate d) { return QLocale().toString(d, QLocale::LongFormat); }

TEST_F(DateNavigatorTest, AScreenReaderReadsEachShownDayItsDateAndWhetherItHoldsEntries)
{
    auto nav = Make(2, 1);
    CountingBoldDays source;
    source.bold = {D(2026, 12, 15), D(2027, 1, 20)};
    nav->SetBoldDaysSource(&source);
    nav->SelectRange(D(2026, 12, 14), D(2026, 12, 16));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(nav.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Table);
    QAccessibleTableInterface* table = face->tableInterface();
    ASSERT_NE(table, nullptr);
    // December and January side by side: 30 November to 7 February, ten weeks
    // of the days of the week.
    EXPECT_EQ(face->childCount(), 70);
    EXPECT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->columnDescription(0), QLocale().standaloneDayName(1));
    EXPECT_EQ(table->columnDescription(6), QLocale().standaloneDayName(7));

    // Every child is a day, in date order, asked before any paint.
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* cell = face->child(i);
        ASSERT_NE(cell, nullptr) << i;
        const QDate day = D(2026, 11, 30).addDays(i);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), LongDate(day));
        EXPECT_EQ(cell->text(QAccessible::Description), source.bold.count(day) ? "Has entries" : "") << i;
        EXPECT_EQ(cell->state().selected, nav->IsSelected(day)) << i;
        EXPECT_EQ(cell->parent(), face);
        EXPECT_EQ(face->indexOfChild(cell), i);
        // Screen readers work in screen coordinates, so the corner of the cell is mapped to the
        // screen while its size stays as it is.
        EXPECT_EQ(cell->rect(), QRect(nav->mapToGlobal(nav->DayRect(day).topLeft()), nav->DayRect(day).size()));
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), i / 7);
        EXPECT_EQ(place->columnIndex(), i % 7);
        // The same object, not just an equal one: a cell reached by its index and by its row and
        // column must be one interface.
        EXPECT_EQ(table->cellAt(i / 7, i % 7), cell);
    }
    EXPECT_EQ(table->selectedCellCount(), 3);
    EXPECT_EQ(table->selectedCells().first()->text(QAccessible::Name), LongDate(D(2026, 12, 14)));
    const QPoint on15 = nav->mapToGlobal(nav->DayRect(D(2026, 12, 15)).center());
    ASSERT_NE(face->childAt(on15.x(), on15.y()), nullptr);
    EXPECT_EQ(face->childAt(on15.x(), on15.y())->text(QAccessible::Name), LongDate(D(2026, 12, 15)));
    // One past the last row and one past the last column: a place outside the table gives null and
    // not a cell from elsewhere.
    EXPECT_EQ(table->cellAt(10, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 7), nullptr);

    // Entries that come later are read as the days then show them.
    source.bold.insert(D(2026, 12, 16));
    nav->RefreshBoldDays();
    // 16 December is 16 days after 30 November, and 16 = 2 * 7 + 2 puts it in row 2, column 2. The
    // table is the one fetched before the change, so it has to read the new entry by itself.
    EXPECT_EQ(table->cellAt(2, 2)->text(QAccessible::Description), "Has entries");
}

TEST_F(DateNavigatorTest, AScreenReaderFollowsTheCurrentDayAndTheShownMonths)
{
    // Made before the navigator, so that accessibility is already on when the widget is created
    // and shown.
    HeardEvents heard;
    if (!QAccessible::isActive()) GTEST_SKIP() << "no accessibility on this platform";
    auto nav = Make(1, 1);
    nav->SetDate(D(2026, 12, 30));
    nav->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.get()));
    nav->setFocus();
    ASSERT_TRUE(nav->hasFocus());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(nav.get());
    // Drops what was heard while the window was activated and took the focus, leaving the events
    // of the keys below.
    heard.focused.clear();

    Key(*nav, Qt::Key_Right);
    ASSERT_EQ(heard.focused, QStringList{LongDate(D(2026, 12, 31))});
    EXPECT_TRUE(face->child(int(nav->FirstShownDate().daysTo(D(2026, 12, 31))))->state().focused);
    // Into January: the month block moves, the table is read anew.
    const int resets = heard.resets;
    Key(*nav, Qt::Key_Down);
    // Asks for at least one more reset and not an exact number, since reading the table twice does
    // no harm but missing the change of month would leave the old days in place.
    EXPECT_GT(heard.resets, resets);
    ASSERT_EQ(heard.focused.size(), 2);
    EXPECT_EQ(heard.focused.last(), LongDate(D(2027, 1, 7)));
    // The interface fetched before the move must now read the new month. Its first child is no
    // longer 30 November but the first day of January's grid.
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), LongDate(nav->FirstShownDate()));
    EXPECT_EQ(nav->FirstShownMonth(), D(2027, 1, 1));
}

// Over the accessibility bus (the test's accessibility run): another
// program reads the navigator's days as a screen reader does.
TEST_F(DateNavigatorTest, AScreenReaderReadsTheDaysOverTheAccessibilityBus)
{
    if (!QAccessible::isActive() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "runs with accessibility on (test_ui.accessibility)";
    auto nav = Make(1, 1);
    CountingBoldDays source;
    source.bold = {D(2026, 12, 15)};
    nav->SetBoldDaysSource(&source);
    nav->SelectRange(D(2026, 12, 14), D(2026, 12, 16));

    const testsupport::AccessibleTables read = testsupport::ReadAccessibleTables(QStringLiteral(MORVANTA_READ_ACCESSIBLE_TABLES));
    // The checks on the reader come first and stop the test, because the lines mean nothing if the
    // reader hung or failed; its error output is then shown.
    ASSERT_TRUE(read.ended) << "the reader did not end";
    ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
    const QStringList& lines = read.lines;
    ASSERT_FALSE(lines.isEmpty());
    // December: 30 November to 10 January, six weeks.
    EXPECT_EQ(lines[0], "table 6 7 42");
    // Builds the line expected for a day. 15 December is 15 days after the first cell, so it reads
    // "cell 2 1 1", then the long date, a bar and the description. The last two texts go in with
    // one call, so a percent sign in the first cannot be taken for a place to fill.
    const auto line = [&](QDate day, bool selected, const char* description) {
        const int i = int(D(2026, 11, 30).daysTo(day));
        return QStringLiteral("cell %1 %2 %3 %4 | %5").arg(i / 7).arg(i % 7).arg(int(selected)).arg(LongDate(day),
                                                                                                QString::fromUtf8(description));
    };
    EXPECT_TRUE(lines.contains(line(D(2026, 12, 14), true, ""))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(line(D(2026, 12, 15), true, "Has entries")));
    EXPECT_TRUE(lines.contains(line(D(2026, 12, 17), false, "")));
    EXPECT_TRUE(lines.contains(line(D(2027, 1, 10), false, "")));
    // The line of the table and one line for each of its 42 cells, so nothing was read twice or
    // left out.
    EXPECT_EQ(lines.size(), 43);
}

TEST_F(DateNavigatorTest, Screenshot)
{
    auto nav = Make(2, 1, true);
    CountingBoldDays source;
    source.bold = {D(2026, 12, 3), D(2026, 12, 24), D(2027, 1, 14)};
    nav->SetBoldDaysSource(&source);
    nav->SelectRange(D(2026, 12, 14), D(2026, 12, 18));
    nav->activateWindow();
    nav->setFocus();

    const QImage shot = nav->grab().toImage();
    // A grab has the size of the widget in device pixels, so the logical size is multiplied by the
    // ratio of the screen the test runs on.
    EXPECT_EQ(shot.size(), nav->size() * shot.devicePixelRatio());
    EXPECT_TRUE(LooksPainted(shot));

    // Painted at twice the pixels, as under a scale factor of 2.
    QImage twice(nav->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // Set before the painting, so that the navigator still draws in logical units and the painter
    // scales them up. Without it the picture would fill just the top left quarter of the image.
    twice.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, which could pass for a painted picture in the check
    // below.
    twice.fill(Qt::transparent);
    nav->render(&twice);
    EXPECT_TRUE(LooksPainted(twice));
    const QRect today = nav->DayRect(D(2026, 12, 10));
    // Around the doubled cell, a frame one device pixel thick has 2 * (2w + 2h) - 4 pixels; the
    // bound lies four below that. A cell of 20 x 16 needs 136 of 140.
    EXPECT_GE(CountColour(Part(twice, today), TDateNavigator::TodayFrameColor()), 2 * 2 * (today.width() + today.height()) - 8);

    // Set MORVANTA_TEST_SHOTS to a folder to look at the pictures.
    const QString dir = qEnvironmentVariable("MORVANTA_TEST_SHOTS");
    if (!dir.isEmpty()) {
        // The scale is part of the file name, so runs under different scale factors do not
        // overwrite each other's picture.
        const QString scale = QString::number(shot.devicePixelRatio());
        EXPECT_TRUE(shot.save(QDir(dir).filePath("date-navigator-grab-x" + scale + ".png")));
        EXPECT_TRUE(twice.save(QDir(dir).filePath("date-navigator-render-x2.png")));
    }
}

} // namespace
