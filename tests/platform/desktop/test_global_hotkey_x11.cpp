// The global hot key on a real X server (Xvfb): keys sent with xdotool reach
// the grab with and without the lock modifiers, a released key stops arriving,
// and a key another client holds is reported as taken.
#include "platform/desktop/GlobalHotKey.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

constexpr int WaitMs = 10000; // an upper bound for a key to arrive, not a speed check

bool g_otherFailed = false;
int otherErrorHandler(Display*, XErrorEvent*)
{
    g_otherFailed = true;
    return 0;
}

// A second X client, as another program holding keys would be.
class OtherClient
{
public:
    OtherClient() : m_dpy(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    bool valid() const { return m_dpy != nullptr; }

    // Grabs one exact combination; false when another client holds it.
    bool grab(KeySym sym, unsigned modifiers)
    {
        XSync(m_dpy, False);
        g_otherFailed = false;
        XErrorHandler previous = XSetErrorHandler(otherErrorHandler);
        XGrabKey(m_dpy, XKeysymToKeycode(m_dpy, sym), modifiers, DefaultRootWindow(m_dpy), False, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_dpy, False);
        XSetErrorHandler(previous);
        return !g_otherFailed;
    }
    void ungrab(KeySym sym, unsigned modifiers)
    {
        XUngrabKey(m_dpy, XKeysymToKeycode(m_dpy, sym), modifiers, DefaultRootWindow(m_dpy));
        XSync(m_dpy, False);
    }
    unsigned pointerState()
    {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(m_dpy, DefaultRootWindow(m_dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return mask;
    }

private:
    Display* m_dpy;
};

bool xdotool(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

// The ids of the hot keys that arrive until one with lastId does.
QList<int> pressedUntil(QSignalSpy& spy, int lastId)
{
    QList<int> ids;
    while (ids.isEmpty() || ids.last() != lastId) {
        if (spy.isEmpty() && !spy.wait(WaitMs)) break;
        while (!spy.isEmpty()) ids << spy.takeFirst().at(0).toInt();
    }
    return ids;
}

// The test programs share one X server and run in parallel; tests that grab
// keys and type them take turns, or they would steal each other's keys.
QString keyboardLockPath() { return testsupport::displayLockPath(QStringLiteral("keyboard")); }

class GlobalHotKeyX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyboard.lock());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(other.valid());
    }
    void TearDown() override
    {
        for (int id : {1, 2, 3}) keys.Unregister(id);
    }

    QLockFile keyboard{keyboardLockPath()};
    GlobalHotKeys& keys = GlobalHotKeys::Instance();
    OtherClient other;
};

TEST_F(GlobalHotKeyX11Test, GrabbedKeysArriveWithAndWithoutLockModifiers)
{
    ASSERT_EQ(keys.Register(1, MOD_CONTROL | MOD_ALT, 'K'), THotKeyResult::Registered);
    ASSERT_EQ(keys.Register(2, 0, VK_F1 + 8), THotKeyResult::Registered); // F9
    QSignalSpy spy(&keys, &GlobalHotKeys::Pressed);

    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    EXPECT_EQ(pressedUntil(spy, 1), QList<int>{1});
    ASSERT_TRUE(xdotool({"key", "F9"}));
    EXPECT_EQ(pressedUntil(spy, 2), QList<int>{2});

    struct Lock
    {
        const char* key;
        unsigned mask;
    } locks[] = {{"Caps_Lock", LockMask}, {"Num_Lock", Mod2Mask}};
    for (const Lock& lock : locks) {
        ASSERT_TRUE(xdotool({"key", lock.key}));
        ASSERT_TRUE(other.pointerState() & lock.mask) << lock.key;
    }
    // Both locks on, then each alone.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    EXPECT_EQ(pressedUntil(spy, 1), QList<int>{1}) << "CapsLock and NumLock";
    for (const Lock& lock : locks) {
        ASSERT_TRUE(xdotool({"key", lock.key}));
        ASSERT_FALSE(other.pointerState() & lock.mask) << lock.key;
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+k", "F9"}));
        EXPECT_EQ(pressedUntil(spy, 2), (QList<int>{1, 2})) << "after turning off " << lock.key;
    }
}

TEST_F(GlobalHotKeyX11Test, ReleasedKeyStopsArrivingAndIsFreeForOthers)
{
    ASSERT_EQ(keys.Register(1, MOD_CONTROL | MOD_ALT, 'K'), THotKeyResult::Registered);
    ASSERT_EQ(keys.Register(2, 0, VK_F1 + 8), THotKeyResult::Registered);
    EXPECT_FALSE(other.grab(XK_k, ControlMask | Mod1Mask)); // ours
    EXPECT_TRUE(keys.Unregister(1));
    EXPECT_FALSE(keys.Unregister(1));

    // Every lock variant was released.
    for (unsigned lock : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
        EXPECT_TRUE(other.grab(XK_k, ControlMask | Mod1Mask | lock)) << lock;
        other.ungrab(XK_k, ControlMask | Mod1Mask | lock);
    }
    // Keys arrive in order: F9 after Ctrl+Alt+K proves the latter did not come.
    QSignalSpy spy(&keys, &GlobalHotKeys::Pressed);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k", "F9"}));
    EXPECT_EQ(pressedUntil(spy, 2), QList<int>{2});
}

TEST_F(GlobalHotKeyX11Test, KeyHeldByAnotherClientIsReportedAsTaken)
{
    ASSERT_TRUE(other.grab(XK_j, ControlMask | Mod1Mask));
    EXPECT_EQ(keys.Register(3, MOD_CONTROL | MOD_ALT, 'J'), THotKeyResult::Taken);
    // The variants that did succeed were given back.
    EXPECT_TRUE(other.grab(XK_j, ControlMask | Mod1Mask | LockMask));
    other.ungrab(XK_j, ControlMask | Mod1Mask | LockMask);
    EXPECT_FALSE(keys.Unregister(3));

    other.ungrab(XK_j, ControlMask | Mod1Mask);
    EXPECT_EQ(keys.Register(3, MOD_CONTROL | MOD_ALT, 'J'), THotKeyResult::Registered);
    QSignalSpy spy(&keys, &GlobalHotKeys::Pressed);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+j"}));
    EXPECT_EQ(pressedUntil(spy, 3), QList<int>{3});
}

TEST_F(GlobalHotKeyX11Test, ReplacingReleasesTheOldKeyOnlyOnceTheNewOneIsHeld)
{
    ASSERT_EQ(keys.Replace(1, MOD_CONTROL | MOD_ALT, 'K'), THotKeyResult::Registered);
    ASSERT_TRUE(other.grab(XK_j, ControlMask | Mod1Mask));
    EXPECT_EQ(keys.Replace(1, MOD_CONTROL | MOD_ALT, 'J'), THotKeyResult::Taken);
    EXPECT_FALSE(other.grab(XK_k, ControlMask | Mod1Mask)) << "the old key is still held";

    other.ungrab(XK_j, ControlMask | Mod1Mask);
    EXPECT_EQ(keys.Replace(1, MOD_CONTROL | MOD_ALT, 'J'), THotKeyResult::Registered);
    EXPECT_TRUE(other.grab(XK_k, ControlMask | Mod1Mask)) << "the old key was released";
    other.ungrab(XK_k, ControlMask | Mod1Mask);
    // The same key again stays held.
    EXPECT_EQ(keys.Replace(1, MOD_CONTROL | MOD_ALT, 'J'), THotKeyResult::Registered);
    EXPECT_FALSE(other.grab(XK_j, ControlMask | Mod1Mask));

    QSignalSpy spy(&keys, &GlobalHotKeys::Pressed);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k", "ctrl+alt+j"}));
    EXPECT_EQ(pressedUntil(spy, 1), QList<int>{1});
    EXPECT_TRUE(keys.Unregister(1));
    EXPECT_FALSE(keys.Unregister(1)) << "one key for the id, not two";
}

} // namespace
