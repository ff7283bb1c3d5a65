#include "platform/desktop/X11Wallpaper.h"

#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Catches the X errors of a stretch of calls instead of Xlib's default
// handler, which ends the process. Main thread only, as the whole backend.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : m_display(display), m_outerCode(s_code)
    {
        if (m_display)
            XSync(m_display, False);
        s_code = 0;
        m_previous = XSetErrorHandler(&ErrorTrap::Handler);
    }
    ~ErrorTrap()
    {
        if (m_display)
            XSync(m_display, False);
        XSetErrorHandler(m_previous);
        s_code = m_outerCode; // a nested trap keeps its errors to itself
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The first error since the trap was set or last reset; 0 for none.
    int Sync(Display* display)
    {
        XSync(display, False);
        return s_code;
    }

private:
    static int Handler(Display*, XErrorEvent* event)
    {
        if (!s_code)
            s_code = event->error_code;
        return 0;
    }
    static inline int s_code = 0;
    Display* m_display;
    int m_outerCode;
    XErrorHandler m_previous = nullptr;
};

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The first 32-bit item of a root window property of `type`; 0 when missing.
unsigned long ReadRootLong(Display* display, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), Intern(display, name), 0, 1, False, type,
                           &actualType, &format, &items, &after, &data) == Success &&
        actualType == type && format == 32 && items == 1 && data)
        value = reinterpret_cast<unsigned long*>(data)[0];
    if (data)
        XFree(data);
    return value;
}

void WriteRootLong(Display* display, const char* name, Atom type, unsigned long value)
{
    long item = long(value);
    XChangeProperty(display, DefaultRootWindow(display), Intern(display, name), type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&item), 1);
}

QByteArray ReadRootText(Display* display, const char* name)
{
    const Atom utf8 = Intern(display, "UTF8_STRING");
    QByteArray text;
    long offset = 0;
    for (;;) { // in pieces, for long paths
        Atom actualType = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), Intern(display, name), offset, 1024, False,
                               utf8, &actualType, &format, &items, &after, &data) != Success) {
            return {};
        }
        const bool ok = actualType == utf8 && format == 8;
        if (ok && data)
            text.append(reinterpret_cast<const char*>(data), qsizetype(items));
        if (data)
            XFree(data);
        if (!ok)
            return {};
        if (after == 0)
            return text;
        offset += long(items / 4);
    }
}

// A live pixmap (or other drawable) of the root window's depth.
bool DrawableAlive(Display* display, unsigned long id, unsigned* width = nullptr, unsigned* height = nullptr)
{
    if (!id)
        return false;
    ErrorTrap trap(display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const bool ok = XGetGeometry(display, id, &root, &x, &y, &w, &h, &border, &depth) && !trap.Sync(display) &&
                    int(depth) == DefaultDepth(display, DefaultScreen(display));
    if (ok && width)
        *width = w;
    if (ok && height)
        *height = h;
    return ok;
}

// One colour channel of a TrueColor visual: where its bits sit.
struct Channel
{
    int shift = 0;
    unsigned long max = 0;
    explicit Channel(unsigned long mask)
    {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    unsigned long Encode(int value) const { return ((static_cast<unsigned long>(value) * max + 127) / 255) << shift; }
    int Decode(unsigned long pixel) const { return max ? int(((pixel >> shift) & max) * 255 / max) : 0; }
};

struct PixelFormat
{
    Channel red, green, blue;
    explicit PixelFormat(const Visual* visual)
        : red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask)
    {
    }
    unsigned long Encode(QRgb rgb) const { return red.Encode(qRed(rgb)) | green.Encode(qGreen(rgb)) | blue.Encode(qBlue(rgb)); }
    QRgb Decode(unsigned long pixel) const { return qRgb(red.Decode(pixel), green.Decode(pixel), blue.Decode(pixel)); }
};

bool IsTrueColor(const Visual* visual) { return visual->c_class == TrueColor || visual->c_class == DirectColor; }

// The image in the layout of the root window's visual; null when the visual
// has no direct colours (palette displays are not supported). With
// `*borrowed` its pixels are the image's own rows: clear its data before
// XDestroyImage.
XImage* ToXImage(Display* display, const QImage& image, bool* borrowed)
{
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (!IsTrueColor(visual))
        return nullptr;
    XImage* xi = XCreateImage(display, visual, unsigned(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                              unsigned(image.width()), unsigned(image.height()), 32, 0);
    if (!xi)
        return nullptr;
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool sameLayout = image.format() == QImage::Format_RGB32 && xi->bits_per_pixel == 32 &&
                            visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                            visual->blue_mask == 0xFF && xi->byte_order == (littleEndian ? LSBFirst : MSBFirst) &&
                            image.bytesPerLine() == xi->bytes_per_line;
    if (sameLayout) {
        // RGB32 rows are already the X pixels (the usual 24-bit screen): the
        // image's own rows are sent, without a copy of a screen's worth of
        // pixels.
        xi->data = const_cast<char*>(reinterpret_cast<const char*>(image.constBits()));
        *borrowed = true;
        return xi;
    }
    *borrowed = false;
    xi->data = static_cast<char*>(std::malloc(size_t(xi->bytes_per_line) * size_t(image.height())));
    if (!xi->data) {
        XDestroyImage(xi);
        return nullptr;
    }
    const PixelFormat format(visual);
    // QImage's size is a call into Qt: asked once, not for every pixel.
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            XPutPixel(xi, x, y, format.Encode(row[x]));
    }
    return xi;
}

// Whether the root visual's pixels are RGB32's own: 32 bits, red, green and
// blue bytes as in a QRgb, in this machine's byte order (the usual 24-bit
// screen).
bool Rgb32Layout(Display* display, const XImage* xi)
{
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    return xi->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF && xi->byte_order == (littleEndian ? LSBFirst : MSBFirst);
}

// Puts `image` on `pixmap` from its top-left corner. RGB888 rows (the
// calendar's own bitmap) go to an RGB32 screen through one small strip of
// converted rows at a time, without a converted copy of the whole picture;
// every other format through ToXImage. False when the visual's colours are
// not supported.
bool PutPicture(Display* display, Drawable pixmap, GC gc, const QImage& image)
{
    if (image.format() == QImage::Format_RGB888) {
        const int screen = DefaultScreen(display);
        constexpr int StripRows = 64;
        const int rows = std::min(StripRows, image.height());
        XImage* xi = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                  ZPixmap, 0, nullptr, unsigned(image.width()), unsigned(rows), 32, 0);
        if (xi && Rgb32Layout(display, xi)) {
            xi->data = static_cast<char*>(std::malloc(size_t(xi->bytes_per_line) * size_t(rows)));
            if (!xi->data) {
                XDestroyImage(xi);
                return false;
            }
            // QImage's size is a call into Qt: asked once, not for every pixel.
            const int width = image.width(), height = image.height();
            for (int top = 0; top < height; top += rows) {
                const int count = std::min(rows, height - top);
                for (int y = 0; y < count; ++y) {
                    const uchar* from = image.constScanLine(top + y);
                    QRgb* row = reinterpret_cast<QRgb*>(xi->data + qsizetype(y) * xi->bytes_per_line);
                    for (int x = 0; x < width; ++x, from += 3)
                        row[x] = qRgb(from[0], from[1], from[2]);
                }
                XPutImage(display, pixmap, gc, xi, 0, 0, 0, top, unsigned(width), unsigned(count));
            }
            XDestroyImage(xi); // frees the strip too
            return true;
        }
        if (xi)
            XDestroyImage(xi);
    }
    const QImage rgb32 = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    bool borrowed = false;
    XImage* xi = ToXImage(display, rgb32, &borrowed);
    if (!xi)
        return false;
    XPutImage(display, pixmap, gc, xi, 0, 0, 0, 0, unsigned(rgb32.width()), unsigned(rgb32.height()));
    if (borrowed)
        xi->data = nullptr; // the rows stay the image's
    XDestroyImage(xi);
    return true;
}

// An image read from the server in the root visual's layout, as RGB32.
QImage FromXImage(Display* display, XImage* xi)
{
    QImage image(xi->width, xi->height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool sameLayout = xi->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 &&
                            visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF &&
                            xi->byte_order == (littleEndian ? LSBFirst : MSBFirst);
    const PixelFormat format(visual);
    for (int y = 0; y < xi->height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (sameLayout) {
            std::memcpy(row, xi->data + qsizetype(y) * xi->bytes_per_line, size_t(xi->width) * 4);
            for (int x = 0; x < xi->width; ++x)
                row[x] |= 0xFF000000u; // the pad byte is not alpha
        } else {
            for (int x = 0; x < xi->width; ++x)
                row[x] = format.Decode(XGetPixel(xi, x, y));
        }
    }
    return image;
}

// The pixels a 24-bit BMP file of `picture` holds: its colours alone, as
// RGB888 or RGB32 rows, without writing or reading a file.
QImage AsWrittenToBmp24(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888: return picture;
    default: return picture.convertToFormat(QImage::Format_RGB888);
    }
}

QString StyleLine(WallpaperStyle style, bool span)
{
    return QString::number(int(style)) + (span ? QStringLiteral(" span") : QString());
}

} // namespace

struct X11WallpaperBackend::Ours
{
    unsigned long pixmap = 0;
    QString path;
    WallpaperStyle style = WallpaperStyle::Stretch;
    bool span = false;
};

X11WallpaperBackend::X11WallpaperBackend(const QByteArray& displayName) : m_displayName(displayName)
{
    m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (m_display)
        m_displayName = XDisplayString(m_display);
}

X11WallpaperBackend::~X11WallpaperBackend()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QString X11WallpaperBackend::Name() const { return QStringLiteral("X11 root window pixmap"); }

bool X11WallpaperBackend::ReadOurs(Ours* ours) const
{
    if (!m_display)
        return Fail(QStringLiteral("Cannot open the X display."));
    ErrorTrap trap(m_display);
    const unsigned long current = ReadRootLong(m_display, "_XROOTPMAP_ID", XA_PIXMAP);
    const unsigned long mine = ReadRootLong(m_display, X11OurPixmapProperty, XA_PIXMAP);
    if (!mine || current != mine || !DrawableAlive(m_display, mine))
        return false;
    ours->pixmap = mine;
    const QString text = QString::fromUtf8(ReadRootText(m_display, X11WallpaperProperty));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    if (newline < 0)
        return true; // our pixmap with a damaged record: a picture we cannot name
    const QStringList style = text.left(newline).split(QLatin1Char(' '));
    bool ok = false;
    const int number = style.value(0).toInt(&ok);
    if (ok && number >= 0 && number <= 4)
        ours->style = WallpaperStyle(number);
    ours->span = style.contains(QLatin1String("span"));
    ours->path = text.mid(newline + 1);
    return true;
}

QString X11WallpaperBackend::CurrentWallpaper() const
{
    ClearError();
    Ours ours;
    return ReadOurs(&ours) ? ours.path : QString();
}

WallpaperStyle X11WallpaperBackend::CurrentStyle() const
{
    ClearError();
    Ours ours;
    return ReadOurs(&ours) ? ours.style : WallpaperStyle::Stretch;
}

bool X11WallpaperBackend::IsOurWallpaper(const QString& path) const
{
    ClearError();
    Ours ours;
    return ReadOurs(&ours) && SameWallpaperFile(ours.path, path);
}

QImage X11WallpaperBackend::WholeDesktopPicture() const
{
    ClearError();
    Ours ours;
    if (!m_display || ReadOurs(&ours))
        return {};
    if (!IsTrueColor(DefaultVisual(m_display, DefaultScreen(m_display))))
        return {};
    ErrorTrap trap(m_display);
    unsigned long pixmap = ReadRootLong(m_display, "_XROOTPMAP_ID", XA_PIXMAP);
    if (!pixmap)
        pixmap = ReadRootLong(m_display, "ESETROOT_PMAP_ID", XA_PIXMAP);
    unsigned width = 0, height = 0;
    if (!DrawableAlive(m_display, pixmap, &width, &height) || !width || !height)
        return {};
    XImage* xi = XGetImage(m_display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (trap.Sync(m_display) || !xi) {
        if (xi)
            XDestroyImage(xi);
        return {};
    }
    const QImage pixmapImage = FromXImage(m_display, xi);
    XDestroyImage(xi);
    // The server tiles a root pixmap smaller than the screen from the corner.
    const Screen* screen = DefaultScreenOfDisplay(m_display);
    const QSize rootSize(WidthOfScreen(screen), HeightOfScreen(screen));
    if (pixmapImage.isNull() || pixmapImage.size() == rootSize)
        return pixmapImage;
    QImage picture(rootSize, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    const int tileWidth = pixmapImage.width(), tileHeight = pixmapImage.height();
    for (int y = 0; y < rootSize.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(pixmapImage.constScanLine(y % tileHeight));
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < rootSize.width(); ++x)
            row[x] = from[x % tileWidth];
    }
    return picture;
}

TColor X11WallpaperBackend::DesktopColor() const
{
    ClearError();
    if (!m_display) {
        Fail(QStringLiteral("Cannot open the X display."));
        return clBlack;
    }
    ErrorTrap trap(m_display);
    const Atom cardinal = XA_CARDINAL;
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Window root = DefaultRootWindow(m_display);
    const bool recorded = XGetWindowProperty(m_display, root, Intern(m_display, X11DesktopColorProperty), 0, 1, False,
                                             cardinal, &actualType, &format, &items, &after, &data) == Success &&
                          actualType == cardinal && format == 32 && items == 1 && data;
    const TColor value = recorded ? TColor(reinterpret_cast<unsigned long*>(data)[0] & 0xFFFFFFu) : clBlack;
    if (data)
        XFree(data);
    if (recorded)
        return value;

    // Nobody recorded one: the colour at the corner of the root pixmap.
    const unsigned long pixmap = ReadRootLong(m_display, "_XROOTPMAP_ID", XA_PIXMAP);
    Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
    if (!IsTrueColor(visual) || !DrawableAlive(m_display, pixmap))
        return clBlack;
    XImage* corner = XGetImage(m_display, pixmap, 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (trap.Sync(m_display) || !corner)
        return clBlack;
    const QRgb rgb = PixelFormat(visual).Decode(XGetPixel(corner, 0, 0));
    XDestroyImage(corner);
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

bool X11WallpaperBackend::SetWallpaper(const QString& path, WallpaperStyle style, bool span)
{
    ClearError();
    if (!m_display)
        return Fail(QStringLiteral("Cannot open the X display."));
    return Install(path, style, span);
}

bool X11WallpaperBackend::SetWallpapersFromPicture(const QString& path, const QImage& picture,
                                                   const QList<OwnBackground>& own, WallpaperStyle style, bool span)
{
    Q_UNUSED(own)
    ClearError();
    if (!m_display)
        return Fail(QStringLiteral("Cannot open the X display."));
    return picture.isNull() ? Install(path, style, span) : Install(path, style, span, &picture);
}

bool X11WallpaperBackend::SetDesktopColor(TColor color)
{
    ClearError();
    if (!m_display)
        return Fail(QStringLiteral("Cannot open the X display."));
    const TColor rgb = ColorToRGB(color);
    Ours ours;
    const bool oursShown = ReadOurs(&ours);
    unsigned long rootPixmap = 0;
    {
        ErrorTrap trap(m_display);
        WriteRootLong(m_display, X11DesktopColorProperty, XA_CARDINAL, static_cast<unsigned long>(uint32_t(rgb)));
        rootPixmap = ReadRootLong(m_display, "_XROOTPMAP_ID", XA_PIXMAP);
        if (!oursShown && !DrawableAlive(m_display, rootPixmap)) {
            // No wallpaper at all: the root window itself shows the colour.
            Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
            if (IsTrueColor(visual)) {
                const Window root = DefaultRootWindow(m_display);
                XSetWindowBackground(m_display, root,
                                     PixelFormat(visual).Encode(qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb))));
                XClearWindow(m_display, root);
            }
        }
        if (trap.Sync(m_display))
            return Fail(QStringLiteral("The X server refused the desktop colour."));
    }
    if (!oursShown)
        return true;
    return Install(ours.path, ours.style, ours.span);
}

bool X11WallpaperBackend::Install(const QString& path, WallpaperStyle style, bool span, const QImage* written)
{
    QImage picture;
    QString absolute;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile())
            return Fail(QStringLiteral("The picture \"%1\" does not exist.").arg(path));
        absolute = info.absoluteFilePath();
        QString error;
        // The caller's pixels spare reading back (and decoding) a screen's
        // worth of file it has only just written.
        picture = written ? AsWrittenToBmp24(*written) : ReadWallpaperPicture(absolute, &error);
        if (picture.isNull())
            return Fail(written ? QStringLiteral("Not enough memory for the picture \"%1\".").arg(path)
                                : QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, error));
    }

    const TColor color = DesktopColor();
    ClearError();
    const int screen = DefaultScreen(m_display);
    const QSize canvas(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
    QList<MonitorInfo> monitors;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        monitors = Monitors();
    // The program's own wallpaper is already the screen's picture: it goes
    // up as it is, without a screen-sized canvas to fill and paint.
    const bool covers = PictureCoversCanvas(picture, canvas, monitors, style, span);
    // Laid out anew, the caller's pixels go in as the file reads them: a
    // scaled RGB888 picture is smoothed a little differently.
    if (!covers && written && picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const QImage image = covers ? picture
                                : ComposeWallpaper(picture, canvas, monitors, style, span,
                                                   QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    if (image.isNull())
        return Fail(QStringLiteral("Not enough memory for a wallpaper of %1 x %2 pixels.")
                        .arg(canvas.width())
                        .arg(canvas.height()));

    // A connection of its own whose pixmap stays when it closes.
    Display* display = XOpenDisplay(m_displayName.constData());
    if (!display)
        return Fail(QStringLiteral("Cannot open the X display."));
    bool ok = false;
    {
        ErrorTrap trap(display);
        const Window root = RootWindow(display, screen);
        const unsigned long previousRoot = ReadRootLong(display, "_XROOTPMAP_ID", XA_PIXMAP);
        const unsigned long previousOurs = ReadRootLong(display, X11OurPixmapProperty, XA_PIXMAP);
        const bool freePrevious = previousOurs && previousOurs == previousRoot && DrawableAlive(display, previousOurs);

        const Pixmap pixmap = XCreatePixmap(display, root, unsigned(image.width()), unsigned(image.height()),
                                            unsigned(DefaultDepth(display, screen)));
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        const bool put = PutPicture(display, pixmap, gc, image);
        XFreeGC(display, gc);
        if (!put) {
            XFreePixmap(display, pixmap);
            Fail(QStringLiteral("The X display's colour format is not supported."));
        } else {
            if (trap.Sync(display)) {
                Fail(QStringLiteral("The X server could not store a wallpaper of %1 x %2 pixels.")
                         .arg(image.width())
                         .arg(image.height()));
            } else {
                // Our records first, the public atoms last: a program woken by
                // the atoms' change finds the records already in place.
                const QByteArray record = (StyleLine(style, span) + QLatin1Char('\n') + absolute).toUtf8();
                WriteRootLong(display, X11OurPixmapProperty, XA_PIXMAP, pixmap);
                XChangeProperty(display, root, Intern(display, X11WallpaperProperty), Intern(display, "UTF8_STRING"),
                                8, PropModeReplace, reinterpret_cast<const unsigned char*>(record.constData()),
                                int(record.size()));
                WriteRootLong(display, "_XROOTPMAP_ID", XA_PIXMAP, pixmap);
                WriteRootLong(display, "ESETROOT_PMAP_ID", XA_PIXMAP, pixmap);
                XSetWindowBackgroundPixmap(display, root, pixmap);
                XClearWindow(display, root);
                ok = !trap.Sync(display);
                if (ok && freePrevious) // ends only our own retained connection of before
                    XKillClient(display, previousOurs);
                else if (!ok)
                    Fail(QStringLiteral("The X server refused the wallpaper."));
                // Kept even after a failure: the atoms may already name it.
                XSetCloseDownMode(display, RetainPermanent);
            }
        }
    }
    XCloseDisplay(display); // without RetainPermanent everything it made goes too
    return ok;
}
