#pragma once
// Where the monitors' pictures go in the wallpaper file. The calendar reasons
// in the coordinates the Windows desktop uses, with the primary monitor's
// top-left corner at (0, 0) and other monitors possibly at negative positions;
// X11 reports monitors in root-window coordinates (never negative, and the
// primary need not be at the origin), so the list is translated first.
#include "platform/desktop/Monitors.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// The monitors with every rectangle moved so that the primary monitor's
// top-left corner is (0, 0); a list without a primary is moved by its first
// monitor's corner. Order and flags are kept.
QList<MonitorInfo> MonitorsFromPrimary(const QList<MonitorInfo>& monitors);

// The program's monitors (DesktopMonitors) in primary-origin coordinates.
QList<MonitorInfo> DesktopMonitorsFromPrimary();

// The first monitor of the list whose primary flag equals primary.
std::optional<MonitorInfo> FindMonitorIn(const QList<MonitorInfo>& monitors, bool primary);

// The rectangle around all monitors (the virtual desktop).
QRect VirtualDesktopRect(const QList<MonitorInfo>& monitors);

// The wallpaper of two monitors as a picture that a desktop tiles from the
// primary monitor's top-left corner: the virtual desktop's size, black, the
// primary's picture at (0, 0) and the secondary's (its rectangle in
// primary-origin coordinates) to the right of or below it, split where it
// lies left of or above the primary so that the tiling wraps each part onto
// the monitor.
QImage ComposeTwoMonitorWallpaper(const QImage& primaryBitmap, const QImage& secondaryBitmap,
                                  const QRect& secondaryRect, const QSize& virtualSize);

// The same picture as a desktop shows it over the virtual desktop's rectangle
// from that rectangle's top-left corner: the tiled picture, its tiles starting
// at primaryOffset (the primary's corner inside the rectangle). For desktops
// that span one picture over all monitors instead of tiling.
QImage SpannedWallpaperLayout(const QImage& tiledPicture, const QPoint& primaryOffset);
