#include "platform/core/TColor.h"

#include <gtest/gtest.h>

namespace {

TEST(TColor, ChannelsAreBlueHighRedLow)
{
    const TColor orange = 0x0066FF; // the holiday caption colour
    EXPECT_EQ(GetRValue(orange), 0xFF);
    EXPECT_EQ(GetGValue(orange), 0x66);
    EXPECT_EQ(GetBValue(orange), 0x00);
    EXPECT_EQ(RGBColor(0xFF, 0x66, 0x00), orange);
    EXPECT_EQ(ToQColor(orange), QColor(0xFF, 0x66, 0x00));
    EXPECT_EQ(FromQColor(QColor(0xFA, 0xFA, 0x00)), 0x00FAFA);
}

TEST(TColor, SystemAndSpecialValues)
{
    EXPECT_EQ(clWindowText, -16777208); // $FF000008 as a signed DWORD
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    // A system colour resolves to an explicit one, never with a high byte.
    EXPECT_EQ(uint32_t(ColorToRGB(clBtnFace)) & 0xFF000000u, 0u);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
    EXPECT_EQ(ColorToHexText(clNone), "$1FFFFFFF");
}

} // namespace
