#include "platform/desktop/GlobalHotKey.h"

#include "platform/desktop/X11Display.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <stdexcept>

// X headers last: their macros (None, Bool, KeyPress...) must not meet Qt's.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

KeySym keySymFor(unsigned virtualKey)
{
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 11) return XK_F1 + (virtualKey - VK_F1);
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    // Letters are the keys' unshifted symbols.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    return NoSymbol;
}

unsigned xModifiers(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & MOD_ALT) mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL) mask |= ControlMask;
    if (modifiers & MOD_SHIFT) mask |= ShiftMask;
    if (modifiers & MOD_WIN) mask |= Mod4Mask;
    return mask;
}

// The modifier bit that NumLock sets, 0 when the keyboard has none.
unsigned numLockMask(Display* dpy)
{
    const KeyCode numLock = XKeysymToKeycode(dpy, XK_Num_Lock);
    if (numLock == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (!map) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) mask |= 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

// The lock-modifier combinations a grab needs: without them a key pressed
// with CapsLock or NumLock on would not match.
QList<unsigned> lockVariants(unsigned numLock)
{
    QList<unsigned> variants{0, LockMask};
    if (numLock != 0 && numLock != LockMask) variants << numLock << (LockMask | numLock);
    return variants;
}

// Errors of our own grab requests, collected between two XSync calls.
bool g_grabFailed = false;
int grabErrorHandler(Display*, XErrorEvent*)
{
    g_grabFailed = true;
    return 0;
}

HotKeyRecorder* g_recorder = nullptr;

} // namespace

quint16 GlobalAddAtom(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, quint16> atoms;
    QMutexLocker lock(&mutex);
    const QString key = name.toCaseFolded(); // atom names compare without case
    auto it = atoms.constFind(key);
    if (it != atoms.constEnd()) return *it;
    const quint16 atom = quint16(0xC000 + atoms.size()); // string atoms start at 0xC000
    atoms.insert(key, atom);
    return atom;
}

class GlobalHotKeys::Filter : public QAbstractNativeEventFilter
{
public:
    explicit Filter(GlobalHotKeys* owner) : m_owner(owner) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        int id = 0;
        if (!m_owner->Matches(key->event, key->detail, key->state, &id)) return false;
        Q_EMIT m_owner->Pressed(id);
        return true;
    }

private:
    GlobalHotKeys* m_owner;
};

GlobalHotKeys& GlobalHotKeys::Instance()
{
    // Never destroyed: the X connection closes with the application, taking
    // the grabs with it, and the filter must not outlive nor precede it.
    static GlobalHotKeys* instance = new GlobalHotKeys;
    return *instance;
}

bool GlobalHotKeys::Matches(unsigned long window, unsigned keycode, unsigned state, int* id) const
{
    constexpr unsigned keyModifiers = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    const unsigned pressed = state & keyModifiers & ~m_lockMask;
    for (const Grab& grab : m_grabs) {
        if (grab.root == window && grab.keycode == keycode && grab.modifiers == pressed) {
            *id = grab.id;
            return true;
        }
    }
    return false;
}

THotKeyResult GlobalHotKeys::Register(int id, unsigned modifiers, unsigned virtualKey)
{
    if (HotKeyRecorder* recorder = HotKeyRecorder::Active())
        return recorder->Take({true, id, modifiers, virtualKey});
    return GrabKey(id, modifiers, virtualKey);
}

THotKeyResult GlobalHotKeys::Replace(int id, unsigned modifiers, unsigned virtualKey)
{
    if (HotKeyRecorder* recorder = HotKeyRecorder::Active())
        return recorder->Take({true, id, modifiers, virtualKey});
    const qsizetype before = m_grabs.size();
    const THotKeyResult result = GrabKey(id, modifiers, virtualKey);
    if (result != THotKeyResult::Registered) return result;
    // The new grab is the last one; the id's earlier ones go now.
    QList<Grab> previous;
    for (qsizetype i = before - 1; i >= 0; --i)
        if (m_grabs[i].id == id) previous.append(m_grabs.takeAt(i));
    Release(previous);
    return result;
}

THotKeyResult GlobalHotKeys::GrabKey(int id, unsigned modifiers, unsigned virtualKey)
{
    const KeySym sym = keySymFor(virtualKey);
    if (sym == NoSymbol) return THotKeyResult::UnknownKey;
    Display* dpy = ApplicationX11Display();
    if (!dpy) return THotKeyResult::Unavailable;
    const KeyCode keycode = XKeysymToKeycode(dpy, sym);
    if (keycode == 0) return THotKeyResult::UnknownKey;

    const unsigned mods = xModifiers(modifiers);
    const unsigned numLock = numLockMask(dpy);
    const Window root = DefaultRootWindow(dpy);
    const QList<unsigned> variants = lockVariants(numLock);
    const bool alreadyOurs = std::any_of(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& g) {
        return g.keycode == keycode && g.modifiers == mods && g.root == root;
    });

    // Another client's grab of the same combination gives BadAccess, which
    // arrives asynchronously: catch it between two round trips instead of
    // letting the default handler end the program.
    XSync(dpy, False);
    g_grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(grabErrorHandler);
    for (unsigned lock : variants)
        XGrabKey(dpy, keycode, mods | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    const bool failed = g_grabFailed;
    if (failed && !alreadyOurs) {
        // Release the variants that did succeed; another client's grab stays.
        for (unsigned lock : variants) XUngrabKey(dpy, keycode, mods | lock, root);
        XSync(dpy, False);
    }
    XSetErrorHandler(previous);
    if (failed) return THotKeyResult::Taken;

    m_lockMask = LockMask | numLock;
    m_grabs.append({id, keycode, mods, root});
    if (!m_filter) {
        m_filter = new Filter(this);
        qGuiApp->installNativeEventFilter(m_filter);
    }
    return THotKeyResult::Registered;
}

bool GlobalHotKeys::Unregister(int id)
{
    if (HotKeyRecorder* recorder = HotKeyRecorder::Active()) {
        recorder->Take({false, id, 0, 0});
        return true;
    }
    QList<Grab> released;
    for (qsizetype i = m_grabs.size() - 1; i >= 0; --i)
        if (m_grabs[i].id == id) released.append(m_grabs.takeAt(i));
    if (released.isEmpty()) return false;
    Release(released);
    return true;
}

void GlobalHotKeys::Release(const QList<Grab>& released)
{
    Display* dpy = ApplicationX11Display();
    if (!dpy || released.isEmpty()) return;
    const QList<unsigned> variants = lockVariants(numLockMask(dpy));
    for (const Grab& grab : released) {
        // The same combination may still be ours under another id.
        const bool stillUsed = std::any_of(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& g) {
            return g.keycode == grab.keycode && g.modifiers == grab.modifiers && g.root == grab.root;
        });
        if (stillUsed) continue;
        for (unsigned lock : variants) XUngrabKey(dpy, grab.keycode, grab.modifiers | lock, grab.root);
    }
    XSync(dpy, False);
}

HotKeyRecorder::HotKeyRecorder()
{
    if (g_recorder) throw std::logic_error("only one HotKeyRecorder may exist at a time");
    g_recorder = this;
}

HotKeyRecorder::~HotKeyRecorder()
{
    g_recorder = nullptr;
}

HotKeyRecorder* HotKeyRecorder::Active()
{
    return g_recorder;
}

THotKeyResult HotKeyRecorder::Take(const Call& call)
{
    m_calls.append(call);
    return call.registering ? m_result : THotKeyResult::Registered;
}
