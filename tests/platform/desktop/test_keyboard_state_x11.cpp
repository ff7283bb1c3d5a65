// The keyboard's locks and the Insert key on a real X server (Xvfb): locks set
// by another client are read back and reach a panel on screen without a key
// of ours; Insert keys typed with xdotool flip the toggle once per press.
// Every lock is put back as it was found.
#include "platform/desktop/KeyboardState.h"
#include "platform/desktop/KeyboardStatePanel.h"
#include "support/TestEnv.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// How a failed comparison shows the locks.
void PrintTo(const TLockKeys& l, std::ostream* os)
{
    *os << "caps " << l.CapsLock << " num " << l.NumLock << " scroll " << l.ScrollLock;
}

namespace {

constexpr int WaitMs = 10000; // an upper bound for the server to answer, not a speed check

// Another client of the display, as another program (or the user in another
// window) changing the locks.
class LockSetter
{
public:
    LockSetter() : m_dpy(XOpenDisplay(nullptr)) {}
    ~LockSetter()
    {
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    bool valid() const { return m_dpy != nullptr; }

    TLockKeys Read()
    {
        return {Indicator("Caps Lock"), Indicator("Num Lock"), Indicator("Scroll Lock")};
    }
    // Caps Lock and Num Lock as their keys set them, through the locked
    // modifiers; Scroll Lock (no modifier of its own here) as a program lights
    // the indicator.
    void Set(const TLockKeys& locks)
    {
        const unsigned num = XkbKeysymToModifiers(m_dpy, XK_Num_Lock);
        const unsigned on = (locks.CapsLock ? LockMask : 0) | (locks.NumLock ? num : 0);
        XkbLockModifiers(m_dpy, XkbUseCoreKbd, LockMask | num, on);
        XkbSetNamedIndicator(m_dpy, XInternAtom(m_dpy, "Scroll Lock", False), True, locks.ScrollLock, False, nullptr);
        XSync(m_dpy, False);
    }

private:
    bool Indicator(const char* name)
    {
        Bool on = False;
        XkbGetNamedIndicator(m_dpy, XInternAtom(m_dpy, name, False), nullptr, &on, nullptr, nullptr);
        return on;
    }
    Display* m_dpy;
};

bool xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

class KeyboardStateX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The programs sharing the display take turns at its keyboard.
        ASSERT_TRUE(keyboard.lock());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(other.valid());
        found = other.Read();
        keys.SetOverwrite(false);
    }
    void TearDown() override
    {
        other.Set(found);
        keys.SetOverwrite(false);
    }

    QLockFile keyboard{testsupport::displayLockPath(QStringLiteral("keyboard"))};
    LockSetter other;
    TLockKeys found;
    KeyboardState& keys = KeyboardState::Instance();
};

TEST_F(KeyboardStateX11, ReadsEachLockTheServerShows)
{
    const TLockKeys cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true},
        {true, true, false},   {true, true, true},   {false, false, false},
    };
    for (const TLockKeys& locks : cases) {
        other.Set(locks);
        ASSERT_EQ(other.Read(), locks) << "the server did not take the locks";
        EXPECT_EQ(ReadLockKeys(), locks);
    }
}

TEST_F(KeyboardStateX11, APanelOnScreenFollowsLocksChangedElsewhere)
{
    other.Set({});
    QWidget window;
    auto* panel = new TKeyboardStatePanel(&window);
    (new QVBoxLayout(&window))->addWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QList<QLabel*> lights = panel->Indicators();
    EXPECT_FALSE(lights[0]->isEnabled());

    other.Set({true, true, false});
    QTRY_VERIFY_WITH_TIMEOUT(lights[0]->isEnabled() && lights[1]->isEnabled(), WaitMs);
    EXPECT_FALSE(lights[2]->isEnabled());
    other.Set({false, true, true});
    QTRY_VERIFY_WITH_TIMEOUT(!lights[0]->isEnabled() && lights[2]->isEnabled(), WaitMs);
    EXPECT_TRUE(lights[1]->isEnabled());
}

TEST_F(KeyboardStateX11, TypedInsertKeysFlipTheToggleOncePerPress)
{
    // Num Lock off: the keypad's 0 is its Insert.
    other.Set({});
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* panel = new TKeyboardStatePanel(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(panel);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, WaitMs));
    edit->setFocus();
    QLabel* insert = panel->Indicators()[3];
    QGuiApplication::clipboard()->setText(QString()); // Shift+Insert pastes nothing

    struct Step
    {
        const char* keys;
        bool overwriteAfter;
    } steps[] = {
        {"Insert", true},
        {"Insert", false},
        {"shift+Insert", false},
        {"ctrl+Insert", false},
        {"KP_Insert", true},
        {"Insert", false},
    };
    int typed = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        // A letter after each step shows when the step's keys have arrived.
        ASSERT_TRUE(xdotool({"key", s.keys, "x"}));
        ++typed;
        QTRY_COMPARE_WITH_TIMEOUT(edit->text().count('x'), typed, WaitMs);
        EXPECT_EQ(keys.Overwrite(), s.overwriteAfter);
        EXPECT_EQ(insert->text(), s.overwriteAfter ? "OVR" : "INS");
    }
}

} // namespace
