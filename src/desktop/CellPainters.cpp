#include "desktop/CellPainters.h"

#include "platform/scheduler/SchedulerEvent.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr TColor kOtherMonthGrey = 0xC0C0C0;
constexpr TColor kBorderLight = 0xFFFFFF;
constexpr TColor kBorderDark = 0x4C4C4C;

// A colour as the three bytes of a Format_RGB888 pixel.
struct Rgb
{
    int r, g, b;
};
Rgb rgbOf(TColor c)
{
    const TColor v = ColorToRGB(c);
    return {GetRValue(v), GetGValue(v), GetBValue(v)};
}

void blendPixel(uchar* p, const Rgb& c, int weight)
{
    p[0] = uchar(BlendChannel(p[0], c.r, weight));
    p[1] = uchar(BlendChannel(p[1], c.g, weight));
    p[2] = uchar(BlendChannel(p[2], c.b, weight));
}

void ensure24(QImage& image)
{
    if (image.format() != QImage::Format_RGB888) image.convertTo(QImage::Format_RGB888);
}

// The column range [from, to) of [first, first + count) that lies in [0, limit).
struct Span
{
    int from, to;
};
Span clip(int first, int count, int limit)
{
    return {std::max(first, 0), std::min(first + count, limit)};
}

void fill(QPainter& canvas, int x, int y, int w, int h, const QColor& c)
{
    if (w > 0 && h > 0) canvas.fillRect(QRect(x, y, w, h), c);
}

// A triangle of n one-pixel columns around row yc: column i covers rows
// yc - k + i to yc + k - i and stands at base + dir * i.
void triangle(QPainter& canvas, int base, int dir, int yc, int k, int n, const QColor& c)
{
    for (int i = 0; i < n; ++i) fill(canvas, base + dir * i, yc - k + i, 1, 2 * (k - i) + 1, c);
}

} // namespace

int CompareEventsByStart(const TSchedulerEvent* a, const TSchedulerEvent* b)
{
    if (a->Start() == b->Start()) return 0;
    return a->Start() < b->Start() ? -1 : 1;
}

void DrawSoftShadow(QImage& bitmap, int left, int top, int vertOffset, int horOffset, int weight, TColor color,
                    int height, int width, const std::vector<QRect>& keep)
{
    if (width <= 0 || height <= 0) return;
    ensure24(bitmap);
    const Rgb c = rgbOf(color);
    const int outer = weight + 2 * ((255 - weight) / 3);
    const int second = weight + (255 - weight) / 3;
    const int sl = left + horOffset, st = top + vertOffset;
    const Span cols = clip(sl, width, bitmap.width());
    const Span rows = clip(st, height, bitmap.height());
    if (cols.from >= cols.to || rows.from >= rows.to) return;
    // The object itself covers its own shadow; so do the kept rectangles
    // that reach into the shadow.
    std::vector<QRect> covered{QRect(left, top, width, height)};
    const QRect shadowRect(sl, st, width, height);
    for (const QRect& k : keep)
        if (k.intersects(shadowRect)) covered.push_back(k);
    std::vector<Span> skipped;
    for (int y = rows.from; y < rows.to; ++y) {
        uchar* line = bitmap.scanLine(y);
        const int j = y - st;
        auto blendColumns = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const int i = x - sl;
                int w = weight;
                if (i == 0 || i == width - 1 || j == 0 || j == height - 1)
                    w = outer;
                else if (i == 1 || i == width - 2 || j == 1 || j == height - 2)
                    w = second;
                blendPixel(line + 3 * x, c, w);
            }
        };
        skipped.clear();
        for (const QRect& r : covered)
            if (y >= r.top() && y <= r.bottom() && r.width() > 0) skipped.push_back({r.left(), r.left() + r.width()});
        std::sort(skipped.begin(), skipped.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
        int x = cols.from;
        for (const Span& s : skipped) {
            if (s.from > x) blendColumns(x, std::min(s.from, cols.to));
            x = std::max(x, s.to);
            if (x >= cols.to) break;
        }
        if (x < cols.to) blendColumns(x, cols.to);
    }
}

void DrawCalendarCell(QImage& bitmap, const QImage* cellImage, const QImage& backgroundCopy, bool skinMode,
                      bool otherMonth, TColor tintColor, bool tint, int borderWidth, int borderWeight,
                      int cellWeight, TColor cellColor, int height, int width, int top, int left,
                      QPoint backgroundOrigin)
{
    if (width <= 0 || height <= 0) return;
    ensure24(bitmap);
    const QImage* image = cellImage && !cellImage->isNull() ? cellImage : nullptr;
    // The image in the layout the mode reads: 32 bits with alpha for a skin
    // element, 24 bits otherwise. Converted copies only when needed.
    QImage converted;
    const QImage::Format imageFormat = skinMode ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    if (image && image->format() != imageFormat) {
        converted = image->convertToFormat(imageFormat);
        image = &converted;
    }
    QImage backgroundConverted;
    const QImage* background = &backgroundCopy;
    if (backgroundCopy.format() != QImage::Format_RGB888) {
        backgroundConverted = backgroundCopy.convertToFormat(QImage::Format_RGB888);
        background = &backgroundConverted;
    }

    int t = cellWeight;
    if (otherMonth) t = t + (255 - t) / 2;
    const int borderW = t + ((255 - t) * borderWeight) / 255;
    const Rgb cell = rgbOf(cellColor), tintRgb = rgbOf(tintColor), grey = rgbOf(kOtherMonthGrey);
    const Rgb light = rgbOf(kBorderLight), dark = rgbOf(kBorderDark);
    const int b = borderWidth;

    // The part of the cell that lies both in the target and in the copy.
    const int ox = backgroundOrigin.x(), oy = backgroundOrigin.y();
    Span cols = clip(left, width, std::min(bitmap.width(), ox + background->width()));
    Span rows = clip(top, height, std::min(bitmap.height(), oy + background->height()));
    cols.from = std::max(cols.from, ox);
    rows.from = std::max(rows.from, oy);
    // The inside of a cell (off the bevel) depends on nothing but the pixel
    // behind it, one channel at a time, once the cell's blend is known: colour
    // cells give each channel a table of 256 results, picture cells a table
    // of what the tint and the grey make of the blended pixel.
    const bool tables = !skinMode;
    uchar finish[3][256];   // tint and grey over a blended channel
    uchar colourCell[3][256]; // the whole inside of a colour cell
    if (tables) {
        for (int v = 0; v < 256; ++v) {
            uchar px[3] = {uchar(v), uchar(v), uchar(v)};
            if (tint) blendPixel(px, tintRgb, t + ((255 - t) * 127) / 255);
            if (otherMonth) blendPixel(px, grey, t);
            for (int ch = 0; ch < 3; ++ch) finish[ch][v] = px[ch];
        }
        const int cellChannels[3] = {cell.r, cell.g, cell.b};
        for (int ch = 0; ch < 3; ++ch)
            for (int v = 0; v < 256; ++v) colourCell[ch][v] = finish[ch][BlendChannel(v, cellChannels[ch], t)];
    }

    // QImage's size is a call into Qt: asked once, not for every pixel.
    const int imageLastColumn = image ? image->width() - 1 : 0;
    // One pixel in full: the blend, the tint, the grey and the bevel.
    auto pixel = [&](uchar* p, const uchar* q, const uchar* imageLine, int u, int v) {
        int a = t;
        if (image) {
            const int iu = std::min(u, imageLastColumn);
            if (skinMode) {
                const QRgb px = reinterpret_cast<const QRgb*>(imageLine)[iu];
                a = 255 - qAlpha(px);
                if (a != 255) a = std::clamp(a + t, 0, 255);
                p[0] = uchar(BlendChannel(q[0], qRed(px), a));
                p[1] = uchar(BlendChannel(q[1], qGreen(px), a));
                p[2] = uchar(BlendChannel(q[2], qBlue(px), a));
            } else {
                const uchar* s = imageLine + 3 * iu;
                p[0] = uchar(BlendChannel(q[0], s[0], t));
                p[1] = uchar(BlendChannel(q[1], s[1], t));
                p[2] = uchar(BlendChannel(q[2], s[2], t));
            }
        } else {
            p[0] = uchar(BlendChannel(q[0], cell.r, t));
            p[1] = uchar(BlendChannel(q[1], cell.g, t));
            p[2] = uchar(BlendChannel(q[2], cell.b, t));
        }
        if (tint) blendPixel(p, tintRgb, a + ((255 - a) * 127) / 255);
        if (otherMonth) blendPixel(p, grey, a);
        if (!skinMode) {
            if ((u < b && u + v < height - 1) || (v < b && u + v < width - 1))
                blendPixel(p, light, borderW);
            else if ((u >= width - b && u + v >= width - 1) || (v >= height - b && u + v >= height - 1))
                blendPixel(p, dark, borderW);
        }
    };

    for (int y = rows.from; y < rows.to; ++y) {
        uchar* line = bitmap.scanLine(y);
        const uchar* back = background->constScanLine(y - oy) - 3 * ox;
        const int v = y - top;
        const uchar* imageLine = image ? image->constScanLine(std::min(v, image->height() - 1)) : nullptr;
        // The columns off the bevel on this row: none on the top and bottom
        // bevel rows, else those b pixels and more from either side.
        int innerFrom = cols.to, innerTo = cols.to;
        if (tables && v >= b && v < height - b) {
            innerFrom = std::clamp(left + b, cols.from, cols.to);
            innerTo = std::clamp(left + width - b, innerFrom, cols.to);
        }
        for (int x = cols.from; x < innerFrom; ++x) pixel(line + 3 * x, back + 3 * x, imageLine, x - left, v);
        if (image) {
            const int lastColumn = image->width() - 1;
            for (int x = innerFrom; x < innerTo; ++x) {
                uchar* p = line + 3 * x;
                const uchar* q = back + 3 * x;
                const uchar* s = imageLine + 3 * std::min(x - left, lastColumn);
                p[0] = finish[0][BlendChannel(q[0], s[0], t)];
                p[1] = finish[1][BlendChannel(q[1], s[1], t)];
                p[2] = finish[2][BlendChannel(q[2], s[2], t)];
            }
        } else {
            for (int x = innerFrom; x < innerTo; ++x) {
                uchar* p = line + 3 * x;
                const uchar* q = back + 3 * x;
                p[0] = colourCell[0][q[0]];
                p[1] = colourCell[1][q[1]];
                p[2] = colourCell[2][q[2]];
            }
        }
        for (int x = innerTo; x < cols.to; ++x) pixel(line + 3 * x, back + 3 * x, imageLine, x - left, v);
    }
}

void DrawTodayFrame(QImage& bitmap, int left, int top, TColor color, int height, int width)
{
    ensure24(bitmap);
    const Rgb c = rgbOf(color);
    const int right = left + width - 1, bottom = top + height - 1;
    const Span cols = clip(left - 6, width + 12, bitmap.width());
    const Span rows = clip(top - 6, height + 12, bitmap.height());
    for (int y = rows.from; y < rows.to; ++y) {
        uchar* line = bitmap.scanLine(y);
        const int dy = y < top ? top - y : (y > bottom ? y - bottom : 0);
        for (int x = cols.from; x < cols.to; ++x) {
            const int dx = x < left ? left - x : (x > right ? x - right : 0);
            const int d = std::max(dx, dy);
            if (d == 0) continue; // the rectangle itself
            blendPixel(line + 3 * x, c, 42 * d);
        }
    }
}

TMonthArrowRects DrawMonthArrows(QPainter& canvas, int left, int top, TColor shadowColor, bool shadowed,
                                 TColor color, int height, int width)
{
    const int l = left, r = left + width, bt = top + height;
    int a = height / 2;
    if (a % 2 == 0) a -= 1;
    const int k = (a - 1) / 2, n = k + 1;
    const int yc = top + height / 2;
    const int v = int(double(l) + 1.5 * height);
    const int o = int(double(r) - 1.5 * height);

    const int x1 = l + (v - l) / 2 + n;
    const int prevMonth = v + (v - l) / 2 + n / 2;
    const int x3 = o + (r - o) / 2 - n;
    const int nextMonth = (2 * o - r) + (r - o) / 2 - n / 2;

    const QColor s = ToQColor(ColorToRGB(shadowColor)), c = ToQColor(ColorToRGB(color));
    // One region: its triangles (base column, direction), shadow first.
    auto region = [&](std::initializer_list<std::pair<int, int>> triangles) {
        if (n <= 0) return;
        if (shadowed)
            for (auto [base, dir] : triangles) triangle(canvas, base + 1, dir, yc + 1, k, n, s);
        for (auto [base, dir] : triangles) triangle(canvas, base, dir, yc, k, n, c);
    };
    region({{x1, -1}, {x1 - n, -1}});
    region({{prevMonth, -1}});
    region({{x3, 1}, {x3 + n, 1}});
    region({{nextMonth, 1}});

    TMonthArrowRects rects;
    rects.PrevYearRect = {l, top, v, bt};
    rects.PrevMonthRect = {v, top, 2 * v - l, bt};
    rects.NextYearRect = {o, top, r, bt};
    rects.NextMonthRect = {2 * o - r, top, o, bt};
    return rects;
}

void DrawMoreEntriesMarker(QPainter& canvas, int left, int top, TColor shadowColor, bool shadowed, TColor color,
                           int height, int width)
{
    const int r = left + width;
    const int y0 = top + height / 2 - 3;
    const QColor s = ToQColor(ColorToRGB(shadowColor)), c = ToQColor(ColorToRGB(color));
    auto arrow = [&](int dx, int dy, const QColor& col) {
        for (int i = 0; i < 5; ++i) fill(canvas, r - 15 + i + dx, y0 + i + dy, 9 - 2 * i, 1, col);
    };
    if (shadowed) arrow(1, 1, s);
    arrow(0, 0, c);
    for (int x : {r - 19, r - 23, r - 27}) {
        if (shadowed) fill(canvas, x + 1, y0 + 1, 2, 2, s);
        fill(canvas, x, y0, 2, 2, c);
    }
}
