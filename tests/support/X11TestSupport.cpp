/*
 * Gives tests a connection of their own to the X server, to read, set up and reset the root
 * window. Pixel values pass through the colour masks of the default visual, one way when read and
 * the other when drawn. Protocol errors reach Xlib by callback, so the methods that expect a bad
 * id sync, swap in a recording handler, make the request, sync again and put the old handler back.
 * That handler and the variable it fills belong to the whole process, so such calls must not
 * overlap on two threads.
 */
#include "support/X11TestSupport.h"

#include "platform/desktop/X11Wallpaper.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QRect>

#include <fcntl.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11test {

namespace {

// Nothing clears this by itself: a method that tests it sets it to 0 before its request.
int g_xerror = 0;
// Xlib's default handler ends the process on a protocol error; this one lets the caller go on and
// judge the result.
int RecordError(Display*, XErrorEvent* e)
{
    g_xerror = e->error_code;
    return 0;
}

// Counts the zero bits below the mask: 0xFF00 gives 8. A mask of 0 skips the loop and gives 0.
int shift(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Scales a field to 0-255 by the mask's own maximum: under mask 0xF800 that is 31, so a field of
// 16 gives 16 * 255 / 31 = 131. An empty mask gives 0 instead of a division by zero.
int channel(unsigned long pixel, unsigned long mask)
{
    const unsigned long max = mask >> shift(mask);
    return max ? int(((pixel & mask) >> shift(mask)) * 255 / max) : 0;
}

// The inverse of channel, rounded to nearest by the 127: 128 under mask 0xF800 gives (128 * 31 +
// 127) / 255 = 16, stored as 0x8000. An 8-bit mask brings each value from 0 to 255 back unchanged;
// a narrower one loses detail.
unsigned long encode(int value, unsigned long mask)
{
    const unsigned long max = mask >> shift(mask);
    return ((static_cast<unsigned long>(value) * max + 127) / 255) << shift(mask);
}

} // namespace

// m_dpy is null when no display opens. The methods below use it untested, so dpy() has to be
// checked first.
RootClient::RootClient() : m_dpy(XOpenDisplay(nullptr)) {}

RootClient::~RootClient()
{
    if (m_dpy)
        XCloseDisplay(m_dpy);
}

unsigned long RootClient::root() const { return DefaultRootWindow(m_dpy); }

QSize RootClient::size() const
{
    return {DisplayWidth(m_dpy, DefaultScreen(m_dpy)), DisplayHeight(m_dpy, DefaultScreen(m_dpy))};
}

unsigned long RootClient::pixmapAtom(const char* name) const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // A property of another type is reported with no items, so both type and count decide whether
    // data holds an id.
    if (XGetWindowProperty(m_dpy, root(), XInternAtom(m_dpy, name, False), 0, 1, False, XA_PIXMAP, &type, &format,
                           &items, &after, &data) == Success &&
        type == XA_PIXMAP && items == 1)
        value = reinterpret_cast<unsigned long*>(data)[0];
    // A buffer can come back even when the test above failed, so it is freed on both paths.
    if (data)
        XFree(data);
    return value;
}

void RootClient::setPixmapAtom(const char* name, unsigned long value)
{
    // Xlib takes items of format 32 as longs, even where a long has 64 bits.
    long item = long(value);
    XChangeProperty(m_dpy, root(), XInternAtom(m_dpy, name, False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&item), 1);
    // Waits until the server has handled the change, so that another client sees it once this
    // returns.
    XSync(m_dpy, False);
}

void RootClient::setCardinal(const char* name, unsigned long value)
{
    long item = long(value);
    XChangeProperty(m_dpy, root(), XInternAtom(m_dpy, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&item), 1);
    XSync(m_dpy, False);
}

void RootClient::deleteProperty(const char* name)
{
    XDeleteProperty(m_dpy, root(), XInternAtom(m_dpy, name, False));
    XSync(m_dpy, False);
}

QSize RootClient::drawableSize(unsigned long id)
{
    // Errors of earlier requests arrive here, under the previous handler, and are not taken for
    // this one's.
    XSync(m_dpy, False);
    g_xerror = 0;
    XErrorHandler old = XSetErrorHandler(RecordError);
    Window r;
    int x, y;
    unsigned w = 0, h = 0, b, d;
    const Status ok = XGetGeometry(m_dpy, id, &r, &x, &y, &w, &h, &b, &d);
    XSync(m_dpy, False);
    XSetErrorHandler(old);
    return ok && !g_xerror ? QSize(int(w), int(h)) : QSize();
}

// The id must come from another connection: one made by makePixmap would close this client's own.
// An id that no longer exists only raises an error, which the handler absorbs.
void RootClient::kill(unsigned long id)
{
    XSync(m_dpy, False);
    XErrorHandler old = XSetErrorHandler(RecordError);
    XKillClient(m_dpy, id);
    XSync(m_dpy, False);
    XSetErrorHandler(old);
}

// Leaves the current error handler in place, unlike grab, so the drawable must be live and the
// point inside it.
QColor RootClient::pixel(unsigned long drawable, int x, int y)
{
    XImage* image = XGetImage(m_dpy, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return {};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const Visual* v = DefaultVisual(m_dpy, DefaultScreen(m_dpy));
    return QColor(channel(p, v->red_mask), channel(p, v->green_mask), channel(p, v->blue_mask));
}

// The area must lie wholly inside the drawable, or the server refuses the request and the result
// is a null image.
QImage RootClient::grab(unsigned long drawable, const QRect& area)
{
    XSync(m_dpy, False);
    XErrorHandler old = XSetErrorHandler(RecordError);
    g_xerror = 0;
    XImage* image = XGetImage(m_dpy, drawable, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                              AllPlanes, ZPixmap);
    XSync(m_dpy, False);
    XSetErrorHandler(old);
    if (!image || g_xerror) {
        if (image) XDestroyImage(image);
        return {};
    }
    const Visual* v = DefaultVisual(m_dpy, DefaultScreen(m_dpy));
    QImage picture(area.size(), QImage::Format_RGB32);
    // The usual layout of a 24-bit screen is RGB32's own: rows are copied.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && v->red_mask == 0xFF0000 &&
        v->green_mask == 0xFF00 && v->blue_mask == 0xFF) {
        for (int y = 0; y < area.height(); ++y) {
            // Rows may be padded, so the step is bytes_per_line and not width * 4.
            const auto* from = reinterpret_cast<const quint32*>(image->data + y * image->bytes_per_line);
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            // The top byte of a 24-bit pixel carries no colour; it is set to opaque, so 0x00123456
            // becomes 0xFF123456.
            for (int x = 0; x < area.width(); ++x) row[x] = 0xFF000000u | from[x];
        }
        XDestroyImage(image);
        return picture;
    }
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            picture.setPixel(x, y, qRgb(channel(p, v->red_mask), channel(p, v->green_mask), channel(p, v->blue_mask)));
        }
    XDestroyImage(image);
    return picture;
}

QList<QRgb> RootClient::pixels(unsigned long drawable, const QList<QPoint>& points)
{
    XSync(m_dpy, False);
    XErrorHandler old = XSetErrorHandler(RecordError);
    g_xerror = 0;
    const Visual* v = DefaultVisual(m_dpy, DefaultScreen(m_dpy));
    QList<QRgb> colours;
    // The server takes no other client's drawing until every point is read.
    XGrabServer(m_dpy);
    for (const QPoint& p : points) {
        XImage* image = XGetImage(m_dpy, drawable, p.x(), p.y(), 1, 1, AllPlanes, ZPixmap);
        // Leaves the loop, not the method: the server must still be released and the handler
        // restored.
        if (!image) break;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        colours << qRgb(channel(pixel, v->red_mask), channel(pixel, v->green_mask), channel(pixel, v->blue_mask));
    }
    XUngrabServer(m_dpy);
    // Also sends the ungrab, which would otherwise wait in Xlib's buffer while other clients stand
    // still.
    XSync(m_dpy, False);
    XSetErrorHandler(old);
    if (g_xerror || colours.size() != points.size()) return {};
    return colours;
}

bool RootClient::rootVisibleAt(int x, int y)
{
    Window r, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_dpy, root(), &r, &parent, &children, &count))
        return false;
    bool covered = false;
    for (unsigned i = 0; i < count && !covered; ++i) {
        XWindowAttributes a;
        // A window's position is the outer corner of its border, so the border counts twice in
        // each extent: x 10, width 100 and border 2 cover columns 10 to 113.
        if (XGetWindowAttributes(m_dpy, children[i], &a) && a.map_state == IsViewable &&
            QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width).contains(x, y))
            covered = true;
    }
    if (children)
        XFree(children);
    return !covered;
}

// The server repeats these 16 x 16 pixels as a tile when they become a background. The pixmap
// belongs to this connection and, by default, goes when it closes.
unsigned long RootClient::makePixmap(const QColor& color)
{
    const int screen = DefaultScreen(m_dpy);
    const Pixmap p = XCreatePixmap(m_dpy, root(), 16, 16, unsigned(DefaultDepth(m_dpy, screen)));
    GC gc = XCreateGC(m_dpy, p, 0, nullptr);
    const Visual* v = DefaultVisual(m_dpy, screen);
    XSetForeground(m_dpy, gc, encode(color.red(), v->red_mask) | encode(color.green(), v->green_mask) |
                                  encode(color.blue(), v->blue_mask));
    XFillRectangle(m_dpy, p, gc, 0, 0, 16, 16);
    XFreeGC(m_dpy, gc);
    XSync(m_dpy, False);
    return p;
}

unsigned long RootClient::makePatternPixmap()
{
    const int screen = DefaultScreen(m_dpy);
    const QSize sz = size();
    const Visual* v = DefaultVisual(m_dpy, screen);
    const Pixmap p = XCreatePixmap(m_dpy, root(), unsigned(sz.width()), unsigned(sz.height()),
                                   unsigned(DefaultDepth(m_dpy, screen)));
    // Fetched only for an image of the server's own layout; the loop overwrites each of its
    // pixels.
    XImage* xi = XGetImage(m_dpy, p, 0, 0, unsigned(sz.width()), unsigned(sz.height()), AllPlanes, ZPixmap);
    for (int y = 0; y < sz.height(); ++y)
        for (int x = 0; x < sz.width(); ++x) {
            const QColor c = patternColor(x, y);
            XPutPixel(xi, x, y,
                      encode(c.red(), v->red_mask) | encode(c.green(), v->green_mask) | encode(c.blue(), v->blue_mask));
        }
    GC gc = XCreateGC(m_dpy, p, 0, nullptr);
    XPutImage(m_dpy, p, gc, xi, 0, 0, 0, 0, unsigned(sz.width()), unsigned(sz.height()));
    XFreeGC(m_dpy, gc);
    XDestroyImage(xi);
    XSync(m_dpy, False);
    return p;
}

void RootClient::showRootPixmap(unsigned long pixmap)
{
    setPixmapAtom("_XROOTPMAP_ID", pixmap);
    setPixmapAtom("ESETROOT_PMAP_ID", pixmap);
    XSetWindowBackgroundPixmap(m_dpy, root(), pixmap);
    // A new background is not painted by itself; clearing the window shows it.
    XClearWindow(m_dpy, root());
    XSync(m_dpy, False);
}

void RootClient::restoreRoot()
{
    // The ids are read before the properties that hold them are deleted below.
    const unsigned long ours = pixmapAtom(X11OurPixmapProperty);
    if (ours && ours == pixmapAtom("_XROOTPMAP_ID") && alive(ours))
        kill(ours);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", X11OurPixmapProperty, X11WallpaperProperty,
                             X11DesktopColorProperty})
        deleteProperty(name);
    // For a root window, None brings back the server's default background, which the clear then
    // paints.
    XSetWindowBackgroundPixmap(m_dpy, root(), None);
    XClearWindow(m_dpy, root());
    XSync(m_dpy, False);
}

// Close-on-exec matters because a program started by the test would otherwise inherit the
// descriptor and keep the lock held. O_NOFOLLOW makes the open fail when the path itself is a
// symbolic link.
int OpenRootWindowLock()
{
    const QByteArray lockPath = QFile::encodeName(testsupport::displayLockPath(QStringLiteral("root-window")));
    return open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace x11test
