// The skin table: fixed names and order, exact lookups, every element the
// program paints present in every skin, and elements that stay inside their
// rectangle in every state.
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/Skins.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The whole list is compared, so order and count matter as well as spelling. It runs
// alphabetically without regard to case, which puts iMaginary between HighContrast and Lilian. A
// new built-in skin has to be entered here at its place.
const QStringList ExpectedNames = {
    "Black", "Blue", "Blueprint", "Caramel", "Coffee", "Darkroom", "DarkSide", "DevExpressDarkStyle",
    "DevExpressStyle", "Foggy", "GlassOceans", "HighContrast", "iMaginary", "Lilian", "LiquidSky",
    "LondonLiquidSky", "McSkin", "Metropolis", "MetropolisDark", "MoneyTwins", "Office2007Black",
    "Office2007Blue", "Office2007Green", "Office2007Pink", "Office2007Silver", "Office2010Black",
    "Office2010Blue", "Office2010Silver", "Office2013DarkGray", "Office2013LightGray", "Office2013White",
    "Office2016Colorful", "Office2016Dark", "Pumpkin", "Seven", "SevenClassic", "Sharp", "SharpPlus", "Silver",
    "Springtime", "Stardust", "Summer2008", "TheAsphaltWorld", "Valentine", "VisualStudio2013Blue",
    "VisualStudio2013Dark", "VisualStudio2013Light", "VS2010", "Whiteprint", "Xmas2008Blue"};

// Every group/element pair some painter of the program draws.
const char* const PaintedElements[][2] = {
    {"Common", "Button"},       {"Editors", "EditorButton"},      {"Docking", "TabHeader"},
    {"NavPane", "Caption"},     {"Form", "FormCaption"},          {"Form", "FormFrameLeft"},
    {"Form", "FormFrameRight"}, {"Form", "FormFrameBottom"},      {"Form", "SmallFormButtonClose"},
    {"Bars", "PopupMenuSeparator"}, {"Ribbon", "DropDownGalleryGroupHeader"},
};

// Pairs of group and property that each skin has to define; only their presence is checked, not
// the colour.
const char* const ColorProperties[][2] = {
    {"Editors", "BackgroundColor"},   {"Editors", "BackgroundDisabledColor"},
    {"Editors", "BevelShapeColor1"},  {"Editors", "BevelShapeColor2"},
    {"Editors", "CalendarDayTextColor"}, {"Editors", "BreadcrumbEditBorderFocusedColor"},
    {"Editors", "TrackBarTickColor"}, {"Docking", "TabHeaderTextColor"},
    {"Docking", "TabHeaderTextColorActive"},
};

} // namespace

// Reads the global table and controller as they stand, so it relies on the other tests putting
// back what they change.
TEST(Skins, NamesInTheirFixedOrderWithTheDefault)
{
    EXPECT_EQ(SkinNames(), ExpectedNames);
    EXPECT_EQ(DefaultSkinName, "iMaginary");
    EXPECT_EQ(LookAndFeelController().SkinName, "iMaginary");
    EXPECT_FALSE(LookAndFeelController().NativeStyle);
}

// FindSkin gives null for anything but the exact name, down to case and a trailing blank.
// SkinNameOrDefault turns the same misses into the default name, so PUMPKIN gives iMaginary and
// not Pumpkin.
TEST(Skins, LookupIsExactAndUnknownNamesFallBack)
{
    ASSERT_NE(FindSkin("iMaginary"), nullptr);
    EXPECT_EQ(FindSkin("iMaginary")->Name(), "iMaginary");
    EXPECT_EQ(FindSkin("imaginary"), nullptr);
    EXPECT_EQ(FindSkin("iMaginary "), nullptr);
    EXPECT_EQ(FindSkin(""), nullptr);
    EXPECT_EQ(FindSkin("UserSkin"), nullptr);
    EXPECT_EQ(SkinNameOrDefault("Pumpkin"), "Pumpkin");
    EXPECT_EQ(SkinNameOrDefault("PUMPKIN"), "iMaginary");
    EXPECT_EQ(SkinNameOrDefault(""), "iMaginary");
}

TEST(Skins, EverySkinHasWhatThePaintersUse)
{
    // Gathers one colour per skin. Two skins sharing a colour would leave the set smaller than the
    // list of names, which the last check catches.
    QSet<TColor> contentColors;
    for (const QString& name : ExpectedNames) {
        SCOPED_TRACE(name.toStdString());
        const TdxSkin* skin = FindSkin(name);
        ASSERT_NE(skin, nullptr);
        // Asserted because the value is dereferenced right after.
        ASSERT_TRUE(skin->GetColorByName("ContentColor").has_value());
        contentColors.insert(*skin->GetColorByName("ContentColor"));
        for (const auto& p : ColorProperties) {
            const TdxSkinGroup* g = skin->GetGroupByName(p[0]);
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(g->GetPropertyByName(p[1]).has_value()) << p[1];
        }
        for (const auto& e : PaintedElements) {
            const TdxSkinGroup* g = skin->GetGroupByName(e[0]);
            ASSERT_NE(g, nullptr) << e[0];
            EXPECT_NE(g->GetElementByName(e[1]), nullptr) << e[1];
        }
        // Group and colour names are matched by case too, just like skin names.
        EXPECT_EQ(skin->GetGroupByName("editors"), nullptr);
        EXPECT_FALSE(skin->GetColorByName("contentcolor").has_value());
    }
    // Each skin shows its own window colour.
    EXPECT_EQ(contentColors.size(), ExpectedNames.size());
}

TEST(Skins, ElementSizesTheFramesRely)
{
    const TdxSkin* skin = FindSkin("Office2007Silver");
    ASSERT_NE(skin, nullptr);
    const TdxSkinGroup* form = skin->GetGroupByName("Form");
    // Side frames are measured by width and the bottom frame by height, the direction in which
    // each takes room from the window.
    EXPECT_GT(form->GetElementByName("FormFrameLeft")->Size().width(), 0);
    EXPECT_GT(form->GetElementByName("FormFrameRight")->Size().width(), 0);
    EXPECT_GT(form->GetElementByName("FormFrameBottom")->Size().height(), 0);
    EXPECT_FALSE(form->GetElementByName("SmallFormButtonClose")->Size().isEmpty());
    EXPECT_GT(skin->GetGroupByName("Bars")->GetElementByName("PopupMenuSeparator")->Size().height(), 0);
}

// Every element of every skin, in every state, paints inside its rectangle
// only, and paints something there.
TEST(Skins, ElementsPaintOnlyInsideTheirRectangle)
{
    // Background colour used to detect painting: a pixel that still has it counts as untouched.
    const QRgb outside = qRgb(255, 0, 255);
    // Covers x from 3 to 23 and y from 4 to 20. In an image of 30 by 28 that leaves a margin on
    // all four sides, so painting too far in any direction shows up.
    const QRect r(3, 4, 21, 17);
    for (const QString& name : ExpectedNames) {
        const TdxSkin* skin = FindSkin(name);
        for (const auto& e : PaintedElements) {
            const TdxSkinElement* element = skin->GetGroupByName(e[0])->GetElementByName(e[1]);
            for (TdxSkinElementState state : {esNormal, esHot, esPressed, esDisabled, esActive}) {
                SCOPED_TRACE((name + "/" + e[1] + "/" + QString::number(state)).toStdString());
                // A fresh image for each state, so that what one state painted cannot pass for the
                // work of the next.
                QImage img(30, 28, QImage::Format_RGB32);
                img.fill(outside);
                {
                    // The painter ends with this block, before the pixels are read.
                    QPainter p(&img);
                    element->Draw(p, r, 0, state);
                }
                // One changed pixel within the rectangle is enough, whereas a single one outside
                // it ends the test with its position.
                bool inside = false;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const bool changed = img.pixel(x, y) != outside;
                        if (r.contains(x, y))
                            inside = inside || changed;
                        else
                            ASSERT_FALSE(changed) << x << "," << y;
                    }
                EXPECT_TRUE(inside);
            }
        }
    }
}

TEST(Skins, AddedSkinsComeAfterTheBuiltInOnesAndGoAgain)
{
    // Remembered to show later that the same object, not just the same name, is still in the
    // table.
    const TdxSkin* blue = FindSkin("Blue");
    auto extra = std::make_shared<TdxSkin>("TestSkin");
    RegisterSkin(extra);
    EXPECT_EQ(SkinNames().last(), "TestSkin");
    EXPECT_EQ(FindSkin("TestSkin"), extra.get());
    // A built-in skin cannot be replaced.
    RegisterSkin(std::make_shared<TdxSkin>("Blue"));
    EXPECT_EQ(FindSkin("Blue"), blue);
    // Takes the added skin out of the global table again; other tests compare the full list of
    // names.
    UnregisterSkin("TestSkin");
    EXPECT_EQ(FindSkin("TestSkin"), nullptr);
    EXPECT_EQ(SkinNames(), ExpectedNames);
}

TEST(Skins, PaintingSkinFollowsTheNativeFlag)
{
    TcxLookAndFeelController& look = LookAndFeelController();
    // A copy of the whole controller, not a reference, so that the last line can put the global
    // settings back. The checks in between use EXPECT, which carries on after a failure and so
    // still reaches that line.
    const TcxLookAndFeelController saved = look;
    look.SkinName = "Pumpkin";
    look.NativeStyle = false;
    EXPECT_EQ(PaintingSkinName(), "Pumpkin");
    look.NativeStyle = true;
    // SkinName is still Pumpkin here: the native flag overrides it with a fixed skin and does not
    // change the setting.
    EXPECT_EQ(PaintingSkinName(), "Office2007Silver");
    look = saved;
}
