// KDE Plasma's shell on two screens, each desktop showing a picture of its
// own: Debian's plasmashell with openbox and the activity daemon, on an X
// server whose screen has two RandR outputs (tests/support/on-two-output-xorg;
// on Xvfb's single output Plasma sees one screen) and a session bus of its
// own. What counts is what the screen shows: it is grabbed before the
// calendar goes up, while it is up, after a killed run starts again, after
// the exit and after "/uninstall". The monitor without the calendar always
// shows its own picture, the one with it its own picture around the month;
// the exit and "/uninstall" give each desktop its own picture back and leave
// none of the screens' bitmaps behind.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/PlasmaWallpaper.h"
#include "platform/desktop/SessionTestSupport.h"
#include "program/StartupHooks.h"

#include "support/X11TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using namespace sessiontest;
using namespace wallpapertest;
using namespace x11test;

namespace {

// Each monitor's picture: two colours side by side, so that a part cut from
// the wrong place, or given to the wrong screen, shows.
struct MonitorPicture
{
    QRgb left;
    QRgb right;
};
constexpr MonitorPicture Pictures[] = {{0xFF2E8B57, 0xFF1E3C78}, {0xFF8B2E57, 0xFFC8A028}};

// The calendar on the primary monitor (true) or on the other one.
class PlasmaScreens : public WallpaperFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under tests/support/on-two-output-xorg)";
        if (Monitors().size() != 2) GTEST_SKIP() << "needs two monitors (tests/support/on-two-output-xorg)";
        if (const QString missing = PlasmaSession::missing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(m_x.dpy());
        WallpaperFixture::SetUp();
        m_set = true;
        monitors = Monitors();
        const bool onPrimary = GetParam();
        for (const MonitorInfo& m : monitors) (m.primary == onPrimary ? withCalendar : without) = m.geometry;
        values().ChooseMonitor(onPrimary);
        saveBackground();

        const QString why = m_session.start(m_shellHome.path(), 60000);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        appletsrc = m_session.appletsrc();
        QString screens;
        ASSERT_TRUE(WaitFor(
            [&] {
                screens = evaluate(QStringLiteral("var n = 0;\n"
                                                  "desktops().forEach(function (d) { if (d.screen >= 0) ++n; });\n"
                                                  "print(n);"));
                return screens == QLatin1String("2");
            },
            60000))
            << "Plasma shows desktops on " << screens.toStdString() << " screens, not on two";

        // Each monitor its own picture, stretched, set by where the shell
        // itself says its screens lie.
        QString script = QStringLiteral("desktops().forEach(function (d) {\n"
                                        "  var g = screenGeometry(d.screen);\n"
                                        "  d.wallpaperPlugin = 'org.kde.image';\n"
                                        "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                                        "  d.writeConfig('FillMode', 0);\n");
        for (int i = 0; i < monitors.size(); ++i) {
            const QRect m = monitors[i].geometry;
            QImage picture(m.size(), QImage::Format_RGB32);
            picture.fill(Pictures[i].left);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = picture.width() / 2; x < picture.width(); ++x) picture.setPixel(x, y, Pictures[i].right);
            const QString file = m_pictures.filePath(QStringLiteral("Monitor %1.png").arg(i));
            ASSERT_TRUE(picture.save(file));
            userUrls << QUrl::fromLocalFile(file).toString();
            script += QStringLiteral("  if (g.x == %1 && g.y == %2) d.writeConfig('Image', %3);\n")
                          .arg(m.x())
                          .arg(m.y())
                          .arg(JavaScriptString(userUrls.last()));
        }
        script += QStringLiteral("});");
        evaluate(script);
        expectOwnPictures("before the program runs");
    }
    void TearDown() override
    {
        if (!m_set) return;
        WallpaperFixture::TearDown();
        m_session.stop();
    }

    // A script run by the shell itself, as its scripting console would; what
    // it prints.
    static QString evaluate(const QString& script)
    {
        const QDBusMessage reply = PlasmaSession::evaluate(script);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toString().trimmed();
    }
    void useNewBackend()
    {
        desktop = nullptr;
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::KdePlasma;
        SetDesktopWallpaperBackend(std::make_unique<PlasmaWallpaperBackend>(appletsrc), choice);
    }

    // The shell scales what it shows: a channel may move a little.
    static bool near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    }
    // What the user's picture of the monitor at `index` shows at `p`.
    QRgb usersColourAt(int index, const QPoint& p) const
    {
        const QRect m = monitors[index].geometry;
        return p.x() - m.x() < m.width() / 2 ? Pictures[index].left : Pictures[index].right;
    }
    // Points of the monitor at `index` above the panel, in its left quarter
    // only (the month lies on the right) when `leftQuarter`.
    QList<QPoint> points(int index, bool leftQuarter) const
    {
        const QRect m = monitors[index].geometry;
        const int right = leftQuarter ? m.x() + m.width() / 4 : m.right();
        QList<QPoint> list;
        for (int y = m.y() + 10; y < m.bottom() - 100; y += 37)
            for (int x = m.x() + 10; x < right; x += 41) list << QPoint(x, y);
        return list;
    }
    // The screen shows the user's picture at all those points; `wrong` tells
    // how many do not.
    bool showsOwn(int index, bool leftQuarter, int* wrong)
    {
        const QImage shown = m_x.grab(m_x.root(), monitors[index].geometry);
        if (shown.isNull()) return false;
        *wrong = 0;
        for (const QPoint& p : points(index, leftQuarter))
            *wrong += !near(shown.pixel(p - monitors[index].geometry.topLeft()), usersColourAt(index, p));
        return *wrong == 0;
    }
    int indexOf(const QRect& geometry) const
    {
        for (int i = 0; i < monitors.size(); ++i)
            if (monitors[i].geometry == geometry) return i;
        return -1;
    }
    // Points inside the cells of the calendar's first four rows.
    QList<QPoint> cellPoints() const
    {
        const TDesktopGridGeometry g = DesktopCalendar().Grid;
        QList<QPoint> list;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 7; ++column)
                list << withCalendar.topLeft() +
                            QPoint(g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing) + 3,
                                   g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing) +
                                       g.DesktopCellHeight - 3);
        return list;
    }

    // Each desktop shows the user's own picture of its monitor, in Plasma's
    // file and on the screen, and no screen's bitmap of ours is left.
    void expectOwnPictures(const char* when)
    {
        SCOPED_TRACE(when);
        QStringList shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                shown.clear();
                for (const PlasmaDesktop& d : ReadPlasmaDesktops(appletsrc))
                    if (d.screen >= 0) shown << d.wallpaper.image;
                shown.sort();
                return shown == userUrls;
            },
            60000))
            << "Plasma's file gives the desktops " << shown.join(QLatin1Char(' ')).toStdString() << ", not "
            << userUrls.join(QLatin1Char(' ')).toStdString();
        for (int i = 0; i < monitors.size(); ++i) {
            int wrong = 0;
            EXPECT_TRUE(WaitFor([&] { return showsOwn(i, false, &wrong); }, 120000))
                << "monitor " << i << ": " << wrong << " points do not show its own picture";
        }
        const QDir folder = QFileInfo(ProgramWallpaperPath()).dir();
        EXPECT_TRUE(folder.entryList({QStringLiteral("*-screen*")}, QDir::Files).isEmpty())
            << folder.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    }
    // While the calendar is up: each desktop shows the bitmap of its screen,
    // and the screen shows each monitor's own picture, with the month on the
    // calendar's monitor.
    void expectCalendarOverOwnPictures(const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_TRUE(WaitFor(
            [&] {
                const QList<PlasmaDesktop> desktops = ReadPlasmaDesktops(appletsrc);
                return std::all_of(desktops.begin(), desktops.end(), [&](const PlasmaDesktop& d) {
                    return d.screen < 0 || (ourScreenBitmap(d.wallpaper.image, d.screen) && d.wallpaper.fillMode == 0);
                });
            },
            60000))
            << "Plasma's file does not give each desktop its screen's bitmap";
        const int other = indexOf(without), calendar = indexOf(withCalendar);
        int wrong = 0;
        EXPECT_TRUE(WaitFor([&] { return showsOwn(other, false, &wrong); }, 120000))
            << "the monitor without the calendar: " << wrong << " points do not show its own picture";
        EXPECT_TRUE(WaitFor([&] { return showsOwn(calendar, true, &wrong); }, 120000))
            << "the calendar's monitor, left side: " << wrong << " points do not show its own picture";
        const QList<QPoint> cells = cellPoints();
        int month = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                const QImage shown = m_x.grab(m_x.root(), withCalendar);
                month = 0;
                for (const QPoint& p : cells)
                    month += !shown.isNull() &&
                             !near(shown.pixel(p - withCalendar.topLeft()), usersColourAt(calendar, p));
                return month == cells.size();
            },
            120000))
            << "only " << month << " of " << cells.size() << " cells show the month";
    }
    // Plasma has written down what the program put up: a new backend (the
    // next run's) reads it from there.
    void waitForBitmapsWritten()
    {
        ASSERT_TRUE(WaitFor([&] { return ourScreenBitmap(ReadPlasmaDesktopWallpaper(appletsrc).image, 0); }, 60000));
    }
    // An "Image" value naming the bitmap of screen `screen` beside ours, cut
    // from one of the numbered names ours goes up under.
    static bool ourScreenBitmap(const QString& image, int screen)
    {
        const QFileInfo shown(PlasmaImageFile(image));
        const QRegularExpression name(QStringLiteral("^Morvanta-\\d+-screen%1\\.bmp$").arg(screen));
        return name.match(shown.fileName()).hasMatch() &&
               SameWallpaperFile(shown.absolutePath(), QFileInfo(ProgramWallpaperPath()).absolutePath());
    }

    QString appletsrc;
    QStringList userUrls; // sorted: monitor 0's first
    QRect withCalendar, without;
    RootClient m_x;

private:
    QTemporaryDir m_shellHome;
    QTemporaryDir m_pictures;
    PlasmaSession m_session;
    bool m_set = false;
};

TEST_P(PlasmaScreens, EachScreenKeepsItsOwnPicture)
{
    useNewBackend();
    SetUpDesktopCalendarAtStart();
    for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
    // Both pictures are kept as one of the whole desktop.
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    const QImage kept(KeptWallpaperPicturePath());
    ASSERT_FALSE(kept.isNull());
    for (int i = 0; i < monitors.size(); ++i)
        for (const QPoint& p : points(i, false))
            ASSERT_TRUE(near(kept.pixel(p), usersColourAt(i, p))) << "the kept picture at " << p.x() << "," << p.y();
    expectCalendarOverOwnPictures("while the program runs");

    // Killed: the next run finds its bitmaps up and keeps the kept picture.
    waitForBitmapsWritten();
    useNewBackend();
    WallpaperState() = {};
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    expectCalendarOverOwnPictures("after a killed run started again");

    DrawWallpaperWithoutCalendar();
    expectOwnPictures("after the exit");

    // The next run is killed, and "/uninstall" runs in a process of its own.
    useNewBackend();
    WallpaperState() = {};
    SetUpDesktopCalendar();
    expectCalendarOverOwnPictures("in the run after the exit");
    waitForBitmapsWritten();
    useNewBackend();
    RestoreUserWallpaper();
    expectOwnPictures("after /uninstall");
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CalendarMonitor, PlasmaScreens, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnPrimary" : "OnSecondary"; });

} // namespace
