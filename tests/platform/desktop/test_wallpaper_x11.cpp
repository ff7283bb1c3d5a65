// The X11 root pixmap backend on a real X server (Xvfb): each style read back
// pixel by pixel from the pixmap and the root window, the atoms, the previous
// pixmap freed, the record of path and style, a root pixmap another client set
// (foreign, and never freed by us), damaged pictures, the desktop colour, and
// the monitor list. Wallpaper tests of several processes share the display,
// so they take turns through a lock file.
#include "PictureColours.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperCompose.h"
#include "platform/desktop/X11Wallpaper.h"
#include "support/X11TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <set>

#include <sys/file.h>
#include <unistd.h>

std::string StyleName(WallpaperStyle style)
{
    const char* names[] = {"Center", "Tile", "Stretch", "Fit", "Fill"};
    return names[int(style)];
}
void PrintTo(WallpaperStyle style, std::ostream* os) { *os << StyleName(style); }

namespace {

using x11test::OpenRootWindowLock;
using x11test::RootClient;

const QColor White(255, 255, 255);
const QSize PictureSize(200, 100);

// 200 x 100: a white strip across the top 20 rows, below it four bands of 50
// columns (green, red, blue, yellow): position, scale and orientation show.
QImage Bands()
{
    QImage image(PictureSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 20, 50, 80, Green);
    p.fillRect(50, 20, 50, 80, Red);
    p.fillRect(100, 20, 50, 80, Blue);
    p.fillRect(150, 20, 50, 80, Yellow);
    p.fillRect(0, 0, 200, 20, White);
    return image;
}

QColor BandAt(int x, int y)
{
    if (y < 20)
        return White;
    const QColor bands[] = {Green, Red, Blue, Yellow};
    return bands[x / 50];
}

class X11Wallpaper : public ::testing::Test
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
        ASSERT_TRUE(m_files.isValid());
        m_picture = m_files.filePath(QStringLiteral("Bild mit Leerzeichen äö.png"));
        ASSERT_TRUE(Bands().save(m_picture));
        m_backend = std::make_unique<X11WallpaperBackend>();
    }
    void TearDown() override
    {
        if (m_lock < 0)
            return;
        m_backend.reset();
        m_x.restoreRoot();
        close(m_lock);
    }
    // The pixmap now installed, checked to be ours under every name.
    unsigned long Installed()
    {
        const unsigned long id = m_x.pixmapAtom("_XROOTPMAP_ID");
        EXPECT_NE(id, 0u);
        EXPECT_EQ(m_x.pixmapAtom("ESETROOT_PMAP_ID"), id);
        EXPECT_EQ(m_x.pixmapAtom(X11OurPixmapProperty), id);
        EXPECT_EQ(m_x.drawableSize(id), m_x.size());
        return id;
    }
    // Checks a point in the installed pixmap and, where no window covers it,
    // on the root window itself.
    void ExpectAt(int x, int y, const QColor& color)
    {
        const unsigned long pixmap = m_x.pixmapAtom("_XROOTPMAP_ID");
        EXPECT_EQ(m_x.pixel(pixmap, x, y).name(), color.name()) << "pixmap at " << x << "," << y;
        if (m_x.rootVisibleAt(x, y)) {
            EXPECT_EQ(m_x.pixel(m_x.root(), x, y).name(), color.name()) << "root window at " << x << "," << y;
        }
    }

    RootClient m_x;
    int m_lock = -1;
    QTemporaryDir m_files;
    QString m_picture;
    std::unique_ptr<X11WallpaperBackend> m_backend;
};

// Where a style puts the 200 x 100 picture on a W x H screen (the tests run
// on one monitor covering the screen).
QRect Placement(WallpaperStyle style, const QSize& screen)
{
    const double sx = double(screen.width()) / PictureSize.width();
    const double sy = double(screen.height()) / PictureSize.height();
    const auto centred = [&](double s) {
        const int w = qRound(PictureSize.width() * s), h = qRound(PictureSize.height() * s);
        return QRect((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
    };
    switch (style) {
    case WallpaperStyle::Center: return centred(1.0);
    case WallpaperStyle::Fit: return centred(std::min(sx, sy));
    case WallpaperStyle::Fill: return centred(std::max(sx, sy));
    case WallpaperStyle::Stretch: return QRect(QPoint(0, 0), screen);
    case WallpaperStyle::Tile: return QRect(QPoint(0, 0), PictureSize);
    }
    return {};
}

class X11WallpaperStyles : public X11Wallpaper, public ::testing::WithParamInterface<WallpaperStyle>
{
};

TEST_P(X11WallpaperStyles, PutsThePictureWhereTheStyleSaysAndTheColourElsewhere)
{
    const WallpaperStyle style = GetParam();
    const QList<MonitorInfo> monitors = Monitors();
    ASSERT_EQ(monitors.size(), 1);
    ASSERT_EQ(monitors[0].geometry, QRect(QPoint(0, 0), m_x.size()));

    ASSERT_TRUE(m_backend->SetDesktopColor(FromQColor(Desk)));
    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, style)) << m_backend->ErrorString().toStdString();
    Installed();

    const QSize screen = m_x.size();
    const QRect placed = Placement(style, screen);
    // Pixels well inside the strip and the bands (3 source pixels from any
    // edge), so smoothing never mixes two colours there.
    std::set<QRgb> seen;
    for (int px : {5, 25, 45, 55, 75, 95, 105, 125, 145, 155, 175, 195}) {
        for (int py : {8, 50, 95}) {
            QList<QPoint> points;
            const QPoint scaled(placed.x() + int((px + 0.5) * placed.width() / PictureSize.width()),
                                placed.y() + int((py + 0.5) * placed.height() / PictureSize.height()));
            points << scaled;
            if (style == WallpaperStyle::Tile) // also the last whole tile
                points << scaled + QPoint((screen.width() / 200 - 1) * 200, (screen.height() / 100 - 1) * 100);
            for (const QPoint& p : points) {
                if (!QRect(QPoint(0, 0), screen).contains(p))
                    continue;
                ExpectAt(p.x(), p.y(), BandAt(px, py));
                seen.insert(BandAt(px, py).rgb());
            }
        }
    }
    EXPECT_EQ(seen.size(), 5u) << "every band and the strip were checked";

    // Around a centred or fitted picture: the desktop colour.
    if (style == WallpaperStyle::Center || style == WallpaperStyle::Fit) {
        if (placed.left() > 2)
            ExpectAt(placed.left() / 2, screen.height() / 2, Desk);
        if (placed.top() > 2)
            ExpectAt(screen.width() / 2, placed.top() / 2, Desk);
        if (placed.bottom() < screen.height() - 3)
            ExpectAt(screen.width() / 2, (placed.bottom() + screen.height()) / 2, Desk);
        ExpectAt(0, 0, Desk);
        ExpectAt(screen.width() - 1, screen.height() - 1, Desk);
    }

    EXPECT_EQ(m_backend->CurrentWallpaper(), m_picture);
    EXPECT_EQ(m_backend->CurrentStyle(), style);
}

INSTANTIATE_TEST_SUITE_P(AllStyles, X11WallpaperStyles,
                         ::testing::Values(WallpaperStyle::Center, WallpaperStyle::Tile, WallpaperStyle::Stretch,
                                           WallpaperStyle::Fit, WallpaperStyle::Fill),
                         [](const auto& info) { return StyleName(info.param); });

TEST_F(X11Wallpaper, SettingAgainFreesTheFirstPixmap)
{
    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, WallpaperStyle::Center));
    const unsigned long first = Installed();
    ASSERT_TRUE(m_x.alive(first)); // it outlived the connection that made it

    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, WallpaperStyle::Stretch));
    const unsigned long second = Installed();
    EXPECT_NE(second, first);
    EXPECT_FALSE(m_x.alive(first));
    EXPECT_TRUE(m_x.alive(second));

    // Another backend object (a later run of the program) frees it as well.
    X11WallpaperBackend later;
    ASSERT_TRUE(later.SetWallpaper(m_picture, WallpaperStyle::Tile));
    const unsigned long third = Installed();
    EXPECT_FALSE(m_x.alive(second));
    EXPECT_TRUE(m_x.alive(third));
}

TEST_F(X11Wallpaper, RecordsPathAndStyle)
{
    const QString link = m_files.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(m_picture, link));
    const QString other = m_files.filePath(QStringLiteral("other.png"));
    ASSERT_TRUE(Bands().save(other));

    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_files.path()));
    const bool set = m_backend->SetWallpaper(QStringLiteral("Bild mit Leerzeichen äö.png"), WallpaperStyle::Fit, true);
    QDir::setCurrent(old);
    ASSERT_TRUE(set) << m_backend->ErrorString().toStdString();

    X11WallpaperBackend fresh; // nothing remembered in the object
    EXPECT_EQ(fresh.CurrentWallpaper(), m_picture);
    EXPECT_EQ(fresh.CurrentStyle(), WallpaperStyle::Fit);
    EXPECT_TRUE(fresh.IsOurWallpaper(m_picture));
    EXPECT_TRUE(fresh.IsOurWallpaper(link));
    EXPECT_FALSE(fresh.IsOurWallpaper(other));
    EXPECT_FALSE(fresh.IsOurWallpaper(QString()));
}

TEST_F(X11Wallpaper, ARootPixmapOfAnotherProgramIsForeignAndLeftAlone)
{
    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, WallpaperStyle::Center));
    const unsigned long ours = Installed();

    // Another program installs its own pixmap and keeps its connection.
    RootClient other;
    const unsigned long theirs = other.makePixmap(QColor(200, 100, 50));
    other.setPixmapAtom("_XROOTPMAP_ID", theirs);
    other.setPixmapAtom("ESETROOT_PMAP_ID", theirs);

    EXPECT_EQ(m_backend->CurrentWallpaper(), QString());
    EXPECT_EQ(m_backend->CurrentStyle(), WallpaperStyle::Stretch);
    EXPECT_FALSE(m_backend->IsOurWallpaper(m_picture));
    // With no colour of ours recorded, the foreign picture's corner gives it.
    m_x.deleteProperty(X11DesktopColorProperty);
    EXPECT_EQ(m_backend->DesktopColor(), RGBColor(200, 100, 50));

    // A colour change records the colour and leaves their picture up.
    ASSERT_TRUE(m_backend->SetDesktopColor(RGBColor(1, 2, 3)));
    EXPECT_EQ(m_x.pixmapAtom("_XROOTPMAP_ID"), theirs);
    EXPECT_EQ(m_backend->DesktopColor(), RGBColor(1, 2, 3));

    // Installing again never frees a pixmap that is not the current one of
    // ours: neither theirs nor our stale one (its id might be anyone's now).
    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, WallpaperStyle::Stretch));
    Installed();
    EXPECT_TRUE(other.alive(theirs));
    ASSERT_TRUE(m_x.alive(ours));
    m_x.kill(ours); // known to be ours: it was alive all along
}

TEST_F(X11Wallpaper, AnUnreadablePictureChangesNothing)
{
    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, WallpaperStyle::Tile));
    const unsigned long before = Installed();

    const QString broken = m_files.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
    file.close();
    const QString cases[] = {broken, m_files.filePath(QStringLiteral("missing.png")), m_files.path()};
    for (const QString& path : cases) {
        EXPECT_FALSE(m_backend->SetWallpaper(path, WallpaperStyle::Fill)) << path.toStdString();
        EXPECT_FALSE(m_backend->ErrorString().isEmpty());
        EXPECT_EQ(m_x.pixmapAtom("_XROOTPMAP_ID"), before);
        EXPECT_TRUE(m_x.alive(before));
        EXPECT_EQ(m_backend->CurrentWallpaper(), m_picture);
        EXPECT_EQ(m_backend->CurrentStyle(), WallpaperStyle::Tile);
    }
}

// A caller that has just written its picture hands the pixels over with the
// file: the desktop must show exactly what installing the file shows, for
// each form a picture comes in (the calendar's 24-bit rows, 32-bit rows,
// colours with alpha, which the file drops), screen-sized or laid out by its
// style, and must name the file as the wallpaper.
TEST_F(X11Wallpaper, APictureHandedOverShowsAsItsFileShows)
{
    const QSize screen = m_x.size();
    // Every pixel its own colour from its place, so a shifted row or a
    // swapped channel shows.
    const auto pattern = [](const QSize& size, QImage::Format format) {
        QImage image(size, format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgba((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF, (x * y) & 0xFF));
        return image;
    };
    struct Case
    {
        const char* name;
        QImage picture;
        WallpaperStyle style;
    };
    const Case cases[] = {
        {"screen-sized 24-bit", pattern(screen, QImage::Format_RGB888), WallpaperStyle::Stretch},
        {"screen-sized 32-bit", pattern(screen, QImage::Format_RGB32), WallpaperStyle::Stretch},
        {"screen-sized with alpha", pattern(screen, QImage::Format_ARGB32), WallpaperStyle::Stretch},
        {"small, centred", pattern(QSize(301, 203), QImage::Format_RGB888), WallpaperStyle::Center},
        {"small, stretched", pattern(QSize(301, 203), QImage::Format_RGB888), WallpaperStyle::Stretch},
    };
    ASSERT_TRUE(m_backend->SetDesktopColor(FromQColor(Desk)));
    const QString file = m_files.filePath(QStringLiteral("written.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteBmp24(c.picture, &out));
        out.close();

        ASSERT_TRUE(m_backend->SetWallpaper(file, c.style)) << m_backend->ErrorString().toStdString();
        const QImage fromFile = m_x.grab(Installed(), QRect(QPoint(0, 0), screen));
        ASSERT_FALSE(fromFile.isNull());

        ASSERT_TRUE(m_backend->SetWallpapersFromPicture(file, c.picture, {}, c.style, false))
            << m_backend->ErrorString().toStdString();
        const QImage handedOver = m_x.grab(Installed(), QRect(QPoint(0, 0), screen));
        EXPECT_TRUE(handedOver == fromFile);
        EXPECT_EQ(X11WallpaperBackend().CurrentWallpaper(), file);
        EXPECT_EQ(X11WallpaperBackend().CurrentStyle(), c.style);
        EXPECT_TRUE(m_backend->IsOurWallpaper(file));
    }
    // The file must still be there: the desktop is told of it.
    const unsigned long before = m_x.pixmapAtom("_XROOTPMAP_ID");
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(m_backend->SetWallpapersFromPicture(file, cases[0].picture, {}, WallpaperStyle::Stretch, false));
    EXPECT_EQ(m_x.pixmapAtom("_XROOTPMAP_ID"), before);
}

TEST_F(X11Wallpaper, TheColourAloneWithoutAPicture)
{
    ASSERT_TRUE(m_backend->SetDesktopColor(FromQColor(Desk)));
    ASSERT_TRUE(m_backend->SetWallpaper(QString(), WallpaperStyle::Stretch));
    Installed();
    const QSize screen = m_x.size();
    ExpectAt(0, 0, Desk);
    ExpectAt(screen.width() / 2, screen.height() / 2, Desk);
    ExpectAt(screen.width() - 1, screen.height() - 1, Desk);
    EXPECT_EQ(m_backend->CurrentWallpaper(), QString());
    EXPECT_FALSE(m_backend->IsOurWallpaper(m_picture));
}

TEST_F(X11Wallpaper, AColourChangeRedrawsOurWallpaper)
{
    ASSERT_TRUE(m_backend->SetDesktopColor(FromQColor(Desk)));
    ASSERT_TRUE(m_backend->SetWallpaper(m_picture, WallpaperStyle::Center));
    const unsigned long first = Installed();
    const QSize screen = m_x.size();
    ExpectAt(0, 0, Desk);

    const QColor newColour(90, 80, 70);
    ASSERT_TRUE(m_backend->SetDesktopColor(FromQColor(newColour)));
    Installed();
    EXPECT_FALSE(m_x.alive(first));
    ExpectAt(0, 0, newColour);
    ExpectAt(screen.width() / 2 - 75, screen.height() / 2 + 10, Green); // picture unchanged
    EXPECT_EQ(m_backend->DesktopColor(), FromQColor(newColour));
    EXPECT_EQ(m_backend->CurrentWallpaper(), m_picture);
    EXPECT_EQ(m_backend->CurrentStyle(), WallpaperStyle::Center);
}

TEST_F(X11Wallpaper, DesktopColourWithNothingInstalled)
{
    EXPECT_EQ(m_backend->DesktopColor(), clBlack);
    // The bare root window takes the colour; no pixmap is made.
    const QColor colour(40, 160, 200);
    ASSERT_TRUE(m_backend->SetDesktopColor(FromQColor(colour)));
    EXPECT_EQ(m_x.pixmapAtom("_XROOTPMAP_ID"), 0u);
    EXPECT_EQ(X11WallpaperBackend().DesktopColor(), FromQColor(colour));
    if (m_x.rootVisibleAt(1, 1)) {
        EXPECT_EQ(m_x.pixel(m_x.root(), 1, 1).name(), colour.name());
    }
}

TEST(Monitors, OneMonitorCoveringTheVirtualScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    RootClient x;
    const QList<MonitorInfo> monitors = Monitors();
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].geometry, QRect(QPoint(0, 0), x.size()));
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_TRUE(monitors[0].geometry.contains(monitors[0].workArea));
    EXPECT_FALSE(monitors[0].workArea.isEmpty());
}

} // namespace
