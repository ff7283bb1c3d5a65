#pragma once
// Where the program's windows open: centred over a window when that is
// visible (integer halves, as everywhere in the program), else in the middle
// of the screen; and always on a screen that exists, whole where it fits.
#include <QList>
#include <QRect>

class QWidget;

// Centres window over `over` (or its screen), then keeps it on that screen.
void CentreWindowOver(QWidget* window, QWidget* over);

// The rectangle moved (and, where it is larger, shrunk) into the available
// area it overlaps most, or the nearest one when it overlaps none: a saved
// position from a screen that is gone, a size from a larger screen or scale.
// Unchanged when it already lies inside one of the areas, or there are none.
QRect FitRectOntoScreens(const QRect& rect, const QList<QRect>& availableAreas);

// The same for a window's frame on the screens that exist now. The window's
// minimum size gives way where the screen is smaller than it.
void FitWindowToScreen(QWidget* window);
