#pragma once
// The desktop background of one monitor: the chosen picture in one of five
// positions over the background colour, or the colour alone. On a monitor
// other than the primary, the primary screen's size governs the stretched,
// fitted and filled picture, and the tiles continue the primary's tiling.
// Main thread only.
#include "platform/core/TColor.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperBackend.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The picture positions, as the options dialog numbers them.
enum TPicturePosition : int {
    ppStretch = 0,
    ppCenter = 1,
    ppFitToScreen = 2,
    ppFillScreen = 3,
    ppTile = 4,
};

// Paints the background of the monitor into bitmap from the picture file at
// path (empty for none), with the background colour and position of the saved
// options, or of the options dialog with fromDialog. The monitor is one of
// DesktopMonitors() as listed (FindMonitor gives it). Without a monitor the
// bitmap is left alone. A missing file is reported ("File not found. (path)")
// and, while the options window is hidden, the choice of no picture is saved;
// an unreadable one is shown as an error (not while the hidden window's
// picture changer runs); both then give the colour alone. Does nothing while
// the options window does not exist. With a gradient, it is drawn across the
// monitor where the colour would show.
void RenderBackgroundPicture(QImage& bitmap, QString path, bool fromDialog, const std::optional<MonitorInfo>& monitor,
                             const std::optional<DesktopGradient>& gradient = std::nullopt);

// The painting itself: bitmap becomes the monitor's size (Format_RGB888, the
// format the calendar painters work on) and shows picture (null for none) at
// position over colour. monitor is in coordinates whose origin is the
// primary monitor's top-left corner; primaryScreen is the primary monitor's
// size; onPrimary says the monitor is the primary one. A position outside 0
// to 4 with a picture leaves the bitmap black.
void PaintBackgroundPicture(QImage& bitmap, const QImage& picture, int position, TColor color, const QRect& monitor,
                            bool onPrimary, const QSize& primaryScreen,
                            const std::optional<DesktopGradient>& gradient = std::nullopt);

// The size a picture of pictureSize is fitted to on a primary screen of
// screen ("Fit To Screen"), and the part of it kept when it fills that screen
// ("Fill Screen"), both in whole pixels as the positions compute them.
QSize FitToScreenSize(const QSize& pictureSize, const QSize& screen);
QRect FillScreenPart(const QSize& pictureSize, const QSize& screen);
