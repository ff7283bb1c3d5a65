// The mouse-hook thread and the desktop test on a real X server. Each test
// program starts an Xvfb server of its own, so that pointer events made by
// other tests sharing a display cannot reach these hooks; clicks and moves are
// made with xdotool on that server, as a person's would come.
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/HookThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>

// X headers last: their macros (None, Bool, Status...) must not meet Qt's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int WaitMs = 10000; // an upper bound for an event to arrive, not a speed check

// An Xvfb server of this test program, started once for all its tests.
class PrivateServer
{
public:
    PrivateServer()
    {
        // Lock files keep display numbers apart only among programs that share
        // this /tmp; a server elsewhere on the machine may hold a number's
        // abstract socket, which clients try first. Such a number is skipped.
        const int first = 200 + int(QCoreApplication::applicationPid() % 500);
        for (int display = first; display < first + 50 && m_name.isEmpty(); ++display) {
            if (start(display)) m_name = ":" + QByteArray::number(display);
            else stop();
        }
    }
    ~PrivateServer() { stop(); }
    const QByteArray& name() const { return m_name; }

private:
    // Xvfb writes the display number once it accepts connections; what it
    // says before that tells whether every socket was its own.
    bool start(int display)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with this program, even when it crashes.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // Without -noreset the server resets whenever its last client leaves,
        // dropping the connections that arrive meanwhile; between two hooks
        // this test has no client on it.
        m_process.start("Xvfb", {":" + QString::number(display), "-displayfd", "1", "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"});
        if (!m_process.waitForStarted(WaitMs)) return false;
        QByteArray said;
        while (m_process.waitForReadyRead(WaitMs) || m_process.canReadLine()) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line == QByteArray::number(display)) return !said.contains("already running");
                said += line + '\n';
            }
        }
        return false;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        m_process.waitForFinished(WaitMs);
    }

    QProcess m_process;
    QByteArray m_name;
};

// Collects the clicks posted to it.
class ClickReceiver : public QObject
{
public:
    struct Click
    {
        int x;
        int y;
        quint32 time;
    };
    QList<Click> clicks;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != DesktopClickEvent::EventType()) return;
        const auto* click = static_cast<DesktopClickEvent*>(event);
        clicks.append({click->X(), click->Y(), click->Time()});
    }
};

int entriesIn(const char* folder)
{
    return int(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// Threads of this process that Qt named after the hook's class. A finished
// thread leaves the process's list a moment after wait() returns, so counts
// are taken once no hook thread is left in it.
int hookThreadsListed()
{
    int count = 0;
    const QDir tasks("/proc/self/task");
    for (const QString& task : tasks.entryList(QDir::NoDotAndDotDot | QDir::Dirs)) {
        QFile name(tasks.filePath(task + "/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == TMyThread::staticMetaObject.className())
            ++count;
    }
    return count;
}

class MouseHookTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new PrivateServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(s_server->name().isEmpty()) << "Xvfb did not start"; }

    static MouseRecordConfig config() { return {s_server->name()}; }

    // Runs xdotool on the test's server, e.g. {"mousemove", "10", "20", "click", "1"}.
    static void xdotool(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(s_server->name()));
        process.setProcessEnvironment(environment);
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForFinished(WaitMs)) << "xdotool did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // A started hook that already receives the server's events.
    std::unique_ptr<TMyThread> startHook()
    {
        auto hook = std::make_unique<TMyThread>(&receiver, config());
        hook->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hook->IsRecording() || hook->HookFailed(); }, WaitMs));
        EXPECT_FALSE(hook->HookFailed()) << hook->FailureReason().toStdString();
        return hook;
    }

    void waitForClicks(qsizetype count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.clicks.size() >= count; }, WaitMs))
            << "clicks received: " << receiver.clicks.size() << " of " << count;
    }

    static PrivateServer* s_server;
    ClickReceiver receiver;
};
PrivateServer* MouseHookTest::s_server = nullptr;

TEST_F(MouseHookTest, LeftClicksReachTheReceiverWithTheirPositionAndTime)
{
    struct Point
    {
        int x, y;
    };
    const Point points[] = {{10, 20}, {500, 300}, {1023, 767}, {0, 0}, {500, 300}};
    auto hook = startHook();
    for (const Point& p : points) {
        const qsizetype before = receiver.clicks.size();
        xdotool({"mousemove", QString::number(p.x), QString::number(p.y), "click", "1"});
        waitForClicks(before + 1);
        ASSERT_EQ(receiver.clicks.size(), before + 1);
        const ClickReceiver::Click& click = receiver.clicks.last();
        EXPECT_EQ(click.x, p.x);
        EXPECT_EQ(click.y, p.y);
        // The release is also the hook's last event: the click carries its time stamp.
        EXPECT_EQ(click.time, hook->LastMoveServerTime());
        if (before > 0) {
            EXPECT_GE(ServerTimeDiff(click.time, receiver.clicks[before - 1].time), 0);
        }
    }
}

TEST_F(MouseHookTest, OnlyAReleaseOfTheLeftButtonPosts)
{
    auto hook = startHook();
    // Button 1 pressed at one point and released at another, other buttons
    // clicked while it is held: only the release posts, where it happened.
    xdotool({"mousemove", "100", "100", "mousedown", "1"});
    xdotool({"mousemove", "200", "150"});
    for (const char* button : {"2", "3", "4", "5"}) xdotool({"click", button});
    xdotool({"mousemove", "300", "250", "mouseup", "1"});
    // A last left click marks the end: everything before it has been delivered.
    xdotool({"mousemove", "400", "350", "click", "1"});
    waitForClicks(2);
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.clicks.size(), 2);
    EXPECT_EQ(receiver.clicks[0].x, 300);
    EXPECT_EQ(receiver.clicks[0].y, 250);
    EXPECT_EQ(receiver.clicks[1].x, 400);
    EXPECT_EQ(receiver.clicks[1].y, 350);
}

TEST_F(MouseHookTest, MovesUpdateTheLastPositionAndTime)
{
    auto hook = startHook();
    EXPECT_FALSE(hook->HasReported());
    EXPECT_EQ(hook->LastMoveX(), -1);
    EXPECT_EQ(hook->LastMoveY(), -1);
    EXPECT_EQ(hook->LastMoveTime(), TDateTime());

    struct Move
    {
        int x, y;
        TDateTime clock;
    };
    const Move moves[] = {{100, 150, TDateTime::FromDateTime(2024, 3, 1, 10, 0, 0)},
                          {300, 50, TDateTime::FromDateTime(2024, 3, 1, 10, 0, 5)}};
    quint32 previousServerTime = 0;
    for (const Move& move : moves) {
        ScopedClock clock(move.clock);
        xdotool({"mousemove", QString::number(move.x), QString::number(move.y)});
        EXPECT_TRUE(QTest::qWaitFor([&] { return hook->LastMoveX() == move.x && hook->LastMoveY() == move.y; }, WaitMs));
        EXPECT_TRUE(hook->HasReported());
        EXPECT_EQ(hook->LastMoveTime(), move.clock);
        if (previousServerTime != 0) {
            EXPECT_GE(ServerTimeDiff(hook->LastMoveServerTime(), previousServerTime), 0);
        }
        previousServerTime = hook->LastMoveServerTime();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.clicks.isEmpty());
}

TEST_F(MouseHookTest, StartsAndStopsAHundredTimesWithoutLeaking)
{
    // One round first: Qt and Xlib set up some things once per process.
    auto first = startHook();
    ASSERT_EQ(hookThreadsListed(), 1); // the count below sees a hook's thread
    first.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return hookThreadsListed() == 0; }, WaitMs));
    const int files = entriesIn("/proc/self/fd");
    const int threads = entriesIn("/proc/self/task");
    const int hooks = TMyThread::AliveCount();

    for (int i = 0; i < 100; ++i) {
        auto hook = std::make_unique<TMyThread>(&receiver, config());
        switch (i % 3) {
        case 0: // stopped while recording
            hook->start();
            ASSERT_TRUE(QTest::qWaitFor([&] { return hook->IsRecording() || hook->HookFailed(); }, WaitMs))
                << "round " << i;
            ASSERT_FALSE(hook->HookFailed()) << "round " << i << ": " << hook->FailureReason().toStdString();
            break;
        case 1: // stopped at moments spread over its setting up
            hook->start();
            QThread::usleep(100 * (i / 3));
            break;
        case 2: // never started
            break;
        }
        hook->Stop();
        EXPECT_FALSE(hook->HookFailed()) << hook->FailureReason().toStdString();
        hook->Stop(); // a second stop does nothing
    }

    EXPECT_EQ(TMyThread::AliveCount(), hooks);
    EXPECT_EQ(entriesIn("/proc/self/fd"), files);
    EXPECT_TRUE(QTest::qWaitFor([] { return hookThreadsListed() == 0; }, WaitMs)) << hookThreadsListed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return entriesIn("/proc/self/task") == threads; }, WaitMs))
        << entriesIn("/proc/self/task") << " threads, " << threads << " before";

    // The hook still works after all that.
    auto hook = startHook();
    xdotool({"mousemove", "42", "43", "click", "1"});
    waitForClicks(1);
    ASSERT_FALSE(receiver.clicks.isEmpty());
    EXPECT_EQ(receiver.clicks.last().x, 42);
    EXPECT_EQ(receiver.clicks.last().y, 43);
}

TEST_F(MouseHookTest, ASetUpThatFailsIsReported)
{
    struct Case
    {
        const char* what;
        MouseRecordConfig config;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"no display", {":65000"}, "Cannot open the X display"},
        {"no extension", {s_server->name(), "NO-SUCH-EXTENSION"}, "has no NO-SUCH-EXTENSION extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyThread hook(&receiver, c.config);
        QSignalSpy failed(&hook, &TMyThread::Failed);
        EXPECT_FALSE(hook.HookFailed());
        hook.start();
        ASSERT_TRUE(hook.wait(WaitMs)); // the thread ends by itself
        EXPECT_TRUE(hook.HookFailed());
        EXPECT_TRUE(hook.FailureReason().contains(c.reasonPart)) << hook.FailureReason().toStdString();
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0][0].toString(), hook.FailureReason());
        EXPECT_FALSE(hook.IsRecording());
        EXPECT_FALSE(hook.HasReported());
    }
}

TEST(ServerTime, DiffCountsAcrossTheWrap)
{
    struct Case
    {
        quint32 later, earlier;
        qint32 diff;
    };
    const Case cases[] = {
        {1500, 1000, 500},
        {1000, 1500, -500},
        {200, 0xFFFFFF00u, 456}, // the clock wrapped between the two
        {0xFFFFFF00u, 200, -456},
        {7, 7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerTimeDiff(c.later, c.earlier), c.diff) << c.later << " - " << c.earlier;
}

// IsDesktopWindowAt on windows laid out by hand, with and without a frame
// as a reparenting window manager would put around its clients.
class DesktopWindowTest : public MouseHookTest
{
protected:
    void SetUp() override
    {
        MouseHookTest::SetUp();
        m_dpy = XOpenDisplay(s_server->name().constData());
        ASSERT_NE(m_dpy, nullptr);
    }
    void TearDown() override
    {
        if (m_dpy) XCloseDisplay(m_dpy);
    }

    enum class Type { Untyped, Normal, Desktop };

    Window window(Window parent, int x, int y, int width, int height, Type type, bool managed = false)
    {
        const Window w = XCreateSimpleWindow(m_dpy, parent, x, y, width, height, 0, 0, 0);
        if (type != Type::Untyped) {
            const Atom value = XInternAtom(
                m_dpy, type == Type::Desktop ? "_NET_WM_WINDOW_TYPE_DESKTOP" : "_NET_WM_WINDOW_TYPE_NORMAL", False);
            XChangeProperty(m_dpy, w, XInternAtom(m_dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        if (managed) {
            const long state[2] = {NormalState, None};
            const Atom wmState = XInternAtom(m_dpy, "WM_STATE", False);
            XChangeProperty(m_dpy, w, wmState, wmState, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state), 2);
        }
        XMapWindow(m_dpy, w);
        return w;
    }

    Display* m_dpy = nullptr;
};

TEST_F(DesktopWindowTest, TellsTheDesktopFromOtherWindows)
{
    const Window root = DefaultRootWindow(m_dpy);
    window(root, 100, 100, 200, 100, Type::Untyped);   // a bare window
    window(root, 400, 100, 200, 100, Type::Normal); // an ordinary application window
    window(root, 100, 400, 300, 200, Type::Desktop);
    window(root, 150, 450, 50, 50, Type::Normal); // a window above the desktop window
    // Framed by a window manager: the frame is untyped, its child the client.
    const Window desktopFrame = window(root, 600, 400, 200, 200, Type::Untyped);
    window(desktopFrame, 10, 20, 180, 170, Type::Desktop, true);
    const Window normalFrame = window(root, 600, 100, 200, 200, Type::Untyped);
    window(normalFrame, 10, 20, 180, 170, Type::Untyped, true); // managed, no type: normal
    XSync(m_dpy, False);

    struct Case
    {
        const char* what;
        int x, y;
        bool desktop;
    };
    const Case cases[] = {
        {"bare root", 5, 5, true},
        {"bare root, far corner", 1023, 767, true},
        {"bare window", 150, 150, false},
        {"ordinary window", 450, 150, false},
        {"desktop window", 300, 550, true},
        {"window above the desktop window", 160, 460, false},
        {"framed desktop window", 700, 500, true},
        {"frame border around the desktop window", 605, 405, false},
        {"framed ordinary window", 700, 200, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDesktopWindowAt(m_dpy, c.x, c.y), c.desktop) << c.what;
}

// A window manager's input-only window over the whole screen, as the GNOME
// Shell keeps one above the root window: the desktop and the windows beneath
// it are told apart as without it, except the minimized ones the shell keeps
// mapped there. Input-only windows that are typed, managed or smaller than
// the screen still hide what lies below.
TEST_F(DesktopWindowTest, LooksThroughAnInputOnlyWindowOverTheScreen)
{
    const Window root = DefaultRootWindow(m_dpy);
    window(root, 400, 100, 200, 100, Type::Normal);
    window(root, 100, 400, 300, 200, Type::Desktop);
    const Window desktopFrame = window(root, 600, 400, 200, 200, Type::Untyped);
    window(desktopFrame, 10, 20, 180, 170, Type::Desktop, true);
    // Framed and managed: one minimized, one shown.
    const Window minimizedFrame = window(root, 100, 100, 200, 100, Type::Untyped);
    const Window minimized = window(minimizedFrame, 5, 5, 190, 90, Type::Normal, true);
    const long iconic[2] = {IconicState, None};
    const Atom wmState = XInternAtom(m_dpy, "WM_STATE", False);
    XChangeProperty(m_dpy, minimized, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    const Window shownFrame = window(root, 800, 100, 200, 100, Type::Untyped);
    window(shownFrame, 5, 5, 190, 90, Type::Normal, true);

    struct Guard
    {
        const char* what;
        int x, y, width, height;
        Type type;
        bool managed;
        bool seeThrough;
    };
    const Guard guards[] = {
        {"the shell's guard window", 0, 0, 1024, 768, Type::Untyped, false, true},
        {"larger than the screen", -10, -10, 1100, 800, Type::Untyped, false, true},
        {"part of the screen", 0, 0, 1024, 700, Type::Untyped, false, false},
        {"typed as a normal window", 0, 0, 1024, 768, Type::Normal, false, false},
        {"managed", 0, 0, 1024, 768, Type::Untyped, true, false},
    };
    struct Point
    {
        const char* what;
        int x, y;
        bool desktop;
    };
    const Point points[] = {
        {"bare root", 5, 5, true},
        {"ordinary window", 450, 150, false},
        {"desktop window", 300, 550, true},
        {"framed desktop window", 700, 500, true},
        {"frame border around the desktop window", 605, 405, false},
        {"minimized window", 150, 150, true},
        {"shown framed window", 850, 150, false},
    };
    for (const Guard& g : guards) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window guard = XCreateWindow(m_dpy, root, g.x, g.y, g.width, g.height, 0, 0, InputOnly, CopyFromParent,
                                           CWOverrideRedirect, &attributes);
        if (g.type == Type::Normal) {
            const Atom normal = XInternAtom(m_dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
            XChangeProperty(m_dpy, guard, XInternAtom(m_dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&normal), 1);
        }
        if (g.managed) {
            const long state[2] = {NormalState, None};
            const Atom wmState = XInternAtom(m_dpy, "WM_STATE", False);
            XChangeProperty(m_dpy, guard, wmState, wmState, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state), 2);
        }
        XMapRaised(m_dpy, guard);
        XSync(m_dpy, False);
        for (const Point& p : points)
            EXPECT_EQ(IsDesktopWindowAt(m_dpy, p.x, p.y), p.desktop && g.seeThrough) << g.what << ": " << p.what;
        // The desktop windows beneath it are still found.
        EXPECT_TRUE(DesktopWindowShown(m_dpy)) << g.what;
        XDestroyWindow(m_dpy, guard);
        XSync(m_dpy, False);
    }
}

} // namespace
