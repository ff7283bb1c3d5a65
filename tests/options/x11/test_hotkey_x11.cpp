// The hot key chosen in the options dialog on a real X server: a key another
// program holds is refused, and the key held before keeps calling up the
// program.
#include "../OptionsTestSupport.h"
#include "options/OptionsForm.h"
#include "platform/desktop/GlobalHotKey.h"
#include "support/X11TestSupport.h"

#include <QApplication>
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

    // Presses the key as the user would and lets Apply apply it; a key that is
    // refused leaves Apply on (nothing was applied).
    void chooseAndApply(Qt::Key key, bool refused = false)
    {
        QTest::keyClick(form->Control<QLineEdit>("cxTextEdit1"), key);
        ASSERT_TRUE(form->ApplyEnabled());
        form->ApplyButton()->click();
        ASSERT_EQ(form->ApplyEnabled(), refused);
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
    chooseAndApply(Qt::Key_F10, true);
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

// OK with a key another program holds: the key is not stored, the dialog
// stays open on the key's box, and the program started again registers the
// old key, which the settings still hold.
TEST_F(OptionsHotKeyX11Test, ARefusedKeyIsNeverStoredAndTheOldOneComesBackAfterARestart)
{
    form = std::make_unique<TOptionsFrm>();
    form->show();
    chooseAndApply(Qt::Key_F9);
    ASSERT_EQ(getText(OptionsSubKey, "Hotkey"), "F9");

    ASSERT_TRUE(grabElsewhere(other, XK_F10, true));
    auto* box = form->Control<QLineEdit>("cxTextEdit1");
    QTest::keyClick(box, Qt::Key_F10);
    form->OkButton()->click();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.startsWith("The hot key F10 is used by another program."));
    EXPECT_TRUE(form->isVisible()) << "the options stay open for another choice";
    EXPECT_EQ(form->focusWidget(), box) << "on the key's box";
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(form->ApplyEnabled());
    EXPECT_EQ(getText(OptionsSubKey, "Hotkey"), "F9") << "the refused key is not stored";
    EXPECT_FALSE(grabElsewhere(other, XK_F9, true)) << "F9 is still ours";

    // The user gives up; the program ends and starts again.
    form->cancel();
    EXPECT_FALSE(form->isVisible());
    form.reset();
    EXPECT_TRUE(grabElsewhere(other, XK_F9, true)) << "the ended program let go of F9";
    ASSERT_TRUE(grabElsewhere(other, XK_F9, false));
    EXPECT_EQ(getText(OptionsSubKey, "Hotkey"), "F9");

    form = std::make_unique<TOptionsFrm>();
    EXPECT_EQ(form->Values.Hotkey, "F9");
    EXPECT_FALSE(grabElsewhere(other, XK_F9, true)) << "the restart registered F9 again";
    QSignalSpy pressed(form.get(), &TOptionsFrm::HotKeyPressed);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F9"}), 0);
    EXPECT_TRUE(pressed.wait(WaitMs)) << "the old key calls up the program";
    EXPECT_EQ(boxes.Shown().size(), 1) << "the start says nothing";
}

} // namespace
