// The wallpaper built and installed on a real X server (Xvfb) through the
// root-window backend and read back from the root pixmap and the root window:
// the calendar's pixels in the calendar area, the background elsewhere, our
// bitmap recognised after our own rebuild and not after another program's
// pixmap, a start after a killed run drawing on the saved background only,
// and "/uninstall" putting the chosen picture up. Wallpaper tests of
// several processes share the display, so they take turns through the lock
// file the platform's wallpaper tests use.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/X11Wallpaper.h"

#include "support/X11TestSupport.h"

#include <QGuiApplication>

#include <sys/file.h>
#include <unistd.h>

using namespace wallpapertest;
using namespace x11test;

namespace {

class X11WallpaperPipeline : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(m_x.dpy());
        m_lock = OpenRootWindowLock();
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
        m_x.restoreRoot();
        WallpaperFixture::SetUp();
        // The real monitors of the display and the real desktop.
        monitors = Monitors();
        useNewBackend();
    }
    void TearDown() override
    {
        if (m_lock < 0) return;
        WallpaperFixture::TearDown();
        m_x.restoreRoot();
        close(m_lock);
    }
    // A backend object as a new run of the program creates it.
    void useNewBackend()
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(std::make_unique<X11WallpaperBackend>());
    }
    RootClient m_x;
    int m_lock = -1;
};

} // namespace

TEST_F(X11WallpaperPipeline, CalendarInItsAreaAndTheBackgroundElsewhere)
{
    ASSERT_FALSE(monitors.isEmpty());
    BuildDesktopWallpaper(QString(), true, false);
    const unsigned long pixmap = m_x.pixmapAtom("_XROOTPMAP_ID");
    ASSERT_NE(pixmap, 0u);
    const QImage file(ProgramWallpaperPath());
    const MonitorInfo primary = *FindMonitor(true);
    ASSERT_EQ(file.size(), primary.geometry.size());

    // Cells of the calendar, from the geometry the rendering left for clicks.
    const TDesktopGridGeometry g = DesktopCalendar().Grid;
    ASSERT_GT(g.DesktopCellWidth, 10);
    const QColor bg = ToQColor(Background);
    int calendarPixels = 0;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const int x = g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing) + 3;
            const int y =
                g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing) + g.DesktopCellHeight - 3;
            const QColor shown = m_x.pixel(pixmap, primary.geometry.x() + x, primary.geometry.y() + y);
            EXPECT_EQ(shown, Pixel(file, x, y)) << column << "," << row;
            calendarPixels += shown != bg;
        }
    EXPECT_EQ(calendarPixels, 42);

    // Far from the calendar area: the background colour, also on the root window.
    for (const QPoint p : {QPoint(3, 3), QPoint(200, primary.geometry.height() - 4), QPoint(400, 500)}) {
        const QPoint at = primary.geometry.topLeft() + p;
        EXPECT_EQ(m_x.pixel(pixmap, at.x(), at.y()), bg);
        if (m_x.rootVisibleAt(at.x(), at.y())) {
            EXPECT_EQ(m_x.pixel(m_x.root(), at.x(), at.y()), bg);
        }
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// The desktop shows what "Morvanta.bmp" holds, pixel for pixel, over a
// picture of many colours, also after a rebuild for another month (as after
// an import or an entry's change): never the month before.
TEST_F(X11WallpaperPipeline, TheDesktopShowsTheWrittenBitmapAfterEachRebuild)
{
    const QString picture = home.path("colours.png");
    QImage colours(640, 400, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x) colours.setPixel(x, y, qRgb(x & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    ASSERT_TRUE(colours.save(picture));
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = picture;
    values().BackgroundPicturePosition = ppStretch;
    saveBackground();
    const MonitorInfo primary = *FindMonitor(true);

    QImage before;
    for (const int month : {7, 8}) {
        SCOPED_TRACE(month);
        DesktopCalendar().Shown.ShowDate(QDate(2024, month, 17));
        BuildDesktopWallpaper(picture, true, false);
        ASSERT_TRUE(ProgramWallpaperInstalled());
        const QImage file = QImage(ProgramWallpaperPath()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(file.size(), primary.geometry.size());
        const QImage shown = m_x.grab(m_x.pixmapAtom("_XROOTPMAP_ID"), primary.geometry);
        EXPECT_TRUE(shown == file);
        EXPECT_FALSE(shown == before) << "the month before is still shown";
        before = shown;
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(X11WallpaperPipeline, OurBitmapAfterOurRebuildNotAfterAnotherPrograms)
{
    EXPECT_FALSE(ProgramWallpaperInstalled());
    BuildDesktopWallpaper(QString(), true, false);
    EXPECT_TRUE(ProgramWallpaperInstalled());
    BuildDesktopWallpaper(QString(), true, false);
    EXPECT_TRUE(ProgramWallpaperInstalled());
    useNewBackend();
    EXPECT_TRUE(ProgramWallpaperInstalled());

    // Another program puts its own pixmap up.
    const unsigned long foreign = m_x.makePixmap(Qt::white);
    m_x.setPixmapAtom("_XROOTPMAP_ID", foreign);
    m_x.setPixmapAtom("ESETROOT_PMAP_ID", foreign);
    EXPECT_FALSE(ProgramWallpaperInstalled());
    // Its file is unknown: the next start keeps its pixels as a picture of ours.
    SetUpDesktopCalendar();
    EXPECT_TRUE(values().BackgroundMode == bmPicture);
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    EXPECT_TRUE(ProgramWallpaperInstalled());
}

// A wallpaper setter's root pixmap (no file to name) survives a run of the
// program and "/uninstall" pixel for pixel.
TEST_F(X11WallpaperPipeline, AnotherProgramsRootPixmapComesBack)
{
    const unsigned long foreign = m_x.makePatternPixmap();
    m_x.setPixmapAtom("_XROOTPMAP_ID", foreign);
    m_x.setPixmapAtom("ESETROOT_PMAP_ID", foreign);
    const MonitorInfo primary = *FindMonitor(true);
    const QRect area = primary.geometry;
    const QList<QPoint> probes = {area.topLeft(), area.topLeft() + QPoint(1, 0), area.center(),
                                  area.bottomRight(), area.bottomRight() - QPoint(17, 3),
                                  QPoint(area.left() + 301, area.top() + 211)};
    auto expectPattern = [&](const char* when) {
        const unsigned long shown = m_x.pixmapAtom("_XROOTPMAP_ID");
        ASSERT_NE(shown, 0u) << when;
        for (const QPoint p : probes)
            EXPECT_EQ(m_x.pixel(shown, p.x(), p.y()), RootClient::patternColor(p.x(), p.y()))
                << when << " at " << p.x() << "," << p.y();
    };

    SetUpDesktopCalendar(); // the start draws the calendar over the kept picture
    ASSERT_TRUE(ProgramWallpaperInstalled());
    EXPECT_EQ(values().BackgroundPicturePath, KeptWallpaperPicturePath());
    const TDesktopGridGeometry g = DesktopCalendar().Grid;
    const QPoint cell = area.topLeft() + QPoint(g.DesktopGridLeft + 3, g.DesktopGridTop + g.DesktopCellHeight - 3);
    EXPECT_NE(m_x.pixel(m_x.pixmapAtom("_XROOTPMAP_ID"), cell.x(), cell.y()),
              RootClient::patternColor(cell.x(), cell.y()));

    DrawWallpaperWithoutCalendar(); // exit
    expectPattern("after exit");
    EXPECT_EQ(m_x.pixel(m_x.pixmapAtom("_XROOTPMAP_ID"), cell.x(), cell.y()),
              RootClient::patternColor(cell.x(), cell.y()));

    useNewBackend();
    SetUpDesktopCalendar(); // a second start finds its own bitmap and keeps the picture
    useNewBackend();
    RestoreUserWallpaper(); // "/uninstall"
    EXPECT_FALSE(ProgramWallpaperInstalled());
    expectPattern("after uninstall");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(X11WallpaperPipeline, UninstallPutsTheChosenPictureUp)
{
    const QString picture = home.path("chosen.png");
    QImage solid(64, 64, QImage::Format_RGB32);
    solid.fill(QColor(40, 160, 90));
    ASSERT_TRUE(solid.save(picture));
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = picture;
    values().BackgroundPicturePosition = 0;
    saveBackground();
    BuildDesktopWallpaper(picture, true, false);

    useNewBackend();
    RestoreUserWallpaper();
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_EQ(DesktopWallpaperBackend().CurrentWallpaper(), picture);
    const unsigned long pixmap = m_x.pixmapAtom("_XROOTPMAP_ID");
    ASSERT_NE(pixmap, 0u);
    const TDesktopGridGeometry g = DesktopCalendar().Grid;
    // Where a calendar cell was, only the picture is left.
    EXPECT_EQ(m_x.pixel(pixmap, g.DesktopGridLeft + 3, g.DesktopGridTop + 3), QColor(40, 160, 90));
}

// A run killed with its calendar up leaves the root pixmap, with our records,
// on the display. Each later start on that display recognises it as ours and
// draws the month on the saved background: the root shows exactly what a
// first start shows, never a month over the old one (titles and day numbers
// doubled, cells lighter with every start).
TEST_F(X11WallpaperPipeline, AStartAfterAKilledRunDrawsOnTheSavedBackgroundOnly)
{
    const MonitorInfo primary = *FindMonitor(true);
    auto rootPicture = [&] {
        const unsigned long pixmap = m_x.pixmapAtom("_XROOTPMAP_ID");
        EXPECT_NE(pixmap, 0u);
        const QImage shown = m_x.grab(pixmap, primary.geometry);
        EXPECT_FALSE(shown.isNull());
        return shown;
    };
    auto startIn = [&](int month) {
        useNewBackend(); // a new process
        WallpaperState() = {};
        DesktopCalendar().Shown.ShowDate(QDate(2024, month, 17));
        SetUpDesktopCalendar();
    };

    // What a first start shows in December, on a display without a wallpaper.
    startIn(12);
    const QImage december = rootPicture();
    const QByteArray decemberFile = testsupport::readFile(ProgramWallpaperPath());
    m_x.restoreRoot();
    // A run in May, killed, then two starts in December, the first killed too.
    startIn(5);
    EXPECT_TRUE(WallpaperCalendarLeftUp());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        startIn(12);
        EXPECT_TRUE(ProgramWallpaperInstalled());
        EXPECT_TRUE(values().BackgroundMode == bmNone);
        EXPECT_NE(values().BackgroundPicturePath, CalendarPicturePath());
        EXPECT_EQ(testsupport::readFile(ProgramWallpaperPath()), decemberFile);
        EXPECT_EQ(rootPicture(), december);
    }
    EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Two program folders on one display. The first puts its calendar up on its
// own white background, which the root window's records then name. A first
// start of the second folder takes neither that colour nor that bitmap for its
// background, and never a picture without a path: its background is the
// colour of the desktop without a wallpaper (black on a bare X server).
TEST_F(X11WallpaperPipeline, AStartOfAnotherFolderTakesNothingOfTheFirstFoldersCalendar)
{
    constexpr TColor White = 0xFFFFFF;
    SetUpDesktopCalendar(); // the first folder's start, on a bare display
    values().ChooseBackgroundMode(0);
    values().BackgroundColor = White;
    saveBackground();
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
    ASSERT_TRUE(ProgramWallpaperInstalled());
    ASSERT_EQ(X11WallpaperBackend().DesktopColor(), White) << "the first folder's colour is on the root window";
    const QString firstBitmap = ProgramWallpaperPath();

    form.reset();
    {
        testsupport::ScopedTestHome second; // another program folder and its settings
        useNewBackend();                    // in a process of its own
        WallpaperState() = {};
        form = std::make_unique<TOptionsFrm>();
        ASSERT_TRUE(values().FirstRun);
        SetUpDesktopCalendar();

        EXPECT_EQ(values().BackgroundColor, clBlack) << "the desktop's own colour, not the first folder's";
        EXPECT_EQ(values().BackgroundMode, bmNone) << "no picture without a path";
        EXPECT_NE(values().BackgroundPicturePath, firstBitmap);
        EXPECT_EQ(values().CalendarSettings.BackgroundColor, clBlack) << "saved as shown";
        EXPECT_EQ(values().CalendarSettings.BackgroundMode, bmNone);
        EXPECT_TRUE(ProgramWallpaperInstalled()) << "the second folder's calendar is up now";
        const QImage shown = m_x.grab(m_x.pixmapAtom("_XROOTPMAP_ID"), FindMonitor(true)->geometry);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black)) << "its background shows black, not white";
        form.reset();
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
