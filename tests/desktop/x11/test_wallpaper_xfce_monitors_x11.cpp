// Xfce on two monitors, for real: Debian's xfconfd and xfdesktop with openbox
// keeping two workspaces, on an X server whose screen has two RandR outputs
// (tests/support/on-two-output-xorg; xfdesktop sees one monitor per output)
// and a session bus of its own. Each monitor shows a picture of its own on
// each workspace, stretched, as Xfce's settings dialog sets them. While the
// program runs the user changes a picture, a style or a colour through
// xfconf, as that dialog does: the program's look at the desktop finds it,
// and the screen shows the month over the new look on that monitor only.
// After the exit and after "/uninstall" every backdrop holds exactly the
// user's last settings, none added. Starting and ending the program again
// and again never brings xfdesktop down, and it shows the user's pictures
// after each exit. What counts is grabbed from the screen.
#include "desktop/WallpaperTestSupport.h"

#include "app/settings/RegistryFunctions.h"
#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/DesktopClicks.h"
#include "desktop/UninstallWallpaper.h"
#include "desktop/WallpaperLayout.h"
#include "mainwindow/DisplayWatch.h"
#include "platform/desktop/SessionTestSupport.h"
#include "platform/desktop/XfceWallpaper.h"
#include "platform/registry/Registry.h"
#include "program/ProgramTestSupport.h"
#include "program/StartupHooks.h"

#include "support/TestEnv.h"
#include "support/X11TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include <sys/prctl.h>

using namespace sessiontest;
using namespace wallpapertest;
using namespace x11test;

namespace {

QString Backdrop(const QString& monitor, int workspace)
{
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(workspace);
}

bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Each monitor's picture on each workspace, by workspace and monitor, and
// each backdrop's colour around a picture that does not cover it.
constexpr QRgb Pictures[2][2] = {{0xFF2E8B57, 0xFF8B2E57}, {0xFF1E3C78, 0xFFC8A028}};
constexpr QRgb Colours[2][2] = {{0xFF102030, 0xFF302010}, {0xFF203010, 0xFF301020}};
constexpr QRgb NewPicture = 0xFF50C8C8, SmallPicture = 0xFFE0E0E0, NewColour = 0xFF6A1E9E;

// What the user changes while the program runs: on the monitor `monitor`
// (0 the primary, on the left) at `workspace`, the picture (a new one of
// the monitor's size, or a small one), the style and the colour as given;
// what the monitor then shows, in its middle and at its top left corner.
struct UserChange
{
    const char* name;
    int monitor;
    int workspace;
    enum Picture { Same, Whole, Small } picture;
    int imageStyle; // -1: as it was
    QRgb colour;    // 0: as it was
    QRgb middle;
    QRgb corner;
};

void PrintTo(const UserChange& change, std::ostream* os) { *os << change.name; }

const UserChange Changes[] = {
    {"NewPictureOnTheFirstMonitor", 0, 0, UserChange::Whole, -1, 0, NewPicture, NewPicture},
    {"NewPictureOnTheSecondMonitor", 1, 0, UserChange::Whole, -1, 0, NewPicture, NewPicture},
    {"SmallPictureCentredOnTheSecondMonitor", 1, 0, UserChange::Small, 1, 0, SmallPicture, Colours[0][1]},
    {"ColourAloneOnTheSecondMonitor", 1, 0, UserChange::Same, 0, NewColour, NewColour, NewColour},
    {"NewPictureOnTheSecondWorkspacesSecondMonitor", 1, 1, UserChange::Whole, -1, 0, NewPicture, NewPicture},
};

// Xfce's desktop on the two outputs: the user's backdrops set before
// xfdesktop starts, and every setting of the channel as it then stands.
class XfceMonitors : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under tests/support/on-two-output-xorg)";
        if (Monitors().size() != 2) GTEST_SKIP() << "needs two monitors (tests/support/on-two-output-xorg)";
        for (const char* program : {"openbox", "xfdesktop", "xdotool", "xfconf-query"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(m_x.dpy());
        ASSERT_TRUE(xfconf.ok()) << xfconf.why().toStdString();
        m_set = true;
        m_environment = DesktopProgramEnvironment(xfconf.home());
        ASSERT_TRUE(StartOpenboxWithTwoWorkspaces(m_openbox, m_environment));
        switchTo(0);
        WallpaperFixture::SetUp();
        monitors = Monitors();
        // The primary monitor first.
        std::sort(monitors.begin(), monitors.end(), [](const MonitorInfo& a, const MonitorInfo& b) { return a.primary > b.primary; });
        ASSERT_TRUE(monitors[0].primary);
        values().ChooseMonitor(true);
        saveBackground();

        for (int workspace = 0; workspace < 2; ++workspace)
            for (int m = 0; m < 2; ++m) {
                const QString file = picture(QStringLiteral("Monitor %1 workspace %2.png").arg(m).arg(workspace),
                                             monitors[m].geometry.size(), Pictures[workspace][m]);
                const QString backdrop = Backdrop(monitors[m].name, workspace);
                XfconfQuery({"-p", backdrop + "last-image", "-n", "-t", "string", "-s", file});
                XfconfQuery({"-p", backdrop + "image-style", "-n", "-t", "int", "-s", "3"}); // stretched
                XfconfQuery({"-p", backdrop + "color-style", "-n", "-t", "int", "-s", "0"}); // solid
                XfconfQuery(XfconfColourArguments(backdrop + "rgba1", Colours[workspace][m]));
            }
        newPicture = picture(QStringLiteral("New.png"), monitors[1].geometry.size(), NewPicture);
        smallPicture = picture(QStringLiteral("Small.png"), QSize(200, 150), SmallPicture);
        XfconfQuery({"-p", "/desktop-icons/style", "-n", "-t", "int", "-s", "0"}); // no icons over the pixels
        XfconfQuery({"-p", "/backdrop/single-workspace-mode", "-n", "-t", "bool", "-s", "false"});
        m_xfdesktopErrors = QDir(xfconf.home()).filePath(QStringLiteral("xfdesktop-errors.txt"));
        ASSERT_TRUE(m_xfdesktop.start(QStringLiteral("xfdesktop"), {}, m_environment, m_xfdesktopErrors));
        ASSERT_TRUE(WaitForBusName(QString::fromLatin1(XfceDesktopBusName), 60000));
        ASSERT_TRUE(WaitFor([&] { return usersPicturesShown(0); }, 60000)) << "xfdesktop did not show the user's pictures";
        // Whatever xfdesktop or the desktop's packages added is the user's too.
        users = settings();
    }
    void TearDown() override
    {
        if (!m_set) return;
        m_watch.reset();
        WallpaperFixture::TearDown();
        m_xfdesktop.stop();
        m_openbox.stop();
    }

    QString picture(const QString& name, const QSize& size, QRgb colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_pictures.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Every setting of the desktop's backdrops, with its value.
    static QMap<QString, QString> settings() { return XfconfProperties(QStringLiteral("/backdrop")); }
    static std::string differences(const QMap<QString, QString>& shown, const QMap<QString, QString>& expected)
    {
        std::string text;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (shown.value(it.key(), QStringLiteral("<none>")) != it.value())
                text += it.key().toStdString() + ": " + shown.value(it.key(), QStringLiteral("<none>")).toStdString() +
                        " instead of " + it.value().toStdString() + "\n";
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (!expected.contains(it.key())) text += it.key().toStdString() + " added: " + it.value().toStdString() + "\n";
        return text;
    }
    void expectUsersSettings(const char* when)
    {
        EXPECT_EQ(differences(settings(), users), "") << when;
    }

    void switchTo(int workspace)
    {
        CommandOutput("xdotool", {"set_desktop", QString::number(workspace)});
        ASSERT_TRUE(WaitFor([&] { return CommandOutput("xdotool", {"get_desktop"}, false) == QString::number(workspace); }, 30000));
    }
    QImage grab() { return m_x.grab(m_x.root(), VirtualDesktopRect(monitors)); }

    // The screen at the points the checks look at, all read at one moment:
    // the middle and corner of each monitor and a point of each cell of the
    // month's grid on the primary one. The waits ask many times a second; a
    // grab of the whole screen each time was most of the run's time.
    class Shot
    {
    public:
        Shot(QList<QPoint> points, QList<QRgb> colours) : m_points(std::move(points)), m_colours(std::move(colours)) {}
        bool isNull() const { return m_colours.isEmpty(); }
        QRgb pixel(const QPoint& p) const { return m_colours.value(m_points.indexOf(p)); }

    private:
        QList<QPoint> m_points;
        QList<QRgb> m_colours;
    };
    Shot shot()
    {
        QList<QPoint> points = middleAndCorner(0) + middleAndCorner(1) + gridPoints();
        QList<QRgb> colours = m_x.pixels(m_x.root(), points);
        return Shot(std::move(points), std::move(colours));
    }

    // Points of monitor `m`: its middle and top left corner, or on the
    // calendar's monitor (the primary, with the month on its right) points
    // of its left quarter only.
    QList<QPoint> middleAndCorner(int m) const
    {
        const QRect g = monitors[m].geometry;
        if (m == 0) return {QPoint(g.x() + g.width() / 8, g.center().y()), g.topLeft() + QPoint(4, 4)};
        return {g.center(), g.topLeft() + QPoint(4, 4)};
    }
    // A point inside each cell of the month's grid that lies on the primary
    // monitor.
    QList<QPoint> gridPoints() const
    {
        const TDesktopGridGeometry g = DesktopCalendar().Grid;
        QList<QPoint> points;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column) {
                const QPoint p(g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing) + 3,
                               g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing) + 3);
                if (monitors[0].geometry.contains(p)) points << p;
            }
        return points;
    }
    bool monitorShows(const Shot& shot, int m, QRgb middle, QRgb corner) const
    {
        const QList<QPoint> points = middleAndCorner(m);
        return Near(shot.pixel(points[0]), middle) && Near(shot.pixel(points[1]), corner);
    }
    // The user's pictures at `workspace`, on both monitors, with `change`
    // made on its monitor.
    bool usersPicturesShown(int workspace, const UserChange* change = nullptr) { return usersPicturesShown(shot(), workspace, change); }
    bool usersPicturesShown(const Shot& shot, int workspace, const UserChange* change = nullptr) const
    {
        if (shot.isNull()) return false;
        for (int m = 0; m < 2; ++m) {
            const bool changed = change && change->monitor == m && change->workspace == workspace;
            if (!monitorShows(shot, m, changed ? change->middle : Pictures[workspace][m],
                              changed ? change->corner : Pictures[workspace][m]))
                return false;
        }
        return true;
    }
    // The month drawn on the right of the primary monitor.
    bool monthShown(const Shot& shot) const
    {
        if (shot.isNull()) return false;
        const QRgb behind = shot.pixel(middleAndCorner(0)[0]);
        int cells = 0;
        for (const QPoint& p : gridPoints()) cells += !Near(shot.pixel(p), behind);
        return cells > 20;
    }
    // While the program runs: the month on the primary monitor, over the
    // user's pictures of `workspace`, in one look at the screen.
    bool monthOverUsersPictures(int workspace, const UserChange* change = nullptr)
    {
        const Shot now = shot();
        return monthShown(now) && usersPicturesShown(now, workspace, change);
    }

    void newRun()
    {
        desktop = nullptr;
        m_watch.reset();
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::Xfce;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(choice.kind), choice);
        WallpaperState() = {};
    }
    // The running program's look at the desktop, as the main window has it.
    void watchDesktop()
    {
        m_watch = std::make_unique<TDisplayWatch>();
        m_watch->Start();
    }
    TDisplayWatch& watch() { return *m_watch; }

    // The user's change, made through xfconf as Xfce's settings dialog
    // makes it; the expected settings follow it.
    void makeChange(const UserChange& change)
    {
        const QString backdrop = Backdrop(monitors[change.monitor].name, change.workspace);
        auto set = [&](const QStringList& arguments) {
            XfconfQuery(arguments);
            const QString property = arguments[1];
            users.insert(property, settings().value(property, QStringLiteral("<none>")));
        };
        if (change.picture != UserChange::Same)
            set({"-p", backdrop + "last-image", "-s", change.picture == UserChange::Whole ? newPicture : smallPicture});
        if (change.imageStyle >= 0) set({"-p", backdrop + "image-style", "-s", QString::number(change.imageStyle)});
        if (change.colour) set(XfconfColourArguments(backdrop + "rgba1", change.colour));
    }

    // Each workspace shows the user's pictures, `change` made; back to the
    // first one then.
    void expectUsersPicturesOnEachWorkspace(const UserChange& change, const char* when)
    {
        for (int workspace : {0, 1}) {
            switchTo(workspace);
            EXPECT_TRUE(WaitFor([&] { return usersPicturesShown(workspace, &change); }, 60000))
                << when << ", workspace " << workspace;
        }
        switchTo(0);
    }

    // The exit, then a run that is killed and "/uninstall" in a process of
    // its own: each leaves the user's settings, `change` made, on the screen
    // and in the settings.
    void exitThenKilledRunThenUninstall(const UserChange& change)
    {
        DrawWallpaperWithoutCalendar();
        expectUsersSettings("after the exit");
        expectUsersPicturesOnEachWorkspace(change, "after the exit");
        newRun();
        SetUpDesktopCalendar();
        EXPECT_TRUE(WaitFor([&] { return monthOverUsersPictures(0, &change); }, 60000)) << "in the run after the exit";
        newRun();
        form.reset();
        RestoreUserWallpaper();
        expectUsersSettings("after /uninstall");
        EXPECT_TRUE(WaitFor([&] { return usersPicturesShown(0, &change); }, 60000)) << "after /uninstall";
        EXPECT_TRUE(xfdesktopAlive()) << xfdesktopErrors();
    }

    // Where a screen that is not what it should be was saved.
    std::string saveShot(const QString& name)
    {
        const QString path = QDir::temp().filePath(QStringLiteral("xfce-monitors-%1.png").arg(name));
        grab().save(path);
        return ": the screen is in " + path.toStdString();
    }

    bool xfdesktopAlive() const { return m_xfdesktop.running(); }
    // What xfdesktop has written to its error output.
    std::string xfdesktopErrors() const
    {
        QFile file(m_xfdesktopErrors);
        return file.open(QIODevice::ReadOnly) ? "xfdesktop's error output:\n" + file.readAll().toStdString() : std::string();
    }
    // xfdesktop dropped a picture it was loading halfway, freeing what it
    // still wrote to: what came before each of its crashes.
    bool loadDroppedHalfway() const
    {
        return xfdesktopErrors().find("GdkPixbufLoader finalized without calling gdk_pixbuf_loader_close") !=
               std::string::npos;
    }

    XfconfDaemon xfconf;
    RootClient m_x;
    QMap<QString, QString> users;
    QString newPicture, smallPicture;

private:
    QTemporaryDir m_pictures;
    ChildProcess m_openbox, m_xfdesktop;
    QString m_xfdesktopErrors;
    QProcessEnvironment m_environment;
    std::unique_ptr<TDisplayWatch> m_watch;
    bool m_set = false;
};

class XfceMonitorsChange : public XfceMonitors, public ::testing::WithParamInterface<UserChange>
{
};

TEST_P(XfceMonitorsChange, TheMonthGoesOverTheChangeAndTheUsersSettingsComeBack)
{
    const UserChange& change = GetParam();
    newRun();
    SetUpDesktopCalendarAtStart();
    watchDesktop();
    ASSERT_TRUE(WaitFor([&] { return monthOverUsersPictures(0); }, 60000)) << "no month over the user's pictures";

    makeChange(change);
    // The program's look now and then finds the change and draws again.
    EXPECT_TRUE(WaitFor([&] { return watch().DisplaySettingsChanged(); }, 20000)) << "the change was not seen";
    for (int workspace : {0, 1}) {
        switchTo(workspace);
        EXPECT_TRUE(WaitFor([&] { return monthOverUsersPictures(workspace, &change); }, 60000))
            << "while the program runs, workspace " << workspace << saveShot(QString::fromLatin1(change.name) + QString::number(workspace));
    }
    switchTo(0);
    // Another look finds nothing new: the program's own drawing is no change.
    EXPECT_FALSE(watch().DisplaySettingsChanged());
    EXPECT_TRUE(ProgramWallpaperInstalled());

    exitThenKilledRunThenUninstall(change);
    EXPECT_TRUE(QDir(QFileInfo(ProgramWallpaperPath()).path())
                    .entryList({QStringLiteral("Morvanta-*")}, QDir::Files)
                    .isEmpty());
    EXPECT_FALSE(loadDroppedHalfway()) << xfdesktopErrors();
}

INSTANTIATE_TEST_SUITE_P(Changes, XfceMonitorsChange, ::testing::ValuesIn(Changes),
                         [](const auto& info) { return std::string(info.param.name); });

// Debian's own default backdrop on every monitor and workspace, as a new
// Xfce user has it: desktop-base's SVG behind a name without an extension,
// zoomed. The month is drawn over it with no message; after each exit and
// after "/uninstall" the settings are exactly the user's, naming no file of
// the program's, and the next start takes the picture itself again.
TEST_F(XfceMonitors, DebiansDefaultBackdropComesBackExactly)
{
    const QString debianDefault = QStringLiteral("/usr/share/images/desktop-base/default");
    if (!QFileInfo(debianDefault).isFile())
        GTEST_SKIP() << "desktop-base is not installed (scripts/install-deps installs it)";
    for (int workspace = 0; workspace < 2; ++workspace)
        for (int m = 0; m < 2; ++m) {
            const QString backdrop = Backdrop(monitors[m].name, workspace);
            XfconfQuery({"-p", backdrop + "last-image", "-s", debianDefault});
            XfconfQuery({"-p", backdrop + "image-style", "-s", "5"});
            // One colour behind it everywhere, as xfdesktop starts a new user.
            XfconfQuery(XfconfColourArguments(backdrop + "rgba1", Colours[0][0]));
        }
    ASSERT_TRUE(WaitFor([&] { return !usersPicturesShown(shot(), 0) && !Near(shot().pixel(middleAndCorner(1)[0]), Pictures[0][1]); },
                        60000))
        << "xfdesktop did not show Debian's default";
    users = settings();

    for (const char* run : {"first start", "start after the exit"}) {
        SCOPED_TRACE(run);
        newRun();
        SetUpDesktopCalendarAtStart();
        EXPECT_EQ(values().BackgroundPicturePath, debianDefault);
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppFillScreen));
        EXPECT_TRUE(WaitFor([&] { return monthShown(shot()); }, 60000)) << "no month" << saveShot("debian-default");
        for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
        DrawWallpaperWithoutCalendar();
        expectUsersSettings("after the exit");
    }

    // A run that left the month up, then "/uninstall" in a process of its own.
    newRun();
    SetUpDesktopCalendar();
    EXPECT_TRUE(WaitFor([&] { return monthShown(shot()); }, 60000)) << "no month in the last run";
    newRun();
    form.reset();
    RestoreUserWallpaper();
    expectUsersSettings("after /uninstall");
    EXPECT_TRUE(QDir(QFileInfo(ProgramWallpaperPath()).path())
                    .entryList({QStringLiteral("Morvanta-*"), QStringLiteral("default*")}, QDir::Files)
                    .isEmpty());
    EXPECT_TRUE(xfdesktopAlive()) << xfdesktopErrors();
}

// The user sets a picture on the first monitor just as the program, paging
// the month after a click on its next-month arrow, writes its own bitmap
// there: the change is made while the program's write is held, before the
// program reads the setting one last time, or between that read and its
// write. Either way the picture is the user's: the month goes over it, and
// after the exit and "/uninstall" it is the first monitor's, in the user's
// style.
struct WriteHeld
{
    const char* name;
    bool beforeTheLastRead; // else between the last read and the write
};
void PrintTo(const WriteHeld& held, std::ostream* os) { *os << held.name; }

const WriteHeld Holds[] = {{"BeforeTheLastRead", true}, {"BetweenTheLastReadAndTheWrite", false}};

class XfceMonitorsRace : public XfceMonitors, public ::testing::WithParamInterface<WriteHeld>
{
};

TEST_P(XfceMonitorsRace, APictureSetWhileTheProgramWritesIsTheUsers)
{
    const UserChange& change = Changes[0]; // a new picture on the first monitor
    newRun();
    SetUpDesktopCalendarAtStart();
    watchDesktop();
    ASSERT_TRUE(WaitFor([&] { return monthOverUsersPictures(0); }, 60000)) << "no month over the user's pictures";
    const int monthBefore = DesktopCalendar().Shown.Month;

    auto& backend = dynamic_cast<XfceWallpaperBackend&>(DesktopWallpaperBackend());
    const QString target = Backdrop(monitors[0].name, 0) + "last-image";
    bool injected = false;
    // The other workspace's backdrops are written first: a change made at
    // the first write comes before the first monitor's last read.
    backend.BeforeWrite = [&](const QString& property) {
        if (injected || (!GetParam().beforeTheLastRead && property != target)) return;
        injected = true;
        makeChange(change);
    };
    const TScreenRect arrow = DesktopCalendar().Arrows.NextMonthRect;
    DesktopClick(false, (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    backend.BeforeWrite = nullptr;
    ASSERT_TRUE(injected) << "the program wrote nothing";
    EXPECT_NE(DesktopCalendar().Shown.Month, monthBefore);

    // The program follows the change by itself, as the desktop tells it.
    EXPECT_TRUE(WaitFor([&] { return watch().RebuildCount() > 0 && monthOverUsersPictures(0, &change); }, 60000))
        << "the month is not over the user's new picture" << saveShot(QString::fromLatin1(GetParam().name));
    switchTo(1);
    EXPECT_TRUE(WaitFor([&] { return monthOverUsersPictures(1); }, 60000)) << "on the other workspace";
    switchTo(0);

    exitThenKilledRunThenUninstall(change);
}

INSTANTIATE_TEST_SUITE_P(Holds, XfceMonitorsRace, ::testing::ValuesIn(Holds),
                         [](const auto& info) { return std::string(info.param.name); });

// The program is killed with its month up: every backdrop keeps its bitmap,
// spanned over both monitors. While it is down the user changes a backdrop.
// The next start takes none of the program's settings for the user's: the
// month goes over the user's settings, the user's change with the rest as
// they were, and so do the exit and "/uninstall" leave them.
class XfceMonitorsKilled : public XfceMonitors, public ::testing::WithParamInterface<UserChange>
{
};

TEST_P(XfceMonitorsKilled, WhatTheUserChangedWhileTheProgramWasDownStaysTheRestComesBack)
{
    const UserChange& change = GetParam();
    newRun();
    SetUpDesktopCalendarAtStart();
    ASSERT_TRUE(WaitFor([&] { return monthOverUsersPictures(0); }, 60000)) << "no month over the user's pictures";
    newRun(); // killed: nothing is given back
    const QMap<QString, QString> left = settings();
    for (int workspace : {0, 1})
        for (const MonitorInfo& monitor : monitors)
            EXPECT_EQ(left.value(Backdrop(monitor.name, workspace) + "image-style"), "6");
    makeChange(change);

    SetUpDesktopCalendar();
    EXPECT_TRUE(WaitFor([&] { return monthOverUsersPictures(0, &change); }, 60000))
        << "in the run after the killed one" << saveShot(QString::fromLatin1(change.name));
    exitThenKilledRunThenUninstall(change);
}

// The program is killed with its month up, the user picks a picture for
// the first monitor, and "/uninstall" runs with no start between: the
// second monitor's picture and the first one's style come back, the new
// picture stays.
TEST_F(XfceMonitors, UninstallAfterAKilledRunGivesBackWhatIsStillTheProgramsOwn)
{
    const UserChange& change = Changes[0]; // a new picture on the first monitor
    newRun();
    SetUpDesktopCalendarAtStart();
    ASSERT_TRUE(WaitFor([&] { return monthOverUsersPictures(0); }, 60000)) << "no month over the user's pictures";
    newRun(); // killed
    makeChange(change);
    form.reset();
    RestoreUserWallpaper();
    expectUsersSettings("after /uninstall");
    expectUsersPicturesOnEachWorkspace(change, "after /uninstall");
    EXPECT_TRUE(QDir(QFileInfo(ProgramWallpaperPath()).path())
                    .entryList({QStringLiteral("Morvanta-*")}, QDir::Files)
                    .isEmpty());
}

// The program is killed while its bitmap goes up, as it writes the
// spanning style on the first monitor (xfdesktop's drawings make the writes
// take long): the settings file holds what it had recorded by then. The
// user picks a picture for the first monitor, and the next start and its
// exit leave that picture in the user's style, the rest as it was.
TEST_F(XfceMonitors, AKillWhileTheBitmapGoesUpLeavesNoStyleOfOursAsTheUsers)
{
    const UserChange& change = Changes[0]; // a new picture on the first monitor
    const QString keptValue = QStringLiteral("KeptDesktopSettings");
    const auto storedRecord = [&] {
        TRegistry reg;
        return reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)) && reg.ValueExists(keptValue)
                   ? reg.ReadString(keptValue)
                   : QString();
    };
    newRun();
    auto& backend = dynamic_cast<XfceWallpaperBackend&>(DesktopWallpaperBackend());
    const QString spanned = Backdrop(monitors[0].name, 0) + "image-style";
    QString atTheKill;
    backend.BeforeWrite = [&](const QString& property) {
        if (property == spanned && atTheKill.isEmpty()) atTheKill = storedRecord();
    };
    SetUpDesktopCalendarAtStart();
    backend.BeforeWrite = nullptr;
    ASSERT_FALSE(atTheKill.isEmpty()) << "the spanning style was not written";
    ASSERT_TRUE(WaitFor([&] { return monthOverUsersPictures(0); }, 60000)) << "no month over the user's pictures";
    newRun(); // killed at that write: the settings file as it then was
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        reg.WriteString(keptValue, atTheKill);
    }
    makeChange(change);

    SetUpDesktopCalendar();
    EXPECT_TRUE(WaitFor([&] { return monthOverUsersPictures(0, &change); }, 60000))
        << "in the run after the killed one" << saveShot(QStringLiteral("killed-while-writing"));
    exitThenKilledRunThenUninstall(change);
}

INSTANTIATE_TEST_SUITE_P(Changes, XfceMonitorsKilled,
                         ::testing::Values(Changes[0], Changes[3], Changes[4]),
                         [](const auto& info) { return std::string(info.param.name); });

// The program itself, in processes of its own on a program folder of its
// own, as the user runs it: started with every backdrop the user's (the
// second monitor's picture zoomed), killed with SIGKILL once its month is
// up, so that every backdrop keeps its bitmap spanned over both monitors.
// While it is down the user picks a new picture for the first monitor, in
// the style left there or zoomed. The next start draws its month over that
// picture and exits when asked: the first monitor keeps the new picture in
// the user's style, never the spanning one, and every other setting is as
// the user had it before the killed run; "/uninstall" leaves them so too
// and no bitmap of the program's behind.
struct PickedWhileDown
{
    const char* name;
    int imageStyle; // -1: the style left on the backdrop
};
void PrintTo(const PickedWhileDown& picked, std::ostream* os) { *os << picked.name; }

const PickedWhileDown PickedPictures[] = {{"PictureAlone", -1}, {"PictureZoomed", 5}};

class XfceMonitorsProgramKilled : public XfceMonitors, public ::testing::WithParamInterface<PickedWhileDown>
{
protected:
    // Each backdrop shows a bitmap of the program's, spanned.
    bool programsBitmapEverywhere(const programtest::ProgramSandbox& box) const
    {
        const QMap<QString, QString> now = settings();
        for (int workspace : {0, 1})
            for (const MonitorInfo& monitor : monitors) {
                const QString backdrop = Backdrop(monitor.name, workspace);
                if (QFileInfo(now.value(backdrop + "last-image")).path() != box.homePath() ||
                    now.value(backdrop + "image-style") != QLatin1String("6"))
                    return false;
            }
        return true;
    }
    // The first monitor shows more than the picture `behind` (the month
    // on its right), the second one `second`.
    bool monthOver(QRgb behind, QRgb second)
    {
        const QRect g = monitors[0].geometry;
        const QImage first = m_x.grab(m_x.root(), g);
        if (first.isNull() || !Near(first.pixel(g.width() / 8, g.height() / 2), behind)) return false;
        int other = 0;
        for (int y = 0; y < first.height(); y += 8)
            for (int x = 0; x < first.width(); x += 8) other += !Near(first.pixel(x, y), behind);
        return other > 100 && monitorShows(shot(), 1, second, second);
    }
};

TEST_P(XfceMonitorsProgramKilled, TheNextRunKeepsThePictureChosenWhileItWasDownAndGivesBackTheRest)
{
    const PickedWhileDown& picked = GetParam();
    const QString second = Backdrop(monitors[1].name, 0);
    XfconfQuery({"-p", second + "image-style", "-s", "5"});
    users.insert(second + "image-style", QStringLiteral("5"));

    programtest::ProgramSandbox box;
    ASSERT_TRUE(box.isValid());
    box.setPlatform(QStringLiteral("xcb"));
    box.setVariable(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
    // The calendar alone, no main window over it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(box.settingsPath()).path()));
    ASSERT_TRUE(testsupport::writeFile(box.settingsPath(), "Windows Registry Editor Version 5.00\n\n"
                                                           "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n"
                                                           "\"Open\"=dword:00000000\n"));
    // Each run goes with the test, however the test ends.
    const auto start = [&](const QStringList& arguments = {}) {
        return box.start(arguments, [] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    };

    QProcess* killed = start();
    ASSERT_TRUE(WaitFor([&] { return programsBitmapEverywhere(box); }, 60000))
        << "the program's bitmap did not go up" << box.errorOutput(killed).toStdString();
    ASSERT_TRUE(WaitFor([&] { return monthOver(Pictures[0][0], Pictures[0][1]); }, 60000))
        << "no month over the user's pictures" << saveShot(QStringLiteral("killed-run"));
    ::kill(killed->processId(), SIGKILL);
    ASSERT_TRUE(killed->waitForFinished(30000));
    EXPECT_TRUE(programsBitmapEverywhere(box)) << "after the kill";

    const QString first = Backdrop(monitors[0].name, 0);
    XfconfQuery({"-p", first + "last-image", "-s", newPicture});
    users.insert(first + "last-image", newPicture);
    if (picked.imageStyle >= 0) {
        XfconfQuery({"-p", first + "image-style", "-s", QString::number(picked.imageStyle)});
        users.insert(first + "image-style", QString::number(picked.imageStyle));
    }

    QProcess* next = start();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(settings().value(first + "last-image")).path() == box.homePath(); }, 60000))
        << "the next run put up no bitmap" << box.errorOutput(next).toStdString();
    EXPECT_TRUE(WaitFor([&] { return monthOver(NewPicture, Pictures[0][1]); }, 60000))
        << "no month over the new picture" << saveShot(QStringLiteral("next-run-") + picked.name);
    ASSERT_TRUE(box.requestExit(next)) << box.errorOutput(next).toStdString();
    EXPECT_EQ(next->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_EQ(programtest::sanitizerReports(box.errorOutput(next)), QStringList());
    expectUsersSettings("after the exit");
    const UserChange change{"", 0, 0, UserChange::Whole, -1, 0, NewPicture, NewPicture};
    EXPECT_TRUE(WaitFor([&] { return usersPicturesShown(0, &change); }, 60000))
        << "after the exit" << saveShot(QStringLiteral("exit-") + picked.name);

    EXPECT_EQ(box.run({QStringLiteral("/uninstall")}), 0);
    expectUsersSettings("after /uninstall");
    EXPECT_EQ(QDir(box.homePath()).entryList({QStringLiteral("Morvanta-*")}, QDir::Files), QStringList());
    EXPECT_EQ(box.shownMessages(), QStringList());
    EXPECT_TRUE(xfdesktopAlive()) << xfdesktopErrors();
}

INSTANTIATE_TEST_SUITE_P(Pictures, XfceMonitorsProgramKilled, ::testing::ValuesIn(PickedPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// Started and ended again and again, on either workspace, now and then
// before xfdesktop has shown the month: xfdesktop stays up and shows the
// user's pictures after each exit, and their settings are the user's.
TEST_F(XfceMonitors, StartsAndExitsNeverBringTheDesktopDown)
{
    constexpr int Cycles = 30;
    const auto started = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        const int workspace = cycle / 2 % 2;
        switchTo(workspace);
        newRun();
        SetUpDesktopCalendar();
        if (cycle % 2 == 0)
            ASSERT_TRUE(WaitFor([&] { return monthOverUsersPictures(workspace); }, 60000)) << "no month";
        DrawWallpaperWithoutCalendar();
        ASSERT_TRUE(WaitFor([&] { return usersPicturesShown(workspace) || !xfdesktopAlive(); }, 60000))
            << "the user's pictures did not come back";
        // Long enough for a crash to follow what the exit set off.
        QThread::msleep(300);
        ASSERT_TRUE(xfdesktopAlive()) << "xfdesktop ended. " << xfdesktopErrors();
        ASSERT_FALSE(loadDroppedHalfway()) << xfdesktopErrors();
        // xfdesktop draws each setting as it comes: the last one decides.
        ASSERT_TRUE(WaitFor([&] { return usersPicturesShown(workspace); }, 20000));
        expectUsersSettings("after an exit");
    }
    switchTo(0);
    std::cout << Cycles << " cycles in "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
              << " s\n";
}

} // namespace
