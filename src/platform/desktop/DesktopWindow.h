#pragma once
// Whether a point of the screen shows the desktop itself: the window under it
// is the root window, or a top-level window that calls itself the desktop
// (_NET_WM_WINDOW_TYPE_DESKTOP, as file managers' desktop windows do); and
// whether such a window is shown at all. An input-only window without a type
// that a window manager keeps over the whole screen (the GNOME Shell's guard
// window) is looked through: nobody sees it, nor the minimized windows that
// shell keeps mapped beneath it. Works on any connection, Qt's own
// included; main thread of that connection only.
typedef struct _XDisplay Display;

// x and y in root-window coordinates of the display's default screen.
bool IsDesktopWindowAt(Display* display, int x, int y);

// A window that calls itself the desktop is mapped: a top-level window of
// that type, or the client inside a window manager's frame.
bool DesktopWindowShown(Display* display);
