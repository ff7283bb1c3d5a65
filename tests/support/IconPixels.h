#pragma once
// How much of a picture shows: the pixels of the icon at a square size that
// are not transparent. A picture that shows something paints more than one
// row's worth of them.
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace testsupport {

inline int PaintedPixels(const QIcon& icon, int side)
{
    const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++painted;
    return painted;
}

} // namespace testsupport
