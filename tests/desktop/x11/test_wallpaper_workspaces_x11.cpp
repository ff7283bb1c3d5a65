// The desktop calendar on an Xfce desktop with a picture of its own on each
// workspace, for real: Debian's xfconfd and xfdesktop on a session bus of the
// test's own, openbox as the window manager that keeps the workspaces, the
// shared X display (Xvfb). The first workspace shows a small picture centred
// on a colour gradient, the second a picture of its own. While the program
// runs each workspace shows the month over its own picture, grabbed from the
// screen with that workspace shown, also after a killed run starts again on
// either workspace. Through an exit and "/uninstall", each workspace gets its
// own picture and the gradient back, in xfconf and on the screen.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/SessionTestSupport.h"
#include "platform/desktop/XfceWallpaper.h"
#include "program/StartupHooks.h"

#include "support/X11TestSupport.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <functional>

#include <sys/file.h>
#include <unistd.h>

using namespace sessiontest;
using namespace wallpapertest;
using namespace x11test;

namespace {

QString Command(const QString& program, const QStringList& arguments, bool mustWork = true)
{
    return CommandOutput(program, arguments, mustWork);
}

QString Xfconf(const QStringList& arguments) { return Command(QStringLiteral("xfconf-query"), QStringList{"-c", XfceDesktopChannel} + arguments); }

QStringList WithColour(const QString& property, QRgb colour) { return XfconfColourArguments(property, colour); }

// The four channels of a colour property, as xfconf-query lists an array.
QRgb XfconfColour(const QString& property)
{
    QList<int> channels;
    for (const QString& line : Xfconf({"-p", property}).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = line.trimmed().toDouble(&ok);
        if (ok) channels << qRound(v * 255);
    }
    return channels.size() == 4 ? qRgb(channels[0], channels[1], channels[2]) : 0;
}

bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

constexpr QRgb FirstPicture = 0xFFC83232, SecondPicture = 0xFF1E7846;
constexpr QRgb GradientLeft = 0xFFF0DC28, GradientRight = 0xFF2838C8, SecondColour = 0xFF402010;

class XfceWorkspaces : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(m_x.dpy());
        ASSERT_TRUE(xfconf.ok()) << xfconf.why().toStdString();
        m_lock = OpenRootWindowLock();
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
        m_x.restoreRoot();
        m_environment = DesktopProgramEnvironment(xfconf.home());
        const QProcessEnvironment& environment = m_environment;
        // The window manager keeps the workspaces and switches them.
        ASSERT_TRUE(StartOpenboxWithTwoWorkspaces(m_openbox, environment));
        switchTo(0);
        WallpaperFixture::SetUp();
        monitors = Monitors();
        ASSERT_FALSE(monitors.isEmpty());
        screen = FindMonitor(true)->geometry;

        QImage small(400, 300, QImage::Format_RGB32);
        small.fill(FirstPicture);
        first = m_pictures.filePath(QStringLiteral("Leuchtturm.png"));
        ASSERT_TRUE(small.save(first));
        QImage whole(screen.size(), QImage::Format_RGB32);
        whole.fill(SecondPicture);
        second = m_pictures.filePath(QStringLiteral("Wiese.png"));
        ASSERT_TRUE(whole.save(second));

        Xfconf({"-p", "/desktop-icons/style", "-n", "-t", "int", "-s", "0"}); // no icons over the pixels
        Xfconf({"-p", "/backdrop/single-workspace-mode", "-n", "-t", "bool", "-s", "false"});
        ASSERT_TRUE(m_xfdesktop.start(QStringLiteral("xfdesktop"), {}, environment));
        ASSERT_TRUE(WaitForBusName(QString::fromLatin1(XfceDesktopBusName), 60000));
        ASSERT_TRUE(WaitFor([&] { return backdrops().size() == 2; }, 60000)) << backdrops().join(' ').toStdString();
        const QString b0 = backdrops()[0], b1 = backdrops()[1];
        // The user's settings: the first workspace a small picture centred on
        // a gradient from left to right, the second its own picture, zoomed.
        Xfconf({"-p", b0 + "last-image", "-n", "-t", "string", "-s", first});
        Xfconf({"-p", b0 + "image-style", "-n", "-t", "int", "-s", "1"});
        Xfconf({"-p", b0 + "color-style", "-n", "-t", "int", "-s", "1"});
        Xfconf(WithColour(b0 + "rgba1", GradientLeft));
        Xfconf(WithColour(b0 + "rgba2", GradientRight));
        Xfconf({"-p", b1 + "last-image", "-n", "-t", "string", "-s", second});
        Xfconf({"-p", b1 + "image-style", "-n", "-t", "int", "-s", "5"});
        Xfconf({"-p", b1 + "color-style", "-n", "-t", "int", "-s", "0"});
        Xfconf(WithColour(b1 + "rgba1", SecondColour));
        // The second colour as the desktop's packages leave it (none where
        // they bring no default): the program never sets one there.
        secondColourBefore = Command("xfconf-query", {"-c", XfceDesktopChannel, "-p", b1 + "rgba2"}, false);
        ASSERT_TRUE(Shows([&] { return firstWorkspaceShown(); }, 120000)) << "xfdesktop did not show the user's picture";
    }
    // Waits until the desktop shows what `shown` looks for. xfdesktop 4.18
    // now and then crashes when a backdrop's picture changes while it still
    // loads the last one ("corrupted double-linked list"); a session manager
    // starts it again, and so does the wait.
    bool Shows(const std::function<bool()>& shown, int ms)
    {
        return WaitFor(
            [&] {
                if (!m_xfdesktop.running()) m_xfdesktop.start(QStringLiteral("xfdesktop"), {}, m_environment);
                return shown();
            },
            ms);
    }
    void TearDown() override
    {
        if (m_lock < 0) return;
        WallpaperFixture::TearDown();
        m_xfdesktop.stop();
        m_openbox.stop();
        for (const char* name : {"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP", "XFCE_DESKTOP_WINDOW",
                                 "NAUTILUS_DESKTOP_WINDOW_ID", "XFDESKTOP_IMAGE_FILE_0", "XFDESKTOP_IMAGE_FILE_1"})
            m_x.deleteProperty(name);
        m_x.restoreRoot();
        close(m_lock);
    }

    QStringList backdrops()
    {
        QVariantMap properties;
        for (const QString& line : Command("xfconf-query", {"-c", XfceDesktopChannel, "-l"}, false).split('\n', Qt::SkipEmptyParts))
            properties.insert(line.trimmed(), QVariant());
        return XfceBackdrops(properties);
    }
    void switchTo(int workspace)
    {
        Command("xdotool", {"set_desktop", QString::number(workspace)});
        ASSERT_TRUE(WaitFor([&] { return Command("xdotool", {"get_desktop"}, false) == QString::number(workspace); }, 30000));
    }
    QRgb screenAt(const QPoint& p) { return m_x.grab(m_x.root(), QRect(p, QSize(1, 1))).pixel(0, 0); }

    // The first workspace as the user set it: the picture in the middle, the
    // gradient's ends at the left and right edges, a colour between them.
    bool firstWorkspaceShown() { return screenAt(screen.center()) == FirstPicture && gradientShown(); }
    // The gradient along the screen's top, above the calendar.
    bool gradientShown()
    {
        const int y = screen.top() + 40;
        const QRgb middle = screenAt(QPoint(screen.center().x(), y));
        return Near(screenAt(QPoint(screen.left(), y)), GradientLeft) &&
               Near(screenAt(QPoint(screen.right(), y)), GradientRight) && !Near(middle, GradientLeft, 40) &&
               !Near(middle, GradientRight, 40);
    }
    bool secondWorkspaceShown()
    {
        for (const QPoint& p : {screen.topLeft(), screen.center(), screen.bottomRight()})
            if (screenAt(p) != SecondPicture) return false;
        return true;
    }
    // Points inside the month's cells.
    QList<QPoint> cellProbes()
    {
        const TDesktopGridGeometry g = DesktopCalendar().Grid;
        QList<QPoint> probes;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column)
                probes << QPoint(g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing) + 3,
                                 g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing) + 3);
        return probes;
    }
    // The screen shows the bitmap `path` as it is now: the month's cells and
    // the corners.
    bool bitmapShown(const QString& path)
    {
        const QImage file(path);
        if (file.size() != screen.size()) return false;
        const QImage shown = m_x.grab(m_x.root(), screen);
        for (const QPoint& p : cellProbes() + QList<QPoint>{{0, 0}, {screen.width() - 1, screen.height() - 1}})
            if (shown.pixel(p) != file.pixel(p)) return false;
        return true;
    }
    bool programBitmapShown() { return bitmapShown(ProgramWallpaperPath()); }
    QString secondWorkspaceBitmap() { return XfceWorkspaceWallpaper(ProgramWallpaperPath(), 1); }
    // The second workspace's own picture around the month, as the screen
    // shows it: its bitmap, the picture in the corners, the month's cells
    // drawn over it.
    bool monthOverSecondPicture()
    {
        if (!bitmapShown(secondWorkspaceBitmap())) return false;
        for (const QPoint& p : {screen.topLeft(), screen.topRight(), screen.bottomLeft(), screen.bottomRight()})
            if (screenAt(p) != SecondPicture) return false;
        const QList<QPoint> cells = cellProbes();
        return std::any_of(cells.begin(), cells.end(), [&](const QPoint& p) { return screenAt(p) != SecondPicture; });
    }
    // Each workspace's own settings, in xfconf.
    void expectUsersSettings()
    {
        const QString b0 = backdrops().value(0), b1 = backdrops().value(1);
        EXPECT_EQ(Xfconf({"-p", b0 + "last-image"}), first);
        EXPECT_EQ(Xfconf({"-p", b0 + "image-style"}), "1");
        EXPECT_EQ(Xfconf({"-p", b0 + "color-style"}), "1");
        EXPECT_TRUE(Near(XfconfColour(b0 + "rgba1"), GradientLeft, 1));
        EXPECT_TRUE(Near(XfconfColour(b0 + "rgba2"), GradientRight, 1));
        EXPECT_EQ(Xfconf({"-p", b1 + "last-image"}), second);
        EXPECT_EQ(Xfconf({"-p", b1 + "image-style"}), "5");
        EXPECT_EQ(Xfconf({"-p", b1 + "color-style"}), "0");
        EXPECT_TRUE(Near(XfconfColour(b1 + "rgba1"), SecondColour, 1));
        EXPECT_EQ(Command("xfconf-query", {"-c", XfceDesktopChannel, "-p", b1 + "rgba2"}, false), secondColourBefore)
            << "the second workspace's second colour";
    }
    // Each workspace's own picture, on the screen.
    void expectUsersScreens()
    {
        EXPECT_TRUE(Shows([&] { return firstWorkspaceShown(); }, 60000)) << "the first workspace is not the user's";
        switchTo(1);
        EXPECT_TRUE(Shows([&] { return secondWorkspaceShown(); }, 60000)) << "the second workspace is not the user's";
        switchTo(0);
    }
    // While the program runs: the month over the first workspace's picture
    // and gradient there, over the second's own picture on the second, each
    // grabbed while its workspace is shown.
    void expectMonthOverEachOwnPicture(const char* when)
    {
        SCOPED_TRACE(when);
        const QString b0 = backdrops().value(0), b1 = backdrops().value(1);
        EXPECT_TRUE(IsNumberedCopy(Xfconf({"-p", b0 + "last-image"}), ProgramWallpaperPath()));
        EXPECT_TRUE(IsNumberedCopy(Xfconf({"-p", b1 + "last-image"}), secondWorkspaceBitmap()));
        EXPECT_EQ(values().BackgroundPicturePath, first);
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppCenter));
        for (int workspace : {0, 1}) {
            switchTo(workspace);
            if (workspace == 0) {
                EXPECT_TRUE(Shows([&] { return programBitmapShown(); }, 60000)) << "the first workspace";
                EXPECT_TRUE(gradientShown());
            } else {
                EXPECT_TRUE(Shows([&] { return monthOverSecondPicture(); }, 60000)) << "the second workspace";
            }
            // A look at the desktop from here (the program looks now and
            // then) finds it as the program left it: nothing to adopt.
            WallpaperBackend& backend = DesktopWallpaperBackend();
            EXPECT_TRUE(ProgramWallpaperInstalled()) << "workspace " << workspace;
            EXPECT_EQ(backend.DesktopColor(), values().BackgroundColor) << "workspace " << workspace;
            EXPECT_EQ(backend.CurrentStyle(), WallpaperStyle::Stretch) << "workspace " << workspace;
            EXPECT_TRUE(backend.ShownGradient().has_value()) << "workspace " << workspace;
        }
        switchTo(0);
    }
    void newRun()
    {
        desktop = nullptr;
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::Xfce;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(choice.kind), choice);
        WallpaperState() = {};
    }

    XfconfDaemon xfconf;
    QString first, second, secondColourBefore;
    QRect screen;
    RootClient m_x;

private:
    QTemporaryDir m_pictures;
    ChildProcess m_openbox, m_xfdesktop;
    QProcessEnvironment m_environment;

    int m_lock = -1;
};

TEST_F(XfceWorkspaces, EachWorkspaceGetsItsOwnPictureBack)
{
    // Start on the first workspace: its picture is the background, the month
    // shows on both.
    newRun();
    SetUpDesktopCalendarAtStart();
    expectMonthOverEachOwnPicture("at the start");

    // Killed; the restart finds its own bitmaps and still knows each
    // workspace's own settings, on the first workspace and on the second.
    for (int workspace : {0, 1}) {
        switchTo(workspace);
        newRun();
        SetUpDesktopCalendar();
        expectMonthOverEachOwnPicture(workspace == 0 ? "restarted on the first workspace" : "restarted on the second");
        EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));
    }

    // Exit: each workspace as the user had it, the gradient included; the
    // second workspace's bitmap is gone with it.
    DrawWallpaperWithoutCalendar();
    expectUsersSettings();
    expectUsersScreens();
    EXPECT_FALSE(QFileInfo::exists(secondWorkspaceBitmap()));

    // Started again, killed, and "/uninstall" in a run of its own.
    newRun();
    SetUpDesktopCalendar();
    expectMonthOverEachOwnPicture("in the run after the exit");
    newRun();
    form.reset();
    RestoreUserWallpaper();
    expectUsersSettings();
    expectUsersScreens();
    EXPECT_FALSE(QFileInfo::exists(secondWorkspaceBitmap()));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(XfceWorkspaces, ABackgroundChangedInTheOptionsStaysAndTheOtherWorkspaceComesBack)
{
    newRun();
    SetUpDesktopCalendarAtStart();
    // The user chooses the colour alone in the options: the first workspace
    // keeps the program's bitmap (the colour) at exit, the second gets its
    // own picture back.
    values().ChooseBackgroundMode(0);
    values().BackgroundColor = 0x203040;
    saveBackground();
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
    // Meanwhile the second workspace keeps its own picture under the month.
    switchTo(1);
    EXPECT_TRUE(Shows([&] { return monthOverSecondPicture(); }, 60000));
    switchTo(0);
    DrawWallpaperWithoutCalendar();
    const QString b0 = backdrops().value(0), b1 = backdrops().value(1);
    EXPECT_TRUE(IsNumberedCopy(Xfconf({"-p", b0 + "last-image"}), ProgramWallpaperPath()));
    EXPECT_EQ(Xfconf({"-p", b1 + "last-image"}), second);
    EXPECT_EQ(Xfconf({"-p", b1 + "image-style"}), "5");
    EXPECT_TRUE(Shows([&] { return screenAt(screen.center()) == qRgb(0x40, 0x30, 0x20); }, 60000));
    switchTo(1);
    EXPECT_TRUE(Shows([&] { return secondWorkspaceShown(); }, 60000));
    switchTo(0);

    // The user then sets a picture of their own on the second workspace;
    // "/uninstall" leaves it as it is.
    const QString later = first;
    Xfconf({"-p", b1 + "last-image", "-s", later});
    newRun();
    form.reset();
    RestoreUserWallpaper();
    EXPECT_EQ(Xfconf({"-p", b1 + "last-image"}), later);
    EXPECT_EQ(Xfconf({"-p", b1 + "image-style"}), "5");
}

} // namespace
