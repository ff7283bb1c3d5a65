// Building and installing the wallpaper on a recording desktop: the file, its
// size and depth for one, two and three monitors, where the calendar goes,
// the style, the desktop colour, the repeated installation, the busy flag
// while the desktop answers, failures that leave the record alone, and the
// background picture's path.
#include "WallpaperTestSupport.h"

#include "desktop/BackgroundPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

using namespace wallpapertest;

namespace {

class BuildWallpaper : public WallpaperFixture
{
protected:
    QImage written() const { return QImage(ProgramWallpaperPath()); }

    // Pixels of the region that differ from the background colour.
    static int Drawn(const QImage& image, const QRect& region)
    {
        const QRgb bg = ToQColor(Background).rgb();
        int n = 0;
        for (int y = region.top(); y <= region.bottom(); y += 4)
            for (int x = region.left(); x <= region.right(); x += 4)
                n += (image.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF);
        return n;
    }
};

} // namespace

TEST_F(BuildWallpaper, OneMonitorIsStretchedFromTheProgramFolder)
{
    BuildDesktopWallpaper(QString(), true, false);

    const QString file = home.path("Morvanta.bmp");
    ASSERT_EQ(ProgramWallpaperPath(), file);
    const QImage image = written();
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(BmpBitsPerPixel(file), 24);
    EXPECT_EQ(Pixel(image, 3, 1076), ToQColor(Background));
    EXPECT_GT(Drawn(image, QRect(1000, 100, 900, 900)), 1000); // the calendar, near the right edge
    EXPECT_EQ(Drawn(image, QRect(0, 0, 500, 1080)), 0);

    // The colour first, then the picture, both while busy.
    ASSERT_EQ(desktop->calls.size(), 2);
    EXPECT_EQ(desktop->calls[0].what, "colour");
    EXPECT_EQ(desktop->calls[0].color, Background);
    EXPECT_EQ(desktop->calls[1].what, "wallpaper");
    EXPECT_EQ(desktop->calls[1].path, file);
    EXPECT_EQ(desktop->calls[1].style, WallpaperStyle::Stretch);
    EXPECT_FALSE(desktop->calls[1].span);
    EXPECT_TRUE(desktop->calls[0].busy && desktop->calls[1].busy);

    const TWallpaperState& st = WallpaperState();
    EXPECT_FALSE(st.WallpaperBusy);
    EXPECT_EQ(st.InstalledWallpaperPath, file);
    EXPECT_EQ(st.AppliedDesktopColor, Background);
    EXPECT_TRUE(st.WallpaperStyleStretch);
    EXPECT_TRUE(ProgramWallpaperInstalled());
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // Without the calendar only the background is left.
    BuildDesktopWallpaper(QString(), false, false);
    EXPECT_EQ(Drawn(written(), QRect(0, 0, 1920, 1080)), 0);
    // The colour is already up: only the picture is set again.
    EXPECT_EQ(desktop->Count("colour"), 1);
    EXPECT_EQ(desktop->Count("wallpaper"), 2);
}

TEST_F(BuildWallpaper, RepeatsTheInstallationOnlyWithoutAPicture)
{
    const QString picture = home.path("picture.png");
    QImage solid(64, 64, QImage::Format_RGB32);
    solid.fill(Qt::darkGreen);
    ASSERT_TRUE(solid.save(picture));

    struct Case
    {
        const char* name;
        QString path;
        bool repeat;
        bool colourChanged;
        int wallpapers, colours;
    };
    const Case cases[] = {
        {"NoPictureRepeatColourChanged", QString(), true, true, 2, 2},
        {"NoPictureRepeatSameColour", QString(), true, false, 2, 0},
        {"NoPictureNoRepeat", QString(), false, true, 1, 1},
        {"PictureRepeat", picture, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->calls.clear();
        WallpaperState().AppliedDesktopColor = c.colourChanged ? clNone : Background;
        BuildDesktopWallpaper(c.path, false, c.repeat);
        EXPECT_EQ(desktop->Count("wallpaper"), c.wallpapers);
        EXPECT_EQ(desktop->Count("colour"), c.colours);
    }
}

TEST_F(BuildWallpaper, TheDesktopsAnswersArriveWhileBusy)
{
    bool busyInside = false;
    QTimer::singleShot(0, [&] { busyInside = WallpaperState().WallpaperBusy; });
    BuildDesktopWallpaper(QString(), false, false);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(WallpaperState().WallpaperBusy);

    // A guard inside another leaves the outer one busy.
    {
        TWallpaperBusyGuard outer;
        { TWallpaperBusyGuard inner; }
        EXPECT_TRUE(WallpaperState().WallpaperBusy);
    }
    EXPECT_FALSE(WallpaperState().WallpaperBusy);
}

TEST_F(BuildWallpaper, FailuresLeaveTheRecordAsItWas)
{
    WallpaperState().InstalledWallpaperPath = "/somewhere/else.png";
    WallpaperState().AppliedDesktopColor = 0x123456;
    WallpaperState().SetWallpaperStyle(WallpaperStyle::Center);

    // The desktop refuses: no second round, no record.
    desktop->refuse = true;
    BuildDesktopWallpaper(QString(), true, true);
    EXPECT_EQ(desktop->Count("wallpaper"), 1);
    EXPECT_EQ(WallpaperState().InstalledWallpaperPath, "/somewhere/else.png");
    EXPECT_EQ(WallpaperState().AppliedDesktopColor, 0x123456);
    EXPECT_TRUE(WallpaperState().WallpaperStyleCenter);
    EXPECT_FALSE(WallpaperState().WallpaperBusy);

    // The file cannot be written: the desktop is not touched and an old
    // wallpaper file stays as it was.
    desktop->refuse = false;
    const QByteArray old = testsupport::readFile(home.path("Morvanta.bmp"));
    ASSERT_FALSE(old.isEmpty());
    if (geteuid() != 0) { // the superuser writes into any folder
        desktop->calls.clear();
        ASSERT_TRUE(QFile::setPermissions(home.home(), QFile::ReadOwner | QFile::ExeOwner));
        BuildDesktopWallpaper(QString(), false, false);
        ASSERT_TRUE(QFile::setPermissions(home.home(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_TRUE(desktop->calls.isEmpty());
        EXPECT_EQ(testsupport::readFile(home.path("Morvanta.bmp")), old);
    }
    desktop->calls.clear();
    ASSERT_TRUE(QFile::remove(home.path("Morvanta.bmp")));
    ASSERT_TRUE(QDir().mkpath(home.path("Morvanta.bmp")));
    BuildDesktopWallpaper(QString(), true, false);
    EXPECT_TRUE(desktop->calls.isEmpty());
    EXPECT_TRUE(QFileInfo(home.path("Morvanta.bmp")).isDir());
    EXPECT_EQ(WallpaperState().InstalledWallpaperPath, "/somewhere/else.png");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(BuildWallpaper, NothingWithoutTheOptionsWindow)
{
    form.reset();
    BuildDesktopWallpaper(QString(), true, true);
    SetUpDesktopCalendar();
    EXPECT_TRUE(desktop->calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ProgramWallpaperPath()));
}

namespace {

struct MonitorCase
{
    const char* name;
    QList<MonitorInfo> monitors; // as the system lists them (X11: root coordinates)
    bool calendarOnPrimary;
    QSize file;
    bool tiled;
    QRect calendarRegion; // in the file
    QRect emptyRegion;    // in the file: background only
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.name; }

class BuildOnMonitors : public BuildWallpaper, public ::testing::WithParamInterface<MonitorCase>
{
};

const MonitorCase MonitorCases[] = {
    // Primary at the root's origin, secondary right of it: the file is the
    // composite as the tiling shows it.
    {"SecondaryRightCalendarOnIt",
     {Monitor(QRect(0, 0, 1920, 1080), true), Monitor(QRect(1920, 0, 1280, 1024), false)},
     false,
     QSize(3200, 1080),
     true,
     QRect(2500, 100, 650, 800),
     QRect(0, 0, 1920, 1080)},
    {"SecondaryRightCalendarOnPrimary",
     {Monitor(QRect(0, 0, 1920, 1080), true), Monitor(QRect(1920, 0, 1280, 1024), false)},
     true,
     QSize(3200, 1080),
     true,
     QRect(1000, 100, 900, 900),
     QRect(1920, 0, 1280, 1024)},
    // X11 puts the left monitor at the root's origin; a desktop that spans the
    // picture from the virtual desktop's corner gets it in that layout.
    {"SecondaryLeftInRootCoordinates",
     {Monitor(QRect(0, 0, 1280, 1024), false), Monitor(QRect(1280, 0, 1920, 1080), true)},
     false,
     QSize(3200, 1080),
     true,
     QRect(600, 100, 650, 800),
     QRect(1280, 0, 1920, 1080)},
    // Three monitors are treated like one: the primary's picture, stretched.
    {"ThreeMonitors",
     {Monitor(QRect(0, 0, 1280, 1024), false), Monitor(QRect(1280, 0, 1920, 1080), true),
      Monitor(QRect(3200, 0, 1280, 1024), false)},
     false,
     QSize(1920, 1080),
     false,
     QRect(1000, 100, 900, 900),
     QRect(0, 0, 500, 1080)},
};

} // namespace

TEST_P(BuildOnMonitors, FileStyleAndCalendarPlace)
{
    const MonitorCase& c = GetParam();
    monitors = c.monitors;
    values().ChooseMonitor(c.calendarOnPrimary);
    values().CacheOptionValues();
    BuildDesktopWallpaper(QString(), true, false);

    const QImage image = written();
    ASSERT_EQ(image.size(), c.file);
    EXPECT_EQ(BmpBitsPerPixel(ProgramWallpaperPath()), 24);
    ASSERT_EQ(desktop->Count("wallpaper"), 1);
    const FakeWallpaperBackend::Call& call = desktop->calls.last();
    EXPECT_EQ(call.style, c.tiled ? WallpaperStyle::Tile : WallpaperStyle::Stretch);
    EXPECT_EQ(call.span, c.tiled);
    EXPECT_GT(Drawn(image, c.calendarRegion), 1000);
    EXPECT_EQ(Drawn(image, c.emptyRegion), 0);
    // The record says stretch whatever was installed.
    EXPECT_TRUE(WallpaperState().WallpaperStyleStretch);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BuildOnMonitors, ::testing::ValuesIn(MonitorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildWallpaper, BackgroundPicturePathFromTheSavedValuesOrTheDialog)
{
    TOptionValues& v = values();
    struct Case
    {
        const char* name;
        int mode;
        QString picture, folder, name_;
        QString expected;
    };
    const Case cases[] = {
        {"None", 0, "/p/a.png", "/f", "b.png", ""},
        {"Picture", 1, "/p/a.png", "/f", "b.png", "/p/a.png"},
        {"Folder", 2, "/p/a.png", "/f", "b.png", "/f/b.png"},
        {"FolderWithoutName", 2, "/p/a.png", "/f", "", ""},
        {"NameWithoutFolder", 2, "/p/a.png", "", "b.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.ChooseBackgroundMode(c.mode);
        v.BackgroundPicturePath = c.picture;
        v.BackgroundFolderPath = c.folder;
        v.FolderPictureName = c.name_;
        EXPECT_EQ(GetBackgroundPicturePath(true), c.expected);
        EXPECT_EQ(GetBackgroundPicturePath(false), QString()); // not cached yet: still "None"
        v.CacheOptionValues();
        EXPECT_EQ(GetBackgroundPicturePath(false), c.expected);
        v.ChooseBackgroundMode(0);
        v.CacheOptionValues();
    }
    // No button of the choice group chosen in the dialog.
    v.BackgroundMode = -1;
    EXPECT_EQ(GetBackgroundPicturePath(true), QString());
}

// Tests and tools run on the offscreen platform: whatever display or desktop
// session the environment names, the program's own desktop is left alone.
TEST_F(BuildWallpaper, OffscreenPlatformTouchesNoDesktop)
{
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    SetDesktopWallpaperBackend(nullptr);
    desktop = nullptr;
    EXPECT_EQ(DesktopWallpaperBackend().Name(), "none");
    BuildDesktopWallpaper(QString(), true, true);
    EXPECT_TRUE(QFileInfo(ProgramWallpaperPath()).isFile());
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_EQ(WallpaperState().InstalledWallpaperPath, QString());
    EXPECT_EQ(GetCurrentWallpaper(), QString());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
