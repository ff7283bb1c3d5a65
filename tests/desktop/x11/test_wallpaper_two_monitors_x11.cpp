// Two monitors of one X screen, each showing its own part of the user's
// wallpaper: Xvfb cut into two RandR monitors with openbox as the window
// manager (tests/support/on-openbox-screen gives each run its own server and
// layout), the monitors as Qt reports them. The screen is grabbed while the
// calendar is up, after a killed run starts again, after the exit and after
// "/uninstall": the monitor without the calendar always shows its own part,
// the one with it shows its own part around the month, and the exit and
// "/uninstall" give the whole picture back. Xfce's per-monitor backdrops, the
// same on two workspaces and different on each, are checked through the real
// xfconfd: under Xvfb xfdesktop sees only a monitor
// that owns a RandR output, and the server has one output. GNOME's spanned
// picture through its schema on GIO's memory backend.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "desktop/WallpaperLayout.h"
#include "platform/desktop/SessionTestSupport.h"
#include "platform/desktop/X11Wallpaper.h"
#include "platform/desktop/XfceWallpaper.h"

#include "support/X11TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

using namespace sessiontest;
using namespace wallpapertest;
using namespace x11test;

namespace {

// Before anything in the process can reach GSettings: never the user's.
const bool MemorySettings = [] {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return true;
}();

// Pixels of `shown` that differ from `expected`.
int DifferingPixels(const QImage& shownImage, const QImage& expectedImage)
{
    if (shownImage.size() != expectedImage.size()) return shownImage.width() * shownImage.height() + 1;
    const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
    const QImage expected = expectedImage.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) differing += a[x] != b[x];
    }
    return differing;
}

// The calendar on the primary monitor (true) or on the other one.
class TwoMonitorsBase : public WallpaperFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under tests/support/on-openbox-screen)";
        if (Monitors().size() != 2) GTEST_SKIP() << "needs two monitors (tests/support/on-openbox-screen)";
        ASSERT_TRUE(m_x.dpy());
        m_x.restoreRoot();
        WallpaperFixture::SetUp();
        monitors = Monitors();
        desktopRect = VirtualDesktopRect(monitors);
        const bool onPrimary = GetParam();
        for (const MonitorInfo& m : monitors) (m.primary == onPrimary ? withCalendar : without) = m.geometry;
        values().ChooseMonitor(onPrimary);
        saveBackground();
    }
    void TearDown() override
    {
        if (!m_x.dpy() || Monitors().size() != 2) return;
        WallpaperFixture::TearDown();
        m_x.restoreRoot();
    }

    QImage screen(const QRect& area) { return m_x.grab(m_x.root(), area); }
    static QImage part(const QImage& whole, const QRect& area) { return whole.copy(area); }

    // While the calendar is up: the other monitor shows exactly its own part
    // of `user`; the calendar's monitor shows its own part on its left side
    // (the month lies on the right) and the month over a good part of it.
    void expectCalendarOverOwnParts(const QImage& user, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(DifferingPixels(screen(without), part(user, without)), 0) << "the monitor without the calendar";
        const QImage shown = screen(withCalendar);
        const QImage own = part(user, withCalendar);
        const QRect leftSide(0, 0, withCalendar.width() / 4, withCalendar.height());
        EXPECT_EQ(DifferingPixels(shown.copy(leftSide), own.copy(leftSide)), 0) << "the calendar's monitor, left side";
        EXPECT_GT(DifferingPixels(shown, own), withCalendar.width() * withCalendar.height() / 20)
            << "no month on the calendar's monitor";
    }

    void useNewX11Backend()
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(std::make_unique<X11WallpaperBackend>());
    }

    RootClient m_x;
    QRect desktopRect, withCalendar, without;
};

using TwoMonitorsX11 = TwoMonitorsBase;

// One root picture over both monitors, as a wallpaper setter puts it up.
TEST_P(TwoMonitorsX11, EachMonitorKeepsItsOwnPartOfTheRootPicture)
{
    const unsigned long users = m_x.makePatternPixmap();
    m_x.showRootPixmap(users);
    const QImage user = screen(desktopRect);
    ASSERT_FALSE(user.isNull());
    ASSERT_NE(part(user, withCalendar), part(user, without).copy(QRect(QPoint(0, 0), withCalendar.size())));
    useNewX11Backend();

    SetUpDesktopCalendar();
    // The whole picture is kept, not the primary monitor's part alone.
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    const QImage kept(KeptWallpaperPicturePath());
    EXPECT_EQ(DifferingPixels(kept.convertToFormat(QImage::Format_RGB32), user), 0);
    expectCalendarOverOwnParts(user, "while the program runs");

    // Killed: the next run finds its bitmap up and keeps the kept picture.
    useNewX11Backend();
    WallpaperState() = {};
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    expectCalendarOverOwnParts(user, "after a killed run started again");

    DrawWallpaperWithoutCalendar();
    EXPECT_EQ(DifferingPixels(screen(desktopRect), user), 0) << "after the exit";

    // The next run is killed, and "/uninstall" runs in a process of its own.
    useNewX11Backend();
    WallpaperState() = {};
    SetUpDesktopCalendar();
    expectCalendarOverOwnParts(user, "in the run after the exit");
    useNewX11Backend();
    RestoreUserWallpaper();
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_EQ(DifferingPixels(screen(desktopRect), user), 0) << "after /uninstall";
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CalendarMonitor, TwoMonitorsX11, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnPrimary" : "OnSecondary"; });

// Xfce's settings as xfdesktop keeps them for two monitors and two
// workspaces, each monitor with a picture of its own, in the real xfconfd.
class TwoMonitorsXfce : public TwoMonitorsBase
{
protected:
    void SetUp() override
    {
        TwoMonitorsBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(xfconf.ok()) << xfconf.why().toStdString();
        for (const MonitorInfo& m : monitors) {
            const QRgb colour = m.geometry.x() == 0 ? 0xFF2E8B57 : 0xFF8B2E57;
            QImage picture(m.geometry.size(), QImage::Format_RGB32);
            picture.fill(colour);
            const QString file = m_pictures.filePath(m.name + QStringLiteral(".png"));
            ASSERT_TRUE(picture.save(file));
            for (int workspace = 0; workspace < 2; ++workspace) {
                const QString backdrop =
                    QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(m.name).arg(workspace);
                set(backdrop + "last-image", "string", file);
                set(backdrop + "image-style", "int", QStringLiteral("3")); // stretched
                backdrops << backdrop;
            }
            userFiles.insert(m.name, file);
            user.insert(m.name, colour);
        }
        desktop = nullptr;
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::Xfce;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(choice.kind), choice);
    }
    void set(const QString& property, const char* type, const QString& value)
    {
        XfconfQuery({"-p", property, "-n", "-t", QString::fromLatin1(type), "-s", value});
    }
    // The whole desktop as the user's backdrops show it.
    QImage usersDesktop() const
    {
        QImage whole(desktopRect.size(), QImage::Format_RGB32);
        QPainter painter(&whole);
        for (const MonitorInfo& m : monitors) painter.fillRect(m.geometry, QColor::fromRgb(user.value(m.name)));
        return whole;
    }
    void expectUsersBackdrops(const char* when)
    {
        SCOPED_TRACE(when);
        const QMap<QString, QString> settings = XfconfProperties(QStringLiteral("/backdrop"));
        for (const QString& backdrop : backdrops) {
            const QString name = backdrop.section(QLatin1Char('/'), 3, 3).mid(int(strlen("monitor")));
            EXPECT_EQ(settings.value(backdrop + "last-image"), userFiles.value(name)) << backdrop.toStdString();
            EXPECT_EQ(settings.value(backdrop + "image-style"), "3") << backdrop.toStdString();
        }
    }
    // What the desktop shows while ours is up: "Morvanta.bmp" spanned over
    // both monitors on every backdrop.
    void expectCalendarOverOwnPictures(const char* when)
    {
        SCOPED_TRACE(when);
        const QMap<QString, QString> settings = XfconfProperties(QStringLiteral("/backdrop"));
        for (const QString& backdrop : backdrops) {
            EXPECT_TRUE(IsNumberedCopy(settings.value(backdrop + "last-image"), ProgramWallpaperPath()))
                << backdrop.toStdString();
            EXPECT_EQ(settings.value(backdrop + "image-style"), "6") << backdrop.toStdString();
        }
        const QImage shown = QImage(ProgramWallpaperPath()).convertToFormat(QImage::Format_RGB32);
        const QImage whole = usersDesktop();
        EXPECT_EQ(DifferingPixels(part(shown, without), part(whole, without)), 0) << "the monitor without the calendar";
        const QRect leftSide(withCalendar.topLeft(), QSize(withCalendar.width() / 4, withCalendar.height()));
        EXPECT_EQ(DifferingPixels(part(shown, leftSide), part(whole, leftSide)), 0) << "the calendar's monitor, left side";
    }

    XfconfDaemon xfconf;
    QStringList backdrops;
    QHash<QString, QString> userFiles;
    QHash<QString, QRgb> user;

private:
    QTemporaryDir m_pictures;
};

TEST_P(TwoMonitorsXfce, EachMonitorKeepsItsOwnBackdrop)
{
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    EXPECT_EQ(DifferingPixels(QImage(KeptWallpaperPicturePath()).convertToFormat(QImage::Format_RGB32), usersDesktop()), 0);
    expectCalendarOverOwnPictures("while the program runs");

    WallpaperState() = {};
    SetDesktopWallpaperBackend(CreateWallpaperBackend(WallpaperBackendKind::Xfce), DesktopWallpaperChoice());
    SetUpDesktopCalendar();
    expectCalendarOverOwnPictures("after a killed run started again");

    DrawWallpaperWithoutCalendar();
    expectUsersBackdrops("after the exit");

    // The next run is killed, and "/uninstall" runs in a process of its own.
    WallpaperState() = {};
    SetUpDesktopCalendar();
    expectCalendarOverOwnPictures("in the run after the exit");
    SetDesktopWallpaperBackend(CreateWallpaperBackend(WallpaperBackendKind::Xfce), DesktopWallpaperChoice());
    RestoreUserWallpaper();
    expectUsersBackdrops("after /uninstall");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// The second workspace with each monitor showing the other's picture: while
// the program runs it shows the month over its own pictures from a bitmap of
// its own, and the exit and "/uninstall" give each workspace its own back.
TEST_P(TwoMonitorsXfce, EachWorkspaceKeepsItsOwnMonitorsPictures)
{
    auto backdrop = [](const QString& monitor, int workspace) {
        return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(workspace);
    };
    QHash<QString, QString> secondFiles;
    QImage secondDesktop(desktopRect.size(), QImage::Format_RGB32);
    QPainter painter(&secondDesktop);
    for (const MonitorInfo& m : monitors)
        for (const MonitorInfo& other : monitors)
            if (other.name != m.name) {
                secondFiles.insert(m.name, userFiles.value(other.name));
                painter.fillRect(m.geometry, QColor::fromRgb(user.value(other.name)));
            }
    painter.end();
    for (const MonitorInfo& m : monitors) set(backdrop(m.name, 1) + "last-image", "string", secondFiles.value(m.name));
    const QString ours = ProgramWallpaperPath(), second = XfceWorkspaceWallpaper(ours, 1);

    auto expectMonthOverEachOwn = [&](const char* when) {
        SCOPED_TRACE(when);
        const QMap<QString, QString> settings = XfconfProperties(QStringLiteral("/backdrop"));
        for (const MonitorInfo& m : monitors) {
            EXPECT_TRUE(IsNumberedCopy(settings.value(backdrop(m.name, 0) + "last-image"), ours));
            EXPECT_TRUE(IsNumberedCopy(settings.value(backdrop(m.name, 1) + "last-image"), second));
            for (int workspace : {0, 1}) EXPECT_EQ(settings.value(backdrop(m.name, workspace) + "image-style"), "6");
        }
        const QRect leftSide(withCalendar.topLeft(), QSize(withCalendar.width() / 4, withCalendar.height()));
        const struct
        {
            QString file;
            QImage user;
        } workspaces[] = {{ours, usersDesktop()}, {second, secondDesktop}};
        for (const auto& workspace : workspaces) {
            SCOPED_TRACE(workspace.file.toStdString());
            const QImage shown = QImage(workspace.file).convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(DifferingPixels(part(shown, without), part(workspace.user, without)), 0) << "the monitor without the calendar";
            EXPECT_EQ(DifferingPixels(part(shown, leftSide), part(workspace.user, leftSide)), 0) << "the calendar's monitor, left side";
            EXPECT_GT(DifferingPixels(part(shown, withCalendar), part(workspace.user, withCalendar)),
                      withCalendar.width() * withCalendar.height() / 20)
                << "no month on the calendar's monitor";
        }
    };
    auto expectEachOwnBack = [&](const char* when) {
        SCOPED_TRACE(when);
        const QMap<QString, QString> settings = XfconfProperties(QStringLiteral("/backdrop"));
        for (const MonitorInfo& m : monitors) {
            EXPECT_EQ(settings.value(backdrop(m.name, 0) + "last-image"), userFiles.value(m.name));
            EXPECT_EQ(settings.value(backdrop(m.name, 1) + "last-image"), secondFiles.value(m.name));
            for (int workspace : {0, 1}) EXPECT_EQ(settings.value(backdrop(m.name, workspace) + "image-style"), "3");
        }
        EXPECT_FALSE(QFileInfo::exists(second));
    };

    SetUpDesktopCalendar();
    expectMonthOverEachOwn("while the program runs");
    WallpaperState() = {};
    SetDesktopWallpaperBackend(CreateWallpaperBackend(WallpaperBackendKind::Xfce), DesktopWallpaperChoice());
    SetUpDesktopCalendar();
    expectMonthOverEachOwn("after a killed run started again");
    DrawWallpaperWithoutCalendar();
    expectEachOwnBack("after the exit");

    WallpaperState() = {};
    SetUpDesktopCalendar();
    expectMonthOverEachOwn("in the run after the exit");
    SetDesktopWallpaperBackend(CreateWallpaperBackend(WallpaperBackendKind::Xfce), DesktopWallpaperChoice());
    RestoreUserWallpaper();
    expectEachOwnBack("after /uninstall");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CalendarMonitor, TwoMonitorsXfce, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnPrimary" : "OnSecondary"; });

// GNOME with one picture spanned over both monitors, two colours side by side.
class TwoMonitorsGnome : public TwoMonitorsBase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MemorySettings);
        TwoMonitorsBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(gsettingsglue::SchemaInstalled(Schema, {}))
            << "GNOME's background schema is not installed (Debian package gsettings-desktop-schemas)";
        picture = QImage(desktopRect.size(), QImage::Format_RGB32);
        picture.fill(0xFF2E8B57);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x) picture.setPixel(x, y, 0xFF8B2E57);
        file = m_pictures.filePath(QStringLiteral("Panorama.png"));
        ASSERT_TRUE(picture.save(file));
        set("picture-uri", uri(file));
        set("picture-uri-dark", uri(file));
        set("picture-options", "spanned"); // every case sets what it reads
        useNewBackend();
    }
    void useNewBackend()
    {
        desktop = nullptr;
        WallpaperBackendChoice choice;
        choice.kind = WallpaperBackendKind::GSettingsGnome;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(choice.kind), choice);
    }
    std::string get(const std::string& key) { return GSettingsGet(Schema, {}, key); }
    void set(const std::string& key, const std::string& value) { GSettingsSet(Schema, {}, key, value); }
    static std::string uri(const QString& path) { return PictureUri(path); }
    // The picture GNOME shows: `shown` spanned over the desktop.
    void expectShown(const QString& shown, const char* when, bool calendar)
    {
        SCOPED_TRACE(when);
        // Ours goes up under a numbered name beside it.
        if (shown == ProgramWallpaperPath()) EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
        else EXPECT_EQ(get("picture-uri"), uri(shown));
        EXPECT_EQ(get("picture-options"), "spanned");
        const QImage image = QImage(shown).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), desktopRect.size());
        EXPECT_EQ(DifferingPixels(part(image, without), part(picture, without)), 0) << "the monitor without the calendar";
        const QRect leftSide(withCalendar.topLeft(), QSize(withCalendar.width() / 4, withCalendar.height()));
        EXPECT_EQ(DifferingPixels(part(image, leftSide), part(picture, leftSide)), 0) << "the calendar's monitor, left side";
        if (calendar) EXPECT_GT(DifferingPixels(part(image, withCalendar), part(picture, withCalendar)), 1000);
        else EXPECT_EQ(DifferingPixels(image, picture), 0);
    }

    static constexpr const char* Schema = "org.gnome.desktop.background";
    QImage picture;
    QString file;

private:
    QTemporaryDir m_pictures;
};

TEST_P(TwoMonitorsGnome, TheSpannedPictureKeepsEachMonitorsPart)
{
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    expectShown(ProgramWallpaperPath(), "while the program runs", true);

    useNewBackend();
    WallpaperState() = {};
    SetUpDesktopCalendar();
    expectShown(ProgramWallpaperPath(), "after a killed run started again", true);

    // The kept whole desktop is a picture of ours for drawing only: the exit
    // gives the user's own picture back, spanned as it was.
    DrawWallpaperWithoutCalendar();
    expectShown(file, "after the exit", false);
    EXPECT_EQ(get("picture-uri-dark"), uri(file));

    // A run killed with the calendar up, then "/uninstall": the same.
    useNewBackend();
    WallpaperState() = {};
    SetUpDesktopCalendar();
    expectShown(ProgramWallpaperPath(), "in the run after the exit", true);
    useNewBackend();
    RestoreUserWallpaper();
    expectShown(file, "after /uninstall", false);
    EXPECT_EQ(get("picture-uri-dark"), uri(file)); // the dark style's own picture comes back
    EXPECT_EQ(NumberedBitmaps(), QStringList());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CalendarMonitor, TwoMonitorsGnome, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnPrimary" : "OnSecondary"; });

} // namespace
