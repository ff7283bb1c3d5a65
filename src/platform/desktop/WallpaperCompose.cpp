/*
 * Lays a picture out on a canvas the way a desktop would show it in a given style, and writes
 * pictures as 24-bit BMP files. ComposeWallpaper fills the canvas with the colour, then has LayOut
 * draw once over the box around all monitors or once per monitor. PictureCoversCanvas must agree
 * with that layout, because it tells when composing would only reproduce the picture. Monitor
 * rectangles and the canvas share one coordinate system with its origin at the canvas's top left
 * corner.
 */
#include "platform/desktop/WallpaperCompose.h"

#include <QBrush>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// `size` scaled by `factor` and centred in `area`.
QRect CentredScaled(const QSize& size, double factor, const QRect& area)
{
    // A very flat picture could round to nothing: height 1 at factor 0.25 gives 0. The lower bound
    // of 1 keeps the scaled image from being null.
    const QSize scaled(std::max(1, qRound(size.width() * factor)), std::max(1, qRound(size.height() * factor)));
    return QRect(area.x() + (area.width() - scaled.width()) / 2, area.y() + (area.height() - scaled.height()) / 2,
                 scaled.width(), scaled.height());
}

void DrawScaled(QPainter& painter, const QImage& picture, const QRect& target)
{
    // At equal size the pixels are copied without resampling, which PictureCoversCanvas relies on.
    if (target.size() == picture.size())
        painter.drawImage(target.topLeft(), picture);
    else // QImage's own smooth scaling averages when it shrinks
        painter.drawImage(target.topLeft(),
                          picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void LayOut(QPainter& painter, const QImage& picture, const QRect& area, const QPoint& tileOrigin,
            WallpaperStyle style)
{
    // The clip and the brush origin set below must not carry over to the next monitor, which is
    // drawn with the same painter.
    painter.save();
    // A centred picture larger than the area, or a Fill picture, reaches past the edges and would
    // otherwise paint over neighbouring monitors.
    painter.setClipRect(area);
    const QSize size = picture.size();
    // Divides by the picture's size, so the picture must not be null; ComposeWallpaper returns
    // before it gets here with one.
    const double sx = double(area.width()) / size.width(), sy = double(area.height()) / size.height();
    switch (style) {
    case WallpaperStyle::Center:
        painter.drawImage(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                          picture);
        break;
    case WallpaperStyle::Tile:
        // Puts a tile corner at tileOrigin; the pattern repeats from there in both directions,
        // also to the left of it and above.
        painter.setBrushOrigin(tileOrigin);
        painter.fillRect(area, QBrush(picture));
        break;
    case WallpaperStyle::Fit:
        // The smaller factor keeps the whole picture visible: 1600x1200 on 1920x1080 takes 0.9,
        // becomes 1440x1080 and leaves bars of 240 pixels left and right.
        DrawScaled(painter, picture, CentredScaled(size, std::min(sx, sy), area));
        break;
    case WallpaperStyle::Fill:
        // The larger factor leaves no bars: the same picture takes 1.2, becomes 1920x1440 and
        // starts at y = -180, so 180 rows are clipped at the top and at the bottom.
        DrawScaled(painter, picture, CentredScaled(size, std::max(sx, sy), area));
        break;
    case WallpaperStyle::Stretch:
    default:
        DrawScaled(painter, picture, area);
        break;
    }
    painter.restore();
}

} // namespace

// True when ComposeWallpaper would return the same colours, so the picture can be used as it is.
// Only two formats without alpha pass, since the desktop colour would show through a transparent
// picture.
bool PictureCoversCanvas(const QImage& picture, const QSize& canvas, const QList<MonitorInfo>& monitors,
                         WallpaperStyle style, bool span)
{
    // Laid out once over the whole canvas, a picture of its size lands on it
    // pixel for pixel in every style: centred, tiled from the corner, scaled
    // by one. Spanned tiles start at the primary monitor, which may lie
    // elsewhere.
    if (picture.size() != canvas ||
        (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_RGB888))
        return false;
    // Without span each monitor gets a layout of its own, so one picture cannot stand for the
    // whole canvas.
    if (monitors.size() > 1 && (!span || style == WallpaperStyle::Tile)) return false;
    QRect area(QPoint(0, 0), canvas);
    if (!monitors.isEmpty()) {
        area = QRect();
        for (const MonitorInfo& m : monitors) area |= m.geometry;
    }
    // The box must also start at 0,0. Gaps between monitors count as covered, as they do in
    // ComposeWallpaper, which draws a spanned picture over the same box.
    return area == QRect(QPoint(0, 0), canvas);
}

QImage ComposeWallpaper(const QImage& picture, const QSize& canvas, const QList<MonitorInfo>& monitors,
                        WallpaperStyle style, bool span, const QColor& color)
{
    QImage image(canvas, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // The colour stays visible in the bars, behind transparent pixels and wherever no monitor
    // lies.
    image.fill(color);
    if (picture.isNull())
        return image;

    QPainter painter(&image);
    if (monitors.isEmpty()) {
        LayOut(painter, picture, image.rect(), QPoint(0, 0), style);
    } else if (span) {
        QRect all;
        // The first monitor's corner serves when none is marked primary.
        QPoint origin = monitors.first().geometry.topLeft();
        for (const MonitorInfo& m : monitors) {
            all |= m.geometry;
            if (m.primary)
                origin = m.geometry.topLeft();
        }
        LayOut(painter, picture, all, origin, style);
    } else {
        for (const MonitorInfo& m : monitors)
            LayOut(painter, picture, m.geometry, m.geometry.topLeft(), style);
    }
    return image;
}

namespace {

void PutLE16(uint8_t*& at, uint16_t value)
{
    *at++ = uint8_t(value);
    *at++ = uint8_t(value >> 8);
}

// Low half first, so 54 is stored as the bytes 36 00 00 00 on any machine.
void PutLE32(uint8_t*& at, uint32_t value)
{
    PutLE16(at, uint16_t(value));
    PutLE16(at, uint16_t(value >> 16));
}

} // namespace

// Needs a device already open for writing. A failed or short write returns false and leaves what
// was written so far in the device.
bool WriteBmp24(const QImage& picture, QIODevice* device)
{
    if (picture.isNull() || !device) return false;
    // Other formats first become what the file holds, as they always did.
    QImage converted;
    const QImage::Format format = picture.format();
    const bool direct = format == QImage::Format_RGB888 || format == QImage::Format_RGB32;
    if (!direct) converted = picture.convertToFormat(QImage::Format_RGB888);
    const QImage& image = direct ? picture : converted;
    if (image.isNull()) return false;

    const int width = image.width(), height = image.height();
    // At width 5 a row has 120 bits, which round up to 4 units of 32 bits: 16 bytes, the last one
    // padding.
    const uint32_t rowBytes = ((uint32_t(width) * 24 + 31) / 32) * 4; // padded to 4 bytes
    constexpr uint32_t HeaderBytes = 14 + 40;
    // The resolution as Qt's writer gives it: the picture's own, else 72 dpi.
    const auto perMeter = [](int dots) { return uint32_t(dots ? dots : 2834); };

    // The values put below must add up to exactly HeaderBytes, as nothing checks the end: 2 + 3 *
    // 4 = 14 for the file header, then 3 * 4 + 2 * 2 + 6 * 4 = 40.
    uint8_t header[HeaderBytes];
    uint8_t* at = header;
    *at++ = 'B';
    *at++ = 'M';
    PutLE32(at, HeaderBytes + rowBytes * uint32_t(height)); // file size
    PutLE32(at, 0);                                          // reserved
    PutLE32(at, HeaderBytes);                                // where the pixels start
    PutLE32(at, 40);                                         // info header size
    PutLE32(at, uint32_t(width));
    PutLE32(at, uint32_t(height)); // positive: the bottom row comes first
    PutLE16(at, 1);                // planes
    PutLE16(at, 24);               // bits per pixel
    PutLE32(at, 0);                // no compression
    PutLE32(at, rowBytes * uint32_t(height));
    PutLE32(at, perMeter(image.dotsPerMeterX()));
    PutLE32(at, perMeter(image.dotsPerMeterY()));
    PutLE32(at, 0); // colours used
    PutLE32(at, 0); // colours important
    if (device->write(reinterpret_cast<const char*>(header), HeaderBytes) != qint64(HeaderBytes)) return false;

    // Rows go out in blocks of about 256 KiB: few writes, little memory.
    const int rowsPerBlock = std::max(1, int((256 * 1024) / std::max<uint32_t>(rowBytes, 1)));
    // Starts zeroed, and the loops write only pixel bytes, so the row padding stays zero when the
    // block is reused. At width 1920 a row takes 5760 bytes and a block holds 45 rows.
    std::vector<uint8_t> block(size_t(rowBytes) * size_t(std::min(rowsPerBlock, height)), 0);
    const bool rgb888 = image.format() == QImage::Format_RGB888;
    int y = height - 1;
    while (y >= 0) {
        const int rows = std::min(rowsPerBlock, y + 1);
        for (int r = 0; r < rows; ++r, --y) {
            // Worked out from the row number, because out stops short of the padding at the end of
            // a row.
            uint8_t* out = block.data() + size_t(r) * rowBytes;
            const uchar* in = image.constScanLine(y);
            if (rgb888) {
                // RGB888 holds red, green, blue in memory, while the BMP wants blue first.
                for (int x = 0; x < width; ++x, in += 3, out += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
            } else {
                const QRgb* pixel = reinterpret_cast<const QRgb*>(in);
                for (int x = 0; x < width; ++x, out += 3) {
                    out[0] = uint8_t(qBlue(pixel[x]));
                    out[1] = uint8_t(qGreen(pixel[x]));
                    out[2] = uint8_t(qRed(pixel[x]));
                }
            }
        }
        // The last block may be only partly filled, so the count comes from rows and not from the
        // block's size.
        const qint64 bytes = qint64(rows) * rowBytes;
        if (device->write(reinterpret_cast<const char*>(block.data()), bytes) != bytes) return false;
    }
    return true;
}

QSize SizeAroundMonitors(const QList<MonitorInfo>& monitors)
{
    // Starting from one pixel at the origin keeps the result at least 1x1, also for an empty list.
    QRect screen(0, 0, 1, 1);
    for (const MonitorInfo& monitor : monitors) screen |= monitor.geometry;
    // QRect's right() is the last column inside, hence the + 1. A single 1920x1080 monitor at x =
    // 1920 gives 3840x1080: the room to its left counts, whereas anything at negative coordinates
    // does not.
    return QSize(screen.right() + 1, screen.bottom() + 1);
}
