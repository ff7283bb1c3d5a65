#pragma once
// One line of calendar text laid over a Format_RGB888 bitmap without going
// through the canvas's text drawing each time. A month holds hundreds of
// titles, each drawn twice (shadow and text); the canvas shapes the text and
// blends its glyphs span by span on every call, which costs more than the
// whole rest of the month. Here a text is shaped once, each glyph's coverage
// (as the raster engine renders it at that sub-pixel position) is taken once,
// and the glyphs are blended straight into the scan lines with the engine's
// own arithmetic, so the pixels are the same as the canvas's.
//
// Kept for the application's main thread, dropped whole when they grow large
// and when the application ends: the shaped lines (by font and text) and the
// glyph coverages (by font, glyph and sub-pixel position). On other threads
// nothing is kept and the canvas draws.
#include <QColor>
#include <QRect>
#include <QString>

class QFont;
class QFontMetrics;
class QPainter;

// Draws text on one line, its pen at (x, baseline), clipped to clip, in the
// opaque colour, over the image the canvas is open on, exactly as
// canvas.drawText(QPoint(x, baseline), text) in the canvas font would with
// that clip. Returns false, drawing nothing, when the canvas or the text is
// of a kind it does not take on (another image format, a clip or transform of
// the canvas's own, right-to-left or control characters, several fonts in
// one line, another thread...); the caller then draws through the canvas.
[[nodiscard]] bool DrawCalendarTextLine(QPainter& canvas, const QRect& clip, int x, int baseline, const QString& text,
                                        const QColor& color);

// FitTextWithEllipsis(text, metrics, maxWidth), kept by font (the one metrics
// measures) and width: a month fits the same titles to the same width over and
// over, on every day an entry recurs and in every rendering.
QString FitCalendarText(const QString& text, const QFont& font, const QFontMetrics& metrics, int maxWidth);

// Drops the shaped lines, glyph coverages and fitted texts kept.
void ClearCalendarTextCache();
