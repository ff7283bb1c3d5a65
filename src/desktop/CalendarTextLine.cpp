#include "desktop/CalendarTextLine.h"

#include "app/look/CustomPainting.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Coverage (0 to 255) of a small area of a line, placed relative to a pen
// position on the baseline.
struct TCoverage
{
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uchar> Values; // row by row
};

// The coverages of one font's glyphs, by glyph and sub-pixel position.
struct TFontGlyphs
{
    QRawFont Font;
    std::unordered_map<quint64, TCoverage> Glyphs;
};

// A shaped line: its glyphs' coverages in drawing order, each with the whole
// pixels of its position, and the decoration (underline, strike-out,
// overline) drawn over them.
struct TShapedLine
{
    bool Usable = false;
    std::vector<const TCoverage*> Glyphs;
    std::vector<QPoint> Origins;
    TCoverage Decoration;
};

using TLines = QHash<QString, std::shared_ptr<const TShapedLine>>; // by text

// Texts as fitted to a width, by font and width, then by text.
struct TFitted
{
    QFont Font;
    int Width = 0;
    QHash<QString, QString> Texts;
};

struct TCaches
{
    std::vector<std::unique_ptr<TFontGlyphs>> Fonts;
    std::vector<std::pair<QFont, TLines>> Lines; // by font
    qsizetype LineCount = 0;
    std::vector<TFitted> Fitted;
    qsizetype FittedCount = 0;
    size_t GlyphCount = 0;
};

// Bounds of what is kept: a month shows a few hundred titles in a handful of
// fonts, so this holds many months before starting afresh.
constexpr qsizetype kMaxLines = 4096;
constexpr size_t kMaxGlyphs = 16384;

TCaches& caches()
{
    static TCaches c;
    static const bool dropAtExit = [] {
        // The kept fonts must go before the application and its fonts do.
        qAddPostRoutine(ClearCalendarTextCache);
        return true;
    }();
    Q_UNUSED(dropAtExit);
    return c;
}

// Sub-pixel positions are kept in 1/64 pixel, as the font engines hold them.
int sixtyFourths(qreal fraction) { return int(std::lround(fraction * 64.0)); }

// The raster engine blends a glyph's coverage a into a channel d of colour c
// as (c * a + d * (255 - a)) / 255, rounded to the nearest. For the sums that
// occur (below 65535), (x + 1 + (x >> 8)) >> 8 is x / 255 exactly.
inline uchar blend(int c, int d, int a)
{
    const int x = c * a + d * (255 - a) + 127;
    return uchar((x + 1 + (x >> 8)) >> 8);
}

// Runs draw(painter) on a black probe image of the given size with a white
// pen and returns the coverage found, relative to origin; false when ink
// reaches the probe's edge (the probe was too small to hold all of it).
template <typename Draw>
bool probe(QSize size, QImage::Format format, QPoint origin, const Draw& draw, QImage* out = nullptr,
           TCoverage* coverage = nullptr, const QImage* like = nullptr)
{
    QImage image(size, format);
    image.fill(Qt::black);
    if (like) {
        // Fonts given in points resolve against the device's resolution.
        image.setDotsPerMeterX(like->dotsPerMeterX());
        image.setDotsPerMeterY(like->dotsPerMeterY());
    }
    {
        QPainter p(&image);
        p.setPen(Qt::white);
        draw(p);
    }
    if (out) *out = image;
    if (!coverage) return true;
    const int bytes = format == QImage::Format_RGB888 ? 3 : 4;
    int left = size.width(), right = -1, top = size.height(), bottom = -1;
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* line = bits + y * stride;
        for (int x = 0; x < size.width(); ++x)
            if (line[bytes * x] != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    *coverage = TCoverage();
    if (right < 0) return true;
    if (left == 0 || top == 0 || right == size.width() - 1 || bottom == size.height() - 1) return false;
    coverage->Left = left - origin.x();
    coverage->Top = top - origin.y();
    coverage->Width = right - left + 1;
    coverage->Height = bottom - top + 1;
    coverage->Values.resize(size_t(coverage->Width) * size_t(coverage->Height));
    for (int y = top; y <= bottom; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = left; x <= right; ++x)
            coverage->Values[size_t(y - top) * size_t(coverage->Width) + size_t(x - left)] = line[bytes * x];
    }
    return true;
}

// The room a probe leaves around the pen for a font of the given pixel size.
int probeMargin(qreal pixelSize) { return 2 * int(std::ceil(pixelSize)) + 8; }

// The coverage of one glyph at a sub-pixel position, rendered once through
// the raster engine; null when it does not fit a probe.
const TCoverage* glyphCoverage(TCaches& c, const QRawFont& font, quint32 glyph, int fx, int fy)
{
    TFontGlyphs* glyphs = nullptr;
    for (const auto& f : c.Fonts)
        if (f->Font == font) glyphs = f.get();
    if (!glyphs) {
        c.Fonts.push_back(std::make_unique<TFontGlyphs>());
        glyphs = c.Fonts.back().get();
        glyphs->Font = font;
    }
    const quint64 key = (quint64(glyph) << 16) | (quint64(fx & 0xFF) << 8) | quint64(fy & 0xFF);
    const auto found = glyphs->Glyphs.find(key);
    if (found != glyphs->Glyphs.end()) return found->second.Width < 0 ? nullptr : &found->second;

    const int m = probeMargin(font.pixelSize());
    TCoverage coverage;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(fx / 64.0, fy / 64.0)});
    const bool fits = probe(QSize(2 * m, 2 * m), QImage::Format_RGB888, QPoint(m, m),
                            [&](QPainter& p) { p.drawGlyphRun(QPointF(m, m), run); }, nullptr, &coverage);
    if (!fits) coverage.Width = -1; // remembered as unusable
    ++c.GlyphCount;
    const TCoverage& kept = glyphs->Glyphs.emplace(key, std::move(coverage)).first->second;
    return kept.Width < 0 ? nullptr : &kept;
}

bool plainText(const QString& text)
{
    for (const QChar ch : text) {
        switch (ch.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
        switch (ch.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

// device: the image the line is drawn on.
TShapedLine shape(TCaches& c, const QString& text, const QFont& font, const QPaintDevice* device)
{
    TShapedLine shaped;
    if (!plainText(text)) return shaped;
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
    layout.setCacheEnabled(true); // the glyph runs are read from the shaping the line was laid out with
    layout.beginLayout();
    QTextLine line = layout.createLine();
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.textLength() != text.size()) return shaped;
    // One font for the whole line: the canvas draws the glyphs of each font
    // in the order they stand, which one run keeps.
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1) return shaped;
    const QGlyphRun& run = runs.front();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (indexes.size() != positions.size()) return shaped;
    const qreal ascent = line.ascent();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const qreal px = positions[i].x(), py = positions[i].y() - ascent;
        const qreal wholeX = std::floor(px), wholeY = std::floor(py);
        const TCoverage* g = glyphCoverage(c, run.rawFont(), indexes[i], sixtyFourths(px - wholeX),
                                           sixtyFourths(py - wholeY));
        if (!g) return shaped;
        shaped.Glyphs.push_back(g);
        shaped.Origins.emplace_back(int(wholeX), int(wholeY));
    }

    if (font.underline() || font.strikeOut() || font.overline()) {
        // The decoration's pixels: drawn with and without it, in white on
        // black, the pixels that differ. Its lines are opaque and aliased, so
        // each of its pixels takes the colour whatever glyph lies under it.
        const int m = probeMargin(QFontMetricsF(font, device).height());
        const QSize size(int(std::ceil(line.horizontalAdvance())) + 2 * m, 2 * m);
        QFont bare = font;
        bare.setUnderline(false);
        bare.setStrikeOut(false);
        bare.setOverline(false);
        QImage with, without;
        const auto drawIn = [&](const QFont& f) {
            return [&, f](QPainter& p) {
                p.setFont(f);
                p.drawText(QPoint(m, m), text);
            };
        };
        const auto* target = static_cast<const QImage*>(device);
        probe(size, QImage::Format_RGB32, QPoint(m, m), drawIn(font), &with, nullptr, target);
        probe(size, QImage::Format_RGB32, QPoint(m, m), drawIn(bare), &without, nullptr, target);
        const auto* withBits = reinterpret_cast<const QRgb*>(with.constBits());
        const auto* withoutBits = reinterpret_cast<const QRgb*>(without.constBits());
        const qsizetype withStride = with.bytesPerLine() / 4, withoutStride = without.bytesPerLine() / 4;
        const auto differs = [&](int x, int y) {
            return withBits[y * withStride + x] != withoutBits[y * withoutStride + x];
        };
        int left = size.width(), right = -1, top = size.height(), bottom = -1;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (differs(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (right >= 0) {
            if (left == 0 || top == 0 || right == size.width() - 1 || bottom == size.height() - 1) return shaped;
            TCoverage& d = shaped.Decoration;
            d.Left = left - m, d.Top = top - m, d.Width = right - left + 1, d.Height = bottom - top + 1;
            d.Values.assign(size_t(d.Width) * size_t(d.Height), 0);
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    if (differs(x, y))
                        d.Values[size_t(y - top) * size_t(d.Width) + size_t(x - left)] = 255;
        }
    }
    shaped.Usable = true;
    return shaped;
}

void blendCoverage(uchar* bits, qsizetype stride, const TCoverage& g, int left, int top, const QRect& clip,
                   const int colour[3])
{
    const int x0 = std::max(left, clip.left()), x1 = std::min(left + g.Width, clip.right() + 1);
    const int y0 = std::max(top, clip.top()), y1 = std::min(top + g.Height, clip.bottom() + 1);
    for (int y = y0; y < y1; ++y) {
        uchar* line = bits + qsizetype(y) * stride;
        const uchar* a = g.Values.data() + size_t(y - top) * size_t(g.Width);
        for (int x = x0; x < x1; ++x) {
            const int cov = a[x - left];
            if (cov == 0) continue;
            uchar* p = line + 3 * x;
            p[0] = blend(colour[0], p[0], cov);
            p[1] = blend(colour[1], p[1], cov);
            p[2] = blend(colour[2], p[2], cov);
        }
    }
}

} // namespace

bool DrawCalendarTextLine(QPainter& canvas, const QRect& clip, int x, int baseline, const QString& text,
                          const QColor& color)
{
    if (text.isEmpty() || color.alpha() != 255 || !canvas.isActive()) return false;
    // The kept glyphs belong to the thread that renders the calendar.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto& bitmap = *static_cast<QImage*>(device);
    if (bitmap.format() != QImage::Format_RGB888 || !bitmap.isDetached() || canvas.hasClipping() ||
        canvas.worldTransform().type() != QTransform::TxNone ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver || canvas.opacity() != 1.0)
        return false;

    TCaches& c = caches();
    if (c.LineCount > kMaxLines || c.GlyphCount > kMaxGlyphs) ClearCalendarTextCache();
    const QFont& font = canvas.font();
    TLines* lines = nullptr;
    for (auto& [f, l] : c.Lines)
        if (f == font) lines = &l;
    if (!lines) lines = &c.Lines.emplace_back(font, TLines()).second;
    auto found = lines->constFind(text);
    if (found == lines->constEnd()) {
        found = lines->insert(text, std::make_shared<const TShapedLine>(shape(c, text, font, device)));
        ++c.LineCount;
    }
    const std::shared_ptr<const TShapedLine>& shaped = found.value();
    if (!shaped->Usable) return false;

    const QRect area = clip & bitmap.rect();
    if (area.isEmpty()) return true;
    const int colour[3] = {color.red(), color.green(), color.blue()};
    uchar* bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    for (size_t i = 0; i < shaped->Glyphs.size(); ++i) {
        const TCoverage& g = *shaped->Glyphs[i];
        if (g.Width > 0)
            blendCoverage(bits, stride, g, x + shaped->Origins[i].x() + g.Left,
                          baseline + shaped->Origins[i].y() + g.Top, area, colour);
    }
    const TCoverage& d = shaped->Decoration;
    if (d.Width > 0) blendCoverage(bits, stride, d, x + d.Left, baseline + d.Top, area, colour);
    return true;
}

QString FitCalendarText(const QString& text, const QFont& font, const QFontMetrics& metrics, int maxWidth)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return FitTextWithEllipsis(text, metrics, maxWidth);
    TCaches& c = caches();
    if (c.FittedCount > kMaxLines) {
        c.Fitted.clear();
        c.FittedCount = 0;
    }
    TFitted* fitted = nullptr;
    for (TFitted& f : c.Fitted)
        if (f.Width == maxWidth && f.Font == font) fitted = &f;
    if (!fitted) {
        fitted = &c.Fitted.emplace_back();
        fitted->Font = font;
        fitted->Width = maxWidth;
    }
    auto found = fitted->Texts.constFind(text);
    if (found == fitted->Texts.constEnd()) {
        found = fitted->Texts.insert(text, FitTextWithEllipsis(text, metrics, maxWidth));
        ++c.FittedCount;
    }
    return found.value();
}

void ClearCalendarTextCache()
{
    TCaches& c = caches();
    c.Lines.clear();
    c.Fonts.clear();
    c.LineCount = 0;
    c.Fitted.clear();
    c.FittedCount = 0;
    c.GlyphCount = 0;
}
