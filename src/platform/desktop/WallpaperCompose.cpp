#include "platform/desktop/WallpaperCompose.h"

#include <QBrush>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {

// `size` scaled by `factor` and centred in `area`.
QRect CentredScaled(const QSize& size, double factor, const QRect& area)
{
    const QSize scaled(std::max(1, qRound(size.width() * factor)), std::max(1, qRound(size.height() * factor)));
    return QRect(area.x() + (area.width() - scaled.width()) / 2, area.y() + (area.height() - scaled.height()) / 2,
                 scaled.width(), scaled.height());
}

void DrawScaled(QPainter& painter, const QImage& picture, const QRect& target)
{
    if (target.size() == picture.size())
        painter.drawImage(target.topLeft(), picture);
    else // QImage's own smooth scaling averages when it shrinks
        painter.drawImage(target.topLeft(),
                          picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void LayOut(QPainter& painter, const QImage& picture, const QRect& area, const QPoint& tileOrigin,
            WallpaperStyle style)
{
    painter.save();
    painter.setClipRect(area);
    const QSize size = picture.size();
    const double sx = double(area.width()) / size.width(), sy = double(area.height()) / size.height();
    switch (style) {
    case WallpaperStyle::Center:
        painter.drawImage(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                          picture);
        break;
    case WallpaperStyle::Tile:
        painter.setBrushOrigin(tileOrigin);
        painter.fillRect(area, QBrush(picture));
        break;
    case WallpaperStyle::Fit:
        DrawScaled(painter, picture, CentredScaled(size, std::min(sx, sy), area));
        break;
    case WallpaperStyle::Fill:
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

QImage ComposeWallpaper(const QImage& picture, const QSize& canvas, const QList<MonitorInfo>& monitors,
                        WallpaperStyle style, bool span, const QColor& color)
{
    QImage image(canvas, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(color);
    if (picture.isNull())
        return image;

    QPainter painter(&image);
    if (monitors.isEmpty()) {
        LayOut(painter, picture, image.rect(), QPoint(0, 0), style);
    } else if (span) {
        QRect all;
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

QImage ReadWallpaperPicture(const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull() && error) *error = reader.errorString();
    return picture;
}

QSize SizeAroundMonitors(const QList<MonitorInfo>& monitors)
{
    QRect screen(0, 0, 1, 1);
    for (const MonitorInfo& monitor : monitors) screen |= monitor.geometry;
    return QSize(screen.right() + 1, screen.bottom() + 1);
}
