// The wallpaper built and installed on a real X server (Xvfb) through the
// root-window backend and read back from the root pixmap and the root window:
// the calendar's pixels in the calendar area, the background elsewhere, our
// bitmap recognised after our own rebuild and not after another program's
// pixmap, and "/uninstall" putting the chosen picture up. Wallpaper tests of
// several processes share the display, so they take turns through the lock
// file the platform's wallpaper tests use.
#include "desktop/WallpaperTestSupport.h"

#include "desktop/Uninstall_wallpaper.h"
#include "platform/desktop/X11Wallpaper.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace wallpapertest;

namespace {

int g_xerror = 0;
int RecordError(Display*, XErrorEvent* e)
{
    g_xerror = e->error_code;
    return 0;
}

// An independent reader (and, for the foreign case, writer) of the root window.
class RootClient
{
public:
    RootClient() : m_dpy(XOpenDisplay(nullptr)) {}
    ~RootClient()
    {
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    Display* dpy() const { return m_dpy; }
    Window root() const { return DefaultRootWindow(m_dpy); }

    unsigned long pixmapAtom(const char* name) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0, value = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_dpy, root(), XInternAtom(m_dpy, name, False), 0, 1, False, XA_PIXMAP, &type, &format,
                               &items, &after, &data) == Success &&
            type == XA_PIXMAP && items == 1)
            value = reinterpret_cast<unsigned long*>(data)[0];
        if (data) XFree(data);
        return value;
    }
    void setPixmapAtom(const char* name, unsigned long value)
    {
        long item = long(value);
        XChangeProperty(m_dpy, root(), XInternAtom(m_dpy, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&item), 1);
        XSync(m_dpy, False);
    }
    void deleteProperty(const char* name)
    {
        XDeleteProperty(m_dpy, root(), XInternAtom(m_dpy, name, False));
        XSync(m_dpy, False);
    }
    bool alive(unsigned long id)
    {
        if (!id) return false;
        XSync(m_dpy, False);
        g_xerror = 0;
        XErrorHandler old = XSetErrorHandler(RecordError);
        Window r;
        int x, y;
        unsigned w = 0, h = 0, b, d;
        const Status ok = XGetGeometry(m_dpy, id, &r, &x, &y, &w, &h, &b, &d);
        XSync(m_dpy, False);
        XSetErrorHandler(old);
        return ok && !g_xerror;
    }
    void kill(unsigned long id)
    {
        XSync(m_dpy, False);
        XErrorHandler old = XSetErrorHandler(RecordError);
        XKillClient(m_dpy, id);
        XSync(m_dpy, False);
        XSetErrorHandler(old);
    }

    QColor pixel(unsigned long drawable, int x, int y)
    {
        XImage* image = XGetImage(m_dpy, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const Visual* v = DefaultVisual(m_dpy, DefaultScreen(m_dpy));
        return QColor(channel(p, v->red_mask), channel(p, v->green_mask), channel(p, v->blue_mask));
    }

    // A point of the root window that no mapped window of another test covers.
    bool rootVisibleAt(int x, int y)
    {
        Window r, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_dpy, root(), &r, &parent, &children, &count)) return false;
        bool covered = false;
        for (unsigned i = 0; i < count && !covered; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_dpy, children[i], &a) && a.map_state == IsViewable &&
                QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width).contains(x, y))
                covered = true;
        }
        if (children) XFree(children);
        return !covered;
    }

    // A pixmap filled with one colour, as another wallpaper program makes.
    unsigned long makePixmap()
    {
        const int screen = DefaultScreen(m_dpy);
        const Pixmap p = XCreatePixmap(m_dpy, root(), 16, 16, unsigned(DefaultDepth(m_dpy, screen)));
        GC gc = XCreateGC(m_dpy, p, 0, nullptr);
        XSetForeground(m_dpy, gc, WhitePixel(m_dpy, screen));
        XFillRectangle(m_dpy, p, gc, 0, 0, 16, 16);
        XFreeGC(m_dpy, gc);
        XSync(m_dpy, False);
        return p;
    }

private:
    static int shift(unsigned long mask)
    {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    }
    static int channel(unsigned long pixel, unsigned long mask)
    {
        const unsigned long max = mask >> shift(mask);
        return max ? int(((pixel & mask) >> shift(mask)) * 255 / max) : 0;
    }
    Display* m_dpy;
};

class X11WallpaperPipeline : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(m_x.dpy());
        QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        const QByteArray lockPath =
            QFile::encodeName(QDir::tempPath() + QStringLiteral("/morvanta-root-window") + display + ".lock");
        m_lock = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
        Restore();
        WallpaperFixture::SetUp();
        // The real monitors of the display and the real desktop.
        DesktopCalendarHooks().Monitors = nullptr;
        monitors = Monitors();
        useNewBackend();
    }
    void TearDown() override
    {
        if (m_lock < 0) return;
        WallpaperFixture::TearDown();
        Restore();
        close(m_lock);
    }
    // A backend object as a new run of the program creates it.
    void useNewBackend()
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(std::make_unique<X11WallpaperBackend>());
    }
    // The root window as the server starts it: no pixmap, no records.
    void Restore()
    {
        const unsigned long ours = m_x.pixmapAtom(X11OurPixmapProperty);
        if (ours && ours == m_x.pixmapAtom("_XROOTPMAP_ID") && m_x.alive(ours)) m_x.kill(ours);
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", X11OurPixmapProperty, X11WallpaperProperty,
                                 X11DesktopColorProperty})
            m_x.deleteProperty(name);
        XSetWindowBackgroundPixmap(m_x.dpy(), m_x.root(), None);
        XClearWindow(m_x.dpy(), m_x.root());
        XSync(m_x.dpy(), False);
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
    const TDesktopGridGeometry g = DesktopGridGeometry();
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
    const unsigned long foreign = m_x.makePixmap();
    m_x.setPixmapAtom("_XROOTPMAP_ID", foreign);
    m_x.setPixmapAtom("ESETROOT_PMAP_ID", foreign);
    EXPECT_FALSE(ProgramWallpaperInstalled());
    // Its file is unknown: the next start takes it as no picture.
    SetUpDesktopCalendar();
    EXPECT_TRUE(values().cxRadioButton1);
    EXPECT_TRUE(ProgramWallpaperInstalled());
}

TEST_F(X11WallpaperPipeline, UninstallPutsTheChosenPictureUp)
{
    const QString picture = home.path("chosen.png");
    QImage solid(64, 64, QImage::Format_RGB32);
    solid.fill(QColor(40, 160, 90));
    ASSERT_TRUE(solid.save(picture));
    values().ChooseBackgroundMode(1);
    values().cxButtonEdit1 = picture;
    values().cxComboBox3 = 0;
    saveBackground();
    BuildDesktopWallpaper(picture, true, false);

    useNewBackend();
    RestoreUserWallpaper();
    EXPECT_FALSE(ProgramWallpaperInstalled());
    EXPECT_EQ(DesktopWallpaperBackend().CurrentWallpaper(), picture);
    const unsigned long pixmap = m_x.pixmapAtom("_XROOTPMAP_ID");
    ASSERT_NE(pixmap, 0u);
    const TDesktopGridGeometry g = DesktopGridGeometry();
    // Where a calendar cell was, only the picture is left.
    EXPECT_EQ(m_x.pixel(pixmap, g.DesktopGridLeft + 3, g.DesktopGridTop + 3), QColor(40, 160, 90));
}
