#pragma once
// Helpers for tests that read and write the root window of a real X server
// (Xvfb): an independent client of the display and the lock the wallpaper
// tests of several processes take turns through.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Xlib's macros clash with Qt's headers; only the .cpp includes it.
typedef struct _XDisplay Display;

namespace x11test {

// An independent reader (and, for the foreign cases, writer) of the root window.
class RootClient
{
public:
    RootClient();
    ~RootClient();
    RootClient(const RootClient&) = delete;
    RootClient& operator=(const RootClient&) = delete;

    Display* dpy() const { return m_dpy; }
    unsigned long root() const; // the root window
    QSize size() const;

    // The pixmap id a root window property holds; 0 when it holds none.
    unsigned long pixmapAtom(const char* name) const;
    void setPixmapAtom(const char* name, unsigned long value);
    void deleteProperty(const char* name);
    // A CARDINAL root window property, as a window manager sets
    // "_NET_NUMBER_OF_DESKTOPS".
    void setCardinal(const char* name, unsigned long value);

    // The size of a live drawable; an empty size when the id names none.
    QSize drawableSize(unsigned long id);
    bool alive(unsigned long id) { return id && !drawableSize(id).isEmpty(); }
    // Frees every resource of the client that made the id.
    void kill(unsigned long id);

    QColor pixel(unsigned long drawable, int x, int y);
    // The pixels of a rectangle of a drawable (the root window: the screen as
    // shown, the windows on it included); null when it cannot be read.
    QImage grab(unsigned long drawable, const QRect& area);
    // The colours of a drawable at the given points, all read at one moment
    // (no other client draws meanwhile), in the points' order; empty when
    // they cannot be read. A check that polls a few points reads them so,
    // not through a grab of the whole screen each time.
    QList<QRgb> pixels(unsigned long drawable, const QList<QPoint>& points);
    // A point of the root window that no mapped window of another test covers.
    bool rootVisibleAt(int x, int y);
    // A pixmap filled with one colour, as another wallpaper program makes.
    unsigned long makePixmap(const QColor& color);
    // A pixmap of the root window's size whose every pixel differs from its
    // neighbours (a pattern of the coordinates), as a wallpaper setter makes.
    unsigned long makePatternPixmap();
    static QColor patternColor(int x, int y) { return QColor((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF); }
    // Puts the pixmap up as a wallpaper setter does: the root window shows
    // it, "_XROOTPMAP_ID" and "ESETROOT_PMAP_ID" name it.
    void showRootPixmap(unsigned long pixmap);

    // The root window as the server starts it: no pixmap, no records. Our
    // pixmap is freed only while it is the root pixmap: a stale id may belong
    // to another client by now.
    void restoreRoot();

private:
    Display* m_dpy;
};

// Opens the lock file the wallpaper tests of this display share (one holder
// at a time; the kernel lets go when a process dies; named per user by
// testsupport::displayLockPath); -1 when it cannot. The
// caller takes the lock with flock and closes the descriptor to release it.
int OpenRootWindowLock();

} // namespace x11test
