// The background picture of one monitor in its five positions, on the
// primary and on a secondary monitor (whose stretched, fitted and filled
// picture follows the primary's size and whose tiles continue the
// primary's), and what happens to a missing or unreadable picture file.
#include "WallpaperTestSupport.h"

#include "app/frame/ModalActive.h"
#include "desktop/BackgroundPicture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <functional>
#include <iostream>

using namespace wallpapertest;

namespace {

const QColor Bg = ToQColor(0x996633);
const QColor Green(0, 200, 0), Red(220, 0, 0), Blue(0, 0, 210);

// Every pixel tells where it came from (exact up to 4096 x 4096).
QRgb Code(int x, int y) { return qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)); }
QImage Coded(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, Code(x, y));
    return image;
}

QImage Solid(int w, int h, const QColor& color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

int Mod(int a, int m) { return ((a % m) + m) % m; }

const QSize Primary(1920, 1080);

} // namespace

TEST(BackgroundPicture, NoPictureIsTheColourAlone)
{
    QImage bitmap;
    PaintBackgroundPicture(bitmap, QImage(), ppTile, 0x996633, QRect(-1280, 0, 1280, 1024), false, Primary);
    ASSERT_EQ(bitmap.size(), QSize(1280, 1024));
    for (const QPoint p : {QPoint(0, 0), QPoint(1279, 1023), QPoint(640, 512)})
        EXPECT_EQ(Pixel(bitmap, p.x(), p.y()), Bg);
}

TEST(BackgroundPicture, CenterOfALargerPictureCutsItsEdges)
{
    QImage bitmap;
    PaintBackgroundPicture(bitmap, Coded(3000, 2000), ppCenter, 0x996633, QRect(0, 0, 1920, 1080), true, Primary);
    ASSERT_EQ(bitmap.size(), Primary);
    // Drawn at (-540, -460).
    EXPECT_EQ(bitmap.pixel(0, 0), Code(540, 460));
    EXPECT_EQ(bitmap.pixel(1919, 1079), Code(2459, 1539));

    // A smaller one sits in the middle of the colour.
    PaintBackgroundPicture(bitmap, Coded(100, 50), ppCenter, 0x996633, QRect(0, 0, 1920, 1080), true, Primary);
    EXPECT_EQ(bitmap.pixel(910, 515), Code(0, 0));
    EXPECT_EQ(bitmap.pixel(1009, 564), Code(99, 49));
    EXPECT_EQ(Pixel(bitmap, 909, 515), Bg);
    EXPECT_EQ(Pixel(bitmap, 1010, 564), Bg);
}

// A desktop's gradient is drawn where the colour would show, end to end
// across the monitor, in its direction; the picture stays as it is.
TEST(BackgroundPicture, AGradientTakesThePlaceOfTheColour)
{
    struct Case
    {
        const char* name;
        bool vertical;
        QPoint start, end, across; // `across` lies on the start's line
    };
    const Case cases[] = {
        {"LeftToRight", false, QPoint(0, 7), QPoint(1919, 7), QPoint(0, 1079)},
        {"TopToBottom", true, QPoint(7, 0), QPoint(7, 1079), QPoint(1919, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        const DesktopGradient gradient{RGBColor(240, 220, 40), RGBColor(40, 56, 200), c.vertical};
        PaintBackgroundPicture(bitmap, Coded(100, 50), ppCenter, 0x996633, QRect(0, 0, 1920, 1080), true, Primary,
                               gradient);
        // Within a step of the colours (the gradient's own rounding).
        auto near = [&](const QPoint& p, const QColor& expected) {
            const QColor got = Pixel(bitmap, p.x(), p.y());
            return std::abs(got.red() - expected.red()) <= 1 && std::abs(got.green() - expected.green()) <= 1 &&
                   std::abs(got.blue() - expected.blue()) <= 1;
        };
        EXPECT_TRUE(near(c.start, QColor(240, 220, 40)));
        EXPECT_TRUE(near(c.across, QColor(240, 220, 40)));
        EXPECT_TRUE(near(c.end, QColor(40, 56, 200)));
        const QColor middle = Pixel(bitmap, (c.start.x() + c.end.x()) / 2, (c.start.y() + c.end.y()) / 2);
        EXPECT_NEAR(middle.red(), 140, 2);
        EXPECT_NEAR(middle.blue(), 120, 2);
        EXPECT_EQ(bitmap.pixel(910, 515), Code(0, 0));
        EXPECT_EQ(bitmap.pixel(1009, 564), Code(99, 49));
    }
}

TEST(BackgroundPicture, TransparencyShowsTheColour)
{
    QImage picture(100, 50, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QImage bitmap;
    PaintBackgroundPicture(bitmap, picture, ppCenter, 0x996633, QRect(0, 0, 1920, 1080), true, Primary);
    EXPECT_EQ(Pixel(bitmap, 960, 540), Bg);
}

TEST(BackgroundPicture, FitToScreenKeepsTheProportionsOfThePrimary)
{
    EXPECT_EQ(FitToScreenSize(QSize(1000, 500), Primary), QSize(1920, 960));
    EXPECT_EQ(FitToScreenSize(QSize(500, 1000), Primary), QSize(540, 1080));
    EXPECT_EQ(FitToScreenSize(QSize(960, 540), Primary), Primary);

    QImage bitmap;
    PaintBackgroundPicture(bitmap, Solid(1000, 500, Green), ppFitToScreen, 0x996633, QRect(0, 0, 1920, 1080), true,
                           Primary);
    // 1920 x 960 at (0, 60).
    EXPECT_EQ(Pixel(bitmap, 960, 59), Bg);
    EXPECT_EQ(Pixel(bitmap, 960, 60), Green);
    EXPECT_EQ(Pixel(bitmap, 0, 1019), Green);
    EXPECT_EQ(Pixel(bitmap, 960, 1020), Bg);

    // On a secondary monitor the fitted size is still the primary's.
    PaintBackgroundPicture(bitmap, Solid(1000, 500, Green), ppFitToScreen, 0x996633, QRect(1920, 0, 1280, 1024),
                           false, Primary);
    ASSERT_EQ(bitmap.size(), QSize(1280, 1024));
    // 1920 x 960 at (-320, 32).
    EXPECT_EQ(Pixel(bitmap, 0, 31), Bg);
    EXPECT_EQ(Pixel(bitmap, 0, 32), Green);
    EXPECT_EQ(Pixel(bitmap, 1279, 991), Green);
    EXPECT_EQ(Pixel(bitmap, 1279, 992), Bg);
}

TEST(BackgroundPicture, FillScreenCutsThePictureToThePrimarysProportions)
{
    EXPECT_EQ(FillScreenPart(QSize(1000, 1000), Primary), QRect(0, 219, 1000, 562));
    EXPECT_EQ(FillScreenPart(QSize(4000, 1000), Primary), QRect(1111, 0, 1777, 1000));
    EXPECT_EQ(FillScreenPart(QSize(960, 540), Primary), QRect(0, 0, 960, 540));

    // Rows outside the band are red and blue; only the green band is kept.
    QImage picture = Solid(1000, 1000, Red);
    QPainter(&picture).fillRect(0, 219, 1000, 562, Green);
    QPainter(&picture).fillRect(0, 781, 1000, 219, Blue);
    QImage bitmap;
    PaintBackgroundPicture(bitmap, picture, ppFillScreen, 0x996633, QRect(0, 0, 1920, 1080), true, Primary);
    for (const QPoint p : {QPoint(0, 0), QPoint(1919, 1079), QPoint(960, 540), QPoint(0, 1079)})
        EXPECT_EQ(Pixel(bitmap, p.x(), p.y()), Green) << p.x() << "," << p.y();

    // A smaller secondary: the primary-sized picture centred on it, cut.
    PaintBackgroundPicture(bitmap, picture, ppFillScreen, 0x996633, QRect(-1280, 0, 1280, 1024), false, Primary);
    EXPECT_EQ(Pixel(bitmap, 0, 0), Green);
    EXPECT_EQ(Pixel(bitmap, 1279, 1023), Green);
    // A larger one shows the colour around it.
    PaintBackgroundPicture(bitmap, picture, ppFillScreen, 0x996633, QRect(1920, 0, 2560, 1440), false, Primary);
    EXPECT_EQ(Pixel(bitmap, 319, 700), Bg);
    EXPECT_EQ(Pixel(bitmap, 320, 180), Green);
    EXPECT_EQ(Pixel(bitmap, 2239, 1259), Green);
    EXPECT_EQ(Pixel(bitmap, 2240, 1260), Bg);
}

TEST(BackgroundPicture, StretchOnASecondaryFollowsThePrimarysSize)
{
    // Left half red, right half blue.
    QImage picture = Solid(192, 108, Red);
    QPainter(&picture).fillRect(96, 0, 96, 108, Blue);
    QImage bitmap;

    PaintBackgroundPicture(bitmap, picture, ppStretch, 0x996633, QRect(0, 0, 1920, 1080), true, Primary);
    EXPECT_EQ(Pixel(bitmap, 0, 0), Red);
    EXPECT_EQ(Pixel(bitmap, 1919, 1079), Blue);

    // 1280 x 1024 beside the primary: stretched to 1920 x 1080 at (-320, -28),
    // so the halves meet at x 640 and no colour shows.
    PaintBackgroundPicture(bitmap, picture, ppStretch, 0x996633, QRect(1920, 0, 1280, 1024), false, Primary);
    EXPECT_EQ(Pixel(bitmap, 600, 500), Red);
    EXPECT_EQ(Pixel(bitmap, 680, 500), Blue);
    for (const QPoint p : {QPoint(0, 0), QPoint(1279, 1023), QPoint(0, 1023)})
        EXPECT_NE(Pixel(bitmap, p.x(), p.y()), Bg);

    // A secondary of the primary's size is covered like the primary.
    PaintBackgroundPicture(bitmap, picture, ppStretch, 0x996633, QRect(1920, 0, 1920, 1080), false, Primary);
    EXPECT_EQ(Pixel(bitmap, 0, 0), Red);
    EXPECT_EQ(Pixel(bitmap, 1919, 1079), Blue);

    // A larger one: the colour around the primary-sized picture.
    PaintBackgroundPicture(bitmap, picture, ppStretch, 0x996633, QRect(1920, 0, 2560, 1440), false, Primary);
    EXPECT_EQ(Pixel(bitmap, 319, 700), Bg);
    EXPECT_EQ(Pixel(bitmap, 320, 700), Red);
}

TEST(BackgroundPicture, PositionOutsideTheListDrawsNothing)
{
    QImage bitmap;
    PaintBackgroundPicture(bitmap, Solid(10, 10, Green), 5, 0x996633, QRect(0, 0, 64, 48), true, QSize(64, 48));
    ASSERT_EQ(bitmap.size(), QSize(64, 48));
    EXPECT_EQ(Pixel(bitmap, 5, 5), QColor(Qt::black));
}

namespace {

struct TileCase
{
    const char* name;
    QRect monitor; // primary-origin coordinates; the primary is 1920 x 1080
    QSize picture;
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class TileContinuesThePrimary : public ::testing::TestWithParam<TileCase>
{
};

} // namespace

// Every pixel of a tiled monitor shows the picture where the primary's tiling,
// carried on over the virtual desktop, puts it.
TEST_P(TileContinuesThePrimary, PixelsFollowTheTilingFromThePrimarysCorner)
{
    const TileCase& c = GetParam();
    const bool onPrimary = c.monitor.topLeft() == QPoint(0, 0) && c.monitor.size() == Primary;
    QImage bitmap;
    PaintBackgroundPicture(bitmap, Coded(c.picture.width(), c.picture.height()), ppTile, 0x996633, c.monitor,
                           onPrimary, Primary);
    ASSERT_EQ(bitmap.size(), c.monitor.size());
    const int w = c.monitor.width(), h = c.monitor.height();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(w - 1, h - 1), QPoint(w / 2, h / 3), QPoint(0, h - 1),
                           QPoint(w - 1, 0), QPoint(499, 77)}) {
        const int px = Mod(c.monitor.left() + p.x(), c.picture.width());
        const int py = Mod(c.monitor.top() + p.y(), c.picture.height());
        EXPECT_EQ(bitmap.pixel(p.x(), p.y()), Code(px, py)) << "at " << p.x() << "," << p.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, TileContinuesThePrimary,
    ::testing::Values(TileCase{"Primary", QRect(0, 0, 1920, 1080), QSize(500, 300)},
                      // The secondary's first column shows column 420 of a 500-wide picture.
                      TileCase{"RightOfPrimary", QRect(1920, 0, 1280, 1024), QSize(500, 300)},
                      // The work bitmap is 1500 wide and the copy starts at column 220.
                      TileCase{"LeftOfPrimary", QRect(-1280, 0, 1280, 1024), QSize(500, 300)},
                      TileCase{"BelowPrimary", QRect(0, 1080, 1280, 1024), QSize(500, 300)},
                      TileCase{"AbovePrimary", QRect(0, -1024, 1280, 1024), QSize(500, 300)},
                      TileCase{"HalfLeftBelow", QRect(-640, 1080, 1280, 1024), QSize(500, 300)},
                      TileCase{"LeftAndHigher", QRect(-1280, -300, 1280, 1024), QSize(500, 300)},
                      TileCase{"PictureWiderThanBoth", QRect(1920, 0, 1280, 1024), QSize(3300, 200)},
                      TileCase{"WholeTilesOnThePrimary", QRect(1920, 0, 1280, 1024), QSize(480, 270)}),
    [](const auto& info) { return std::string(info.param.name); });

// The renderer of the program's state: the saved or the dialog's colour and
// position, the monitor given in the system's coordinates, and the files.
class RenderBackground : public WallpaperFixture
{
};

TEST_F(RenderBackground, SavedOrDialogValuesOnTheMonitorGiven)
{
    const QString picture = home.path("bands.png");
    QImage bands = Solid(192, 108, Red);
    QPainter(&bands).fillRect(96, 0, 96, 108, Blue);
    ASSERT_TRUE(bands.save(picture));
    // X11 lists the monitors from the root's corner: the secondary left at 0.
    monitors = {Monitor(QRect(0, 0, 1280, 1024), false), Monitor(QRect(1280, 0, 1920, 1080), true)};

    values().BackgroundPicturePosition = ppCenter; // saved: Stretch
    values().CalendarSettings.BackgroundPicturePosition = ppStretch;
    values().BackgroundColor = 0x00FF00;

    QImage bitmap;
    RenderBackgroundPicture(bitmap, picture, false, FindMonitor(false));
    ASSERT_EQ(bitmap.size(), QSize(1280, 1024));
    // Stretched to the primary's size, centred: the halves meet at x 640.
    EXPECT_EQ(Pixel(bitmap, 600, 500), Red);
    EXPECT_EQ(Pixel(bitmap, 680, 500), Blue);

    RenderBackgroundPicture(bitmap, picture, true, FindMonitor(true));
    ASSERT_EQ(bitmap.size(), QSize(1920, 1080));
    EXPECT_EQ(Pixel(bitmap, 0, 0), QColor(0, 255, 0)); // the dialog's colour around the centred picture
    EXPECT_EQ(Pixel(bitmap, 912, 486), Red);

    // No monitor: the bitmap is left alone.
    QImage untouched(7, 7, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    RenderBackgroundPicture(untouched, picture, false, std::nullopt);
    EXPECT_EQ(untouched.size(), QSize(7, 7));
    EXPECT_EQ(Pixel(untouched, 3, 3), QColor(Qt::white));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A wallpaper rebuilt again (after entries changed) draws the background it
// drew before; the picture is read again only when its file or a setting
// changed, and what the caller draws on the bitmap stays out of the next one.
TEST_F(RenderBackground, ARebuildShowsThePictureFileAndSettingsAsTheyAreNow)
{
    const QString picture = home.path("plain.png");
    monitors = {Monitor(QRect(0, 0, 1920, 1080), true)};
    values().CalendarSettings.BackgroundPicturePosition = ppCenter;
    values().CalendarSettings.BackgroundColor = 0x00FF00;
    const QPoint inside(960, 540), outside(0, 0);

    struct Step
    {
        const char* name;
        std::function<void()> change;
        QColor inside, outside;
    };
    const Step steps[] = {
        {"first", [&] { ASSERT_TRUE(Solid(192, 108, Red).save(picture)); }, Red, QColor(0, 255, 0)},
        {"again, unchanged", [] {}, Red, QColor(0, 255, 0)},
        {"the file rewritten in the same size", [&] { ASSERT_TRUE(Solid(192, 108, Blue).save(picture)); }, Blue,
         QColor(0, 255, 0)},
        {"the file replaced by another", [&] {
             const QString other = home.path("other.png");
             ASSERT_TRUE(Solid(192, 108, Green).save(other));
             QFile::remove(picture);
             ASSERT_TRUE(QFile::rename(other, picture));
         }, Green, QColor(0, 255, 0)},
        {"another colour", [&] { values().CalendarSettings.BackgroundColor = 0x0000FF; }, Green, QColor(255, 0, 0)},
        {"stretched", [&] { values().CalendarSettings.BackgroundPicturePosition = ppStretch; }, Green, Green},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QImage bitmap;
        RenderBackgroundPicture(bitmap, picture, false, FindMonitor(true));
        ASSERT_EQ(bitmap.size(), QSize(1920, 1080));
        EXPECT_EQ(Pixel(bitmap, inside.x(), inside.y()), step.inside);
        EXPECT_EQ(Pixel(bitmap, outside.x(), outside.y()), step.outside);
        // The calendar is drawn on the bitmap the rebuild got.
        bitmap.fill(Qt::white);
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(RenderBackground, MissingFileIsToldAndWhileHiddenNoPictureIsSaved)
{
    const QString gone = home.path("gone.jpg");
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = gone;
    saveBackground();
    ASSERT_EQ(savedInt("BackgroundMode"), 1);

    QImage bitmap;
    RenderBackgroundPicture(bitmap, gone, false, FindMonitor(true));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "File not found. (" + gone + ")");
    EXPECT_EQ(boxes.Shown()[0].caption, "Morvanta");
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    EXPECT_FALSE(ModalActive());
    EXPECT_EQ(Pixel(bitmap, 10, 10), Bg);
    EXPECT_TRUE(values().BackgroundMode == bmNone);
    EXPECT_FALSE(values().UpdatingControls);
    EXPECT_EQ(savedInt("BackgroundMode"), 0);

    // While the dialog is open the user's choice stays: only the box.
    values().ChooseBackgroundMode(1);
    saveBackground();
    form->show();
    RenderBackgroundPicture(bitmap, gone, true, FindMonitor(true));
    form->hide();
    EXPECT_EQ(boxes.Shown().size(), 2);
    EXPECT_TRUE(values().BackgroundMode == bmPicture);
    EXPECT_EQ(savedInt("BackgroundMode"), 1);

    // A folder counts as missing too.
    RenderBackgroundPicture(bitmap, home.home(), false, FindMonitor(true));
    EXPECT_EQ(boxes.Shown().size(), 3);
}

TEST_F(RenderBackground, UnreadableFileIsToldOnceARunUnlessTheHiddenChangerRuns)
{
    const QString broken = home.path("broken.png");
    ASSERT_TRUE(testsupport::writeFile(broken, "\x89PNG\r\n\x1a\n this is no picture"));
    values().BackgroundPicturePosition = ppTile;
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = broken;
    saveBackground();

    QImage bitmap;
    RenderBackgroundPicture(bitmap, broken, true, FindMonitor(true));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(broken));
    EXPECT_FALSE(ModalActive());
    EXPECT_EQ(Pixel(bitmap, 10, 10), Bg);
    // The saved choice stays.
    EXPECT_EQ(savedInt("BackgroundMode"), 1);
    EXPECT_EQ(savedText("BackgroundPicturePath"), broken);
    EXPECT_TRUE(values().BackgroundMode == bmPicture);

    // Every later drawing of it (a rebuild, the preview with the dialog
    // open) goes on quietly with the colour.
    RenderBackgroundPicture(bitmap, broken, false, FindMonitor(true));
    form->show();
    RenderBackgroundPicture(bitmap, broken, true, FindMonitor(true));
    form->hide();
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(Pixel(bitmap, 10, 10), Bg);

    // Another picture that cannot be read is told, but not while the hidden
    // window's picture changer runs: it moves on by itself.
    const QString other = home.path("other.png"), third = home.path("third.png");
    ASSERT_TRUE(testsupport::writeFile(other, "GIF89a but no picture"));
    ASSERT_TRUE(testsupport::writeFile(third, "neither"));
    values().ChooseBackgroundMode(2);
    values().EnableRotation = true;
    RenderBackgroundPicture(bitmap, other, true, FindMonitor(true));
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(Pixel(bitmap, 10, 10), Bg);
    values().EnableRotation = false;
    RenderBackgroundPicture(bitmap, third, true, FindMonitor(true));
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_TRUE(boxes.Shown()[1].text.contains(third));
}

// The desktop's own default pictures as Debian ships them: an SVG behind a
// name without an extension (Xfce's and Cinnamon's "default"), and GNOME's
// background XML, which lists that picture in several sizes or, as a
// slideshow, one picture after another. Each is drawn with no message.
TEST_F(RenderBackground, DesktopDefaultPicturesAreDrawnWithoutAMessage)
{
    // Two pictures of a slideshow, in two sizes each, as SVG files named as
    // pictures are nowhere near GNOME.
    auto svg = [&](const QString& name, const char* colour, QSize size) {
        const QString path = home.path(name);
        EXPECT_TRUE(testsupport::writeFile(
            path, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
                                 "<rect width='%1' height='%2' fill='%3'/></svg>")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(QLatin1String(colour))
                      .toUtf8()));
        return path;
    };
    svg("red-small", "#dc0000", QSize(640, 360));
    svg("red-large", "#dc0000", QSize(1920, 1080));
    svg("blue-small.jpg", "#0000d2", QSize(640, 360));
    svg("blue-large.jpg", "#0000d2", QSize(1920, 1080));
    // The show lasts an hour and its second picture shows from its 30th
    // minute; started 100 minutes ago, it is at its 40th.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-6000);
    const QString show = home.path("show.xml");
    ASSERT_TRUE(testsupport::writeFile(
        show, QStringLiteral("<background><starttime><year>%1</year><month>%2</month><day>%3</day><hour>%4</hour>"
                             "<minute>%5</minute><second>%6</second></starttime>"
                             "<static><duration>1795</duration><file><size width='640' height='360'>red-small</size>"
                             "<size width='1920' height='1080'>red-large</size></file></static>"
                             "<transition><duration>5</duration><from>red-large</from><to>blue-large.jpg</to></transition>"
                             "<static><duration>1800</duration><file><size width='640' height='360'>blue-small.jpg</size>"
                             "<size width='1920' height='1080'>blue-large.jpg</size></file></static></background>")
                  .arg(start.date().year())
                  .arg(start.date().month())
                  .arg(start.date().day())
                  .arg(start.time().hour())
                  .arg(start.time().minute())
                  .arg(start.time().second())
                  .toUtf8()));
    struct Case
    {
        QString path;
        QColor middle;
    };
    QList<Case> cases{{home.path("red-large"), Red}, {show, Blue}};
    const QString debianDefault = QStringLiteral("/usr/share/images/desktop-base/default");
    const QString debianXml = QStringLiteral("/usr/share/images/desktop-base/desktop-background.xml");
    if (QFileInfo(debianDefault).isFile() && QFileInfo(debianXml).isFile()) {
        // Debian's two name the same picture: what the one draws, the other does.
        QImage expected;
        values().CalendarSettings.BackgroundPicturePosition = ppStretch;
        RenderBackgroundPicture(expected, debianDefault, false, FindMonitor(true));
        cases << Case{debianDefault, expected.pixelColor(960, 540)} << Case{debianXml, expected.pixelColor(960, 540)};
    } else {
        std::cout << "desktop-base is not installed: Debian's own default pictures are not tried\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const bool fromDialog : {false, true}) {
            values().CalendarSettings.BackgroundPicturePosition = ppStretch;
            values().BackgroundPicturePosition = ppStretch;
            QImage bitmap;
            RenderBackgroundPicture(bitmap, c.path, fromDialog, FindMonitor(true));
            ASSERT_EQ(bitmap.size(), Primary);
            EXPECT_EQ(Pixel(bitmap, 960, 540), c.middle);
        }
    }
    for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
}

// Desktops ship their default pictures as WebP (GNOME): such a picture is
// read like any other.
TEST_F(RenderBackground, AWebPPictureIsRead)
{
    const QString picture = QStringLiteral(MORVANTA_DESKTOP_GOLDEN_DIR "/two-bands.webp"); // red | blue
    values().BackgroundPicturePosition = ppStretch;
    QImage bitmap;
    RenderBackgroundPicture(bitmap, picture, false, FindMonitor(true));
    for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
    ASSERT_EQ(bitmap.size(), Primary);
    EXPECT_EQ(Pixel(bitmap, 100, 540), Red);
    EXPECT_EQ(Pixel(bitmap, 1820, 540), Blue);
}
