#pragma once
// The pixel painters of the month calendar, shared by the desktop wallpaper
// and the printed month sheet: the order of a day's entries, the soft drop
// shadow, one calendar cell, the feathered frame around today's cell, the
// header's paging arrows and the marker of a day with more entries than fit.
// Each is told by its arguments what to draw and keeps nothing.
//
// Pixels are worked on 24 bits at a time through the image's scan lines
// (QImage::Format_RGB888: red, green, blue bytes), with integer arithmetic
// only. Colours are $00BBGGRR values (system colours are resolved). A weight
// (0 to 255) says how much of the existing pixel survives a blend.
//
// The painters that walk scan lines take the image; the arrows and the marker
// are a few short lines and draw through the caller's canvas, which may be
// open on the same image (never convert an image while a canvas is open on
// it: hand the scan-line painters an image that is already Format_RGB888).
// Main thread only.
#include "platform/core/TColor.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

class QPainter;
class TSchedulerEvent;

// One 8-bit channel: (weight * x + (255 - weight) * y) >> 8, unsigned.
// Weight 255 still darkens slightly: 200 becomes 199.
constexpr int BlendChannel(int x, int y, int weight)
{
    return int((unsigned(weight) * unsigned(x) + unsigned(255 - weight) * unsigned(y)) >> 8);
}

// The sort order of a day's entries: 0 for equal starts, -1 when a starts
// earlier, else 1.
int CompareEventsByStart(const TSchedulerEvent* a, const TSchedulerEvent* b);

// The shadow of the rectangle (left, top, width, height) moved by the
// offsets: pixels of the moved rectangle outside the rectangle itself are
// blended with colour, at weight on the inside, weight + (255 - weight) / 3 on
// its second ring and weight + 2 * ((255 - weight) / 3) on its outer ring.
// Pixels outside the bitmap are skipped, and so are pixels inside any of the
// keep rectangles (cells drawn already, which a shadow never shows on). The
// bitmap is switched to Format_RGB888 when it is not.
void DrawSoftShadow(QImage& bitmap, int left, int top, int vertOffset, int horOffset, int weight, TColor color,
                    int height, int width, const std::vector<QRect>& keep = {});

// One cell (left, top, width, height) blended over backgroundCopy (the target
// as it was before any cell was drawn), so drawing a cell twice gives the same
// result. The copy holds the target's pixels from backgroundOrigin on: the
// whole target by default, or only the part the cells lie in; pixels of the
// cell beyond the copy are left alone. The copy may be the target itself
// while the cell's pixels still hold the background (each pixel is read
// before it is written).
// - skinMode: cellImage is a Format_ARGB32 image; a pixel's weight is
//   255 - its alpha, plus cellWeight unless it is fully transparent;
// - with a cellImage: the picture at cellWeight; without: cellColor at
//   cellWeight;
// - tint: the tint colour at w + ((255 - w) * 127) / 255 (w the pixel's weight);
// - otherMonth: the cell is more transparent (cellWeight raised by half of what
//   it lacks to 255) and greyed with $C0C0C0;
// - outside skin mode a bevel of borderWidth pixels, light ($FFFFFF) at the
//   top and left and dark ($4C4C4C) at the bottom and right, meeting along the
//   diagonals, at cellWeight + ((255 - cellWeight) * borderWeight) / 255.
// cellImage is read from its top-left corner and must be at least the cell's
// size (a smaller one repeats its last row and column). Pixels outside the
// target are skipped. The target is switched to Format_RGB888 when it is not.
void DrawCalendarCell(QImage& bitmap, const QImage* cellImage, const QImage& backgroundCopy, bool skinMode,
                      bool otherMonth, TColor tintColor, bool tint, int borderWidth, int borderWeight,
                      int cellWeight, TColor cellColor, int height, int width, int top, int left,
                      QPoint backgroundOrigin = QPoint());

// The frame around the rectangle: each pixel up to 6 pixels outside it is
// blended with colour at 42 * its distance (the larger of the two directions),
// so the frame is strongest next to the rectangle and fades outwards.
void DrawTodayFrame(QImage& bitmap, int left, int top, TColor color, int height, int width);

// The four paging regions of a header rectangle (left, top, right, bottom;
// both bounds belong to the region when tested).
struct TScreenRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    TScreenRect Translated(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    bool operator==(const TScreenRect&) const = default;
};
struct TMonthArrowRects
{
    TScreenRect PrevYearRect, PrevMonthRect, NextYearRect, NextMonthRect;
    bool operator==(const TMonthArrowRects&) const = default;
};

// The header's arrows (two for the year and one for the month at each end),
// drawn as one-pixel vertical lines, each region's shadow first (shadow
// colour, one pixel right and down) when shadowed. Returns the four regions
// in the header's coordinates; the caller decides where they are kept.
TMonthArrowRects DrawMonthArrows(QPainter& canvas, int left, int top, TColor shadowColor, bool shadowed,
                                 TColor color, int height, int width);

// The "more entries" marker at the right end of the rectangle: a small
// downward triangle and three 2 x 2 dots to its left, shadow first when
// shadowed.
void DrawMoreEntriesMarker(QPainter& canvas, int left, int top, TColor shadowColor, bool shadowed, TColor color,
                           int height, int width);
