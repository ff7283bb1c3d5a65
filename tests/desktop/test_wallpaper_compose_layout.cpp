// Where the monitors' pictures land in the wallpaper file: the monitor list
// moved to the primary's origin (as X11 lists it in root coordinates), the
// two-monitor composite that a desktop tiles from the primary's corner, and
// the same picture laid out for desktops that span it over the virtual
// desktop.
#include "WallpaperTestSupport.h"

#include "desktop/WallpaperLayout.h"

#include <QPainter>

using namespace wallpapertest;

namespace {

const QColor PrimaryColor(200, 0, 0);

// The secondary's picture: every pixel tells where it came from.
QImage Coordinates(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

QColor Source(int x, int y) { return QColor(qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8))); }

struct CompositeCase
{
    const char* name;
    QRect secondary; // primary-origin coordinates; the primary is 1920 x 1080 at (0, 0)
    QSize composite;
    // Points of the composite and the secondary pixel each must show.
    QList<std::pair<QPoint, QPoint>> secondaryAt;
    QList<QPoint> black;
};

void PrintTo(const CompositeCase& c, std::ostream* os) { *os << c.name; }

class TwoMonitorComposite : public ::testing::TestWithParam<CompositeCase>
{
};

const CompositeCase CompositeCases[] = {
    {"LeftOfPrimary",
     QRect(-1280, 0, 1280, 1024),
     QSize(3200, 1080),
     {{QPoint(1920, 0), QPoint(0, 0)}, {QPoint(3199, 1023), QPoint(1279, 1023)}, {QPoint(2500, 500), QPoint(580, 500)}},
     {QPoint(1920, 1024), QPoint(3199, 1079)}},
    {"AbovePrimary",
     QRect(0, -1024, 1920, 1024),
     QSize(1920, 2104),
     {{QPoint(0, 1080), QPoint(0, 0)}, {QPoint(1919, 2103), QPoint(1919, 1023)}},
     {}},
    {"HalfBelowHalfLeft",
     QRect(-640, 1080, 1280, 1024),
     QSize(2560, 2104),
     // Columns 0 to 640 at the right end, the rest from x 0, both at y 1080.
     {{QPoint(1920, 1080), QPoint(0, 0)}, {QPoint(2559, 1080), QPoint(639, 0)}, {QPoint(0, 1080), QPoint(640, 0)},
      {QPoint(639, 2103), QPoint(1279, 1023)}},
     {QPoint(1920, 0), QPoint(2559, 1079)}},
    {"RightOfPrimaryLower",
     QRect(1920, 200, 1280, 1024),
     QSize(3200, 1224),
     {{QPoint(1920, 200), QPoint(0, 0)}, {QPoint(3199, 1223), QPoint(1279, 1023)}},
     {QPoint(1920, 199), QPoint(0, 1080), QPoint(1919, 1223)}},
    {"LeftOfPrimaryHigher",
     QRect(-1280, -300, 1280, 1024),
     QSize(3200, 1380),
     // Rows 0 to 300 at the bottom, the rest from y 0, both right of the primary.
     {{QPoint(1920, 1080), QPoint(0, 0)}, {QPoint(3199, 1379), QPoint(1279, 299)}, {QPoint(1920, 0), QPoint(0, 300)},
      {QPoint(3199, 723), QPoint(1279, 1023)}},
     {QPoint(1920, 724), QPoint(0, 1080)}},
    {"BelowPrimaryShifted",
     QRect(300, 1080, 1280, 1024),
     QSize(1920, 2104),
     {{QPoint(300, 1080), QPoint(0, 0)}, {QPoint(1579, 2103), QPoint(1279, 1023)}},
     {QPoint(299, 1080), QPoint(1580, 2103)}},
};

} // namespace

TEST_P(TwoMonitorComposite, SecondaryLandsWhereTheTilingShowsIt)
{
    const CompositeCase& c = GetParam();
    QImage primary(1920, 1080, QImage::Format_RGB32);
    primary.fill(PrimaryColor);
    const QRect desktop = VirtualDesktopRect({Monitor(QRect(0, 0, 1920, 1080), true), Monitor(c.secondary, false)});
    const QImage composite =
        ComposeTwoMonitorWallpaper(primary, Coordinates(c.secondary.size()), c.secondary, desktop.size());
    ASSERT_EQ(composite.size(), c.composite);
    EXPECT_EQ(Pixel(composite, 0, 0), PrimaryColor);
    EXPECT_EQ(Pixel(composite, 1919, 1079), PrimaryColor);
    for (const auto& [at, from] : c.secondaryAt)
        EXPECT_EQ(Pixel(composite, at.x(), at.y()), Source(from.x(), from.y())) << at.x() << "," << at.y();
    for (const QPoint& at : c.black)
        EXPECT_EQ(Pixel(composite, at.x(), at.y()), QColor(Qt::black)) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(Layouts, TwoMonitorComposite, ::testing::ValuesIn(CompositeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tiling the composite from the primary's corner over the virtual desktop
// puts every monitor's own picture on it, whatever the arrangement.
TEST(SpannedWallpaperLayout, ShowsEachMonitorItsOwnPicture)
{
    for (const CompositeCase& c : CompositeCases) {
        SCOPED_TRACE(c.name);
        QImage primary(1920, 1080, QImage::Format_RGB32);
        primary.fill(PrimaryColor);
        const QList<MonitorInfo> monitors{Monitor(QRect(0, 0, 1920, 1080), true), Monitor(c.secondary, false)};
        const QRect desktop = VirtualDesktopRect(monitors);
        const QImage composite =
            ComposeTwoMonitorWallpaper(primary, Coordinates(c.secondary.size()), c.secondary, desktop.size());
        const QImage spanned = SpannedWallpaperLayout(composite, -desktop.topLeft());
        ASSERT_EQ(spanned.size(), desktop.size());
        const QPoint p = -desktop.topLeft(); // the primary inside the spanned picture
        EXPECT_EQ(Pixel(spanned, p.x(), p.y()), PrimaryColor);
        EXPECT_EQ(Pixel(spanned, p.x() + 1919, p.y() + 1079), PrimaryColor);
        const QPoint s = c.secondary.topLeft() - desktop.topLeft();
        for (const QPoint& from : {QPoint(0, 0), QPoint(1279, 1023), QPoint(700, 10), QPoint(5, 900)})
            EXPECT_EQ(Pixel(spanned, s.x() + from.x(), s.y() + from.y()), Source(from.x(), from.y()));
    }
}

TEST(MonitorsFromPrimary, MovesRootCoordinatesToThePrimarysOrigin)
{
    // X11 puts the root's origin at the left monitor; the primary is right of it.
    const QList<MonitorInfo> root{Monitor(QRect(0, 56, 1280, 1024), false, "left"),
                                  Monitor(QRect(1280, 0, 1920, 1080), true, "right")};
    const QList<MonitorInfo> moved = MonitorsFromPrimary(root);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0].geometry, QRect(-1280, 56, 1280, 1024));
    EXPECT_EQ(moved[0].workArea, QRect(-1280, 56, 1280, 1024));
    EXPECT_FALSE(moved[0].primary);
    EXPECT_EQ(moved[0].name, "left");
    EXPECT_EQ(moved[1].geometry, QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(moved[1].primary);
    EXPECT_EQ(VirtualDesktopRect(moved), QRect(-1280, 0, 3200, 1080));

    // Without a primary the first monitor is the origin.
    const QList<MonitorInfo> none{Monitor(QRect(100, 100, 800, 600), false)};
    EXPECT_EQ(MonitorsFromPrimary(none)[0].geometry, QRect(0, 0, 800, 600));
    EXPECT_TRUE(MonitorsFromPrimary({}).isEmpty());
}
