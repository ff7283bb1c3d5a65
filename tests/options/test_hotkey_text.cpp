// The hot-key text and what it registers (the system side is recorded).
#include "OptionsTestSupport.h"
#include "options/OptionSettings.h"

#include "app/language/LocalizationFunctions.h"
#include "platform/desktop/GlobalHotKey.h"

using namespace optionstest;

namespace {

// Follows a hot-key text from the options to the registration, with HotKeyRecorder listing the
// calls and answering with a chosen result. RegisterHotKeyFromText and UnregisterProgramHotKey are
// tested directly, through the atom they leave in TOptionValues and use as the registration's id.
// SetHotKeyFromOptions is tested one level up: it also keeps HeldHotkey, the text of the key
// really held, and shows a box when another program has the wanted key. One test runs without a
// recorder to see the answer when there is no display.
struct HotKeyCase
{
    QString text;
    // Whether the atom is non-zero afterwards. It can be true without a key: F13 adds the atom but
    // registers nothing.
    bool atomSet;
    // Empty when no call may reach the recorder.
    std::optional<std::pair<unsigned, unsigned>> key; // modifiers, virtual key
};

TEST(HotKeyTextTest, TextsAreComparedWholeAndTheTenthCharacterIsTheKey)
{
    // Function keys count up from 112, so F10 is 112 + 9 = 121 and F12 is 123. "Ctrl+Alt+" is nine
    // characters long, so in "Ctrl+Alt+KX" the tenth is K and the X is ignored. Of 0x0142 the low
    // eight bits leave 0x42. The prefix is compared with its letter case, so "ctrl+alt+K" does not
    // even set the atom.
    const HotKeyCase cases[] = {
        {"", false, std::nullopt},
        {"Ctrl+Alt+", false, std::nullopt},
        {"F1", true, std::pair{0u, 112u}},
        {"F10", true, std::pair{0u, 121u}}, // F10, not F1
        {"F12", true, std::pair{0u, 123u}},
        {"F13", true, std::nullopt},  // the atom is added, no key
        {"F0", true, std::nullopt},
        {"F1 ", true, std::nullopt},
        {"Foo", true, std::nullopt},
        {"Ctrl+Alt+K", true, std::pair{MOD_CONTROL | MOD_ALT, unsigned('K')}},
        {"Ctrl+Alt+7", true, std::pair{MOD_CONTROL | MOD_ALT, 55u}},
        {"Ctrl+Alt+KX", true, std::pair{MOD_CONTROL | MOD_ALT, unsigned('K')}},
        {QString("Ctrl+Alt+") + QChar(0x0142), true, std::pair{MOD_CONTROL | MOD_ALT, 0x42u}}, // low eight bits
        {"ctrl+alt+K", false, std::nullopt},
        {"Alt+K", false, std::nullopt},
    };
    for (const HotKeyCase& c : cases) {
        // A new recorder and new values for each row, so neither calls nor an atom carry over from
        // the row before.
        HotKeyRecorder recorder;
        TOptionValues v;
        const bool registered = RegisterHotKeyFromText(c.text, v) == THotKeyResult::Registered;
        const std::string label = c.text.toStdString();
        EXPECT_EQ(v.HotKeyAtom != 0, c.atomSet) << label;
        EXPECT_EQ(registered, c.key.has_value()) << label;
        if (c.key) {
            // Has to stop the test here, since the next line takes the first call.
            ASSERT_EQ(recorder.Calls().size(), 1) << label;
            const HotKeyRecorder::Call call = recorder.Calls()[0];
            EXPECT_TRUE(call.registering);
            EXPECT_EQ(call.id, v.HotKeyAtom) << label;
            EXPECT_EQ(call.modifiers, c.key->first) << label;
            EXPECT_EQ(call.virtualKey, c.key->second) << label;
        } else {
            EXPECT_TRUE(recorder.Calls().isEmpty()) << label;
        }
    }
}

TEST(HotKeyTextTest, TheAtomIsOneStableNumberAndUnregisteringNeedsIt)
{
    HotKeyRecorder recorder;
    TOptionValues v;
    UnregisterProgramHotKey(v); // no atom yet: nothing to remove
    EXPECT_TRUE(recorder.Calls().isEmpty());

    (void)RegisterHotKeyFromText("F5", v);
    const quint16 atom = v.HotKeyAtom;
    // Named atoms start at 0xC000 on Windows, and the number here keeps to that range.
    EXPECT_GE(atom, 0xC000);
    (void)RegisterHotKeyFromText("Ctrl+Alt+A", v);
    EXPECT_EQ(v.HotKeyAtom, atom);
    EXPECT_EQ(GlobalAddAtom("morvantahotkey"), atom); // atom names ignore case

    // Drops the two registrations made above, so the count below covers the release alone.
    recorder.Clear();
    UnregisterProgramHotKey(v);
    ASSERT_EQ(recorder.Calls().size(), 1);
    EXPECT_FALSE(recorder.Calls()[0].registering);
    EXPECT_EQ(recorder.Calls()[0].id, atom);
}

TEST(HotKeyTextTest, AKeyHeldElsewhereGivesNoHotKeyButKeepsTheAtom)
{
    for (THotKeyResult result : {THotKeyResult::Taken, THotKeyResult::Unavailable, THotKeyResult::UnknownKey}) {
        HotKeyRecorder recorder;
        recorder.SetResult(result);
        TOptionValues v;
        EXPECT_EQ(RegisterHotKeyFromText("Ctrl+Alt+Q", v), result);
        // The values are new in each round, so the atom comes from this failed call: it is added
        // whatever the system answers.
        EXPECT_NE(v.HotKeyAtom, 0);
    }
}

// --- Setting the hot key from the options (OK and Apply) ---

class HotKeyFromOptionsTest : public OptionsFixture
{
protected:
    // The language file is shared by the whole program; without this reset, a translated message
    // would carry over into later tests.
    void TearDown() override
    {
        SetLanguageFile(nullptr);
        OptionsFixture::TearDown();
    }
};

TEST_F(HotKeyFromOptionsTest, AKeyAnotherProgramHoldsIsReportedOnlyThen)
{
    struct Case
    {
        QString text;
        // What the recorder answers if it is asked. Rows whose text names no key say Taken to show
        // that the answer plays no part there.
        THotKeyResult result;
        bool registered, reported;
    } cases[] = {
        {"Ctrl+Alt+K", THotKeyResult::Registered, true, false},
        {"Ctrl+Alt+K", THotKeyResult::Taken, false, true},
        {"F7", THotKeyResult::Taken, false, true},
        // Not the user's doing: no display, or a key this keyboard lacks.
        {"F7", THotKeyResult::Unavailable, false, false},
        {"Ctrl+Alt+K", THotKeyResult::UnknownKey, false, false},
        // No key named: nothing registered, nothing to report.
        {"Ctrl+Alt+", THotKeyResult::Taken, false, false},
        {"", THotKeyResult::Taken, false, false},
        {"F13", THotKeyResult::Taken, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(int(c.result)));
        HotKeyRecorder recorder;
        recorder.SetResult(c.result);
        // The box list grows over the whole loop, so each row is judged by the difference.
        const qsizetype before = boxes.Shown().size();
        TOptionValues v;
        v.Hotkey = c.text;
        EXPECT_EQ(SetHotKeyFromOptions(v), c.registered);
        ASSERT_EQ(boxes.Shown().size(), before + (c.reported ? 1 : 0));
        if (c.reported) {
            const MessageAnswerer::Record& box = boxes.Shown().back();
            EXPECT_EQ(box.text, "The hot key " + c.text + " is used by another program. Please choose another hot key.");
            EXPECT_EQ(box.caption, "Morvanta");
            EXPECT_EQ(box.icon, TMsgIcon::Warning);
            EXPECT_EQ(box.buttons, mbOK);
        }
        EXPECT_EQ(v.Hotkey, c.text) << "the text stays as the user set it";
    }
}

TEST_F(HotKeyFromOptionsTest, TheNewKeyTakesTheOldOnesPlaceOnlyWhenHeld)
{
    HotKeyRecorder recorder;
    TOptionValues v;
    v.Hotkey = "F5";
    ASSERT_TRUE(SetHotKeyFromOptions(v));
    // Kept to show that later keys are registered under the same id, which is what lets one call
    // replace the other.
    const quint16 atom = v.HotKeyAtom;
    EXPECT_EQ(v.HeldHotkey, "F5");

    // A changed key is one replacing registration: the old key is released by
    // it, never before it.
    recorder.Clear();
    v.Hotkey = "Ctrl+Alt+B";
    EXPECT_TRUE(SetHotKeyFromOptions(v));
    ASSERT_EQ(recorder.Calls().size(), 1);
    EXPECT_TRUE(recorder.Calls()[0].registering);
    EXPECT_EQ(recorder.Calls()[0].id, atom);
    EXPECT_EQ(v.HeldHotkey, "Ctrl+Alt+B");

    // A key another program holds: the old key stays, and the box says so.
    recorder.Clear();
    recorder.SetResult(THotKeyResult::Taken);
    v.Hotkey = "F8";
    // False means that the new key is not held. The old one still is, and so HeldHotkey and Hotkey
    // differ from here on.
    EXPECT_FALSE(SetHotKeyFromOptions(v));
    ASSERT_EQ(recorder.Calls().size(), 1);
    EXPECT_TRUE(recorder.Calls()[0].registering) << "nothing released";
    EXPECT_EQ(v.HeldHotkey, "Ctrl+Alt+B");
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "The hot key F8 is used by another program. Please choose another hot key. "
                                     "The hot key Ctrl+Alt+B still calls up the program.");

    // A cleared box (or one naming no key) only releases the old key.
    for (const QString& text : {QString(), QString("Ctrl+Alt+")}) {
        recorder.Clear();
        recorder.SetResult(THotKeyResult::Registered);
        v.Hotkey = "F5";
        ASSERT_TRUE(SetHotKeyFromOptions(v));
        recorder.Clear();
        v.Hotkey = text;
        // False here as well, although nothing failed: no key is held afterwards.
        EXPECT_FALSE(SetHotKeyFromOptions(v));
        ASSERT_EQ(recorder.Calls().size(), 1);
        EXPECT_FALSE(recorder.Calls()[0].registering);
        EXPECT_EQ(recorder.Calls()[0].id, atom);
        EXPECT_TRUE(v.HeldHotkey.isEmpty());
    }
    // Still the single box from F8; releasing a key is not reported.
    EXPECT_EQ(boxes.Shown().size(), 1);
}

TEST_F(HotKeyFromOptionsTest, TheReportSpeaksTheChosenLanguage)
{
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Messages]\r\nHotkey message1=Die Tastenkombination %s ist schon belegt.\r\n")));
    HotKeyRecorder recorder;
    recorder.SetResult(THotKeyResult::Taken);
    TOptionValues v;
    // The tenth character is the percent sign, which counts as a key, so the recorder is asked and
    // its Taken leads to the report.
    v.Hotkey = "Ctrl+Alt+%s";
    EXPECT_FALSE(SetHotKeyFromOptions(v));
    ASSERT_EQ(boxes.Shown().size(), 1);
    // The key's text goes in literally, even when it looks like a placeholder.
    EXPECT_EQ(boxes.Shown()[0].text, "Die Tastenkombination Ctrl+Alt+%s ist schon belegt.");
}

TEST(HotKeyTextTest, WithoutAnXDisplayNoHotKeyIsAvailable)
{
    // The tests run on the offscreen platform: no X11 connection exists.
    TOptionValues v;
    EXPECT_EQ(RegisterHotKeyFromText("F9", v), THotKeyResult::Unavailable);
    // The atom is set before the missing display is noticed, so the release below goes past its
    // check for an atom.
    EXPECT_NE(v.HotKeyAtom, 0);
    EXPECT_NO_FATAL_FAILURE(UnregisterProgramHotKey(v));
}

} // namespace
