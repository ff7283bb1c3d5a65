// The main window's life beside its content: the tray click rules, hiding to
// the notification area (or minimising where there is none) and coming back
// with the saved height, the housekeeping tick over a pinned clock, the
// rebuild decision after display changes, the queued in-grid edit and exit
// requests from outside with open entry editors.
#include "desktop/WallpaperTestSupport.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/DisplayWatch.h"
#include "mainwindow/Housekeeping.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "mainwindow/TrayIcon.h"
#include "app/frame/ModalActive.h"
#include "desktop/DesktopClickReceiver.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace mainwindowtest;
using wallpapertest::FakeWallpaperBackend;
using wallpapertest::Monitor;

// --- Tray clicks ----------------------------------------------------------------

TEST(TrayClickRules, WhatAReleasedButtonDoes)
{
    using B = TTrayButton;
    using S = TWindowShowState;
    using A = TTrayAction;
    // The expected action depends on four inputs at once, so each row spells them all out in the
    // order the call below passes them.
    struct Case
    {
        B button;
        bool modal, running;
        S state;
        A expected;
    };
    // The two buttons rank the flags differently. For a left click a running command wins over a
    // modal window, so modal and running together give Nothing. For a right click the running flag
    // does not count: without a modal window the menu opens, and with one the window comes forward
    // even while a command runs.
    const QList<Case> cases = {
        // Left: hide what is shown, open what is not; a modal window only comes forward.
        {B::Left, false, false, S::Visible, A::Hide},
        {B::Left, false, false, S::Minimized, A::Open},
        {B::Left, false, false, S::Hidden, A::Open},
        {B::Left, true, false, S::Visible, A::BringToFront},
        {B::Left, true, false, S::Minimized, A::BringToFront},
        {B::Left, true, false, S::Hidden, A::BringToFront},
        // A hide or open still running swallows left clicks, modal or not.
        {B::Left, false, true, S::Visible, A::Nothing},
        {B::Left, false, true, S::Minimized, A::Nothing},
        {B::Left, false, true, S::Hidden, A::Nothing},
        {B::Left, true, true, S::Visible, A::Nothing},
        {B::Left, true, true, S::Hidden, A::Nothing},
        // Right: the menu, never while a modal window is up.
        {B::Right, false, false, S::Visible, A::PopupMenu},
        {B::Right, false, false, S::Hidden, A::PopupMenu},
        {B::Right, false, true, S::Minimized, A::PopupMenu},
        {B::Right, true, false, S::Visible, A::BringToFront},
        {B::Right, true, true, S::Hidden, A::BringToFront},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << int(c.button) << " modal " << c.modal << " running "
                                        << c.running << " state " << int(c.state));
        // Nothing is opened or hidden here. The function only returns its decision, so these rules
        // are checked without a window or a notification area.
        EXPECT_EQ(TrayClickAction(c.button, c.modal, c.running, c.state), c.expected);
    }
}

TEST(TrayClickRules, CloseHideAndMinimiseWithAndWithoutATray)
{
    // The tray flag is the precondition for the other two. Either the Hide command or the option
    // is enough to choose hiding, but only where there is a tray to come back from.
    struct Case
    {
        bool fromHide, minimizeToTray, tray;
        TCloseAction expected;
    };
    const QList<Case> cases = {
        {false, false, true, TCloseAction::EndProgram},
        {true, false, true, TCloseAction::HideToTray},
        {false, true, true, TCloseAction::HideToTray},
        {true, true, true, TCloseAction::HideToTray},
        // Nothing could bring a hidden window back.
        {false, false, false, TCloseAction::EndProgram},
        {true, false, false, TCloseAction::EndProgram},
        {false, true, false, TCloseAction::EndProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromHide << c.minimizeToTray << c.tray);
        EXPECT_EQ(CloseAction(c.fromHide, c.minimizeToTray, c.tray), c.expected);
    }
    // The Hide command without a tray still has something to do: it minimises, which leaves the
    // window reachable. Closing in the same situation ends the program instead.
    EXPECT_EQ(HideCommandAction(true), THideAction::HideToTray);
    EXPECT_EQ(HideCommandAction(false), THideAction::Minimize);
    // Minimising goes to the tray only when both arguments hold, so each of them is switched off
    // once on its own.
    EXPECT_TRUE(MinimizeGoesToTray(true, true));
    EXPECT_FALSE(MinimizeGoesToTray(true, false));
    EXPECT_FALSE(MinimizeGoesToTray(false, true));
}

TEST(TrayIconPicture, EachDayHasItsOwnPicture)
{
    // Day 31 is drawn twice because two different days differing would prove little if the drawing
    // varied from call to call. QImage compares pixel contents, so the equality below shows that
    // the same day gives the same picture.
    const QImage first = DrawTrayDayImage(1), last = DrawTrayDayImage(31), again = DrawTrayDayImage(31);
    EXPECT_EQ(first.size(), QSize(32, 32));
    EXPECT_NE(first, last);
    EXPECT_EQ(last, again);
}

// --- The window ----------------------------------------------------------------------

// The main window with an options window before it (as at start-up), a fake
// desktop, a notification area that exists or not as the test says, and the
// end of the program recorded instead of done.
class WindowLifeTest : public MainWindowTest
{
protected:
    // The fakes go in before the options window, and before any test calls Open, so neither window
    // meets the real desktop or tray. The lambdas capture this fixture and read its fields when
    // they are called, which is why a test can change trayAvailable while the window is open.
    WindowLifeTest()
    {
        auto fake = std::make_unique<FakeWallpaperBackend>();
        // The raw pointer is taken before the move, because afterwards the unique_ptr is empty.
        // Ownership passes to the backend setter, and the fixture only keeps a way to look inside.
        desktop = fake.get();
        SetDesktopWallpaperBackend(std::move(fake));
        TTrayIcon::SetTrayAvailableForTesting([this] { return trayAvailable; });
        SetProgramEnderForTesting([this] { ++endRequests; });
        options = std::make_unique<TOptionsFrm>();
    }
    // The order matters. The main window closes first, while the options and the fakes it may
    // still use exist, and then the options go. Only after that are the hooks that capture this
    // fixture taken out, so that none of them can run on a destroyed object. The modal flag is
    // cleared last because a test that stopped early may have left it set.
    ~WindowLifeTest() override
    {
        Close();
        options.reset();
        SetProgramEnderForTesting({});
        TTrayIcon::SetTrayAvailableForTesting({});
        SetDesktopWallpaperBackend(nullptr);
        SetModalActive(false);
    }
    // A reference into the options window and not a copy, so an assignment in a test changes the
    // values held there without opening the dialog or pressing Apply.
    TOptionValues& values() { return options->Values; }

    // Must be set before Open when the test needs a window that starts without a tray. Setting it
    // later affects the next time the hook is asked.
    bool trayAvailable = true;
    // Counts the calls that would have ended the program. Tests that loop over cases set it back
    // to 0 for each row.
    int endRequests = 0;
    // Not owned. It points into the backend handed over in the constructor and must not be used
    // after the destructor has replaced that backend.
    FakeWallpaperBackend* desktop = nullptr;
    std::unique_ptr<TOptionsFrm> options;
};

TEST_F(WindowLifeTest, HideCommandAndTrayClicksKeepTheHeight)
{
    Open();
    ASSERT_TRUE(main->TrayIcon->IsShown());
    // The day comes from the clock the base fixture has pinned, not from the real date, so it can
    // be compared with a fixed number.
    EXPECT_EQ(main->TrayIcon->ShownDay(), 15);
    main->show();
    main->resize(main->width(), 470);
    main->hideToTrayAction->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(endRequests, 0);
    // The height is recorded at the moment of hiding, which is what the resize to 610 below puts
    // to the test.
    EXPECT_EQ(main->SavedHeight, 470);
    // The flag has to be down again once the command is done. Left clicks do nothing while a hide
    // or open runs, so a flag left up would make the click below be ignored.
    EXPECT_FALSE(main->TrayCommandRunning);

    main->resize(main->width(), 610); // while hidden
    main->HandleTrayClick(TTrayButton::Left);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isMinimized());
    // The saved 470 wins over the 610 set while the window was hidden, so a size change nobody saw
    // does not survive the way back.
    EXPECT_EQ(main->height(), 470);

    // Left click on the shown window hides it again.
    main->HandleTrayClick(TTrayButton::Left);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(endRequests, 0);
}

TEST_F(WindowLifeTest, CloseGoesToTheTrayOrEndsTheProgram)
{
    // Closing has two outcomes, and both leave the window invisible. What tells them apart is
    // whether the end of the program was requested.
    struct Case
    {
        const char* name;
        bool minimizeToTray, tray;
        bool ends;
    };
    const QList<Case> cases = {
        {"option off", false, true, true},
        {"option on", true, true, false},
        {"option on, no tray", true, false, true},
    };
    // One window serves all the rows. The option and the tray change after it was opened, so the
    // close has to look at their present state and not at what held at start-up.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endRequests = 0;
        values().MinimizeToTray = c.minimizeToTray;
        trayAvailable = c.tray;
        // The row before has left the window hidden, and a close can only be tried on a window
        // that is shown.
        main->show();
        main->close();
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(endRequests, c.ends ? 1 : 0);
    }
}

TEST_F(WindowLifeTest, MinimiseGoesToTheTrayOnlyWithTheOptionAndATray)
{
    // This option is MinimizeToTray2, a separate value from the MinimizeToTray that decides about
    // closing.
    struct Case
    {
        const char* name;
        bool minimizeToTray2, tray;
        bool hidden;
    };
    const QList<Case> cases = {
        {"option on", true, true, true},
        {"option off", false, true, false},
        {"option on, no tray", true, false, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        values().MinimizeToTray2 = c.minimizeToTray2;
        trayAvailable = c.tray;
        // Undoes the minimising or hiding of the row before, so that the next call is a real
        // change of window state.
        main->showNormal();
        main->showMinimized();
        // Lets the event loop run, so that a hide which follows the state change through an event
        // has happened before the window is looked at.
        QCoreApplication::processEvents();
        // Qt still reports a minimised window as visible. An invisible one here therefore means
        // that it was really hidden and not just minimised.
        EXPECT_EQ(!main->isVisible(), c.hidden);
        EXPECT_EQ(endRequests, 0);
        if (c.hidden) {
            // It comes back restored, not minimised.
            main->openProgramAction->trigger();
            EXPECT_TRUE(main->isVisible());
            EXPECT_FALSE(main->isMinimized());
        }
    }
}

TEST_F(WindowLifeTest, WithoutATrayHidingMinimises)
{
    // Set before Open, so the window finds no notification area from the beginning and its tray
    // icon is not shown.
    trayAvailable = false;
    Open();
    EXPECT_FALSE(main->TrayIcon->IsShown());
    main->show();
    main->hideToTrayAction->trigger();
    // Both checks are needed: visible together with minimised is the fallback, while a hidden
    // window would have no icon to bring it back.
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMinimized());
    EXPECT_EQ(endRequests, 0);
    main->HandleTrayClick(TTrayButton::Left); // the same show command a later start runs
    EXPECT_FALSE(main->isMinimized());
}

TEST_F(WindowLifeTest, ModalWindowsKeepTrayClicksFromOpeningAnything)
{
    Open();
    SetModalActive(true);
    main->HandleTrayClick(TTrayButton::Left);
    // The window has not been shown since Open. By the click rules a modal window turns the left
    // click into bringing to front, and that must not show the main window as a side effect.
    EXPECT_FALSE(main->isVisible());
    main->HandleTrayClick(TTrayButton::Right);
    EXPECT_FALSE(main->trayMenu->isVisible());
    SetModalActive(false);

    main->HandleTrayClick(TTrayButton::Right);
    EXPECT_TRUE(main->trayMenu->isVisible());
    QStringList items;
    // Entries are compared by object name, with a bar standing for a separator, so the order and
    // grouping are checked apart from the captions.
    for (QAction* a : main->trayMenu->actions()) items << (a->isSeparator() ? "|" : a->objectName());
    EXPECT_EQ(items, QStringList({"dxBarButtonOpenCalendar", "|", "dxBarButtonOptions", "|", "dxBarButtonGoToTodayTray",
                                  "dxBarButtonGoToDateTray", "|", "dxBarButtonExit"}));
    EXPECT_EQ(main->openProgramAction->text(), "Open Morvanta");
    // An open popup would outlast the test body, so it is closed here.
    main->trayMenu->close();
}

// --- Housekeeping ------------------------------------------------------------------

TDateTime At(int day, int h, int m, int s, int ms = 0) { return TDateTime::FromDateTime(2024, 5, day, h, m, s, ms); }

TEST(HousekeepingTick, StepsForWhatTheTickSees)
{
    // A hidden window, a due folder changer, the same day, a hook that has
    // not lost the cursor.
    auto base = [] {
        // Every row starts from this state, in which just one thing is due: the picture change,
        // whose time equals Now exactly. The last report is 10 seconds old, but the cursor is
        // where it was reported, so the watchdog stays quiet. OptionsWindowExists and
        // WatchdogActive keep their defaults, which have to be true for the rows that switch them
        // off to make a difference.
        THousekeepingInput in;
        in.Now = At(15, 12, 0, 0);
        in.CurrentDay = QDate(2024, 5, 15);
        in.BackgroundMode = 2;
        in.EnableRotation = true;
        in.ChangerTime = At(15, 12, 0, 0).ToOle();
        in.HookThreadRunning = true;
        in.Cursor = QPoint(100, 100);
        in.HookHasReported = true;
        in.LastMoveX = 100;
        in.LastMoveY = 100;
        in.LastMoveTime = At(15, 11, 59, 50);
        return in;
    };
    struct Case
    {
        const char* name;
        // Edits a fresh copy of the base input, so a row names only what differs from it and
        // cannot affect the next one.
        std::function<void(THousekeepingInput&)> change;
        THousekeepingSteps expected;
    };
    // The five flags stand in the order clock, picture, day, hook restart, hook failure report.
    // The rows below that write them out in braces rely on this order.
    const THousekeepingSteps changeOnly{false, true, false, false, false};
    const THousekeepingSteps nothing{};
    // A change time is due when it is not later than Now: 12:00:00.000 counts, 12:00:00.001 does
    // not. A missing options window suppresses everything, which is why that row also sets a
    // failed hook and still expects no step. Many rows switch rotation off so that the due picture
    // does not mix with the step they are about.
    const QList<Case> cases = {
        {"due changer", [](auto&) {}, changeOnly},
        {"no options window", [](auto& in) { in.OptionsWindowExists = false; in.HookFailed = true; }, nothing},
        {"visible window: clock", [](auto& in) { in.MainWindowVisible = true; }, {true, true, false, false, false}},
        {"changer busy", [](auto& in) { in.ChangerBusy = true; }, nothing},
        {"options dialog open", [](auto& in) { in.OptionsDialogVisible = true; }, nothing},
        {"single picture mode", [](auto& in) { in.BackgroundMode = 1; }, nothing},
        {"rotation off", [](auto& in) { in.EnableRotation = false; }, nothing},
        {"due a millisecond later", [](auto& in) { in.ChangerTime = At(15, 12, 0, 0, 1).ToOle(); }, nothing},
        {"change time not set", [](auto& in) { in.ChangerTime = -700000.0; }, changeOnly},
        {"first tick after midnight",
         [](auto& in) {
             in.EnableRotation = false;
             in.CurrentDay = QDate(2024, 5, 14);
             in.Now = At(15, 0, 0, 0);
             // Moved along with Now, as the base report time of 11:59:50 would otherwise lie ahead
             // of this midnight tick.
             in.LastMoveTime = in.Now;
         },
         {false, false, true, false, false}},
        {"last tick before midnight",
         [](auto& in) {
             in.EnableRotation = false;
             in.Now = At(15, 23, 59, 59, 999);
             in.LastMoveTime = in.Now;
         },
         nothing},
        {"resumed days later", [](auto& in) { in.EnableRotation = false; in.CurrentDay = QDate(2024, 5, 2); },
         {false, false, true, false, false}},
        // Watchdog: strictly more than 10 pixels, strictly older than 3 seconds.
        {"cursor 10 pixels away, old report", [](auto& in) { in.EnableRotation = false; in.Cursor = QPoint(110, 90); },
         nothing},
        {"cursor 11 pixels away, old report", [](auto& in) { in.EnableRotation = false; in.Cursor = QPoint(111, 100); },
         {false, false, false, true, false}},
        {"11 pixels vertically, report exactly 3 s old",
         [](auto& in) {
             // The cursor has moved from y 100 to y 89, which is 11 pixels and enough. The report
             // from 11:59:57 is exactly 3 seconds old at 12:00:00, which is not yet enough, so the
             // hook is left alone.
             in.EnableRotation = false;
             in.Cursor = QPoint(100, 89);
             in.LastMoveTime = At(15, 11, 59, 57);
         },
         nothing},
        {"11 pixels, report 3.001 s old",
         [](auto& in) {
             in.EnableRotation = false;
             in.Cursor = QPoint(100, 89);
             // One millisecond earlier than in the row before: the age is now 3.001 seconds, both
             // limits are passed and the restart is due.
             in.LastMoveTime = At(15, 11, 59, 56, 999);
         },
         {false, false, false, true, false}},
        {"no move ever reported",
         [](auto& in) {
             in.EnableRotation = false;
             in.Cursor = QPoint(500, 500);
             // Without a first report there is no position to compare with, so even a cursor 400
             // pixels away from the base values says nothing about a lost hook.
             in.HookHasReported = false;
             in.LastMoveTime = TDateTime();
         },
         nothing},
        {"cursor unreadable", [](auto& in) { in.EnableRotation = false; in.Cursor.reset(); }, nothing},
        {"no hook thread",
         [](auto& in) {
             in.EnableRotation = false;
             in.Cursor = QPoint(500, 500);
             in.HookThreadRunning = false;
         },
         nothing},
        {"hook failed", [](auto& in) { in.EnableRotation = false; in.HookFailed = true; },
         {false, false, false, false, true}},
        {"watchdog off after the report",
         [](auto& in) {
             in.EnableRotation = false;
             // Switches off both hook steps at once. The failed hook would otherwise be reported,
             // and the cursor 400 pixels off with a 10 second old report would ask for a restart.
             in.WatchdogActive = false;
             in.HookFailed = true;
             in.Cursor = QPoint(500, 500);
         },
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THousekeepingInput in = base();
        c.change(in);
        const THousekeepingSteps s = HousekeepingTick(in);
        // The steps are compared one by one, so a failure names the step that went wrong and the
        // trace above names the row.
        EXPECT_EQ(s.UpdateClock, c.expected.UpdateClock);
        EXPECT_EQ(s.ChangePicture, c.expected.ChangePicture);
        EXPECT_EQ(s.DayChanged, c.expected.DayChanged);
        EXPECT_EQ(s.RestartHook, c.expected.RestartHook);
        EXPECT_EQ(s.ReportHookFailure, c.expected.ReportHookFailure);
    }
}

TEST_F(WindowLifeTest, MidnightMovesEverythingThatShowsToday)
{
    values().AutoCheckUpdates = true;
    // With the last check dated today the update timer must not run after Open. That makes its
    // start after midnight attributable to the change of day.
    values().UpdateChecked = TDateTime::FromDate(2024, 5, 15); // checked today: no timer yet
    // Set before Open, so that the window takes the 15th as its current day and the later jump is
    // a real change of day.
    SetClockForTesting(At(15, 23, 59, 59));
    Open();
    EXPECT_FALSE(main->CheckUpdateTimer.isActive());
    main->hide();
    main->ReminderTimerTimer();
    EXPECT_EQ(main->CurrentDay, QDate(2024, 5, 15));
    // Taken after the first tick, so installs made while opening or by that tick are not counted
    // as the work of midnight.
    const int installs = desktop->Count("wallpaper");

    // One second past midnight, two seconds after the tick before. The next tick finds the clock's
    // date different from CurrentDay and moves on to the 16th.
    SetClockForTesting(At(16, 0, 0, 1));
    const QString timeBefore = main->timeLabel->text();
    main->ReminderTimerTimer();
    EXPECT_EQ(main->CurrentDay, QDate(2024, 5, 16));
    EXPECT_EQ(main->TrayIcon->ShownDay(), 16);
    // Only the end of the label is compared, in the locale's own short format, so the check does
    // not depend on the text before the date or on the language of the machine.
    EXPECT_TRUE(main->dateLabel->text().endsWith(QLocale().toString(QDate(2024, 5, 16), QLocale::ShortFormat)));
    EXPECT_EQ(main->timeLabel->text(), timeBefore); // hidden: the clock waits for FormShow
    EXPECT_GT(desktop->Count("wallpaper"), installs);     // today's frame moved on the wallpaper
    EXPECT_TRUE(main->CheckUpdateTimer.isActive());  // no check was made on the new day

    // Later ticks of the same day change nothing more.
    const int after = desktop->Count("wallpaper");
    SetClockForTesting(At(16, 0, 0, 2));
    main->ReminderTimerTimer();
    // The day was already taken over by the tick before, so a tick one second later must not
    // install the wallpaper again.
    EXPECT_EQ(desktop->Count("wallpaper"), after);

    // Only a visible window has its clock updated by the tick, so it is shown before the time
    // moves to 9:41.
    main->show();
    SetClockForTesting(At(16, 9, 41, 0));
    main->ReminderTimerTimer();
    EXPECT_TRUE(main->timeLabel->text().endsWith(QLocale().toString(QTime(9, 41), QLocale::ShortFormat)));
}

TEST_F(WindowLifeTest, HookFailureIsReportedOnceAndTheWatchdogStops)
{
    Open();
    TDesktopClickReceiver* hook = EnsureDesktopClickReceiver(main.get());
    // The failure is set directly on the receiver, since a real one cannot be brought about on
    // demand.
    hook->HookFailed = true;
    // Three ticks see the same failed hook. The first reports it and disarms the watchdog, which
    // keeps the other two quiet, so exactly one box is expected.
    for (int tick = 0; tick < 3; ++tick) main->ReminderTimerTimer();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.startsWith("Unable to monitor mouse activity."));
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    EXPECT_FALSE(hook->HookWatchdogArmed);
    EXPECT_FALSE(ModalActive()); // taken for the box only
}

// --- Display changes ---------------------------------------------------------------

TDisplaySnapshot OneMonitor(QSize size = {1920, 1080})
{
    TDisplaySnapshot s;
    s.Monitors = {Monitor(QRect(QPoint(0, 0), size), true, "A")};
    s.Style = WallpaperStyle::Stretch;
    // The same value as the chosen colour in the decision test and the background colour in the
    // watch tests, so an unchanged snapshot gives no reason for a rebuild.
    s.DesktopColor = 0x996633;
    return s;
}

TDisplaySnapshot TwoMonitors()
{
    TDisplaySnapshot s = OneMonitor();
    // Placed directly to the right of the first monitor, whose width is 1920, so the two form one
    // continuous desktop.
    s.Monitors << Monitor(QRect(1920, 0, 1280, 1024), false, "B");
    // GNOME reads our spanned (tiled over the desktop) wallpaper back as stretched.
    s.Style = WallpaperStyle::Stretch;
    return s;
}

TEST(DisplayRebuildDecision, RecordedAgainstCurrent)
{
    constexpr TColor chosen = 0x996633;
    struct Case
    {
        const char* name;
        TDisplaySnapshot recorded, current;
        TDisplayDecision expected;
    };
    // Takes the snapshot by value and returns the edited copy, so each row can state its one
    // difference inline.
    auto with = [](TDisplaySnapshot s, const std::function<void(TDisplaySnapshot&)>& f) {
        f(s);
        return s;
    };
    const TDisplayDecision none{};
    // The flags stand in the order count changed, monitors changed, rebuild. A changed count also
    // sets the other two, and changed monitors always bring a rebuild, while a rebuild alone means
    // that only the wallpaper, style or colour differs.
    const TDisplayDecision monitors{false, true, true};
    const TDisplayDecision count{true, true, true};
    const TDisplayDecision rebuild{false, false, true};
    // The position of a lone monitor does not matter, so moving it by 50 pixels gives nothing,
    // while moving one of two does count. For the wallpaper only the step from ours to not ours
    // counts. The colour is held against both the recorded and the chosen one: 0x000080 matches
    // neither and rebuilds, 0x010101 matches the record, and a return to 0x996633 matches the
    // choice.
    const QList<Case> cases = {
        {"nothing changed, one monitor", OneMonitor(), OneMonitor(), none},
        {"our spanned wallpaper reported back as stretch", TwoMonitors(), TwoMonitors(), none},
        {"second monitor plugged in", OneMonitor(), TwoMonitors(), count},
        {"second monitor unplugged", TwoMonitors(), OneMonitor(), count},
        {"resolution changed", OneMonitor(), OneMonitor({1280, 720}), monitors},
        {"single monitor moved only", OneMonitor(),
         with(OneMonitor(), [](auto& s) { s.Monitors[0].geometry.moveTo(50, 0); }), none},
        {"primary swapped", TwoMonitors(),
         with(TwoMonitors(), [](auto& s) { s.Monitors[0].primary = false; s.Monitors[1].primary = true; }), monitors},
        {"second monitor resized", TwoMonitors(),
         with(TwoMonitors(), [](auto& s) { s.Monitors[1].geometry.setSize({1920, 1200}); }), monitors},
        {"secondary moved to the left", TwoMonitors(),
         with(TwoMonitors(), [](auto& s) { s.Monitors[1].geometry.moveTo(-1280, 0); }), monitors},
        {"first monitor resized", TwoMonitors(),
         with(TwoMonitors(), [](auto& s) { s.Monitors[0].geometry.setSize({2560, 1440}); }), monitors},
        {"someone else's wallpaper", OneMonitor(), with(OneMonitor(), [](auto& s) { s.WallpaperIsOurs = false; }),
         rebuild},
        {"our wallpaper never took", with(OneMonitor(), [](auto& s) { s.WallpaperIsOurs = false; }),
         with(OneMonitor(), [](auto& s) { s.WallpaperIsOurs = false; }), none},
        {"style changed by someone else", OneMonitor(),
         with(OneMonitor(), [](auto& s) { s.Style = WallpaperStyle::Center; }), rebuild},
        {"colour changed by someone else", OneMonitor(),
         with(OneMonitor(), [](auto& s) { s.DesktopColor = 0x000080; }), rebuild},
        {"colour the desktop could not take stays as read",
         with(OneMonitor(), [](auto& s) { s.DesktopColor = 0x010101; }),
         with(OneMonitor(), [](auto& s) { s.DesktopColor = 0x010101; }), none},
        {"colour set back to the chosen one", with(OneMonitor(), [](auto& s) { s.DesktopColor = 0x010101; }),
         OneMonitor(), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDisplayDecision d = DisplayRebuildDecision(c.recorded, c.current, chosen);
        EXPECT_EQ(d.MonitorCountChanged, c.expected.MonitorCountChanged);
        EXPECT_EQ(d.MonitorsChanged, c.expected.MonitorsChanged);
        EXPECT_EQ(d.Rebuild, c.expected.Rebuild);
    }
}

// A desktop that reports our own two-monitor wallpaper back in its own terms.
TEST(DisplayWatch, OurOwnRebuildDoesNotComeBackAsAChange)
{
    // Plays the desktop for the whole test. The hooks below capture it by reference, so edits made
    // here show up in the watch's next reading, and the rebuild writes its result back into it.
    TDisplaySnapshot desktop = TwoMonitors();
    bool building = false;
    TDisplayWatch watch;
    watch.ReadDesktop = [&] { return desktop; };
    watch.WallpaperBuilding = [&] { return building; };
    watch.BackgroundColor = [] { return TColor(0x996633); };
    watch.Rebuild = [&](const TDisplayDecision&) {
        // We ask for a tiled picture over both monitors; the desktop calls it stretched.
        desktop.WallpaperIsOurs = true;
        desktop.Style = WallpaperStyle::Stretch;
        desktop.DesktopColor = 0x996633;
    };
    // Records the present desktop as the state to compare with. The hooks have to be in place
    // before this.
    watch.Start();
    EXPECT_FALSE(watch.DisplaySettingsChanged());

    desktop.WallpaperIsOurs = false; // another program's wallpaper
    desktop.Style = WallpaperStyle::Center;
    building = true; // ignored while a build runs
    EXPECT_FALSE(watch.DisplaySettingsChanged());
    // The look made during the build must not have recorded the foreign wallpaper, or this next
    // look would find no difference and the change would be lost.
    building = false;
    EXPECT_TRUE(watch.DisplaySettingsChanged());
    // Repeated looks show that the state after the rebuild has become the new record and the watch
    // does not keep answering its own work.
    for (int look = 0; look < 3; ++look) EXPECT_FALSE(watch.DisplaySettingsChanged());
    EXPECT_EQ(watch.RebuildCount(), 1);
}

// The user changes the settings behind ours while a rebuild writes (it had
// read them before): the desktop tells it, and the next look follows it
// instead of taking it for the rebuild's own doing.
TEST(DisplayWatch, AChangeToldWhileTheRebuildWroteIsFollowed)
{
    TDisplaySnapshot desktop = TwoMonitors();
    desktop.UserSettings = {QStringLiteral("first"), QStringLiteral("first")};
    bool building = false;
    std::function<void()> tell;
    std::vector<TDisplayDecision> rebuilds;
    TDisplayWatch watch;
    watch.ReadDesktop = [&] { return desktop; };
    watch.WallpaperBuilding = [&] { return building; };
    watch.BackgroundColor = [] { return TColor(0x996633); };
    // An empty hook, so that only changes of the user settings are told in this test.
    watch.WatchShownPicture = [](std::function<void()>) {};
    // Keeps the callback the watch hands over, which lets the test announce a change at a moment
    // of its choosing.
    watch.WatchUserSettings = [&](std::function<void()> changed) { tell = std::move(changed); };
    watch.Rebuild = [&](const TDisplayDecision& decision) {
        rebuilds.push_back(decision);
        // Only the first rebuild is disturbed. Without this return the second one would announce a
        // change as well and the test would not settle.
        if (rebuilds.size() > 1) return;
        // Stands for the time in which the rebuild writes. The settings become "third" and are
        // announced inside it, after the look that started the rebuild had read "second".
        building = true;
        desktop.UserSettings = {QStringLiteral("third"), QStringLiteral("third")};
        tell();
        EXPECT_FALSE(watch.DisplaySettingsChanged()); // not while the rebuild writes
        building = false;
    };
    watch.Start();
    ASSERT_TRUE(tell);

    desktop.UserSettings = {QStringLiteral("second"), QStringLiteral("second")};
    EXPECT_TRUE(watch.DisplaySettingsChanged());
    // The first look followed "second". This one has to find "third", although it arrived during
    // the rebuild and could have been recorded as part of its result.
    EXPECT_TRUE(watch.DisplaySettingsChanged());
    ASSERT_EQ(rebuilds.size(), 2u);
    // The decision also carries the reason, so the rebuild can tell a change of the user's own
    // background from a change of monitors.
    EXPECT_TRUE(rebuilds[1].UserBackgroundChanged);
    EXPECT_FALSE(watch.DisplaySettingsChanged());
    // A change told that a look has already followed brings no rebuild.
    tell();
    // Being told is not enough for a rebuild. The settings are still "third", which the last look
    // has already followed, so there is no difference to act on.
    EXPECT_FALSE(watch.DisplaySettingsChanged());
    EXPECT_EQ(watch.RebuildCount(), 2);
}

TEST_F(WindowLifeTest, ForeignWallpaperIsAdoptedAndOursPutBackOnce)
{
    Open();
    DesktopCalendar().MonitorList = nullptr;
    BuildDesktopWallpaper(QString(), true, false);
    ASSERT_TRUE(ProgramWallpaperInstalled());
    // Started again once our wallpaper is installed, so that this and not the desktop found at
    // opening is the state later looks compare with.
    main->DisplayWatch->Start();
    EXPECT_FALSE(main->DisplayWatch->DisplaySettingsChanged());

    const QString foreign = home.path("holiday.png");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The picture is a real file because the rebuild takes it over as the background of the
    // calendar, which is checked below through the stored path.
    ASSERT_TRUE(picture.save(foreign));
    desktop->wallpaper = foreign;
    desktop->style = WallpaperStyle::Center;
    EXPECT_TRUE(main->DisplayWatch->DisplaySettingsChanged());
    EXPECT_TRUE(ProgramWallpaperInstalled());
    // The foreign picture is not simply overwritten: it becomes the background picture, and the
    // program's wallpaper is installed over it.
    EXPECT_EQ(values().CalendarSettings.BackgroundPicturePath, foreign);
    EXPECT_FALSE(main->DisplayWatch->DisplaySettingsChanged());
    EXPECT_EQ(main->DisplayWatch->RebuildCount(), 1);
}

// --- Queued in-grid edits ---------------------------------------------------------------

TEST(GridEditQueue, AppliedAfterThePosterReturnsAndOnlyWithParameterOne)
{
    TGridEditQueue queue;
    QList<TEditAppGridValues> applied;
    // Collects what reaches the applier, so the test can see both when an edit arrives and what it
    // contains.
    queue.Applier = [&](const TEditAppGridValues& v) { applied << v; };
    TEditAppGridValues edit;
    edit.SaveChange = true;
    edit.DatabaseID = "42";
    edit.RecurrenceIndex = 3;
    edit.TitleChanged = true;
    edit.Title = "Renamed";
    edit.CategoriesChanged = true;
    edit.Categories = {"Work", "Home"};
    PostGridEdit(ApplyGridEditParam, edit);
    // Any parameter other than the apply one is still received and counted, but it does not reach
    // the applier. That is why two are received below and one is applied.
    PostGridEdit(2, edit);
    EXPECT_TRUE(applied.isEmpty()); // not inside the poster's call
    // The edits wait in the event queue until this point, so a poster can finish its own work
    // before the grid changes under it.
    QCoreApplication::processEvents();
    EXPECT_EQ(queue.Received(), 2);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].DatabaseID, "42");
    EXPECT_EQ(applied[0].RecurrenceIndex, 3);
    EXPECT_EQ(applied[0].Title, "Renamed");
    EXPECT_EQ(applied[0].Categories, QStringList({"Work", "Home"}));
}

TEST(GridEditQueue, AnEditForAQueueThatWentAwayIsDropped)
{
    auto queue = std::make_unique<TGridEditQueue>();
    int applied = 0;
    queue->Applier = [&](const TEditAppGridValues&) { ++applied; };
    PostGridEdit(ApplyGridEditParam, {});
    // The edit is still pending when its receiver is destroyed. Running the events afterwards must
    // neither apply it nor touch the queue that is gone.
    queue.reset();
    QCoreApplication::processEvents();
    PostGridEdit(ApplyGridEditParam, {}); // no queue at all
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, 0);
}

// --- Exit requests from outside -------------------------------------------------------

struct FakeOpenEditor : IOpenEntryEditor
{
    // Both flags are fixed per editor: whether it has something to save, and whether its user
    // answers the question with Cancel.
    FakeOpenEditor(bool changed, bool keepOpen = false) : changed(changed), keepOpen(keepOpen) {}
    QString EventID() const override { return {}; }
    QString SeriesID() const override { return {}; }
    int OccurrenceIndex() const override { return -1; }
    bool IsNewEntry() const override { return false; }
    bool DatesFollowRecurrence() const override { return false; }
    void BringToFront() override { ++raised; }
    void CloseWithoutSaving() override {}
    void ShowSubject(const QString&) override {}
    void TakeDates(TDateTime, TDateTime) override {}
    void ShowReminder(bool) override {}
    void BecomeStored(const QString&) override {}
    bool HasUnsavedChanges() const override { return changed; }
    // False stands for Cancel and stops the exit. The count goes up in either case, which shows
    // how far the round of questions got.
    bool AskToSaveChanges() override
    {
        ++asked;
        return !keepOpen;
    }
    void SaveChanges() override { ++saved; }

    bool changed, keepOpen;
    int raised = 0, asked = 0, saved = 0;
};

TEST_F(WindowLifeTest, ExitRequestsSettleEditorsWithChangesFirst)
{
    struct Case
    {
        const char* name;
        TExitRequest request;
        bool keepOpen; // the user answers Cancel for the first editor with changes
        bool ends;
        // Totals over the two editors with changes, the first and the second.
        int asked, saved;
    };
    // A message asks the user: both editors when answered, but only the first when that one
    // cancels, so the second is not bothered. SIGTERM and session end do not ask and save both
    // editors, so the Cancel set up for the first has no effect there. After a question
    // SaveChanges is not called by the exit.
    const QList<Case> cases = {
        {"exit message, answered", TExitRequest::Message, false, true, 2, 0},
        {"exit message, cancelled", TExitRequest::Message, true, false, 1, 0},
        {"SIGTERM", TExitRequest::Terminate, true, true, 0, 2},
        {"session end", TExitRequest::SessionEnd, true, true, 0, 2},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endRequests = 0;
        // The editors live only for this pass of the loop, while the list holds their addresses.
        // They must therefore be removed before the end of the row.
        FakeOpenEditor clean(false), first(true, c.keepOpen), second(true);
        main->OpenEditors.Add(&clean);
        main->OpenEditors.Add(&first);
        main->OpenEditors.Add(&second);
        EXPECT_EQ(main->ExitOnRequest(c.request), c.ends);
        EXPECT_EQ(endRequests, c.ends ? 1 : 0);
        EXPECT_EQ(first.asked + second.asked, c.asked);
        EXPECT_EQ(first.saved + second.saved, c.saved);
        // An editor without changes is passed over completely, neither asked nor saved, whatever
        // the kind of request.
        EXPECT_EQ(clean.asked + clean.saved, 0);
        main->OpenEditors.Remove(&clean);
        main->OpenEditors.Remove(&first);
        main->OpenEditors.Remove(&second);
    }
}

} // namespace
