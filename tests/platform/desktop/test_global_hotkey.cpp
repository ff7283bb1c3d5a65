// The global hot key where no X11 display exists (Qt's offscreen platform).
#include "platform/desktop/GlobalHotKey.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalHotKeyTest, WithoutX11NothingIsGrabbedAndNothingFails)
{
    GlobalHotKeys& keys = GlobalHotKeys::Instance();
    EXPECT_EQ(keys.Register(1, MOD_CONTROL | MOD_ALT, 'K'), THotKeyResult::Unavailable);
    EXPECT_EQ(keys.Register(2, 0, VK_F1), THotKeyResult::Unavailable);
    EXPECT_FALSE(keys.Unregister(1));
}

TEST(GlobalHotKeyTest, OnlyFunctionKeysDigitsAndCapitalLettersAreMapped)
{
    GlobalHotKeys& keys = GlobalHotKeys::Instance();
    // Lower-case codes are other keys (0x6B is the keypad's plus), F13 and
    // beyond are not offered: none of them is mapped, display or not.
    for (unsigned code : {0x6Bu, 0x7Cu, 0x00u, 0x20u, 0xE9u, 0x140u})
        EXPECT_EQ(keys.Register(7, MOD_CONTROL | MOD_ALT, code), THotKeyResult::UnknownKey) << code;
}

TEST(GlobalHotKeyTest, AtomsAreStableNonZeroAndIgnoreCase)
{
    const quint16 a = GlobalAddAtom("SomeName");
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtom("SOMENAME"), a);
    EXPECT_NE(GlobalAddAtom("OtherName"), a);
}

TEST(GlobalHotKeyTest, RecorderStandsInForTheSystem)
{
    GlobalHotKeys& keys = GlobalHotKeys::Instance();
    HotKeyRecorder recorder;
    EXPECT_THROW(HotKeyRecorder second, std::logic_error);
    EXPECT_EQ(keys.Register(4, MOD_ALT, 'Z'), THotKeyResult::Registered);
    recorder.SetResult(THotKeyResult::Taken);
    EXPECT_EQ(keys.Register(5, 0, VK_F1), THotKeyResult::Taken);
    EXPECT_TRUE(keys.Unregister(4));
    ASSERT_EQ(recorder.Calls().size(), 3);
    EXPECT_EQ(recorder.Calls()[0].virtualKey, unsigned('Z'));
    EXPECT_FALSE(recorder.Calls()[2].registering);
}

} // namespace
