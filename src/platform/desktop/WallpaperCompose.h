#pragma once
// Lays a wallpaper picture out the way a desktop shows it, for backends that
// must paint the whole screen themselves (the X11 root pixmap).
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperBackend.h"
#include "platform/desktop/WallpaperPicture.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

class QIODevice;

// A `canvas`-sized image (RGB32) filled with `color`, with `picture` laid out
// on each monitor (geometries in canvas coordinates) by `style`: centred
// unscaled, tiled from the monitor's top-left corner, stretched, fitted
// (aspect kept, bars in the colour) or filled (aspect kept, centred, cropped).
// With `span` the picture is laid out once over the rectangle around all
// monitors, and tiles start at the primary monitor's top-left corner. No
// monitors means one monitor covering the canvas; a null picture gives the
// colour alone. Scaled pictures are smoothed.
QImage ComposeWallpaper(const QImage& picture, const QSize& canvas, const QList<MonitorInfo>& monitors,
                        WallpaperStyle style, bool span, const QColor& color);

// Writes `picture` to `device` as a 24-bit BMP file, byte for byte what
// QImage's own BMP writer makes of picture.convertToFormat(Format_RGB888),
// but straight from the picture's rows: RGB888 and RGB32 pictures (what the
// wallpapers are) go through no converted copy of the whole picture. False
// for a null picture or when the device takes less than it is given.
bool WriteBmp24(const QImage& picture, QIODevice* device);

// Whether ComposeWallpaper would give the picture's own pixels: an opaque
// (RGB32 or RGB888) picture of the canvas's size laid out once over the
// whole canvas.
// A caller that needs only the pixels may then take the picture as it is.
bool PictureCoversCanvas(const QImage& picture, const QSize& canvas, const QList<MonitorInfo>& monitors,
                         WallpaperStyle style, bool span);

// The size of a picture of the whole desktop in the X screen's coordinates:
// from the screen's corner to the far edges of all monitors.
QSize SizeAroundMonitors(const QList<MonitorInfo>& monitors);
