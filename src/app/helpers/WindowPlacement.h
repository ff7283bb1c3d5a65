#pragma once
// Where the program's windows open: centred over a window when that is
// visible (integer halves, as everywhere in the program), else in the middle
// of the screen; and always on a screen that exists, whole where it fits.
#include <QList>
#include <functional>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

// The window's frame (title bar and borders included) on the screen, as the
// window manager last said it is. QWidget::frameGeometry() can be wrong for a
// while under X11: the widget keeps the frame's widths it read at its last
// move or resize, which may have come while the window manager was still
// putting the frame on.
QRect WindowFrame(const QWidget* window);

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

// A window taller (or wider) than a small screen: its contents go into a
// frameless scroll area (made here, parented to `window`, to be put into the
// window's layout with the buttons outside it), and SizeScrollingWindow
// gives the window its size.
QScrollArea* MakeScrollingContents(QWidget* window, QWidget* contents);

// Fixes the window's size at what its layout needs with the scrolling
// contents shown whole, where the screen's available area (less the window
// frame) has room; else at that area, the contents scrolling and the buttons
// outside them still on the screen. `least` (a design size) is the least
// size where the screen has room. Run again when the texts or the screen
// change.
void SizeScrollingWindow(QWidget* window, QScrollArea* scroll, QSize least = QSize());

// Runs `fit` (a window's sizing and FitWindowToScreen) again when the
// window's frame changes after it shows, until the frame has held for two
// seconds: under X11 the window manager puts its frame around a window only
// after it shows (on a busy machine, seconds after), and the frame too must
// stay on the screen. Call when the window shows.
void RefitWhenFramed(QWidget* window, std::function<void()> fit);

// Keeps a window whose size changes while it shows (a dialog of Qt's that
// expands, "Options >>") whole on its screen: after each change of size it
// is moved, and where needed shrunk, onto the screen.
void KeepOnScreen(QWidget* window);
