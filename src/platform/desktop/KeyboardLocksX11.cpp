// The lock indicators of the X server's core keyboard, and their test override.
#include "platform/desktop/KeyboardState.h"
#include "platform/desktop/X11Display.h"

#include <QGuiApplication>

// X headers last: their macros (None, Bool, KeyPress...) must not meet Qt's.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// Indicators are asked for by name: their numbers differ between keymaps. A
// keymap without the indicator (or a server without the keyboard extension)
// reads as off. Atoms live as long as the server, so each name is looked up
// once (Qt keeps one connection for the application's life).
bool indicatorOn(Display* dpy, const char* name, Atom* atom)
{
    if (*atom == 0) *atom = XInternAtom(dpy, name, True);
    if (*atom == 0) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(dpy, *atom, nullptr, &on, nullptr, nullptr)) return false;
    return on;
}

LockKeysOverride* g_override = nullptr;

} // namespace

TLockKeys ReadLockKeys()
{
    if (LockKeysOverride* locks = LockKeysOverride::Active()) return locks->Take();
    TLockKeys locks;
    Display* dpy = ApplicationX11Display();
    if (!dpy) return locks;
    static Atom caps = 0, num = 0, scroll = 0;
    locks.CapsLock = indicatorOn(dpy, "Caps Lock", &caps);
    locks.NumLock = indicatorOn(dpy, "Num Lock", &num);
    locks.ScrollLock = indicatorOn(dpy, "Scroll Lock", &scroll);
    return locks;
}

LockKeysOverride::LockKeysOverride() : m_previous(g_override) { g_override = this; }
LockKeysOverride::~LockKeysOverride() { g_override = m_previous; }
LockKeysOverride* LockKeysOverride::Active() { return g_override; }

TLockKeys LockKeysOverride::Take()
{
    ++m_reads;
    return m_locks;
}
