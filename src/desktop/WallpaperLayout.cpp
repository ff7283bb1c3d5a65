/*
 * Moves monitor rectangles into coordinates that start at the primary monitor and lays out a
 * two-monitor wallpaper from them. MonitorsFromPrimary has to come first, because
 * ComposeTwoMonitorWallpaper reads the sign of the secondary's left and top to decide where its
 * picture goes and whether to split it. Its result is meant for tiling, and SpannedWallpaperLayout
 * turns such a tile into a picture that starts at the virtual desktop's corner.
 */
#include "desktop/WallpaperLayout.h"

#include "desktop/DesktopMonth.h"

#include <QBrush>
#include <QPainter>

#include <cstdlib>

QList<MonitorInfo> MonitorsFromPrimary(const QList<MonitorInfo>& monitors)
{
    if (monitors.isEmpty()) return monitors;
    QPoint origin = monitors.first().geometry.topLeft();
    for (const MonitorInfo& m : monitors)
        if (m.primary) {
            origin = m.geometry.topLeft();
            break;
        }
    QList<MonitorInfo> result = monitors;
    for (MonitorInfo& m : result) {
        m.geometry.translate(-origin);
        m.workArea.translate(-origin);
    }
    return result;
}

QList<MonitorInfo> DesktopMonitorsFromPrimary() { return MonitorsFromPrimary(DesktopMonitors()); }

std::optional<MonitorInfo> FindMonitorIn(const QList<MonitorInfo>& monitors, bool primary)
{
    for (const MonitorInfo& m : monitors)
        if (m.primary == primary) return m;
    return std::nullopt;
}

QRect VirtualDesktopRect(const QList<MonitorInfo>& monitors)
{
    // A null rectangle united with another gives the other one, so the first monitor sets the
    // start value and an empty list returns a null rectangle.
    QRect all;
    for (const MonitorInfo& m : monitors) all |= m.geometry;
    return all;
}

QImage ComposeTwoMonitorWallpaper(const QImage& primaryBitmap, const QImage& secondaryBitmap,
                                  const QRect& secondaryRect, const QSize& virtualSize)
{
    QImage composite(virtualSize, QImage::Format_RGB32);
    if (composite.isNull()) return composite;
    composite.fill(Qt::black);
    QPainter canvas(&composite);
    canvas.drawImage(0, 0, primaryBitmap);

    const int vw = virtualSize.width(), vh = virtualSize.height();
    const int pw = primaryBitmap.width(), ph = primaryBitmap.height();
    const QRect& s = secondaryRect;
    const int dx = std::abs(s.left()), dy = std::abs(s.top());
    // Each piece is copied from a rectangle of the secondary's picture into
    // one of the composite, stretched should the two sizes differ.
    auto copy = [&](const QRect& to, const QRect& from) {
        if (to.isEmpty() || from.isEmpty()) return;
        canvas.drawImage(to, secondaryBitmap, from);
    };
    const bool overColumns = s.left() + s.width() > 0 && s.left() < pw;
    if (overColumns) {
        // Above or below the primary: it goes below the primary's picture.
        if (s.left() < 0) {
            // With a 1920x1080 primary and a 1280x1024 secondary at (-300, -1024), the composite
            // is 2220 wide. The secondary's left 300 columns go to x 1920, which tiling repeats at
            // -300, and the other 980 start at x 0.
            copy(QRect(vw - dx, ph, dx, vh - ph), QRect(0, 0, dx, s.height()));
            copy(QRect(0, ph, s.width() - dx, s.height()), QRect(dx, 0, s.width() - dx, s.height()));
        } else {
            copy(QRect(s.left(), ph, s.width(), vh - ph), QRect(0, 0, s.width(), s.height()));
        }
    } else {
        // Beside the primary: it goes right of the primary's picture.
        if (s.top() < 0) {
            copy(QRect(pw, vh - dy, vw - pw, dy), QRect(0, 0, s.width(), dy));
            copy(QRect(pw, 0, s.width(), s.height() - dy), QRect(0, dy, s.width(), s.height() - dy));
        } else {
            copy(QRect(pw, dy, s.width(), s.height()), QRect(0, 0, s.width(), s.height()));
        }
    }
    return composite;
}

QImage SpannedWallpaperLayout(const QImage& tiledPicture, const QPoint& primaryOffset)
{
    QImage result(tiledPicture.size(), QImage::Format_RGB32);
    if (result.isNull()) return result;
    QPainter canvas(&result);
    // The origin shifts the tile pattern. With a tile 3200 wide and an offset of 1280, the column
    // at x 1920 lands at 3200, which wraps to 0, the left edge.
    canvas.setBrushOrigin(primaryOffset);
    canvas.fillRect(result.rect(), QBrush(tiledPicture));
    return result;
}
