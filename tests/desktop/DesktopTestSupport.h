#pragma once
// Helpers of the desktop calendar tests: the fixed test font, colours of
// Format_RGB888 pixels, and the golden-image comparison.
#include "platform/core/TColor.h"

#include <QFontDatabase>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace desktoptest {

// DejaVu Sans from the Debian package, so text looks the same on every
// machine that runs the tests. Returns its family name.
inline QString TestFontFamily()
{
    static const QString family = [] {
        const char* dir = "/usr/share/fonts/truetype/dejavu/";
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "DejaVuSans.ttf");
        QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "DejaVuSans-Bold.ttf");
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

// A pixel of a Format_RGB888 image as $00BBGGRR.
inline TColor PixelColor(const QImage& image, int x, int y)
{
    const uchar* p = image.constScanLine(y) + 3 * x;
    return RGBColor(p[0], p[1], p[2]);
}

inline QImage SolidImage(int w, int h, TColor color)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(ToQColor(color));
    return image;
}

// The blend of two colours, channel by channel, as the painters define it.
inline int Mix(int x, int y, int w) { return (w * x + (255 - w) * y) >> 8; }
inline TColor MixColor(TColor x, TColor y, int w)
{
    return RGBColor(Mix(GetRValue(x), GetRValue(y), w), Mix(GetGValue(x), GetGValue(y), w),
                    Mix(GetBValue(x), GetBValue(y), w));
}

// Compares the image with tests/data/desktop/<name>.png pixel for pixel.
// With MORVANTA_UPDATE_GOLDEN=1 the image is written as the new golden file
// instead. On a mismatch the image is written beside the test program as
// <name>.actual.png for inspection.
void ExpectMatchesGolden(const QImage& image, const QString& name);

} // namespace desktoptest
