// Desktop clicks without an X server: the double-click rule, what a click on
// the calendar does, the hook's watchdog rule and its failure report, and
// that nothing is accepted on a platform without X11.
#include "app/frame/ModalActive.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopTestSupport.h"
#include "desktop/DesktopClickReceiver.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The fixture asserts the result of the wait, so a thread that does not end within this time fails
// the test instead of hanging the run.
constexpr int WaitMs = 10000; // an upper bound for a thread to end, not a speed check

// Each case feeds its releases in order to one tracker and checks both the verdict returned and
// the fields left behind, since those fields are what the next release is compared with.
TEST(DesktopDoubleClick, PairsTwoReleasesAtOnePointWithinTheInterval)
{
    struct Release
    {
        int x, y;
        // Stamps are unsigned 32-bit, so a difference holds across the wrap: 0x40 - 0xFFFFFF00 is
        // 0x140, or 320 ms, within 500, while 0x200 - 0xFFFFFF00 is 768 ms, too late. By the same
        // arithmetic 900 after 1000 becomes a huge gap, not a small negative one that would pass
        // as a pair.
        quint32 time;
        bool isDouble;
    };
    struct Case
    {
        const char* what;
        int interval;
        std::vector<Release> releases;
    };
    // A double uses up its pair: in the four-release case the one at 1200 is single although it
    // comes 100 ms after 1100, and the one at 1300 then pairs with 1200. The case with stamp 0
    // rules out using a zero time to mean that there was no click yet.
    const Case cases[] = {
        {"the first click is single", 500, {{100, 100, 1000, false}}},
        {"same point 300 ms later", 500, {{100, 100, 1000, false}, {100, 100, 1300, true}}},
        {"same point at the interval's end", 500, {{100, 100, 1000, false}, {100, 100, 1500, true}}},
        {"same point just too late", 500, {{100, 100, 1000, false}, {100, 100, 1501, false}}},
        {"same stamp", 500, {{100, 100, 1000, false}, {100, 100, 1000, true}}},
        {"one pixel right", 500, {{100, 100, 1000, false}, {101, 100, 1100, false}}},
        {"one pixel down", 500, {{100, 100, 1000, false}, {100, 101, 1100, false}}},
        {"a third release is single, a fourth pairs again",
         500,
         {{100, 100, 1000, false}, {100, 100, 1100, true}, {100, 100, 1200, false}, {100, 100, 1300, true}}},
        {"a pair after a click elsewhere", 500, {{50, 60, 1000, false}, {100, 100, 1100, false}, {100, 100, 1200, true}}},
        {"across the clock's wrap", 500, {{100, 100, 0xFFFFFF00u, false}, {100, 100, 0x40u, true}}},
        {"across the wrap but too late", 500, {{100, 100, 0xFFFFFF00u, false}, {100, 100, 0x200u, false}}},
        {"a stamp before the last one", 500, {{100, 100, 1000, false}, {100, 100, 900, false}}},
        {"server time 0 is an ordinary stamp", 500, {{100, 100, 0, false}, {100, 100, 200, true}}},
        {"a longer interval", 1200, {{100, 100, 1000, false}, {100, 100, 2100, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tracker per case keeps a first release from pairing with the case before: the
        // first case ends at (100, 100, 1000), and the second one's opening release has the same
        // point and stamp, which would count as a double.
        TDesktopClickTracker tracker;
        for (size_t i = 0; i < c.releases.size(); ++i) {
            const Release& r = c.releases[i];
            EXPECT_EQ(tracker.Record(r.x, r.y, r.time, c.interval), r.isDouble) << "release " << i;
            EXPECT_EQ(tracker.LastClickCount, r.isDouble ? 2 : 1);
            EXPECT_EQ(tracker.LastClickX, r.x);
            EXPECT_EQ(tracker.LastClickY, r.y);
            // Point and time are replaced even when the release does not pair. In the case with a
            // click elsewhere, the single at (100, 100, 1100) displaces (50, 60, 1000), which lets
            // the release at 1200 pair.
            EXPECT_EQ(tracker.LastClickTime, r.time);
        }
    }
}

// The rule is a function of the input struct alone, so no hook thread, timer or real cursor takes
// part here.
TEST(HookWatchdog, ReplacesAHookThatStoppedReportingAndReportsAFailure)
{
    const TDateTime last = TDateTime::FromDateTime(2024, 3, 1, 10, 0, 0);
    struct Case
    {
        const char* what;
        // When false, the last-move fields keep their defaults, and the cursor has nothing to be
        // compared with: however old or far off, a hook that never reported is not restarted.
        bool reported;
        // Each axis is judged by itself and must differ by more than 10 px. (510, 390) is 10 off
        // on both axes, about 14 px away in a straight line, and still counts as not moved; 11 px
        // on one axis is enough.
        int cursorX, cursorY;
        // Staleness is a strict bound: 3000 ms does not restart the hook, 3001 ms does.
        qint64 ageMs;
        bool failed;
        // Restart comes first, then report. The two are decided independently, so a hook that went
        // stale and also failed asks for both.
        THookWatchdogAction want;
    };
    // The last report was at (500, 400).
    const Case cases[] = {
        {"moved 11 px right, stale", true, 511, 400, 3001, false, {true, false}},
        {"moved 11 px left, stale", true, 489, 400, 3001, false, {true, false}},
        {"moved 11 px down, stale", true, 500, 411, 3001, false, {true, false}},
        {"moved 11 px up, stale", true, 500, 389, 3001, false, {true, false}},
        {"moved far, long stale", true, 0, 0, 60000, false, {true, false}},
        {"moved 10 px on both axes", true, 510, 390, 3001, false, {false, false}},
        {"still at the report", true, 500, 400, 60000, false, {false, false}},
        {"moved, report exactly 3 s old", true, 600, 400, 3000, false, {false, false}},
        {"moved, report fresh", true, 600, 400, 500, false, {false, false}},
        {"never reported", false, 600, 400, 60000, false, {false, false}},
        {"failed before reporting", false, 600, 400, 60000, true, {false, true}},
        {"failed, not stale", true, 500, 400, 0, true, {false, true}},
        {"failed after going stale", true, 600, 400, 60000, true, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        THookWatchdogInput in;
        in.HasReported = c.reported;
        if (c.reported) {
            in.LastMoveX = 500;
            in.LastMoveY = 400;
            in.LastMoveTime = last;
        }
        in.HookFailed = c.failed;
        in.Cursor = QPoint(c.cursorX, c.cursorY);
        // The current time is derived from the fixed report time, which makes the ages exact to
        // the millisecond whatever the real clock says.
        in.Now = last.AddMs(c.ageMs);
        const THookWatchdogAction got = HookWatchdogRule(in);
        EXPECT_EQ(got.RestartHook, c.want.RestartHook);
        EXPECT_EQ(got.ReportFailure, c.want.ReportFailure);
    }
}

// The desktop month laid out on the screen as a rendered wallpaper leaves it:
// March 2024 with Monday first, so cell (0, 0) is Monday 26 February.
class DesktopClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDesktopCalendar& calendar = DesktopCalendar();
        month.Year = 2024, month.Month = 3, month.Day = 17;
        month.WeekStartsOnSunday = false;
        // Columns step by 80 + 10 and rows by 60 + 10, with both edges belonging to the cell:
        // column c covers x from 100 + 90c to 180 + 90c, row r covers y from 200 + 70r to 260 +
        // 70r. The last cell is therefore 640..720 by 550..610. The points clicked in the tests
        // depend on these numbers.
        calendar.Grid = {200, 100, 60, 80, 10}; // top, left, cell height, cell width, spacing
        // The order is previous year, previous month, next year, next month, so the last rectangle
        // lies to the left of the third. Each is left, top, right, bottom, with the bounds
        // included.
        calendar.Arrows = {{100, 150, 115, 170}, {120, 150, 135, 170}, {705, 150, 720, 170}, {685, 150, 700, 170}};
        calendar.Wallpaper = &wallpaper;
        calendar.ClickTarget = &target;
    }
    // The modal flag outlives the fixture, and some tests end with it set; left alone it would
    // change how later tests' double clicks are answered.
    void TearDown() override { SetModalActive(false); }

    desktoptest::ScopedDesktopCalendar scoped; // first: the program's calendar is this test's
    // Members are initialised in declaration order, so this must stay below `scoped`, or the
    // reference would be taken before the test's calendar is in place.
    TDesktopMonthState& month = DesktopCalendar().Shown;
    desktoptest::FakeDesktopWallpaper wallpaper;
    desktoptest::FakeClickTarget target;
    // These are references into the fakes, so clearing one between cases clears the fake's own
    // record.
    std::vector<bool>& pathRequests = wallpaper.PathRequests;
    std::vector<desktoptest::FakeDesktopWallpaper::Rebuild>& rebuilds = wallpaper.Builds;
    std::vector<desktoptest::FakeClickTarget::Shown>& shown = target.ShownDays;
    int& broughtToFront = target.BroughtToFront;
};

TEST_F(DesktopClickTest, SingleClicksOnTheArrowsPageAlsoWhileModal)
{
    struct Case
    {
        const char* what;
        int year, month, x, y;
        int wantYear, wantMonth;
        bool paged;
    };
    // Corners such as (135, 170) and (685, 150) prove that the bounds are included, while x = 117
    // falls between arrows ending at 115 and starting at 120. Paging back from January 2017 must
    // carry into the year and give December 2016.
    const Case cases[] = {
        {"previous year", 2017, 1, 100, 150, 2016, 1, true},
        {"previous month across the year", 2017, 1, 135, 170, 2016, 12, true},
        {"previous month", 2017, 6, 128, 160, 2017, 5, true},
        {"next year", 2016, 12, 720, 170, 2017, 12, true},
        {"next month across the year", 2016, 12, 685, 150, 2017, 1, true},
        {"next month", 2016, 6, 700, 160, 2016, 7, true},
        {"between two arrows", 2016, 6, 117, 160, 2016, 6, false},
        {"just beside an arrow", 2016, 6, 721, 160, 2016, 6, false},
        {"on a day", 2016, 6, 150, 230, 2016, 6, false},
    };
    for (bool modal : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (modal ? ", modal" : ""));
            SetModalActive(modal);
            // The month shown is shared by all cases and changed by paging, so each case sets it
            // anew. Day 17 makes the reset to 1 visible.
            month.Year = uint16_t(c.year), month.Month = uint16_t(c.month), month.Day = 17;
            pathRequests.clear();
            rebuilds.clear();
            DesktopClick(false, c.x, c.y);
            EXPECT_EQ(month.Year, c.wantYear);
            EXPECT_EQ(month.Month, c.wantMonth);
            EXPECT_EQ(month.Day, c.paged ? 1 : 17);
            if (c.paged) {
                // Rebuilt with the saved picture, the calendar drawn, no repeat.
                EXPECT_EQ(pathRequests, std::vector<bool>{false});
                // Fatal on purpose: the lines below index the first element.
                ASSERT_EQ(rebuilds.size(), 1u);
                EXPECT_EQ(rebuilds[0].path, "/pictures/saved.jpg");
                EXPECT_TRUE(rebuilds[0].drawCalendar);
                EXPECT_FALSE(rebuilds[0].repeatWhenNoPicture);
            } else {
                EXPECT_TRUE(rebuilds.empty());
            }
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(broughtToFront, 0);
        }
    }
}

TEST_F(DesktopClickTest, DoubleClickOnADayListsItOrOnlyBringsTheProgramToTheFrontWhileModal)
{
    struct Case
    {
        const char* what;
        int x, y;
        bool onDay;
        int column, row;
        TDateTime day;
    };
    // A cell's day is 26 February plus 7 * row + column. (470, 230) lies in column 4 (460..540),
    // giving 1 March in the leap year 2024; the last cell is 41 days on, 7 April. x = 185 falls in
    // the gap 180..190, y = 265 in the gap 260..270.
    const Case cases[] = {
        {"first cell, top-left corner", 100, 200, true, 0, 0, TDateTime::FromDate(2024, 2, 26)},
        {"first of the month", 470, 230, true, 4, 0, TDateTime::FromDate(2024, 3, 1)},
        {"last cell, bottom-right corner", 720, 610, true, 6, 5, TDateTime::FromDate(2024, 4, 7)},
        {"gap between two columns", 185, 230, false, -1, -1, {}},
        {"gap between two rows", 150, 265, false, -1, -1, {}},
        {"right of the grid", 721, 230, false, -1, -1, {}},
        {"on an arrow", 110, 160, false, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        broughtToFront = 0;
        DesktopClick(true, c.x, c.y);
        if (c.onDay) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].column, c.column);
            EXPECT_EQ(shown[0].row, c.row);
            EXPECT_EQ(shown[0].day, c.day);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(broughtToFront, 0);

        // The same point is clicked again with the flag set. The place no longer matters: even a
        // gap or an arrow brings the program to the front, once, and no day is listed.
        SetModalActive(true);
        shown.clear();
        DesktopClick(true, c.x, c.y);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(broughtToFront, 1);
        SetModalActive(false);
    }
    // A double click never pages by itself: its first release did.
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_EQ(month.Month, 3);
}

// Where the desktop paints its own background over the calendar, nothing of
// it is where it was drawn: no click pages, lists a day or brings the
// program to the front.
TEST_F(DesktopClickTest, WhereTheDesktopHidesTheCalendarNoClickIsAnswered)
{
    // This flag has to win over the modal rule too, which otherwise answers a double click at any
    // point.
    DesktopCalendar().HiddenByDesktop = true;
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        SetModalActive(modal);
        // In turn: the next-month arrow, the previous-year arrow, the cell of 1 March and a point
        // off the calendar. Nothing is reset between clicks, so the checks after the loops cover
        // all sixteen.
        for (const QPoint& p : {QPoint(700, 160), QPoint(110, 160), QPoint(470, 230), QPoint(900, 700)}) {
            DesktopClick(false, p.x(), p.y());
            DesktopClick(true, p.x(), p.y());
        }
    }
    EXPECT_EQ(month.Year, 2024);
    EXPECT_EQ(month.Month, 3);
    EXPECT_EQ(month.Day, 17);
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(broughtToFront, 0);
}

TEST_F(DesktopClickTest, WithoutX11NoClickIsAccepted)
{
    TDesktopClickReceiver receiver;
    // Two releases on the next-month arrow and two on a day, as the hook posts them.
    for (int i = 0; i < 2; ++i) QCoreApplication::postEvent(&receiver, new DesktopClickEvent(690, 160, 1000 + i));
    // Each pair shares a point and is 1 ms apart, so accepted releases would page or make a double
    // click. Qt owns a posted event and deletes it after delivery.
    for (int i = 0; i < 2; ++i) QCoreApplication::postEvent(&receiver, new DesktopClickEvent(150, 230, 2000 + i));
    // Delivers the events at once on this thread; without it they would still be queued and the
    // checks below would prove nothing.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_FALSE(IsDesktopClickAt(690, 160));
    EXPECT_EQ(month.Month, 3);
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_TRUE(shown.empty());
    // Zero and -1 are the values of a tracker that has recorded nothing, since any recorded
    // release sets the count to 1 or 2.
    EXPECT_EQ(receiver.LastClick.LastClickCount, 0);
    EXPECT_EQ(receiver.LastClick.LastClickX, -1);
}

// A hook thread that cannot set up (no X server at that name) and the
// receiver that owns it.
class HookFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the hook starts, so the tests compare against a baseline and not an
        // absolute number of threads.
        m_alive = TMyThread::AliveCount();
        m_owner = std::make_unique<QObject>();
        // The owner is the parent and deletes the receiver, so this plain pointer must not be used
        // once the owner is reset.
        m_receiver = new TDesktopClickReceiver(m_owner.get(), MouseRecordConfig{":65000"});
        m_receiver->StartMouseHook();
        ASSERT_NE(MouseHookThread, nullptr);
        // Waiting for the run to end makes the failure settled before a test starts, leaving
        // nothing to timing.
        ASSERT_TRUE(MouseHookThread->wait(WaitMs));
        ASSERT_TRUE(MouseHookThread->HookFailed());
    }
    void TearDown() override
    {
        // Does nothing if the test has already reset the owner. Otherwise it removes the program's
        // single receiver, so that the next SetUp can create its own.
        m_owner.reset();
        SetModalActive(false);
    }

    int m_alive = 0;
    std::unique_ptr<QObject> m_owner;
    TDesktopClickReceiver* m_receiver = nullptr;
};

TEST_F(HookFailureTest, TheWatchdogTellsOnceAndStops)
{
    for (bool modalBefore : {false, true}) {
        SCOPED_TRACE(modalBefore ? "ModalActive already set" : "ModalActive clear");
        // The first round leaves the watchdog disarmed and the failure noted; without this the
        // second round could not switch it on. The failed thread itself stays, so its failure is
        // found again.
        m_receiver->HookWatchdogArmed = true;
        m_receiver->HookFailed = false;
        m_receiver->SwitchOnHookWatchdog();
        EXPECT_TRUE(m_receiver->HookWatchdogTimer.isActive());
        EXPECT_EQ(m_receiver->HookWatchdogTimer.interval(), 1000);
        SetModalActive(modalBefore);

        MessageAnswerer answerer;
        // Ticks are called directly instead of waiting for the one-second timer. The first shows
        // the message and disarms; the other two must stay silent.
        for (int tick = 0; tick < 3; ++tick) m_receiver->checkMouseHook();
        ASSERT_EQ(answerer.Shown().size(), 1);
        EXPECT_EQ(answerer.Shown()[0].text,
                  "Unable to monitor mouse activity. The Calendar on your desktop won't respond to mouse clicks. "
                  "Please configure your antivirus software.");
        EXPECT_TRUE(m_receiver->HookFailed);
        EXPECT_FALSE(m_receiver->HookWatchdogArmed);
        EXPECT_FALSE(m_receiver->HookWatchdogTimer.isActive());
        // Held by the guarded rule: a flag set by someone else stays set.
        EXPECT_EQ(ModalActive(), modalBefore);
        // The failed thread is kept, not replaced.
        EXPECT_EQ(TMyThread::AliveCount(), m_alive + 1);
        // A disarmed watchdog is not switched on again.
        m_receiver->SwitchOnHookWatchdog();
        EXPECT_FALSE(m_receiver->HookWatchdogTimer.isActive());
    }
}

TEST_F(HookFailureTest, DestroyingTheOwnerEndsTheHook)
{
    EXPECT_EQ(DesktopClickReceiver, m_receiver);
    EXPECT_EQ(EnsureDesktopClickReceiver(nullptr), m_receiver); // one per program
    // The thread's run ended in SetUp, yet it still counts: the count drops only when the thread
    // object is destroyed with its receiver.
    EXPECT_EQ(TMyThread::AliveCount(), m_alive + 1);
    m_owner.reset();
    // From here on only the globals and the count are checked, because the receiver is gone. Both
    // globals must be null, or later code would reach deleted objects through them.
    EXPECT_EQ(MouseHookThread, nullptr);
    EXPECT_EQ(DesktopClickReceiver, nullptr);
    EXPECT_EQ(TMyThread::AliveCount(), m_alive);
}

} // namespace
