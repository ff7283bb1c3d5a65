// The hot-key text and what it registers (the system side is recorded).
#include "OptionsTestSupport.h"
#include "options/OptionSettings.h"

#include "platform/desktop/GlobalHotKey.h"

using namespace optionstest;

namespace {

struct HotKeyCase
{
    QString text;
    bool atomSet;
    std::optional<std::pair<unsigned, unsigned>> key; // modifiers, virtual key
};

TEST(HotKeyTextTest, TextsAreComparedWholeAndTheTenthCharacterIsTheKey)
{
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
        HotKeyRecorder recorder;
        TOptionValues v;
        const bool registered = RegisterHotKeyFromText(c.text, v);
        const std::string label = c.text.toStdString();
        EXPECT_EQ(v.HotKeyAtom != 0, c.atomSet) << label;
        EXPECT_EQ(registered, c.key.has_value()) << label;
        if (c.key) {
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

    RegisterHotKeyFromText("F5", v);
    const quint16 atom = v.HotKeyAtom;
    EXPECT_GE(atom, 0xC000);
    RegisterHotKeyFromText("Ctrl+Alt+A", v);
    EXPECT_EQ(v.HotKeyAtom, atom);
    EXPECT_EQ(GlobalAddAtom("morvantahotkey"), atom); // atom names ignore case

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
        EXPECT_FALSE(RegisterHotKeyFromText("Ctrl+Alt+Q", v));
        EXPECT_NE(v.HotKeyAtom, 0);
    }
}

TEST(HotKeyTextTest, WithoutAnXDisplayNoHotKeyIsAvailable)
{
    // The tests run on the offscreen platform: no X11 connection exists.
    TOptionValues v;
    EXPECT_FALSE(RegisterHotKeyFromText("F9", v));
    EXPECT_NE(v.HotKeyAtom, 0);
    EXPECT_NO_FATAL_FAILURE(UnregisterProgramHotKey(v));
}

} // namespace
