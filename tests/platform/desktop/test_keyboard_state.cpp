// The keyboard panel offscreen: its texts and dimmed indicators for the locks
// the test override gives, the Insert toggle flipped by the keys a window
// receives, and when the panel reads the locks (key events and a slow timer
// while visible, never while hidden).
#include "platform/desktop/KeyboardState.h"
#include "platform/desktop/KeyboardStatePanel.h"
#include "support/KeyboardPanelTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTextEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using keyboardtest::DarkestLightness;
using keyboardtest::Expected;
using keyboardtest::PanelState;
using keyboardtest::StateOf;

class KeyboardPanel : public ::testing::Test
{
protected:
    KeyboardPanel()
    {
        keys.SetOverwrite(false);
        auto* layout = new QVBoxLayout(&host);
        edit = new QLineEdit(&host); // takes the keys, passes Insert on
        panel = new TKeyboardStatePanel(&host);
        layout->addWidget(edit);
        layout->addWidget(panel);
    }
    ~KeyboardPanel() override { keys.SetOverwrite(false); }

    void Show()
    {
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        edit->setFocus();
        QCoreApplication::processEvents();
    }
    // A key event as the platform delivers it: to the window, which hands it to
    // the focus widget (and, when that ignores it, on to the parents).
    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(host.windowHandle(), &event);
    }

    KeyboardState& keys = KeyboardState::Instance();
    LockKeysOverride locks;
    QWidget host;
    QLineEdit* edit;
    TKeyboardStatePanel* panel;
};

TEST(KeyboardLocks, WithoutAnXDisplayEveryLockReadsOff)
{
    EXPECT_EQ(ReadLockKeys(), TLockKeys{});
}

TEST_F(KeyboardPanel, EachIndicatorIsDimmedWhileItsKeyIsOff)
{
    struct Case
    {
        const char* name;
        TLockKeys locks;
        bool overwrite;
    } cases[] = {
        {"all off, insert mode", {}, false},
        {"caps", {true, false, false}, false},
        {"num", {false, true, false}, false},
        {"scroll", {false, false, true}, false},
        {"overwrite alone", {}, true},
        {"all on", {true, true, true}, true},
        {"caps and scroll, back to insert", {true, false, true}, false},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locks.Set(c.locks);
        keys.SetOverwrite(c.overwrite);
        panel->Refresh();
        EXPECT_EQ(StateOf(*panel), Expected(c.locks, c.overwrite));
    }

    // Dimmed is what the eye sees: an indicator that is off is drawn lighter.
    QLabel* caps = panel->Indicators()[0];
    locks.Set({true, false, false});
    panel->Refresh();
    const int on = DarkestLightness(caps);
    locks.Set({});
    panel->Refresh();
    EXPECT_GT(DarkestLightness(caps), on + 40);
}

TEST_F(KeyboardPanel, EachPlainPressOfInsertFlipsTheToggleOnce)
{
    struct Step
    {
        const char* name;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool overwriteAfter;
    } steps[] = {
        {"Insert", QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, false, true},
        {"its release", QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier, false, true},
        {"a held key's repeat", QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, true, true},
        {"Insert again", QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, false, false},
        {"Shift+Insert (paste)", QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier, false, false},
        {"Ctrl+Insert (copy)", QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier, false, false},
        {"Alt+Insert", QEvent::KeyPress, Qt::Key_Insert, Qt::AltModifier, false, false},
        {"another key", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false, false},
        {"the keypad's Insert", QEvent::KeyPress, Qt::Key_Insert, Qt::KeypadModifier, false, true},
        {"Insert a third time", QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, false, false},
    };
    Show();
    EXPECT_FALSE(keys.Overwrite()) << "starts in insert mode";
    QSignalSpy changes(&keys, &KeyboardState::OverwriteChanged);
    bool overwrite = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        SendKey(s.type, s.key, s.modifiers, s.autoRepeat);
        EXPECT_EQ(keys.Overwrite(), s.overwriteAfter);
        EXPECT_EQ(changes.size(), s.overwriteAfter != overwrite ? 1 : 0);
        if (!changes.isEmpty()) {
            EXPECT_EQ(changes.takeFirst().at(0).toBool(), s.overwriteAfter);
        }
        EXPECT_EQ(panel->Indicators()[3]->text(), s.overwriteAfter ? "OVR" : "INS");
        overwrite = s.overwriteAfter;
    }
    // The real key path (QTest through the window system) counts once too.
    QTest::keyClick(host.windowHandle(), Qt::Key_Insert);
    EXPECT_TRUE(keys.Overwrite());
}

// Insert switches the typing mode only where the user types: elsewhere the
// key has its own use (the records list adds an entry with it).
TEST_F(KeyboardPanel, InsertFlipsTheToggleOnlyWhereTextIsTyped)
{
    auto* list = new QListWidget(&host);
    auto* readOnly = new QLineEdit(&host);
    readOnly->setReadOnly(true);
    auto* note = new QTextEdit(&host);
    host.layout()->addWidget(list);
    host.layout()->addWidget(readOnly);
    host.layout()->addWidget(note);
    Show();
    const struct
    {
        const char* name;
        QWidget* focus;
        bool flips;
    } cases[] = {
        {"a text box", edit, true},
        {"a list", list, false},
        {"a read-only text box", readOnly, false},
        {"a rich-text editor", note, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        const bool before = keys.Overwrite();
        SendKey(QEvent::KeyPress, Qt::Key_Insert);
        SendKey(QEvent::KeyRelease, Qt::Key_Insert);
        EXPECT_EQ(keys.Overwrite(), c.flips ? !before : before);
    }
}

TEST_F(KeyboardPanel, AVisiblePanelReadsTheLocksOnEveryKeyAndOnItsTimer)
{
    Show();
    // A key going down or up anywhere in the application: at once.
    const struct
    {
        QEvent::Type type;
        int key;
        TLockKeys locks;
    } keyCases[] = {
        {QEvent::KeyPress, Qt::Key_CapsLock, {true, false, false}},
        {QEvent::KeyRelease, Qt::Key_CapsLock, {true, true, false}},
        {QEvent::KeyPress, Qt::Key_A, {false, false, true}},
    };
    for (const auto& c : keyCases) {
        locks.Set(c.locks);
        SendKey(c.type, c.key);
        EXPECT_EQ(StateOf(*panel), Expected(c.locks, false)) << "key " << c.key << " type " << c.type;
    }
    // A lock changed in another program's window: no key arrives here.
    locks.Set({false, true, false});
    QTRY_VERIFY_WITH_TIMEOUT(StateOf(*panel) == Expected({false, true, false}, false), 10000);
}

TEST_F(KeyboardPanel, AHiddenPanelReadsNothingAndCatchesUpWhenShown)
{
    Show();
    panel->hide();
    const int readsBefore = locks.Reads();
    locks.Set({true, true, true});
    SendKey(QEvent::KeyPress, Qt::Key_A);
    SendKey(QEvent::KeyPress, Qt::Key_Insert);
    QTest::qWait(3 * TKeyboardStatePanel::RefreshIntervalMs);
    EXPECT_EQ(locks.Reads(), readsBefore);
    EXPECT_EQ(StateOf(*panel), Expected({}, false));

    panel->show();
    EXPECT_EQ(StateOf(*panel), Expected({true, true, true}, true));
    // Hiding the whole window stops the reading too.
    host.hide();
    const int readsHidden = locks.Reads();
    QTest::qWait(3 * TKeyboardStatePanel::RefreshIntervalMs);
    EXPECT_EQ(locks.Reads(), readsHidden);
}

} // namespace
