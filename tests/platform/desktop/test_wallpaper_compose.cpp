// The layout of a wallpaper picture on a screen-sized canvas: each style on
// each monitor, spanned over all monitors, tiles anchored where the desktop
// anchors them, and the desktop colour wherever the picture does not reach.
// The BMP writer of the wallpaper files against Qt's own.
#include "PictureColours.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// 40 x 20 in quadrants: red top-left, blue top-right, green bottom-left,
// yellow bottom-right, so position, orientation and scale all show.
QImage Quadrants()
{
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 10, Red);
    p.fillRect(20, 0, 20, 10, Blue);
    p.fillRect(0, 10, 20, 10, Green);
    p.fillRect(20, 10, 20, 10, Yellow);
    return image;
}

MonitorInfo Monitor(int x, int y, int w, int h, bool primary)
{
    MonitorInfo m;
    m.geometry = m.workArea = QRect(x, y, w, h);
    m.primary = primary;
    return m;
}

struct Probe
{
    int x, y;
    QColor color;
};

struct ComposeCase
{
    const char* name;
    QSize canvas;
    QList<MonitorInfo> monitors;
    WallpaperStyle style;
    bool span;
    std::vector<Probe> probes;
};

// Canvas 300 x 200 throughout. Two monitors side by side: the primary on the
// left (0,0 200x200) and a smaller one (200,50 100x100) whose top is lower.
const QList<MonitorInfo> SideBySide{Monitor(0, 0, 200, 200, true), Monitor(200, 50, 100, 100, false)};
// The primary on the right, so that a spanned tile starts mid-canvas.
const QList<MonitorInfo> PrimaryRight{Monitor(100, 0, 200, 200, true), Monitor(0, 0, 100, 200, false)};

const ComposeCase ComposeCases[] = {
    {"CentreOnEachMonitor", {300, 200}, SideBySide, WallpaperStyle::Center, false,
     // primary: picture at (80,90)-(120,110); second: at (230,90)-(270,110)
     {{85, 92, Red}, {115, 92, Blue}, {85, 108, Green}, {115, 108, Yellow}, {79, 95, Desk}, {121, 95, Desk},
      {235, 92, Red}, {265, 108, Yellow}, {229, 95, Desk}, {250, 20, Desk}}},
    {"CentreSpanned", {300, 200}, SideBySide, WallpaperStyle::Center, true,
     // one picture in the middle of the 300 x 200 box: (130,90)-(170,110)
     {{135, 92, Red}, {165, 108, Yellow}, {129, 95, Desk}, {85, 92, Desk}, {235, 92, Desk}}},
    {"TileFromEachMonitorsCorner", {300, 200}, SideBySide, WallpaperStyle::Tile, false,
     {{5, 5, Red}, {45, 5, Red}, {25, 15, Yellow}, {5, 195, Green},
      // the second monitor's tiles start at its own corner (200,50)
      {205, 55, Red}, {225, 65, Yellow}, {245, 55, Red}, {205, 45, Desk}}},
    {"TileSpannedStartsAtThePrimary", {300, 200}, PrimaryRight, WallpaperStyle::Tile, true,
     // from (100,0): the left monitor continues the primary's pattern
     {{105, 5, Red}, {65, 5, Red}, {25, 5, Red}, {5, 5, Blue}, {85, 15, Yellow}}},
    {"TileEachMonitorWithPrimaryRight", {300, 200}, PrimaryRight, WallpaperStyle::Tile, false,
     // the left monitor starts its own pattern at (0,0)
     {{105, 5, Red}, {5, 5, Red}, {85, 15, Green}}},
    {"StretchOnEachMonitor", {300, 200}, SideBySide, WallpaperStyle::Stretch, false,
     // primary: quadrants 100 x 100; second: 50 x 50 from (200,50)
     {{10, 10, Red}, {190, 10, Blue}, {10, 190, Green}, {190, 190, Yellow},
      {210, 60, Red}, {290, 140, Yellow}, {250, 20, Desk}, {250, 180, Desk}}},
    {"StretchSpanned", {300, 200}, SideBySide, WallpaperStyle::Stretch, true,
     // quadrants 150 x 100 over the whole box, also where no monitor is
     {{140, 10, Red}, {160, 10, Blue}, {250, 20, Blue}, {290, 190, Yellow}}},
    {"FitKeepsAspectWithBars", {300, 200}, SideBySide, WallpaperStyle::Fit, false,
     // primary: 200 x 100 at (0,50); second: 100 x 50 at (200,75)
     {{10, 55, Red}, {190, 145, Yellow}, {100, 45, Desk}, {100, 155, Desk},
      {205, 80, Red}, {295, 120, Yellow}, {250, 70, Desk}, {250, 130, Desk}}},
    {"FillCropsToCover", {300, 200}, SideBySide, WallpaperStyle::Fill, false,
     // primary: 400 x 200 at (-100,0), cropped; second: 200 x 100 at (150,50)
     // seen through (200,50)-(300,150)
     {{5, 5, Red}, {85, 5, Red}, {105, 5, Blue}, {195, 195, Yellow}, {205, 55, Red}, {255, 55, Blue},
      {295, 145, Yellow}, {250, 20, Desk}}},
    {"NoMonitorsMeansTheWholeCanvas", {300, 200}, {}, WallpaperStyle::Fit, false,
     // 300 x 150 at (0,25)
     {{5, 30, Red}, {295, 170, Yellow}, {150, 10, Desk}, {150, 190, Desk}}},
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class Compose : public ::testing::TestWithParam<ComposeCase>
{
};

TEST_P(Compose, PlacesThePictureAndTheColour)
{
    const ComposeCase& c = GetParam();
    const QImage image = ComposeWallpaper(Quadrants(), c.canvas, c.monitors, c.style, c.span, Desk);
    ASSERT_EQ(image.size(), c.canvas);
    for (const Probe& p : c.probes)
        EXPECT_EQ(image.pixelColor(p.x, p.y).name(), p.color.name()) << "at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Layouts, Compose, ::testing::ValuesIn(ComposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeWallpaper, WithoutAPictureTheColourFillsTheCanvas)
{
    const QImage image = ComposeWallpaper(QImage(), QSize(64, 48), SideBySide, WallpaperStyle::Stretch, false, Desk);
    ASSERT_EQ(image.size(), QSize(64, 48));
    for (const QPoint& p : {QPoint(0, 0), QPoint(63, 47), QPoint(30, 20)})
        EXPECT_EQ(image.pixelColor(p), Desk);
}

TEST(ComposeWallpaper, APictureLargerThanTheMonitorIsCroppedWhenCentred)
{
    // 40 x 20 centred on 20 x 10: the middle of the picture, one pixel of each
    // quadrant meeting there.
    const QImage image = ComposeWallpaper(Quadrants(), QSize(20, 10), {}, WallpaperStyle::Center, false, Desk);
    EXPECT_EQ(image.pixelColor(9, 4), Red);
    EXPECT_EQ(image.pixelColor(10, 4), Blue);
    EXPECT_EQ(image.pixelColor(9, 5), Green);
    EXPECT_EQ(image.pixelColor(10, 5), Yellow);
}

TEST(ComposeWallpaper, ATransparentPictureShowsTheColourThrough)
{
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QImage image = ComposeWallpaper(picture, QSize(10, 10), {}, WallpaperStyle::Stretch, false, Desk);
    EXPECT_EQ(image.pixelColor(5, 5), Desk);
}

// Every pixel differs from its neighbours in every channel; with `alpha`
// the transparency varies too.
QImage Varied(int width, int height, QImage::Format format, bool alpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 37 + y) & 0xFF, (y * 23 + x * 5) & 0xFF, ((x + y) * 13) & 0xFF,
                                       alpha ? (x * 50 + y * 30) & 0xFF : 0xFF));
    return image.convertToFormat(format);
}

struct BmpCase
{
    const char* name;
    QImage::Format format;
    bool alpha;
    int dotsPerMeter; // 0: the picture's own
};

// The file must be the one QImage wrote of the picture turned RGB888, byte
// for byte: header, resolution, bottom-up rows, blue first, padded rows.
TEST(WriteBmp24, WritesWhatQtsWriterWritesOfTheRgb888Picture)
{
    const BmpCase cases[] = {
        {"RGB888", QImage::Format_RGB888, false, 0},
        {"RGB32", QImage::Format_RGB32, false, 0},
        {"RGB32 at 300 dpi", QImage::Format_RGB32, false, 11811},
        {"ARGB32 half transparent", QImage::Format_ARGB32, true, 0},
        {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied, true, 0},
        {"RGB16", QImage::Format_RGB16, false, 0},
        {"Grayscale8", QImage::Format_Grayscale8, false, 2000},
    };
    // Widths 1 to 4 need each padding a row of 24-bit pixels can have; a
    // tall picture takes several blocks of rows.
    const QSize sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 7}, {333, 401}};
    for (const BmpCase& c : cases) {
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            QImage picture = Varied(size.width(), size.height(), c.format, c.alpha);
            if (c.dotsPerMeter) {
                picture.setDotsPerMeterX(c.dotsPerMeter);
                picture.setDotsPerMeterY(c.dotsPerMeter + 7);
            }
            QBuffer qt, ours;
            ASSERT_TRUE(qt.open(QIODevice::WriteOnly));
            ASSERT_TRUE(ours.open(QIODevice::WriteOnly));
            ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(&qt, "BMP"));
            ASSERT_TRUE(WriteBmp24(picture, &ours));
            ASSERT_EQ(ours.data().size(), qt.data().size());
            EXPECT_TRUE(ours.data() == qt.data());
        }
    }
}

TEST(WriteBmp24, FailsForANullPictureAndADeviceThatTakesNothing)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_FALSE(WriteBmp24(QImage(), &buffer));
    EXPECT_TRUE(buffer.data().isEmpty());

    QBuffer closed; // never opened: every write fails
    EXPECT_FALSE(WriteBmp24(Varied(3, 3, QImage::Format_RGB888, false), &closed));
}

struct CoverCase
{
    const char* name;
    QList<MonitorInfo> monitors;
    WallpaperStyle style;
    bool span;
    QImage::Format format;
    QSize size;
    bool covers; // PictureCoversCanvas
    bool composedDiffers; // ComposeWallpaper gives other pixels than the picture's
};

// Where the picture may go up as it is, ComposeWallpaper gives exactly its
// pixels; where it may not, the cases that matter show why.
TEST(PictureCoversCanvas, OnlyWhereComposingGivesThePicturesOwnPixels)
{
    const QSize canvas(40, 20);
    const QList<MonitorInfo> whole{Monitor(0, 0, 40, 20, true)};
    const QList<MonitorInfo> rightPrimary{Monitor(0, 0, 20, 20, false), Monitor(20, 0, 20, 20, true)};
    using S = WallpaperStyle;
    const auto rgb32 = QImage::Format_RGB32;
    const CoverCase cases[] = {
        {"no monitors, centred", {}, S::Center, false, rgb32, canvas, true, false},
        {"no monitors, tiled", {}, S::Tile, false, rgb32, canvas, true, false},
        {"no monitors, stretched", {}, S::Stretch, false, rgb32, canvas, true, false},
        {"no monitors, fitted", {}, S::Fit, false, rgb32, canvas, true, false},
        {"no monitors, filled", {}, S::Fill, false, rgb32, canvas, true, false},
        {"one monitor over the canvas, tiled", whole, S::Tile, false, rgb32, canvas, true, false},
        {"one monitor over the canvas, spanned", whole, S::Fill, true, rgb32, canvas, true, false},
        {"two monitors spanned, stretched", rightPrimary, S::Stretch, true, rgb32, canvas, true, false},
        {"two monitors spanned, tiles from the right one", rightPrimary, S::Tile, true, rgb32, canvas, false, true},
        {"two monitors, each its own", rightPrimary, S::Stretch, false, rgb32, canvas, false, true},
        {"one monitor short of the canvas", {Monitor(0, 0, 30, 20, true)}, S::Center, false, rgb32, canvas, false,
         true},
        {"a smaller picture", {}, S::Center, false, rgb32, QSize(39, 20), false, true},
        {"a 24-bit picture", {}, S::Stretch, false, QImage::Format_RGB888, canvas, true, false},
        {"a picture with transparency", {}, S::Stretch, false, QImage::Format_ARGB32, canvas, false, true},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = Varied(c.size.width(), c.size.height(), c.format, c.format == QImage::Format_ARGB32);
        EXPECT_EQ(PictureCoversCanvas(picture, canvas, c.monitors, c.style, c.span), c.covers);
        const QImage composed = ComposeWallpaper(picture, canvas, c.monitors, c.style, c.span, Desk);
        EXPECT_EQ(composed != picture.convertToFormat(QImage::Format_RGB32), c.composedDiffers);
    }
}

// The program's own wallpaper file, read back as the backends read it, may
// go up as it is on a screen of its size.
TEST(PictureCoversCanvas, TheWrittenBitmapReadBackQualifies)
{
    QBuffer file;
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QImage picture = Varied(64, 48, QImage::Format_RGB888, false);
    ASSERT_TRUE(WriteBmp24(picture, &file));
    file.seek(0);
    const QImage read = QImage::fromData(file.data(), "BMP");
    ASSERT_FALSE(read.isNull());
    EXPECT_TRUE(PictureCoversCanvas(read, QSize(64, 48), {}, WallpaperStyle::Stretch, false));
    EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB888) == picture);
}

} // namespace
