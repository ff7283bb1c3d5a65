/*
 * Builds shapes from filled pixel rectangles, so their edges depend on the arithmetic here and not
 * on how a pen is rasterised. FillRect serves the brush parts of Rectangle, while DottedFrame and
 * Line place single pixels through one helper. The text functions differ: they set the painter's
 * pen and put its state back afterwards.
 */
#include "platform/ui/GdiPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>

namespace gdi {

namespace {

void pixel(QPainter& canvas, int x, int y, const QColor& c) { canvas.fillRect(QRect(x, y, 1, 1), c); }

} // namespace

void FillRect(QPainter& canvas, const QRect& r, TColor color)
{
    if (r.width() <= 0 || r.height() <= 0) return;
    canvas.fillRect(r, ToQColor(color));
}

void Rectangle(QPainter& canvas, const QRect& r, std::optional<TColor> pen, std::optional<TColor> brush)
{
    if (r.width() <= 0 || r.height() <= 0) return;
    if (brush) FillRect(canvas, r.adjusted(1, 1, -1, -1), *brush);
    if (!pen) {
        // The inner fill plus this row and column leave out the right column and bottom row: a 10
        // by 8 rectangle fills 9 by 7 pixels.
        if (brush) {
            // Without a pen the brush reaches one pixel further to the top left.
            FillRect(canvas, QRect(r.left(), r.top(), r.width() - 1, 1), *brush);
            FillRect(canvas, QRect(r.left(), r.top(), 1, r.height() - 1), *brush);
        }
        return;
    }
    const QColor c = ToQColor(*pen);
    canvas.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    canvas.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    canvas.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void DottedFrame(QPainter& canvas, const QRect& r, TColor pen)
{
    if (r.width() <= 0 || r.height() <= 0) return;
    const QColor c = ToQColor(pen);
    // Counts on across all four sides, so the dots run round the corners. With a width of 5 the
    // top side takes steps 0 to 3, and the right side starts at step 4, inside a gap.
    int step = 0;
    auto put = [&](int x, int y) {
        if (step % 6 < 3) pixel(canvas, x, y, c);
        ++step;
    };
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (int x = l; x < rr; ++x) put(x, t);
    for (int y = t; y < b; ++y) put(rr, y);
    for (int x = rr; x > l; --x) put(x, b);
    for (int y = b; y > t; --y) put(l, y);
    // A 1 by 1 frame enters none of the loops, so its only pixel is painted here.
    if (r.width() == 1 || r.height() == 1) put(rr, b);
}

void Line(QPainter& canvas, int x0, int y0, int x1, int y1, TColor color)
{
    const QColor c = ToQColor(color);
    const int dx = x1 - x0, dy = y1 - y0;
    // Equal end points give 0, so nothing is drawn and minor never divides by zero.
    const int n = std::max(std::abs(dx), std::abs(dy));
    // Step along the major axis; the minor coordinate is the exact value
    // rounded to the nearest pixel, halves rounding towards the start.
    for (int i = 0; i < n; ++i) {
        // Rounds the magnitude and restores the sign last, so lines going up and down mirror each
        // other. For dx = 4, dy = 2 the offsets are 0, 0, 1, 1: the halves 0.5 and 1.5 round down.
        auto minor = [&](int d) {
            const long a = std::labs(long(d) * i);
            const long q = (2 * a + n - 1) / (2L * n); // a / n, halves rounded down
            return int(d < 0 ? -q : q);
        };
        if (std::abs(dx) >= std::abs(dy))
            pixel(canvas, x0 + (dx > 0 ? i : -i), y0 + minor(dy), c);
        else
            pixel(canvas, x0 + minor(dx), y0 + (dy > 0 ? i : -i), c);
    }
}

void DrawTextLine(QPainter& canvas, const QRect& r, const QString& text, TColor color, TextAlign align)
{
    if (text.isEmpty() || r.width() <= 0 || r.height() <= 0) return;
    const QFontMetrics fm(canvas.font());
    int x = r.left();
    // Text wider than r gets a negative offset and is clipped at both ends.
    if (align == AlignCenter) x += (r.width() - fm.horizontalAdvance(text)) / 2;
    const int y = r.top() + (r.height() - fm.height()) / 2;
    canvas.save();
    canvas.setClipRect(r, Qt::IntersectClip);
    canvas.setPen(ToQColor(color));
    // drawText takes the baseline, hence the ascent added to the top.
    canvas.drawText(QPoint(x, y + fm.ascent()), text);
    canvas.restore();
}

void TextOut(QPainter& canvas, int x, int y, const QString& text, TColor color)
{
    if (text.isEmpty()) return;
    const QFontMetrics fm(canvas.font());
    canvas.save();
    canvas.setPen(ToQColor(color));
    canvas.drawText(QPoint(x, y + fm.ascent()), text);
    canvas.restore();
}

} // namespace gdi
