// GNOME's light and dark styles under the real GNOME Shell: Debian's
// gnome-shell draws the desktop on an X server of the test's own, reading the
// settings through dconf (its service on the test's session bus), which the
// program writes too. The user has a light and a dark picture of distinct
// colours, zoomed; each has a band on its left that the zoom crops away and
// that would show if the picture were stretched. The screen is grabbed in
// the dark style at start, after a switch to the light style while the
// program runs and after the switch back, after the exit in both styles,
// after a killed run started again in the other style, and after
// "/uninstall" in both styles. Debian's shell can hang for good on a change
// of its settings (GnomeShell::hung): a run on such a shell shows nothing and
// starts over, every check again, on a new shell with new settings.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "mainwindow/DisplayWatch.h"
#include "platform/desktop/SessionTestSupport.h"
#include "support/PrivateXServer.h"
#include "support/X11TestSupport.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace sessiontest;
using namespace wallpapertest;

namespace {

// The GNOME Shell draws in software here and fades one background into the
// next: on a busy machine that takes tens of seconds.
constexpr int ShellWaitMs = 90000;

testsupport::PrivateXServer s_server("1024x768x24");
// Qt on that server (the test main keeps a platform set before it).
const bool OnXcb = [] {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}();

const std::string Schema = "org.gnome.desktop.background";
const std::string InterfaceSchema = "org.gnome.desktop.interface";

constexpr QRgb LightColour = 0xFF2E8B57, LightBand = 0xFFFF0000;
constexpr QRgb DarkColour = 0xFF101848, DarkBand = 0xFFFFFF00;

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

// Thrown where the shell has hung: the run ends there.
struct ShellHung
{
};

// One run: the program's settings and folders, the user's pictures and the
// shell all new.
class DarkStyleRun : public WallpaperFixture
{
public:
    // The settings of the shell's session: dconf's database in folders of
    // the session, which this program's GSettings must use too. GLib takes
    // the folders and the settings store once, at the first read; dconf's
    // service stays for every run.
    static void SetUpSession()
    {
        s_session = std::make_unique<QTemporaryDir>();
        s_environment = DesktopProgramEnvironment(s_session->path());
        s_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND"})
            qputenv(name, s_environment.value(QString::fromLatin1(name)).toUtf8());
        std::vector<std::string> values;
        gsettingsglue::GetStrings(InterfaceSchema, {}, {"color-scheme"}, values);
    }
    static void TearDownSession()
    {
        s_dconf.reset();
        s_session.reset();
    }

    void start() { SetUp(); }
    void end() { TearDown(); }
    void scenario();
    void debianDefaultScenario();
    // Runs go by the test below, not by GoogleTest.
    void TestBody() override {}

protected:
    void SetUp() override
    {
        if (GnomeShell::Program().isEmpty()) GTEST_SKIP() << "the GNOME Shell is not installed (Debian package gnome-shell)";
        ASSERT_FALSE(s_server.name().empty()) << "Xvfb did not start";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus (run inside dbus-run-session)";
        ASSERT_TRUE(gsettingsglue::SchemaInstalled(Schema, {}))
            << "GNOME's background schema is not installed (Debian package gsettings-desktop-schemas)";
        WallpaperFixture::SetUp();
        m_fixtureUp = true;
        monitors = Monitors();
        ASSERT_EQ(monitors.size(), 1);
        screen = monitors.first().geometry;
        if (!s_dconf) {
            auto dconf = std::make_unique<DconfService>();
            const QString why = dconf->start(s_environment);
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
            s_dconf = std::move(dconf);
        }

        // 8:3 pictures on a 4:3 screen: zoomed, their left quarter is cut off.
        light = picture(QStringLiteral("Tag.png"), LightColour, LightBand);
        dark = picture(QStringLiteral("Nacht.png"), DarkColour, DarkBand);
        set("picture-uri", uri(light));
        set("picture-uri-dark", uri(dark));
        set("picture-options", "zoom");
        set("primary-color", "#336699"); // the fixture's background colour
        set("color-shading-type", "solid");
        style("prefer-dark");
        ASSERT_TRUE(QFileInfo::exists(s_environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/dconf/user")))
            << "the settings did not reach dconf's database";

        const QString shell = m_shell.start(s_session->path(), s_environment,
                                            QStringLiteral(MORVANTA_TEST_BUS_CONFIG), 120000);
        ASSERT_TRUE(shell.isEmpty()) << shell.toStdString();
        // The shell's start ends with its overview open; closed, it shows
        // the desktop.
        const bool opened = WaitFor([] { return GnomeShell::OverviewActive() == true; }, ShellWaitMs);
        if (!opened) abandonIfHung("the overview at the start");
        ASSERT_TRUE(opened) << "the shell's overview did not open";
        const bool closed = WaitFor(
            [] {
                GnomeShell::CloseOverview();
                return GnomeShell::OverviewActive() == false;
            },
            ShellWaitMs);
        if (!closed) abandonIfHung("closing the overview");
        ASSERT_TRUE(closed) << "the shell's overview did not close";
        newRun();
    }
    void TearDown() override
    {
        m_watch.reset();
        if (m_fixtureUp) WallpaperFixture::TearDown();
        m_shell.stop();
    }

    QString picture(const QString& name, QRgb colour, QRgb band)
    {
        QImage image(1600, 600, QImage::Format_RGB32);
        image.fill(colour);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 4; ++x) image.setPixel(x, y, band);
        const QString path = m_pictures.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A new run of the program: a new backend and nothing remembered but the
    // saved settings.
    void newRun()
    {
        desktop = nullptr;
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::GSettingsGnome;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(choice.kind), choice);
        WallpaperState() = {};
    }
    // The running program's watch of the desktop, as the main window has it.
    void watchDesktop()
    {
        m_watch = std::make_unique<TDisplayWatch>();
        m_watch->Start();
    }
    void exitProgram()
    {
        DrawWallpaperWithoutCalendar();
        m_watch.reset();
    }

    std::string get(const std::string& key) { return GSettingsGet(Schema, {}, key); }
    void set(const std::string& key, const std::string& value) { GSettingsSet(Schema, {}, key, value); }
    static void style(const std::string& scheme) { GSettingsSet(InterfaceSchema, {}, "color-scheme", scheme); }
    static std::string uri(const QString& path) { return PictureUri(path); }

    // The screen shows the user's picture of one colour zoomed (no band on
    // the left) and, with `calendar`, the month over a good part of the
    // calendar's area on the right; without it, nothing there but the
    // picture.
    bool shows(QRgb colour, QRgb band, bool calendar, QString* seen)
    {
        const QImage shot = m_x.grab(m_x.root(), screen);
        if (shot.isNull()) return false;
        // Below the shell's top bar, left of the calendar.
        for (const QPoint& p : {QPoint(20, 200), QPoint(20, 700), QPoint(300, 450)}) {
            const QRgb pixel = shot.pixel(p);
            if (!Near(pixel, colour)) {
                *seen = QStringLiteral("%1 at %2, %3%4")
                            .arg(QColor(pixel).name())
                            .arg(p.x())
                            .arg(p.y())
                            .arg(Near(pixel, band) ? QStringLiteral(" (the picture's band: stretched)") : QString());
                return false;
            }
        }
        // Below where the shell's banners show.
        const QRect area(screen.width() * 55 / 100, screen.height() / 5, screen.width() * 40 / 100, screen.height() / 2);
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) differing += !Near(shot.pixel(x, y), colour);
        *seen = QStringLiteral("%1 of %2 pixels of the calendar's area not the picture's")
                    .arg(differing)
                    .arg(area.width() * area.height());
        return calendar ? differing > area.width() * area.height() / 10 : differing < area.width() * area.height() / 500;
    }
    // The screen shows what our bitmap holds (the shell stretches it over
    // the screen, which it fits exactly): points left of the calendar and the
    // points of the calendar's cells, below the shell's top bar and banners.
    bool showsOurBitmap(QString* seen)
    {
        const QImage shot = m_x.grab(m_x.root(), screen);
        const QImage ours(ProgramWallpaperPath());
        if (shot.isNull() || ours.size() != screen.size()) return false;
        const TDesktopGridGeometry g = DesktopCalendar().Grid;
        QList<QPoint> points{QPoint(20, 200), QPoint(20, 700), QPoint(300, 450)};
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column)
                points << QPoint(g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing) + 3,
                                 g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing) + 3);
        // Below where the shell's banners show.
        for (const QPoint& p : points)
            if (screen.contains(p) && p.y() > screen.height() / 5 && !Near(shot.pixel(p), ours.pixel(p))) {
                *seen = QStringLiteral("%1 at %2, %3 where the bitmap has %4")
                            .arg(QColor(shot.pixel(p)).name())
                            .arg(p.x())
                            .arg(p.y())
                            .arg(QColor(ours.pixel(p)).name());
                return false;
            }
        return true;
    }
    void expectOurBitmap(const char* when)
    {
        SCOPED_TRACE(when);
        QString seen;
        const bool shown = WaitFor([&] { return showsOurBitmap(&seen); }, ShellWaitMs);
        if (!shown) abandonIfHung(when);
        EXPECT_TRUE(shown) << "the screen does not show the program's bitmap: " << seen.toStdString();
        const QString shots = qEnvironmentVariable("MORVANTA_TEST_SCREENSHOTS");
        if (!shots.isEmpty())
            m_x.grab(m_x.root(), screen).save(QStringLiteral("%1/%2 %3.png").arg(shots).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(when).remove(QLatin1Char('/'))));
    }

    // A hung shell ends the run (it shows nothing more); a live one that
    // shows the wrong picture fails the test.
    void abandonIfHung(const char* when)
    {
        if (!m_shell.hung()) return;
        std::printf("The GNOME Shell hung (its main loop answers no call) at \"%s\": the run starts over.\n", when);
        std::fflush(stdout);
        throw ShellHung();
    }
    void expectShown(QRgb colour, QRgb band, bool calendar, const char* when)
    {
        SCOPED_TRACE(when);
        QString seen;
        const bool shown = WaitFor([&] { return shows(colour, band, calendar, &seen); }, ShellWaitMs);
        if (!shown) abandonIfHung(when);
        EXPECT_TRUE(shown)
            << "the screen does not show the " << (colour == LightColour ? "light" : "dark") << " picture "
            << (calendar ? "with" : "without") << " the calendar: " << seen.toStdString();
        // For a person to look at: MORVANTA_TEST_SCREENSHOTS names a folder.
        const QString shots = qEnvironmentVariable("MORVANTA_TEST_SCREENSHOTS");
        if (!shots.isEmpty())
            m_x.grab(m_x.root(), screen).save(QStringLiteral("%1/%2 %3.png").arg(shots).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(when).remove(QLatin1Char('/'))));
    }
    void expectLight(bool calendar, const char* when) { expectShown(LightColour, LightBand, calendar, when); }
    void expectDark(bool calendar, const char* when) { expectShown(DarkColour, DarkBand, calendar, when); }

    QRect screen;
    QString light, dark;

private:
    static inline std::unique_ptr<QTemporaryDir> s_session;
    static inline QProcessEnvironment s_environment;
    static inline std::unique_ptr<DconfService> s_dconf;
    QTemporaryDir m_pictures;
    GnomeShell m_shell;
    x11test::RootClient m_x;
    std::unique_ptr<TDisplayWatch> m_watch;
    bool m_fixtureUp = false;
    int m_shots = 0;
};

void DarkStyleRun::scenario()
{
    expectDark(false, "the user's own desktop before the start");

    // Started in the dark style; the style switched while the program runs.
    SetUpDesktopCalendar();
    watchDesktop();
    expectDark(true, "at start in the dark style");
    style("default");
    expectLight(true, "switched to the light style while the program runs");
    EXPECT_EQ(values().BackgroundPicturePath, light);
    style("prefer-dark");
    expectDark(true, "switched back to the dark style");
    EXPECT_EQ(values().BackgroundPicturePath, dark);

    // The exit: each style shows its own picture as the user had it.
    exitProgram();
    expectDark(false, "after the exit");
    style("default");
    expectLight(false, "after the exit, in the light style");

    // Started in the light style and killed; started again after a switch
    // to the dark style. Our bitmap is rewritten while the shell shows
    // another (the light style's own): the calendar must not come up with
    // the pixels the shell kept of the bitmap of the last run.
    newRun();
    SetUpDesktopCalendar();
    expectLight(true, "started in the light style");
    newRun();
    style("prefer-dark");
    SetUpDesktopCalendar();
    expectDark(true, "a killed run started again in the dark style");

    // Killed again, then "/uninstall": both pictures themselves, zoomed.
    form.reset();
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));
    EXPECT_EQ(get("picture-options"), "zoom");
    EXPECT_EQ(NumberedBitmaps(), QStringList()) << "the names ours went up under are all gone";
    expectDark(false, "after /uninstall");
    style("default");
    expectLight(false, "after /uninstall, in the light style");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Debian's own default background, as every new Debian GNOME user has it:
// GNOME's background XML from desktop-base, which names one SVG picture in
// several sizes. The calendar is drawn on that picture, with no message;
// after the exit and "/uninstall" the settings are the user's own.
void DarkStyleRun::debianDefaultScenario()
{
    const QString xml = QStringLiteral("/usr/share/images/desktop-base/desktop-background.xml");
    const std::string dark = "file:///usr/share/backgrounds/gnome/adwaita-d.webp";
    style("default");
    set("picture-uri", uri(xml));
    set("picture-uri-dark", dark);
    set("primary-color", "#023c88");
    QString seen;
    const bool before = WaitFor([&] { return !shows(LightColour, LightBand, false, &seen) && !shows(DarkColour, DarkBand, false, &seen); }, ShellWaitMs);
    if (!before) abandonIfHung("Debian's default before the start");
    ASSERT_TRUE(before) << "the shell did not show Debian's default";

    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, xml);
    EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppFillScreen));
    for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
    // Drawn on the picture: around the calendar the bitmap is not one colour.
    const QImage ours(ProgramWallpaperPath());
    ASSERT_EQ(ours.size(), screen.size());
    EXPECT_NE(ours.pixel(20, 200), ours.pixel(300, 450));
    EXPECT_NE(ours.pixel(20, 700), ours.pixel(300, 450));
    expectOurBitmap("the calendar over Debian's default");

    exitProgram();
    expectOurBitmap("Debian's default after the exit");
    form.reset();
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(xml));
    EXPECT_EQ(get("picture-uri-dark"), dark);
    EXPECT_EQ(get("picture-options"), "zoom");
    EXPECT_EQ(get("primary-color"), "#023c88");
    EXPECT_EQ(NumberedBitmaps(), QStringList()) << "the names ours went up under are all gone";
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

class GnomeShellDarkStyle : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DarkStyleRun::SetUpSession(); }
    static void TearDownTestSuite() { DarkStyleRun::TearDownSession(); }

    // Runs `scenario` on a new shell, and again on another where the shell
    // hung. It hangs seldom: three runs in a row on hung shells is no chance.
    void runOnShell(void (DarkStyleRun::*scenario)())
    {
        ASSERT_TRUE(OnXcb);
        constexpr int Runs = 3;
        for (int run = 1;; ++run) {
            DarkStyleRun r;
            bool hung = false;
            try {
                r.start();
                if (!IsSkipped() && !HasFatalFailure()) (r.*scenario)();
            } catch (const ShellHung&) {
                hung = true;
            }
            r.end();
            if (!hung) return;
            ASSERT_LT(run, Runs) << "the GNOME Shell hung in each of " << Runs << " runs";
        }
    }
};

TEST_F(GnomeShellDarkStyle, TheCalendarFollowsTheStyleAndBothPicturesComeBack)
{
    runOnShell(&DarkStyleRun::scenario);
}

TEST_F(GnomeShellDarkStyle, DebiansDefaultBackgroundIsDrawnWithoutAMessage)
{
    if (!QFileInfo(QStringLiteral("/usr/share/images/desktop-base/desktop-background.xml")).isFile())
        GTEST_SKIP() << "desktop-base is not installed (scripts/install-deps installs it)";
    runOnShell(&DarkStyleRun::debianDefaultScenario);
}

} // namespace
