// The hot key chosen in the options dialog on a real X server: a key another
// program holds is refused, and the key held before keeps calling up the
// program.
#include "../OptionsTestSupport.h"
#include "options/OptionsForm.h"
#include "platform/desktop/GlobalHotKey.h"
#include "support/X11TestSupport.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace optionstest;

constexpr int WaitMs = 10000; // an upper bound for a key to arrive, not a speed check

bool g_grabFailed = false;
int grabErrorHandler(Display*, XErrorEvent*)
{
    g_grabFailed = true;
    return 0;
}

// Another program's grab of a key without modifiers; false when it is ours.
bool grabElsewhere(x11test::RootClient& other, KeySym sym, bool grab)
{
    Display* dpy = other.dpy();
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XSync(dpy, False);
    g_grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(grabErrorHandler);
    if (grab)
        XGrabKey(dpy, code, 0, other.root(), False, GrabModeAsync, GrabModeAsync);
    else
        XUngrabKey(dpy, code, 0, other.root());
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return !g_grabFailed;
}

class OptionsHotKeyX11Test : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        ASSERT_TRUE(keyboard.lock());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_NE(other.dpy(), nullptr);
        // Not a first run; nothing for OK to refuse.
        WriteToolbarsVersion();
        putInt(CalendarOptionsSubKey, "BackgroundMode", 0);
        putInt(CalendarOptionsSubKey, "CellMode", 0);
    }
    void TearDown() override
    {
        form.reset();
        grabElsewhere(other, XK_F10, false);
        OptionsFixture::TearDown();
    }

    // Presses the key as the user would and lets OK apply it.
    void chooseAndApply(Qt::Key key)
    {
        QTest::keyClick(form->Control<QLineEdit>("cxTextEdit1"), key);
        ASSERT_TRUE(form->ApplyEnabled());
        form->ApplyButton()->click();
        ASSERT_FALSE(form->ApplyEnabled());
    }

    QLockFile keyboard{testsupport::displayLockPath(QStringLiteral("keyboard"))};
    x11test::RootClient other;
    std::unique_ptr<TOptionsFrm> form;
};

TEST_F(OptionsHotKeyX11Test, AKeyAnotherProgramHoldsLeavesTheOldKeyWorking)
{
    form = std::make_unique<TOptionsFrm>();
    form->show();
    QSignalSpy pressed(form.get(), &TOptionsFrm::HotKeyPressed);

    chooseAndApply(Qt::Key_F9);
    EXPECT_FALSE(grabElsewhere(other, XK_F9, true)) << "F9 is ours";

    ASSERT_TRUE(grabElsewhere(other, XK_F10, true));
    chooseAndApply(Qt::Key_F10);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "The hot key F10 is used by another program. Please choose another hot key. "
                                     "The hot key F9 still calls up the program.");
    EXPECT_FALSE(grabElsewhere(other, XK_F9, true)) << "F9 is still ours";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F9"}), 0);
    EXPECT_TRUE(pressed.wait(WaitMs)) << "the old key calls up the program";

    // Once the other program lets go, the chosen key takes the old one's place.
    ASSERT_TRUE(grabElsewhere(other, XK_F10, false));
    form->Control<QLineEdit>("cxTextEdit1")->clear();
    chooseAndApply(Qt::Key_F10);
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(grabElsewhere(other, XK_F9, true)) << "F9 was released";
    grabElsewhere(other, XK_F9, false);
    pressed.clear();
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F10"}), 0);
    EXPECT_TRUE(pressed.wait(WaitMs));
}

} // namespace
