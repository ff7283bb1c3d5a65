#pragma once
// How the calendar area over the options preview answers the mouse: the
// eight handle zones, the hover cursor of each, and the area after a move
// with the left button held. Pure functions over the area's geometry, so the
// rules can be checked without a window.
#include "options/OptionValues.h"

#include <QSize>
#include <QString>

// The hover cursors, which also select what a drag does.
enum class TAreaCursor { Move, SizeHorizontal, SizeVertical, SizeNwSe, SizeNeSw };

// The handle code at a point of an area of the given size, in the area's own
// coordinates: "LU", "MU", "RU", "ML", "MR", "LD", "MD", "RD", or empty for
// the move zone. The zones are tried in that order; bounds are inclusive.
QString AreaHandleAt(int width, int height, int x, int y);
TAreaCursor AreaHandleCursor(const QString& handle);

// What the last left-button press recorded.
struct TAreaPress
{
    QString Handle; // kept from the press before when this one was in the move zone
    int DownX = 0, DownY = 0;
    int DownWidth = 0, DownHeight = 0;
};
// A left-button press at (x, y): records the point, the handle (when the
// point is on one) and the area's size.
void PressArea(TAreaPress& press, const TAreaBox& area, int x, int y);

// The area after a move to (x, y) (area coordinates) with the left button
// held, the cursor of the last hover selecting the action. panel is the
// preview's size; the result stays at least TAreaBox::MinSize and at most
// maxSize on each side.
TAreaBox DragArea(const TAreaBox& area, TAreaCursor cursor, const TAreaPress& press, int x, int y, QSize panel,
                  QSize maxSize);
