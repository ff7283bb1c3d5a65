#include "platform/desktop/DesktopWindow.h"

// X headers last: their macros (None, Bool, Status...) must not meet Qt's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A window can vanish while we look at it; its error must not reach the
// default handler, which would end the program.
bool g_xError = false;
int trapError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

class WindowErrorTrap
{
public:
    WindowErrorTrap() : m_previous(XSetErrorHandler(trapError)) { g_xError = false; }
    ~WindowErrorTrap() { XSetErrorHandler(m_previous); }
    WindowErrorTrap(const WindowErrorTrap&) = delete;
    WindowErrorTrap& operator=(const WindowErrorTrap&) = delete;

private:
    XErrorHandler m_previous;
};

enum class ClientType { NotClient, Desktop, Other };

// What a window says of itself: NotClient when it is neither typed nor
// managed (a window manager's frame, or a plain container).
ClientType clientType(Display* dpy, Window window, Atom typeAtom, Atom desktopAtom, Atom wmState)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, typeAtom, 0, 32, False, XA_ATOM, &actualType, &format, &count,
                           &remaining, &data) == Success && data) {
        bool desktop = false;
        if (actualType == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data); // 32-bit items come as longs
            for (unsigned long i = 0; i < count; ++i) desktop = desktop || atoms[i] == desktopAtom;
        }
        XFree(data);
        if (count > 0) return desktop ? ClientType::Desktop : ClientType::Other;
    }
    data = nullptr;
    if (XGetWindowProperty(dpy, window, wmState, 0, 0, False, AnyPropertyType, &actualType, &format, &count,
                           &remaining, &data) == Success) {
        if (data) XFree(data);
        if (actualType != None) return ClientType::Other;
    }
    return ClientType::NotClient;
}

// A window nobody sees that lies over the whole screen: input-only, no type,
// not managed. Window managers keep such a window above the root for their
// own stacking (the GNOME Shell's guard window); what shows through it, and
// what a click on it meets, is the desktop beneath.
bool IsScreenGuard(Display* dpy, Window window, const XWindowAttributes& a, Atom typeAtom, Atom desktopAtom,
                   Atom wmState)
{
    XWindowAttributes root;
    if (a.c_class != InputOnly || !XGetWindowAttributes(dpy, a.root, &root)) return false;
    const int outer = 2 * a.border_width;
    const bool covers =
        a.x <= 0 && a.y <= 0 && a.x + a.width + outer >= root.width && a.y + a.height + outer >= root.height;
    return covers && clientType(dpy, window, typeAtom, desktopAtom, wmState) == ClientType::NotClient;
}

// A window a window manager keeps minimized (WM_STATE iconic), itself or
// the client in its frame.
bool IsIconic(Display* dpy, Window window, Atom wmState)
{
    auto iconic = [&](Window w, bool& managed) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool result = false;
        if (XGetWindowProperty(dpy, w, wmState, 0, 1, False, wmState, &actualType, &format, &count, &remaining,
                               &data) == Success && data) {
            managed = true;
            result = format == 32 && count == 1 && *reinterpret_cast<const long*>(data) == IconicState;
            XFree(data);
        }
        return result;
    };
    bool managed = false;
    const bool self = iconic(window, managed);
    if (managed) return self && !g_xError;
    Window rootReturn = None, parentReturn = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &rootReturn, &parentReturn, &children, &count) || g_xError) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found && !managed; ++i) found = iconic(children[i], managed);
    if (children) XFree(children);
    return found && !g_xError;
}

// The top-level window under the point once the guard `guard` is looked
// through: the highest shown window below it that holds the point, passing
// over minimized ones (the GNOME Shell keeps them mapped beneath its guard);
// None for the root window itself.
Window TopLevelBelowGuard(Display* dpy, Window root, Window guard, int x, int y, Atom typeAtom, Atom desktopAtom,
                          Atom wmState)
{
    Window rootReturn = None, parentReturn = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, root, &rootReturn, &parentReturn, &children, &count) || g_xError) return guard;
    Window found = None;
    bool below = false; // children come bottom first: walk down from the top
    for (unsigned i = count; i-- > 0;) {
        if (children[i] == guard) {
            below = true;
            continue;
        }
        XWindowAttributes a;
        if (!below || !XGetWindowAttributes(dpy, children[i], &a) || g_xError) {
            g_xError = false; // gone meanwhile
            continue;
        }
        const int outer = 2 * a.border_width;
        if (a.map_state != IsViewable || x < a.x || y < a.y || x >= a.x + a.width + outer ||
            y >= a.y + a.height + outer)
            continue;
        if (IsScreenGuard(dpy, children[i], a, typeAtom, desktopAtom, wmState) || IsIconic(dpy, children[i], wmState))
            continue;
        found = children[i];
        break;
    }
    if (children) XFree(children);
    return found;
}

} // namespace

bool IsDesktopWindowAt(Display* dpy, int x, int y)
{
    if (!dpy) return false;
    WindowErrorTrap trap;
    const Window root = DefaultRootWindow(dpy);
    const Atom typeAtom = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopAtom = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);

    // The top-level window under the point (a window manager's frame, when
    // one reparents), then down through the windows under the point until one
    // is a client: with a frame its child holds the type, without a window
    // manager the top-level window is the client itself.
    int childX = 0, childY = 0;
    Window window = None;
    if (!XTranslateCoordinates(dpy, root, root, x, y, &childX, &childY, &window) || g_xError) return false;
    if (window == None) return true;
    if (XWindowAttributes a; XGetWindowAttributes(dpy, window, &a) && !g_xError &&
                             IsScreenGuard(dpy, window, a, typeAtom, desktopAtom, wmState)) {
        window = TopLevelBelowGuard(dpy, root, window, x, y, typeAtom, desktopAtom, wmState);
        if (g_xError) return false;
        if (window == None) return true;
    }
    for (int depth = 0; depth < 8 && window != None; ++depth) {
        switch (clientType(dpy, window, typeAtom, desktopAtom, wmState)) {
        case ClientType::Desktop: return !g_xError;
        case ClientType::Other: return false;
        case ClientType::NotClient: break;
        }
        Window child = None;
        if (!XTranslateCoordinates(dpy, root, window, x, y, &childX, &childY, &child) || g_xError) return false;
        window = child;
    }
    return false;
}

bool DesktopWindowShown(Display* dpy)
{
    if (!dpy) return false;
    WindowErrorTrap trap;
    const Atom typeAtom = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopAtom = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    // Top-level windows, then one level down for a window manager's frames.
    auto shownDesktop = [&](Window parent, int depth, const auto& self) -> bool {
        Window rootReturn = None, parentReturn = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, parent, &rootReturn, &parentReturn, &children, &count) || g_xError) return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(dpy, children[i], &attributes) || g_xError) {
                g_xError = false; // gone meanwhile
                continue;
            }
            if (attributes.map_state != IsViewable) continue;
            switch (clientType(dpy, children[i], typeAtom, desktopAtom, wmState)) {
            case ClientType::Desktop: found = !g_xError; break;
            case ClientType::Other: break;
            case ClientType::NotClient: found = depth == 0 && self(children[i], depth + 1, self); break;
            }
            g_xError = false;
        }
        if (children) XFree(children);
        return found;
    };
    return shownDesktop(DefaultRootWindow(dpy), 0, shownDesktop);
}
