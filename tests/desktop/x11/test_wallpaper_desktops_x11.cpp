// The desktop calendar on Xfce and KDE Plasma, each test on a session bus of
// its own (dbus-run-session) and the shared X display (Xvfb).
//
// Xfce for real: Debian's xfconfd and xfdesktop paint the desktop; the user's
// picture is set with xfconf-query; the start takes it as the background and
// puts "Morvanta.bmp" up, the screen shows the month, a start after a killed
// run keeps the user's picture, the exit and "/uninstall" bring the picture
// back. KDE Plasma against a stand-in shell that records the scripts it gets,
// with Plasma's configuration file in the test's config folder, and for real
// where Debian's plasmashell is installed.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/PlasmaWallpaper.h"
#include "platform/desktop/SessionTestSupport.h"
#include "platform/desktop/XfceWallpaper.h"
#include "program/StartupHooks.h"

#include "support/X11TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cstdlib>
#include <functional>

#include <sys/file.h>
#include <unistd.h>

using namespace sessiontest;
using namespace wallpapertest;
using namespace x11test;

namespace {

// Points inside the cells of the desktop calendar's first `rows` rows, in
// screen coordinates, for a screen whose corner is `corner`.
QList<QPoint> CalendarCellPoints(QPoint corner, int rows)
{
    const TDesktopGridGeometry g = DesktopCalendar().Grid;
    QList<QPoint> points;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 7; ++column)
            points << corner + QPoint(g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing) + 3,
                                      g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing) +
                                          g.DesktopCellHeight - 3);
    return points;
}

// Sets XDG_CURRENT_DESKTOP for a while.
class ScopedCurrentDesktop
{
public:
    explicit ScopedCurrentDesktop(const char* name) : m_old(qgetenv("XDG_CURRENT_DESKTOP"))
    {
        qputenv("XDG_CURRENT_DESKTOP", name);
    }
    ~ScopedCurrentDesktop() { qputenv("XDG_CURRENT_DESKTOP", m_old); }

private:
    QByteArray m_old;
};

// The backdrops xfdesktop keeps, as xfconf-query lists them.
QStringList ListedBackdrops()
{
    QVariantMap properties;
    for (const QString& line : XfconfQuery({"-l"}).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        properties.insert(line.trimmed(), QVariant());
    return XfceBackdrops(properties);
}

constexpr QRgb UserColour = 0xFF148C3C; // the user's picture: one colour all over

class XfceDesktop : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(m_x.dpy());
        ASSERT_TRUE(xfconf.ok()) << xfconf.why().toStdString();
        m_lock = OpenRootWindowLock();
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
        m_x.restoreRoot();
        // One workspace, as a window manager would announce it; xfdesktop
        // paints nothing before it knows the workspaces.
        m_x.setCardinal("_NET_NUMBER_OF_DESKTOPS", 1);
        m_x.setCardinal("_NET_CURRENT_DESKTOP", 0);
        WallpaperFixture::SetUp();
        monitors = Monitors();
        ASSERT_FALSE(monitors.isEmpty());
        screen = FindMonitor(true)->geometry;

        QImage picture(screen.size(), QImage::Format_RGB32);
        picture.fill(UserColour);
        userPicture = m_pictures.filePath(QStringLiteral("Sommer am See.png"));
        ASSERT_TRUE(picture.save(userPicture));

        XfconfQuery({"-p", "/desktop-icons/style", "-n", "-t", "int", "-s", "0"}); // no icons over the pixels
        ASSERT_TRUE(m_xfdesktop.start(QStringLiteral("xfdesktop"), {QStringLiteral("--disable-wm-check")},
                                      DesktopProgramEnvironment(xfconf.home())));
        ASSERT_TRUE(WaitForBusName(QString::fromLatin1(XfceDesktopBusName), 60000));
        // xfdesktop writes a backdrop for each monitor and workspace it
        // shows; the user sets a picture on them.
        ASSERT_TRUE(WaitFor([] { return !ListedBackdrops().isEmpty(); }, 60000));
        for (const QString& backdrop : ListedBackdrops()) {
            XfconfQuery({"-p", backdrop + "last-image", "-n", "-t", "string", "-s", userPicture});
            XfconfQuery({"-p", backdrop + "image-style", "-n", "-t", "int", "-s", "5"});
        }
        ASSERT_TRUE(WaitFor([&] { return screenAt(screen.center()) == UserColour; }, 120000))
            << "xfdesktop did not show the user's picture";
    }
    void TearDown() override
    {
        if (m_lock < 0) return;
        WallpaperFixture::TearDown();
        m_xfdesktop.stop();
        for (const char* name : {"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP", "XFCE_DESKTOP_WINDOW",
                                 "NAUTILUS_DESKTOP_WINDOW_ID", "XFDESKTOP_IMAGE_FILE_0"})
            m_x.deleteProperty(name);
        m_x.restoreRoot();
        close(m_lock);
    }

    // The screen as the user sees it.
    QRgb screenAt(const QPoint& p) { return m_x.grab(m_x.root(), QRect(p, QSize(1, 1))).pixel(0, 0); }

    void useNewBackend(const WallpaperBackendChoice& choice)
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(choice.kind), choice);
    }

    // Points inside the calendar's cells, in screen coordinates.
    QList<QPoint> cellPoints() const
    {
        return CalendarCellPoints(screen.topLeft(), 6);
    }

    XfconfDaemon xfconf;
    QString userPicture;
    QRect screen;
    RootClient m_x;

private:
    QTemporaryDir m_pictures;
    ChildProcess m_xfdesktop;
    int m_lock = -1;
};

TEST_F(XfceDesktop, TheMonthShowsOnTheDesktopAndTheUsersPictureComesBack)
{
    // The running desktop decides the backend.
    WallpaperBackendChoice choice;
    {
        ScopedCurrentDesktop xfce("XFCE");
        const DesktopSession session = CurrentDesktopSession();
        EXPECT_TRUE(session.desktopWindowShown);
        choice = ChooseWallpaperBackend(session);
        ASSERT_EQ(choice.kind, WallpaperBackendKind::Xfce);
        EXPECT_FALSE(choice.desktopNotReached);
    }
    {
        // A desktop the program does not know that shows xfdesktop's window:
        // the root window is covered.
        ScopedCurrentDesktop unknown("LXQt");
        const WallpaperBackendChoice other = ChooseWallpaperBackend(CurrentDesktopSession());
        EXPECT_EQ(other.kind, WallpaperBackendKind::X11RootPixmap);
        EXPECT_TRUE(other.desktopNotReached);
    }
    useNewBackend(choice);

    // Start: the user's picture becomes the background, ours goes up on
    // every backdrop, and the screen shows the month.
    SetUpDesktopCalendarAtStart();
    EXPECT_TRUE(values().BackgroundMode == bmPicture);
    EXPECT_EQ(values().BackgroundPicturePath, userPicture);
    EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppFillScreen)); // xfdesktop's "zoomed"
    const QStringList backdrops = ListedBackdrops();
    ASSERT_FALSE(backdrops.isEmpty());
    for (const QString& backdrop : backdrops) {
        EXPECT_TRUE(IsNumberedCopy(XfconfQuery({"-p", backdrop + "last-image"}), ProgramWallpaperPath()))
            << backdrop.toStdString();
        EXPECT_EQ(XfconfQuery({"-p", backdrop + "image-style"}), "3") << backdrop.toStdString();
    }
    QImage file(ProgramWallpaperPath());
    ASSERT_EQ(file.size(), screen.size());
    const QList<QPoint> cells = cellPoints();
    // The title and the cells, as the file has them.
    QList<QPoint> probes = cells;
    const TDesktopGridGeometry g = DesktopCalendar().Grid;
    for (int x = g.DesktopGridLeft; x < g.DesktopGridLeft + 7 * g.DesktopCellWidth; x += 3)
        for (int y = g.DesktopGridTop - 40; y < g.DesktopGridTop; y += 3) probes << screen.topLeft() + QPoint(x, y);
    auto fileShown = [&] {
        const QImage shown = m_x.grab(m_x.root(), screen);
        for (const QPoint& p : probes)
            if (shown.pixel(p - screen.topLeft()) != file.pixel(p - screen.topLeft())) return false;
        return true;
    };
    ASSERT_TRUE(WaitFor(fileShown, 60000)) << "the screen does not show Morvanta.bmp";
    int calendarPixels = 0;
    for (const QPoint& p : cells) calendarPixels += screenAt(p) != UserColour;
    EXPECT_EQ(calendarPixels, 42);

    // Paging the month rewrites our file, which goes up under a new name:
    // the desktop shows the new month.
    const QImage july = file;
    DesktopCalendar().SetMonth(TDateTime::FromDateTime(2024, 8, 1, 0, 0));
    file = QImage(ProgramWallpaperPath());
    ASSERT_NE(file, july);
    EXPECT_TRUE(WaitFor(fileShown, 60000)) << "the desktop kept the old month";

    // The program is killed; the next start finds its own bitmap up and keeps
    // the user's picture as the background.
    useNewBackend(choice);
    WallpaperState() = {};
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, userPicture);
    EXPECT_EQ(savedText("BackgroundPicturePath"), userPicture);
    EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));
    file = QImage(ProgramWallpaperPath());
    EXPECT_TRUE(WaitFor(fileShown, 60000));

    // Exit: the picture without the calendar.
    DrawWallpaperWithoutCalendar();
    EXPECT_TRUE(WaitFor([&] { return screenAt(cells.first()) == UserColour && screenAt(cells.last()) == UserColour; },
                        60000))
        << "the calendar stayed on the screen after the exit";

    // "/uninstall" in a process of its own: the user's file itself, zoomed.
    useNewBackend(choice);
    RestoreUserWallpaper();
    for (const QString& backdrop : backdrops) {
        EXPECT_EQ(XfconfQuery({"-p", backdrop + "last-image"}), userPicture) << backdrop.toStdString();
        EXPECT_EQ(XfconfQuery({"-p", backdrop + "image-style"}), "5") << backdrop.toStdString();
    }
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_TRUE(WaitFor([&] { return screenAt(cells.first()) == UserColour; }, 60000));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Debian's own default backdrop, as every new Xfce user has it: an SVG behind
// a name without an extension, zoomed. The calendar is drawn on that picture
// with no message; after the exit, after a start again and after
// "/uninstall" every backdrop's settings are exactly the user's, naming no
// file of the program's.
TEST_F(XfceDesktop, DebiansDefaultBackdropIsDrawnAndGivenBackExactly)
{
    const QString debianDefault = QStringLiteral("/usr/share/images/desktop-base/default");
    if (!QFileInfo(debianDefault).isFile())
        GTEST_SKIP() << "desktop-base is not installed (scripts/install-deps installs it)";
    for (const QString& backdrop : ListedBackdrops()) {
        XfconfQuery({"-p", backdrop + "last-image", "-n", "-t", "string", "-s", debianDefault});
        XfconfQuery({"-p", backdrop + "image-style", "-n", "-t", "int", "-s", "5"});
    }
    ASSERT_TRUE(WaitFor([&] { return screenAt(screen.center()) != UserColour; }, 120000))
        << "xfdesktop did not show Debian's default backdrop";
    const QMap<QString, QString> users = XfconfProperties(QStringLiteral("/backdrop"));
    auto settingsAreTheUsers = [&](const char* when) {
        QMap<QString, QString> now;
        const bool same = WaitFor(
            [&] {
                now = XfconfProperties(QStringLiteral("/backdrop"));
                return now == users;
            },
            60000);
        for (auto it = users.begin(); it != users.end(); ++it)
            EXPECT_EQ(now.value(it.key(), "<missing>"), it.value()) << when << ": " << it.key().toStdString();
        for (auto it = now.begin(); it != now.end(); ++it)
            EXPECT_TRUE(users.contains(it.key())) << when << ": added " << it.key().toStdString();
        return same;
    };
    const WallpaperBackendChoice choice{WallpaperBackendKind::Xfce, false, QStringLiteral("XFCE")};

    for (const char* run : {"first start", "start after the exit"}) {
        SCOPED_TRACE(run);
        useNewBackend(choice);
        WallpaperState() = {};
        SetUpDesktopCalendarAtStart();
        // The picture itself is the background, not a copy of it.
        EXPECT_EQ(values().BackgroundPicturePath, debianDefault);
        EXPECT_EQ(savedText("BackgroundPicturePath"), debianDefault);
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppFillScreen));
        EXPECT_EQ(QDir(home.home()).entryList({"default*"}, QDir::Files), QStringList());
        // The calendar is drawn on the picture, and the screen shows it.
        const QImage file(ProgramWallpaperPath());
        ASSERT_EQ(file.size(), screen.size());
        QImage background;
        RenderBackgroundPicture(background, debianDefault, false, FindMonitor(true));
        ASSERT_EQ(background.size(), screen.size());
        const TDesktopGridGeometry g = DesktopCalendar().Grid;
        const QList<QPoint> outside{QPoint(2, 2), QPoint(screen.width() / 4, screen.height() - 3),
                                    QPoint(g.DesktopGridLeft / 2, g.DesktopGridTop / 2)};
        QSet<QRgb> colours;
        for (const QPoint& p : outside) {
            EXPECT_EQ(file.pixel(p), background.pixel(p)) << p.x() << "," << p.y();
            colours << background.pixel(p);
        }
        EXPECT_GT(colours.size(), 1) << "the background is a flat colour, not the picture";
        EXPECT_TRUE(WaitFor(
            [&] {
                const QImage shown = m_x.grab(m_x.root(), screen);
                for (const QPoint& p : cellPoints() + outside)
                    if (shown.pixel(p - screen.topLeft()) != file.pixel(p - screen.topLeft())) return false;
                return true;
            },
            60000))
            << "the screen does not show the calendar over Debian's default";
        for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();

        // Exit: the user's own settings, exactly.
        DrawWallpaperWithoutCalendar();
        EXPECT_TRUE(settingsAreTheUsers("after the exit"));
    }

    // "/uninstall" after a run that left the calendar up.
    useNewBackend(choice);
    WallpaperState() = {};
    SetUpDesktopCalendarAtStart();
    useNewBackend(choice);
    RestoreUserWallpaper();
    EXPECT_TRUE(settingsAreTheUsers("after /uninstall"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// ---------------------------------------------------------------- KDE Plasma

class PlasmaDesktop : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        WallpaperFixture::SetUp();
        ASSERT_TRUE(shell.ok());
        ASSERT_TRUE(WaitForBusName(QString::fromLatin1(PlasmaShellService), 5000));
        QImage picture(1920, 1080, QImage::Format_RGB32);
        picture.fill(UserColour);
        // Beside the program folder, as the user's own pictures are.
        userPicture = QDir::cleanPath(home.home() + QStringLiteral("/../Bilder/Berge am Abend.png"));
        QDir().mkpath(QFileInfo(userPicture).path());
        ASSERT_TRUE(picture.save(userPicture));
        plasmaWrites(QUrl::fromLocalFile(userPicture).toString());
        useNewBackend();
    }

    // Plasma's configuration as Plasma writes it, the first screen's desktop
    // showing `url` centred.
    void plasmaWrites(const QString& url)
    {
        QByteArray text = testsupport::readFile(QStringLiteral(MORVANTA_DESKTOP_DATA_DIR) +
                                                "/plasma-org.kde.plasma.desktop-appletsrc");
        text.replace("Image[$e]=file:///srv/pictures/Lake\\sat\\x20dusk.jpg", "Image=" + url.toUtf8());
        QThread::msleep(20); // a new time stamp
        ASSERT_TRUE(testsupport::writeFile(home.configDir() + "/" + PlasmaAppletsFileName, text));
    }
    void useNewBackend()
    {
        desktop = nullptr;
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::KdePlasma;
        choice.desktopName = QStringLiteral("KDE");
        SetDesktopWallpaperBackend(std::make_unique<PlasmaWallpaperBackend>(), choice);
    }
    // The last script puts our bitmap up with `fillMode`, under a numbered
    // name of its own beside it; that name's URL.
    QString lastScriptSetsOurs(int fillMode)
    {
        const QStringList scripts = shell.scripts();
        if (scripts.isEmpty()) return {};
        static const QRegularExpression Image(QStringLiteral("d\\.writeConfig\\(\"Image\", \"([^\"]+)\"\\);"));
        const QRegularExpressionMatch match = Image.match(scripts.last());
        if (!match.hasMatch()) return {};
        const QString url = match.captured(1);
        const bool ours = IsNumberedCopy(QUrl(url).toLocalFile(), ProgramWallpaperPath()) &&
                          scriptSets(scripts.last(), QUrl(url).toLocalFile(), fillMode);
        return ours ? url : QString();
    }
    static bool scriptSets(const QString& s, const QString& path, int fillMode)
    {
        return s.contains(QStringLiteral("d.writeConfig(\"Image\", ") +
                          JavaScriptString(QUrl::fromLocalFile(path).toString()) + QStringLiteral(");")) &&
               s.contains(QStringLiteral("d.writeConfig(\"FillMode\", %1);").arg(fillMode));
    }

    FakePlasmaShell shell;
    QString userPicture;
};

TEST_F(PlasmaDesktop, TheUsersPictureIsReadSavedAndPutBack)
{
    SetUpDesktopCalendarAtStart();
    EXPECT_TRUE(values().BackgroundMode == bmPicture);
    EXPECT_EQ(values().BackgroundPicturePath, userPicture);
    EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppCenter)); // Plasma's "centred"
    EXPECT_EQ(values().BackgroundColor, RGBColor(30, 60, 90));
    const QString shownUrl = lastScriptSetsOurs(0);
    EXPECT_FALSE(shownUrl.isEmpty()) << shell.scripts().join("\n---\n").toStdString();
    EXPECT_TRUE(ProgramWallpaperInstalled());
    // The colour read is the one saved: no colour script.
    for (const QString& script : shell.scripts()) EXPECT_FALSE(script.contains(QStringLiteral("\"Color\"")));

    // Plasma writes its file; the program is killed; the next start knows its
    // own bitmap and keeps the user's picture.
    plasmaWrites(shownUrl);
    useNewBackend();
    WallpaperState() = {};
    shell.clear();
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, userPicture);
    EXPECT_EQ(savedText("BackgroundPicturePath"), userPicture);
    EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));
    // The same pixels go up under the same name.
    EXPECT_EQ(lastScriptSetsOurs(0), shownUrl);

    // Exit: every desktop its own settings back in one script, the first
    // screen's the user's picture, centred; nothing of ours goes up again,
    // no file the shell shows is written, and our names are gone.
    const QByteArray shownBytes = testsupport::readFile(QUrl(shownUrl).toLocalFile());
    shell.clear();
    DrawWallpaperWithoutCalendar();
    const QStringList exitScripts = shell.scripts();
    ASSERT_EQ(exitScripts.size(), 1) << exitScripts.join("\n---\n").toStdString();
    const QString back = exitScripts[0];
    EXPECT_TRUE(back.contains(QStringLiteral("if (d.id == 7) {")) && scriptSets(back, userPicture, 6)) << back.toStdString();
    EXPECT_TRUE(back.contains(QStringLiteral("if (d.id == 1) {")) &&
                back.contains(JavaScriptString(QStringLiteral("file:///srv/pictures/second screen.png"))) &&
                back.contains(QStringLiteral("d.writeConfig(\"FillMode\", 1);")))
        << back.toStdString();
    EXPECT_TRUE(back.contains(QStringLiteral("if (d.id == 9) {")) &&
                back.contains(JavaScriptString(QStringLiteral("file:///srv/pictures/other activity.png"))))
        << back.toStdString();
    EXPECT_FALSE(back.contains(QUrl::fromLocalFile(QFileInfo(ProgramWallpaperPath()).absolutePath()).toString() + "/"))
        << back.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QUrl(shownUrl).toLocalFile()));
    EXPECT_FALSE(shownBytes.isEmpty());

    // "/uninstall" after a run that was killed: the first screen's desktop,
    // the only one Plasma wrote ours for, gets the user's own file back,
    // centred; the others show their own already.
    plasmaWrites(shownUrl);
    useNewBackend();
    shell.clear();
    RestoreUserWallpaper();
    const QStringList scripts = shell.scripts();
    ASSERT_EQ(scripts.size(), 1) << scripts.join("\n---\n").toStdString();
    EXPECT_TRUE(scripts[0].contains(QStringLiteral("if (d.id == 7) {")) && scriptSets(scripts[0], userPicture, 6))
        << scripts[0].toStdString();
    EXPECT_FALSE(scripts[0].contains(QStringLiteral("d.id == 1"))) << scripts[0].toStdString();
    EXPECT_FALSE(scripts[0].contains(QStringLiteral("d.id == 9"))) << scripts[0].toStdString();
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// ---------------------------------------------------- KDE Plasma, the real shell

// Debian's plasmashell on the test's display with openbox as its window
// manager and the activity daemon it needs, all on the test's private bus,
// drawn in software. The user's picture is put up through the shell's own
// scripting; what counts is what the screen shows.
class PlasmaShellDesktop : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (const QString missing = PlasmaSession::missing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(m_x.dpy());
        m_lock = OpenRootWindowLock();
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
        m_x.restoreRoot();
        WallpaperFixture::SetUp();
        monitors = Monitors();
        ASSERT_FALSE(monitors.isEmpty());
        screen = FindMonitor(true)->geometry;

        const QString why = m_session.start(m_shellHome.path(), 60000);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        appletsrc = m_session.appletsrc();
        // The shell has painted its desktop when the screen stops changing.
        QImage last;
        ASSERT_TRUE(WaitFor(
            [&] {
                const QImage now = m_x.grab(m_x.root(), screen);
                const bool settled = !now.isNull() && now == last && now.pixel(visiblePoint()) != qRgb(0, 0, 0);
                last = now;
                return settled;
            },
            120000))
            << "Plasma did not paint its desktop";
    }

    // The user's own picture, stretched, on every desktop.
    void putUpUsersPicture()
    {
        QImage picture(screen.size(), QImage::Format_RGB32);
        picture.fill(UserColour);
        userPicture = m_pictures.filePath(QStringLiteral("Sommer am See.png"));
        ASSERT_TRUE(picture.save(userPicture));
        // The user's picture, stretched, on every desktop; the shell writes
        // its file a moment later.
        const QString url = QUrl::fromLocalFile(userPicture).toString();
        ASSERT_TRUE(evaluate(QStringLiteral("desktops().forEach(function (d) {\n"
                                            "  d.wallpaperPlugin = 'org.kde.image';\n"
                                            "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                                            "  d.writeConfig('Image', '%1');\n"
                                            "  d.writeConfig('FillMode', 0);\n"
                                            "});")
                                 .arg(url)));
        ASSERT_TRUE(WaitFor([&] { return ReadPlasmaDesktopWallpaper(appletsrc).image == url; }, 60000))
            << "Plasma did not write the user's picture to its configuration";
        ASSERT_TRUE(WaitFor([&] { return near(screenAt(visiblePoint()), UserColour); }, 120000))
            << "Plasma did not show the user's picture";
    }

    // How far the screen lies from `before` over a grid of points above the
    // panel: the mean difference of a colour channel.
    double differenceFrom(const QImage& before)
    {
        const QImage now = m_x.grab(m_x.root(), screen);
        if (now.isNull()) return 255;
        double sum = 0;
        int count = 0;
        for (int y = 10; y < screen.height() - 100; y += 37)
            for (int x = 10; x < screen.width(); x += 41, count += 3) {
                const QRgb a = now.pixel(x, y), b = before.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        return sum / count;
    }
    void TearDown() override
    {
        if (m_lock < 0) return;
        WallpaperFixture::TearDown();
        m_session.stop();
        m_x.restoreRoot();
        close(m_lock);
    }

    // A script run by the shell itself, as its scripting console would.
    static bool evaluate(const QString& script)
    {
        const QDBusMessage reply = PlasmaSession::evaluate(script);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    void useNewBackend(const WallpaperBackendChoice& choice)
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(std::make_unique<PlasmaWallpaperBackend>(appletsrc), choice);
    }

    QRgb screenAt(const QPoint& p) { return m_x.grab(m_x.root(), QRect(p, QSize(1, 1))).pixel(0, 0); }
    // The shell scales the picture to its desktop: a channel may move a little.
    static bool near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    }
    // A point of the desktop above the shell's panel at the bottom.
    QPoint visiblePoint() const { return screen.topLeft() + QPoint(screen.width() / 4, screen.height() / 3); }
    // Points inside the cells of the calendar's first four rows: above the panel.
    QList<QPoint> cellPoints() const
    {
        return CalendarCellPoints(screen.topLeft(), 4);
    }
    // The screen shows `file` at the points.
    bool shows(const QImage& file, const QList<QPoint>& points)
    {
        const QImage shown = m_x.grab(m_x.root(), screen);
        if (shown.isNull()) return false;
        for (const QPoint& p : points)
            if (!near(shown.pixel(p - screen.topLeft()), file.pixel(p - screen.topLeft()))) return false;
        return true;
    }

    QString appletsrc;
    QString userPicture;
    QRect screen;
    RootClient m_x;

private:
    QTemporaryDir m_shellHome;
    QTemporaryDir m_pictures;
    PlasmaSession m_session;
    int m_lock = -1;
};

TEST_F(PlasmaShellDesktop, TheMonthShowsOnTheDesktopAndTheUsersPictureComesBack)
{
    putUpUsersPicture();
    WallpaperBackendChoice choice;
    {
        ScopedCurrentDesktop kde("KDE");
        const DesktopSession session = CurrentDesktopSession();
        EXPECT_TRUE(session.desktopWindowShown);
        choice = ChooseWallpaperBackend(session);
        ASSERT_EQ(choice.kind, WallpaperBackendKind::KdePlasma) << "the running shell was not found";
        EXPECT_FALSE(choice.desktopNotReached);
    }
    useNewBackend(choice);

    // Start: the user's picture becomes the background and the screen shows
    // the month.
    SetUpDesktopCalendarAtStart();
    for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
    EXPECT_TRUE(values().BackgroundMode == bmPicture);
    EXPECT_EQ(values().BackgroundPicturePath, userPicture);
    EXPECT_TRUE(ProgramWallpaperInstalled());
    QImage file(ProgramWallpaperPath());
    ASSERT_EQ(file.size(), screen.size());
    const QList<QPoint> cells = cellPoints();
    ASSERT_TRUE(WaitFor([&] { return shows(file, cells + QList<QPoint>{visiblePoint()}); }, 120000))
        << "the screen does not show Morvanta.bmp";
    int calendarPixels = 0;
    for (const QPoint& p : cells) calendarPixels += !near(screenAt(p), UserColour);
    EXPECT_EQ(calendarPixels, cells.size());

    // Paging the month rewrites our file, which goes up under a new name:
    // the desktop shows the new month.
    const QImage july = file;
    DesktopCalendar().SetMonth(TDateTime::FromDateTime(2024, 8, 1, 0, 0));
    file = QImage(ProgramWallpaperPath());
    ASSERT_NE(file, july);
    EXPECT_TRUE(WaitFor([&] { return shows(file, cells); }, 120000)) << "the desktop kept the old month";

    // The program is killed; the next start finds its own bitmap up (once
    // the shell has written it down) and keeps the user's picture.
    ASSERT_TRUE(WaitFor(
        [&] {
            return IsNumberedCopy(PlasmaImageFile(ReadPlasmaDesktopWallpaper(appletsrc).image), ProgramWallpaperPath());
        },
        60000));
    useNewBackend(choice);
    WallpaperState() = {};
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, userPicture);
    EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));

    // Exit: the user's picture without the calendar.
    DrawWallpaperWithoutCalendar();
    EXPECT_TRUE(WaitFor([&] { return near(screenAt(cells.first()), UserColour) && near(screenAt(cells.last()), UserColour); },
                        120000))
        << "the calendar stayed on the screen after the exit";

    // "/uninstall" in a process of its own: the user's own file goes back up.
    useNewBackend(choice);
    RestoreUserWallpaper();
    EXPECT_TRUE(WaitFor(
        [&] { return ReadPlasmaDesktopWallpaper(appletsrc).image == QUrl::fromLocalFile(userPicture).toString(); },
        60000));
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_TRUE(WaitFor([&] { return near(screenAt(cells.first()), UserColour); }, 120000));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A new account: Plasma's configuration names no picture, the desktop shows
// the look and feel's default wallpaper. That picture is the background
// under the month, and it is what the screen shows again after the exit.
TEST_F(PlasmaShellDesktop, ANewAccountsDefaultPictureComesBack)
{
    const QImage before = m_x.grab(m_x.root(), screen);
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(ReadPlasmaDesktopWallpaper(appletsrc).image.isEmpty()) << "the shell wrote a picture of its own";
    WallpaperBackendChoice choice;
    choice.kind = WallpaperBackendKind::KdePlasma;
    useNewBackend(choice);

    SetUpDesktopCalendarAtStart();
    for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
    EXPECT_TRUE(values().BackgroundMode == bmPicture);
    EXPECT_EQ(values().BackgroundPicturePath, PlasmaDefaultImageFile());
    EXPECT_FALSE(values().BackgroundPicturePath.isEmpty());
    const QImage file(ProgramWallpaperPath());
    ASSERT_TRUE(WaitFor([&] { return shows(file, cellPoints()); }, 120000)) << "the screen does not show Morvanta.bmp";

    DrawWallpaperWithoutCalendar();
    double difference = 255;
    EXPECT_TRUE(WaitFor([&] { return (difference = differenceFrom(before)) < 8; }, 120000))
        << "the screen differs from the default picture by " << difference << " per channel";
}

} // namespace
