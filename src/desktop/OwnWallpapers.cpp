/*
 * Composes a calendar wallpaper for each given desktop part and returns those parts whose file was
 * written. A part brings either one image of the whole desktop, from which the monitor's piece is
 * cut, or a picture file with style and colour, which is painted like the program's background.
 * The painting is handed as a callback to ComposeCalendarWallpaper, whose result is then saved.
 */
#include "desktop/OwnWallpapers.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QtGlobal>

namespace {

// The reverse of WallpaperStyleForPosition, found by trying the four other positions; what matches
// none is stretched, as that function's default is.
int PositionOf(WallpaperStyle style)
{
    for (int position : {ppCenter, ppFitToScreen, ppFillScreen, ppTile})
        if (WallpaperStyleForPosition(position) == style) return position;
    return ppStretch;
}

} // namespace

QList<WallpaperBackend::OwnBackground> BuildOwnWallpapers(const QList<WallpaperBackend::OwnBackground>& own)
{
    QList<WallpaperBackend::OwnBackground> built;
    for (const WallpaperBackend::OwnBackground& part : own) {
        // Read once per part, outside the callback; it stays null when a whole image is used or no
        // picture is named.
        const QImage picture =
            part.whole.isNull() && !part.picture.isEmpty() ? ReadWallpaperPicture(part.picture) : QImage();
        const int position = PositionOf(part.style);
        const QImage bitmap = ComposeCalendarWallpaper(
            [&](QImage& bitmap, const std::optional<MonitorInfo>& monitor) {
                if (!monitor) return;
                // The whole desktop in the screen's coordinates: each monitor its own part.
                if (!part.whole.isNull()) {
                    bitmap = part.whole.copy(monitor->geometry).convertToFormat(QImage::Format_RGB888);
                    return;
                }
                // Positions are reasoned from the primary monitor's corner, as for the background.
                const std::optional<MonitorInfo> primary = FindMonitor(true);
                // With the primary monitor at (1920, 0), a monitor at (0, 0) gets its rectangle
                // moved to (-1920, 0).
                const QRect rect = primary ? monitor->geometry.translated(-primary->geometry.topLeft()) : monitor->geometry;
                const QSize screen = primary ? primary->geometry.size() : monitor->geometry.size();
                PaintBackgroundPicture(bitmap, picture, position, part.color, rect, monitor->primary, screen,
                                       part.gradient);
            },
            true);
        // A failure drops only this part; the loop goes on with the next.
        if (!bitmap.isNull() && SaveWallpaperBitmap(bitmap, part.file))
            built << part;
        else
            qWarning("Cannot write the wallpaper %s", qPrintable(part.file));
    }
    return built;
}
