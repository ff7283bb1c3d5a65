/*
 * Computes what the mouse does to a rectangle inside a panel, in steps that keep no state here.
 * PressArea stores the point, the handle code and the size in the caller's TAreaPress;
 * AreaHandleCursor turns a handle code into a cursor; DragArea then uses the cursor to pick the
 * axes and the stored handle to pick the edges. It works on a copy of the area and returns it, so
 * the caller must store the result before the next move for the left, top and move rules to add
 * up.
 */
#include "options/CalendarAreaRules.h"

#include <algorithm>

namespace {

bool within(int v, int low, int high) { return v >= low && v <= high; }

// For a width of 100 the left zone is 0 to 10, the middle 45 to 55 and the right 90 to 100.
constexpr int Handle = 10; // the corner handles reach this far in
constexpr int HalfEdge = 5; // the edge handles reach this far either side of the middle

// The four edge rules. The left and top rules work from the area as it is
// now (earlier moves of the drag already moved it, and x and y are measured
// from there); the right and bottom rules from the size at the press.
void leftEdge(TAreaBox& a, int dx)
{
    // Taken before Left changes, because the right edge must stay where it is while the left one
    // moves.
    const int right = a.Left + a.Width;
    const int candidate = a.Left + dx;
    // With Left 20 and Width 100, a dx of -30 gives candidate -10, so Left stops at 1 and the
    // width below becomes 119. The last branch is a shrink past MinSize, which pins Left at
    // MinSize before the right edge.
    if (candidate > 0 && a.Width - dx >= TAreaBox::MinSize)
        a.Left = candidate;
    else if (candidate <= 0)
        a.Left = 1;
    else
        a.Left = right - TAreaBox::MinSize;
    a.Width = right - a.Left;
}

void rightEdge(TAreaBox& a, int dx, const TAreaPress& press, int panelWidth)
{
    // The left edge stands still in this drag, so dx is the whole travel since the press: pressed
    // at 98 with width 100 and now at 118, the width is 120 however many moves came between.
    // Adding dx to the current width would count that travel again on each move.
    const int candidate = press.DownWidth + dx;
    // Both tests are strict, leaving one pixel to the panel's edge: Left 50 and candidate 160 in a
    // panel of 200 give width 149, ending at 199.
    if (candidate > TAreaBox::MinSize && a.Left + candidate < panelWidth)
        a.Width = candidate;
    else if (candidate <= TAreaBox::MinSize)
        a.Width = TAreaBox::MinSize;
    else
        a.Width = panelWidth - a.Left - 1;
}

void topEdge(TAreaBox& a, int dy)
{
    // The same scheme as leftEdge on the other axis: the bottom is held and the height follows
    // from it.
    const int bottom = a.Top + a.Height;
    const int candidate = a.Top + dy;
    if (candidate > 0 && a.Height - dy >= TAreaBox::MinSize)
        a.Top = candidate;
    else if (candidate <= 0)
        a.Top = 1;
    else
        a.Top = bottom - TAreaBox::MinSize;
    a.Height = bottom - a.Top;
}

void bottomEdge(TAreaBox& a, int dy, const TAreaPress& press, int panelHeight)
{
    const int candidate = press.DownHeight + dy;
    if (candidate > TAreaBox::MinSize && a.Top + candidate < panelHeight)
        a.Height = candidate;
    else if (candidate <= TAreaBox::MinSize)
        a.Height = TAreaBox::MinSize;
    else
        a.Height = panelHeight - a.Top - 1;
}

// Moves one coordinate with the size unchanged and keeps it between 1 and panel - size - 1. With
// size 100 in a panel of 300, start 150 and delta 60 give 210, which would end at 310, so the
// result is 199.
int moveSide(int start, int delta, int size, int panel)
{
    const int candidate = start + delta;
    if (candidate > 0 && candidate + size < panel) return candidate;
    if (candidate <= 0) return 1;
    return panel - size - 1;
}

} // namespace

QString AreaHandleAt(int w, int h, int x, int y)
{
    const int hx = w / 2, hy = h / 2;
    // In a small area the zones overlap and the order of the tests below decides: at width 16, x =
    // 8 lies in the left, middle and right zones, and at the top edge it yields "LU".
    const bool left = within(x, 0, Handle), right = within(x, w - Handle, w), midX = within(x, hx - HalfEdge, hx + HalfEdge);
    const bool top = within(y, 0, Handle), bottom = within(y, h - Handle, h), midY = within(y, hy - HalfEdge, hy + HalfEdge);
    if (left && top) return QStringLiteral("LU");
    if (midX && top) return QStringLiteral("MU");
    if (right && top) return QStringLiteral("RU");
    if (left && midY) return QStringLiteral("ML");
    if (right && midY) return QStringLiteral("MR");
    if (left && bottom) return QStringLiteral("LD");
    if (midX && bottom) return QStringLiteral("MD");
    if (right && bottom) return QStringLiteral("RD");
    return {};
}

TAreaCursor AreaHandleCursor(const QString& handle)
{
    if (handle == QLatin1String("LU") || handle == QLatin1String("RD")) return TAreaCursor::SizeNwSe;
    if (handle == QLatin1String("RU") || handle == QLatin1String("LD")) return TAreaCursor::SizeNeSw;
    if (handle == QLatin1String("MU") || handle == QLatin1String("MD")) return TAreaCursor::SizeVertical;
    if (handle == QLatin1String("ML") || handle == QLatin1String("MR")) return TAreaCursor::SizeHorizontal;
    return TAreaCursor::Move;
}

void PressArea(TAreaPress& press, const TAreaBox& area, int x, int y)
{
    press.DownX = x;
    press.DownY = y;
    const QString handle = AreaHandleAt(area.Width, area.Height, x, y);
    // The Move branch of DragArea does not read Handle, so a code kept from an earlier press has
    // no effect there.
    if (!handle.isEmpty()) press.Handle = handle;
    press.DownWidth = area.Width;
    press.DownHeight = area.Height;
}

TAreaBox DragArea(const TAreaBox& area, TAreaCursor cursor, const TAreaPress& press, int x, int y, QSize panel,
                  QSize maxSize)
{
    TAreaBox a = area;
    const int dx = x - press.DownX, dy = y - press.DownY;
    const QString& h = press.Handle;
    const auto is = [&](const char* code) { return h == QLatin1String(code); };
    // A handle code that does not belong to the cursor's pair matches no test, and the area then
    // passes through with just the size limits applied.
    switch (cursor) {
    case TAreaCursor::Move:
        a.Left = moveSide(a.Left, dx, a.Width, panel.width());
        a.Top = moveSide(a.Top, dy, a.Height, panel.height());
        break;
    case TAreaCursor::SizeHorizontal:
        if (is("ML")) leftEdge(a, dx);
        if (is("MR")) rightEdge(a, dx, press, panel.width());
        break;
    case TAreaCursor::SizeVertical:
        if (is("MU")) topEdge(a, dy);
        if (is("MD")) bottomEdge(a, dy, press, panel.height());
        break;
    case TAreaCursor::SizeNwSe:
        if (is("LU")) {
            leftEdge(a, dx);
            topEdge(a, dy);
        }
        if (is("RD")) {
            rightEdge(a, dx, press, panel.width());
            bottomEdge(a, dy, press, panel.height());
        }
        break;
    case TAreaCursor::SizeNeSw:
        if (is("RU")) {
            rightEdge(a, dx, press, panel.width());
            topEdge(a, dy);
        }
        if (is("LD")) {
            leftEdge(a, dx);
            bottomEdge(a, dy, press, panel.height());
        }
        break;
    }
    // The paint box's own limits.
    a.Width = std::max(TAreaBox::MinSize, maxSize.width() > 0 ? std::min(a.Width, maxSize.width()) : a.Width);
    // A maximum of zero or less means no limit on that side. The outer max comes last, so MinSize
    // wins over a smaller maximum.
    a.Height = std::max(TAreaBox::MinSize, maxSize.height() > 0 ? std::min(a.Height, maxSize.height()) : a.Height);
    return a;
}
