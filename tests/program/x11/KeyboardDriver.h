#pragma once
// What a test driver does to the program's windows from outside, through the
// X server as xdotool and a window manager do it: a close request
// (WM_DELETE_WINDOW), Escape pressed and released through the XTEST
// extension, a release sent to one window only, the keyboard's repeat.
// Xlib's macros clash with Qt's headers; only the .cpp includes it.
#include <QtGlobal>

namespace x11driver {

// Asks the window to close, as its title bar's close button does.
void SendCloseRequest(quintptr window);
// Escape goes down, or comes up, for the whole X server.
void PressEscape();
void ReleaseEscape();
// The release of a key sent to one window only (XSendEvent), as xdotool
// sends it once the window it was told of no longer has the focus: the X
// server does not see it, and the key stays down there.
void SendEscapeReleaseTo(quintptr window);
// Whether the X server holds Escape down.
bool EscapeDown();
// The keyboard's repeat: on, starting after delayMs, then every intervalMs.
void SetKeyRepeat(int delayMs, int intervalMs);

} // namespace x11driver
