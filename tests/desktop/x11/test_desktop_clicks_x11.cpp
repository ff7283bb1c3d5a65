// Desktop clicks on a real X server, from the hook thread to the calendar:
// clicks are made with xdotool as a person's would come. The program runs on
// an Xvfb server of its own, started before the test main opens Qt's
// connection, so that pointer events of other tests sharing a display cannot
// reach this hook and Qt sees the same screen that xdotool clicks on.
#include "app/frame/ModalActive.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopTestSupport.h"
#include "desktop/DesktopClickReceiver.h"
#include "platform/desktop/WallpaperBackend.h"
#include "platform/desktop/SessionTestSupport.h"
#include "support/PrivateXServer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>


// X headers last: their macros (None, Bool, Status...) must not meet Qt's.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

constexpr int WaitMs = 10000; // an upper bound for an event to arrive, not a speed check
// The GNOME Shell draws in software here and animates what it does to a
// window: on a busy machine that takes tens of seconds.
constexpr int ShellWaitMs = 90000;

// The private server, started before the test main opens Qt's connection.
testsupport::PrivateXServer s_server("1024x768x24");

Display* qtDisplay()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// March 2024, Monday first, laid out on the screen as a rendered wallpaper
// leaves it: cell (0, 0) is Monday 26 February at (100, 200), cells are
// 80 x 60 with 10 pixels between them, the arrows lie above the grid.
class DesktopClicksX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(s_server.name().empty()) << "Xvfb did not start";
        ASSERT_NE(qtDisplay(), nullptr) << "Qt is not on X11";
        m_interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

        TDesktopCalendar& calendar = DesktopCalendar();
        month.Year = 2024, month.Month = 3, month.Day = 1;
        month.WeekStartsOnSunday = false;
        calendar.Grid = {200, 100, 60, 80, 10}; // top, left, cell height, cell width, spacing
        calendar.Arrows = {{100, 150, 115, 170}, {120, 150, 135, 170}, {705, 150, 720, 170}, {685, 150, 700, 170}};
        calendar.Wallpaper = &wallpaper;
        calendar.ClickTarget = &target;
        // Generous, so that a loaded machine cannot split a pair made by
        // xdotool; the interval itself is the offscreen tests' matter.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000);

        m_alive = TMyThread::AliveCount();
        m_owner = std::make_unique<QObject>();
        receiver = EnsureDesktopClickReceiver(m_owner.get());
        ASSERT_EQ(receiver->parent(), m_owner.get());
        receiver->StartMouseHook();
        waitForRecording();
    }
    void TearDown() override
    {
        m_owner.reset();
        EXPECT_EQ(MouseHookThread, nullptr);
        EXPECT_EQ(DesktopClickReceiver, nullptr);
        EXPECT_EQ(TMyThread::AliveCount(), m_alive);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_interval);
        SetModalActive(false);
    }

    static void waitForRecording()
    {
        ASSERT_NE(MouseHookThread, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return MouseHookThread->IsRecording() || MouseHookThread->HookFailed(); },
                                    WaitMs));
        ASSERT_FALSE(MouseHookThread->HookFailed()) << MouseHookThread->FailureReason().toStdString();
    }

    // Runs xdotool on the private server, e.g. {"mousemove", "10", "20", "click", "1"}.
    static void xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForFinished(WaitMs)) << "xdotool did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    static QStringList clickAt(int x, int y, int times = 1)
    {
        QStringList arguments{"mousemove", QString::number(x), QString::number(y)};
        for (int i = 0; i < times; ++i) arguments << "click" << "1";
        return arguments;
    }

    // Runs the clicks, then one more on a bare spot of the desktop, and waits
    // until that one was handled: everything before it has been too. The
    // spot alternates, so that it never pairs with the previous one.
    void clickAndSettle(const QStringList& clicks)
    {
        m_markerDown = !m_markerDown;
        const int x = 1000, y = m_markerDown ? 740 : 700;
        xdotool(clicks + clickAt(x, y));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return receiver->LastClick.LastClickX == x && receiver->LastClick.LastClickY == y; }, WaitMs))
            << "the last click was not handled";
    }

    // A wallpaper pipeline that only counts its builds.
    struct CountingWallpaper : IDesktopWallpaper
    {
        int builds = 0;
        QString BackgroundPicturePath(bool) override { return QString(); }
        void Build(const QString&, bool, bool) override { ++builds; }
    };

    TDesktopClickReceiver* receiver = nullptr;
    desktoptest::ScopedDesktopCalendar scoped; // the program's calendar is this test's
    TDesktopMonthState& month = DesktopCalendar().Shown;
    CountingWallpaper wallpaper;
    desktoptest::FakeClickTarget target;
    std::vector<desktoptest::FakeClickTarget::Shown>& shown = target.ShownDays;
    int& rebuilds = wallpaper.builds;
    int& broughtToFront = target.BroughtToFront;

private:
    int m_interval = 0;
    int m_alive = 0;
    std::unique_ptr<QObject> m_owner;
    bool m_markerDown = false;
};

TEST_F(DesktopClicksX11, ClicksOnTheDesktopReachTheHandlerAtTheirPoint)
{
    struct Point
    {
        int x, y;
    };
    const Point points[] = {{10, 20}, {500, 300}, {1023, 767}, {0, 0}, {150, 230}};
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        xdotool(clickAt(p.x, p.y));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return receiver->LastClick.LastClickX == p.x && receiver->LastClick.LastClickY == p.y; }, WaitMs));
        EXPECT_EQ(receiver->LastClick.LastClickCount, 1);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopClicksX11, TwoQuickClicksAtOnePointMakeOneDoubleClick)
{
    struct Case
    {
        int x, y;
        int column, row;
        TDateTime day;
    };
    const Case cases[] = {
        {100, 200, 0, 0, TDateTime::FromDate(2024, 2, 26)},
        {470, 230, 4, 0, TDateTime::FromDate(2024, 3, 1)},
        {425, 300, 3, 1, TDateTime::FromDate(2024, 3, 7)},
        {720, 610, 6, 5, TDateTime::FromDate(2024, 4, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        shown.clear();
        clickAndSettle(clickAt(c.x, c.y, 2));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].column, c.column);
        EXPECT_EQ(shown[0].row, c.row);
        EXPECT_EQ(shown[0].day, c.day);
    }
    // Three clicks: the third one is single again.
    shown.clear();
    clickAndSettle(clickAt(470, 230, 3));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(broughtToFront, 0);
}

TEST_F(DesktopClicksX11, ClicksAtDifferentPointsMakeNoDoubleClick)
{
    clickAndSettle(clickAt(470, 230) + clickAt(471, 230));
    clickAndSettle(clickAt(470, 230) + clickAt(470, 231));
    clickAndSettle(clickAt(470, 230) + clickAt(150, 230));
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopClicksX11, ClicksOnOtherWindowsAreNotAccepted)
{
    // A Qt window over the previous-month arrow and the second column, and a
    // bare X window over the next-month arrow and the last column.
    QWidget widget;
    widget.setGeometry(110, 140, 190, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, WaitMs));
    Display* display = qtDisplay();
    const Window bare = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 140, 200, 200, 0, 0, 0);
    XMapWindow(display, bare);
    XSync(display, False);

    struct Case
    {
        const char* what;
        QStringList clicks;
    };
    const Case cases[] = {
        {"double click on a day under the Qt window", clickAt(200, 230, 2)},
        {"arrow under the Qt window", clickAt(128, 160)},
        {"double click on a day under the bare window", clickAt(700, 300, 2)},
        {"arrow under the bare window", clickAt(690, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickAndSettle(c.clicks);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(month.Month, 3);
        EXPECT_EQ(rebuilds, 0);
    }

    // A click on a window between two desktop clicks does not break the pair.
    clickAndSettle(clickAt(470, 230) + clickAt(200, 230) + clickAt(700, 300) + clickAt(470, 230));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].day, TDateTime::FromDate(2024, 3, 1));

    XDestroyWindow(display, bare);
    XSync(display, False);
}

TEST_F(DesktopClicksX11, ArrowsPageMonthAndYear)
{
    struct Case
    {
        const char* what;
        int x, y, clicks;
        int wantYear, wantMonth;
    };
    const Case cases[] = {
        {"previous month", 128, 160, 1, 2024, 2},
        {"previous year", 108, 160, 1, 2023, 2},
        {"next month", 690, 160, 1, 2023, 3},
        {"next year", 710, 160, 1, 2024, 3},
        {"double click on next month: two steps", 690, 160, 2, 2024, 5},
    };
    int wantRebuilds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickAndSettle(clickAt(c.x, c.y, c.clicks));
        wantRebuilds += c.clicks;
        EXPECT_EQ(month.Year, c.wantYear);
        EXPECT_EQ(month.Month, c.wantMonth);
        EXPECT_EQ(rebuilds, wantRebuilds);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopClicksX11, WhileModalADoubleClickOnlyBringsTheProgramToTheFront)
{
    SetModalActive(true);
    clickAndSettle(clickAt(470, 230, 2));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(broughtToFront, 1);
    // The arrows still page.
    clickAndSettle(clickAt(690, 160));
    EXPECT_EQ(month.Month, 4);
    EXPECT_EQ(rebuilds, 1);
    SetModalActive(false);
    clickAndSettle(clickAt(470, 230, 2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].day, TDateTime::FromDate(2024, 4, 5)); // April's grid now
    EXPECT_EQ(broughtToFront, 1);
}

// LXQt, as its file manager draws the desktop: a window of the desktop's type
// over the whole screen, which no backend reaches, so the program has said it
// cannot show the calendar. Clicks on that window are the desktop's, yet none
// is answered: a double click on the empty desktop lists no day, an arrow
// pages nothing, also while a modal window is up.
TEST_F(DesktopClicksX11, WhereTheDesktopHidesTheCalendarNoClickIsAnswered)
{
    Display* display = qtDisplay();
    const Window desktop = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1024, 768, 0, 0, 0);
    const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, desktop, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&desktopType), 1);
    XMapWindow(display, desktop);
    XSync(display, False);
    const QByteArray desktopName = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "LXQt");
    // As the start decides it.
    DesktopCalendar().HiddenByDesktop = ChooseWallpaperBackend(CurrentDesktopSession()).desktopNotReached;
    qputenv("XDG_CURRENT_DESKTOP", desktopName);
    EXPECT_TRUE(DesktopCalendar().HiddenByDesktop);

    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        SetModalActive(modal);
        clickAndSettle(clickAt(470, 230, 2) + clickAt(900, 600, 2) + clickAt(690, 160));
        EXPECT_EQ(receiver->LastClick.LastClickCount, 1); // accepted: the desktop's own window
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(broughtToFront, 0);
    EXPECT_EQ(month.Month, 3);
    EXPECT_EQ(rebuilds, 0);

    XDestroyWindow(display, desktop);
    XSync(display, False);
}

TEST_F(DesktopClicksX11, ARestartedHookKeepsReportingClicks)
{
    const int alive = TMyThread::AliveCount();
    const QPointer<TMyThread> before = MouseHookThread;
    receiver->RestartMouseHook();
    EXPECT_TRUE(before.isNull()); // stopped and deleted
    EXPECT_EQ(TMyThread::AliveCount(), alive);
    waitForRecording();
    clickAndSettle(clickAt(470, 230, 2));
    EXPECT_EQ(shown.size(), 1u);
}

// Under the GNOME Shell (Debian's gnome-shell as the X11 window manager and
// compositor, on the test's bus, with a second private bus as the system
// bus): the shell keeps an input-only guard window over the root window, and
// a real click on the desktop calendar's next-month arrow still pages the
// month.
class GnomeShellClicks : public DesktopClicksX11
{
protected:
    void SetUp() override
    {
        if (sessiontest::GnomeShell::Program().isEmpty())
            GTEST_SKIP() << "the GNOME Shell is not installed (Debian package gnome-shell)";
        ASSERT_FALSE(s_server.name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus (run inside dbus-run-session)";
        // The shell opens with its overview and animates it away, or keeps
        // it open: it is closed whenever the shell shows it (on a busy
        // machine a single request could come before it opened). The
        // clicks start once the shell itself says the overview is closed and
        // its guard window lies over the desktop, however long that takes.
        const QString why = m_shell.start(m_home.path(), sessiontest::DesktopProgramEnvironment(m_home.path()),
                                          QStringLiteral(MORVANTA_TEST_BUS_CONFIG), 120000);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                if (OverviewActive().value_or(false)) sessiontest::GnomeShell::CloseOverview();
                return OverviewActive() == false && InputOnlyWindowAt(690, 160);
            },
            ShellWaitMs))
            << "the shell's overview did not close, or no guard window of the shell lies over the desktop "
            << "(overview " << (OverviewActive() ? (*OverviewActive() ? "open" : "closed") : "unknown")
            << ", guard window " << (InputOnlyWindowAt(690, 160) ? "there" : "missing") << ")";
        m_hooked = true;
        DesktopClicksX11::SetUp();
    }
    void TearDown() override
    {
        if (m_hooked) DesktopClicksX11::TearDown();
        m_shell.stop();
    }

    static std::optional<bool> OverviewActive() { return sessiontest::GnomeShell::OverviewActive(); }

    // The window on top at the point is input-only, as the shell's guard is.
    static bool InputOnlyWindowAt(int x, int y)
    {
        Display* display = qtDisplay();
        int childX = 0, childY = 0;
        Window window = 0;
        XWindowAttributes attributes;
        return XTranslateCoordinates(display, DefaultRootWindow(display), DefaultRootWindow(display), x, y, &childX,
                                     &childY, &window) &&
               window != 0 && XGetWindowAttributes(display, window, &attributes) && attributes.c_class == InputOnly;
    }

    // Beneath the window on top at the point lies a minimized window, still
    // mapped, as the shell keeps them.
    static bool IconicWindowAt(int x, int y)
    {
        Display* display = qtDisplay();
        const Window root = DefaultRootWindow(display);
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || x < a.x ||
                y < a.y || x >= a.x + a.width || y >= a.y + a.height)
                continue;
            Window* inner = nullptr;
            unsigned innerCount = 0;
            if (!XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount)) continue;
            for (unsigned j = 0; j < innerCount && !found; ++j) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, rest = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, inner[j], wmState, 0, 1, False, wmState, &type, &format, &items,
                                       &rest, &data) == Success && data) {
                    found = items == 1 && *reinterpret_cast<const long*>(data) == IconicState;
                    XFree(data);
                }
            }
            if (inner) XFree(inner);
        }
        if (children) XFree(children);
        return found;
    }

private:
    QTemporaryDir m_home;
    sessiontest::GnomeShell m_shell;
    bool m_hooked = false;
};

TEST_F(GnomeShellClicks, TheNextMonthArrowPagesTheMonth)
{
    EXPECT_TRUE(InputOnlyWindowAt(690, 160));
    clickAndSettle(clickAt(690, 160));
    EXPECT_EQ(month.Year, 2024);
    EXPECT_EQ(month.Month, 4);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(shown.empty());
}

// An application window over the arrow takes the click; minimized, the shell
// keeps it mapped beneath its guard window, and the arrow pages again.
TEST_F(GnomeShellClicks, AWindowOverTheArrowTakesTheClickUntilMinimized)
{
    QWidget widget;
    widget.setWindowTitle(QStringLiteral("over the arrow"));
    widget.resize(300, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, ShellWaitMs));
    widget.move(600, 100);
    // Qt knows its new place before the shell has moved it there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !InputOnlyWindowAt(690, 160); }, ShellWaitMs))
        << "the shell placed the window elsewhere";
    clickAndSettle(clickAt(690, 160));
    EXPECT_EQ(month.Month, 3) << "a click on the window paged the month";

    widget.showMinimized();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return InputOnlyWindowAt(690, 160) && IconicWindowAt(690, 160); }, ShellWaitMs))
        << "the shell did not keep the minimized window beneath its guard";
    clickAndSettle(clickAt(690, 160));
    EXPECT_EQ(month.Month, 4);
    EXPECT_EQ(rebuilds, 1);
}

} // namespace
