#pragma once
// Drawing with the classic pixel rules of the program's painters, so shapes
// come out pixel for pixel as designed:
// - a rectangle (Left, Top, Right, Bottom) covers the columns Left..Right-1
//   and the rows Top..Bottom-1: its right and bottom edges are not painted;
// - a line leaves its last point out;
// - texts are drawn on one line, clipped to their box, '&' drawn literally.
// Everything is drawn with antialiasing off. Colours are $00BBGGRR values
// (system colours are resolved).
#include "platform/core/TColor.h"

#include <QRect>
#include <QString>
#include <optional>

class QPainter;

namespace gdi {

// The rectangle (left, top, right, bottom) as a QRect (empty when inverted).
inline QRect Rect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Fills the pixels of r.
void FillRect(QPainter& canvas, const QRect& r, TColor color);

// A rectangle with a one-pixel pen on its outermost pixels and the brush inside
// them; no pen or no brush leaves that part alone.
void Rectangle(QPainter& canvas, const QRect& r, std::optional<TColor> pen, std::optional<TColor> brush);

// The outline of r with a dotted pen: runs of 3 pixels painted and 3 left
// alone, going round clockwise from the top left corner; the gaps show what
// lies below (a clear background).
void DottedFrame(QPainter& canvas, const QRect& r, TColor pen);

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out.
void Line(QPainter& canvas, int x0, int y0, int x1, int y1, TColor color);

enum TextAlign { AlignLeft, AlignCenter };

// A text on one line, vertically centred in r (top + (height - text height) / 2),
// left-aligned or centred, clipped to r; the brush is clear. The painter's
// font and the given colour are used.
void DrawTextLine(QPainter& canvas, const QRect& r, const QString& text, TColor color,
                  TextAlign align = AlignLeft);

// A text whose cell's top left corner is (x, y), unclipped.
void TextOut(QPainter& canvas, int x, int y, const QString& text, TColor color);

} // namespace gdi
