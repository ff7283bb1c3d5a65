/*
 * Fakes Escape on the X server's keyboard through XTest, sends events straight to a single window,
 * and reads key state back. The functions share one connection. Those that send or change
 * something end in XSync, so the server has handled the request when they return.
 */
#include "KeyboardDriver.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11driver {

namespace {

// One connection of the driver's own, as an outside tool has.
Display* display()
{
    // Opened at the first call only; later calls get the same pointer.
    static Display* dpy = XOpenDisplay(nullptr);
    return dpy;
}

void escape(bool down)
{
    Display* dpy = display();
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), down ? True : False, CurrentTime);
    XSync(dpy, False);
}

} // namespace

void SendCloseRequest(quintptr window)
{
    Display* dpy = display();
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty mask the event goes to the client that created the window, whatever events it
    // selected.
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XSync(dpy, False);
}

void PressEscape() { escape(true); }
void ReleaseEscape() { escape(false); }

// Leaves the server's key state alone, so EscapeDown answers as before.
void SendEscapeReleaseTo(quintptr window)
{
    Display* dpy = display();
    XEvent event = {};
    XKeyEvent& key = event.xkey;
    key.type = KeyRelease;
    key.display = dpy;
    key.window = window;
    key.root = DefaultRootWindow(dpy);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(dpy, XK_Escape);
    // A window gone by now makes the request fail; the driver does not care.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSendEvent(dpy, window, True, KeyReleaseMask, &event);
    // Errors arrive asynchronously, so they must be drained before the old handler returns.
    XSync(dpy, False);
    XSetErrorHandler(previous);
}

bool EscapeDown()
{
    Display* dpy = display();
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    const int code = XKeysymToKeycode(dpy, XK_Escape);
    // One bit per keycode: 9 is byte 1, mask 2.
    return keys[code / 8] & (1 << (code % 8));
}

void SetKeyRepeat(int delayMs, int intervalMs)
{
    Display* dpy = display();
    XAutoRepeatOn(dpy);
    XkbSetAutoRepeatRate(dpy, XkbUseCoreKbd, unsigned(delayMs), unsigned(intervalMs));
    XSync(dpy, False);
}

} // namespace x11driver
