// Command pictures: standard commands come from the icon theme the program
// ships as its fallback, the rest are drawn; both at the bars' 16 and the
// ribbon's 32 pixels. A picture set on an action is never replaced.
#include "app/look/CommandIcons.h"
#include "support/IconPixels.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include <QObject>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using testsupport::PaintedPixels;

class CommandIconsTest : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite() { UseProgramIconTheme(); }
};

TEST_P(CommandIconsTest, HasAPictureAtBarAndRibbonSizes)
{
    const QIcon icon = CommandIcon(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(icon.isNull()) << GetParam();
    for (int side : {16, 32}) EXPECT_GT(PaintedPixels(icon, side), side) << GetParam() << " at " << side;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandIconsTest,
    ::testing::Values(
        // from the theme
        "dxBarButtonNew", "dxBarButtonDelete", "dxBarButtonGoToToday", "dxBarButtonPrint", "dxBarButtonAbout",
        "rvActionUndo1", "rvActionInsertTable1", "rvActionTableCellVAlignMiddle1", "rvActionVAlign1",
        // a ribbon's large twin takes the bar button's picture
        "dxBarLargeButtonNew",
        // drawn: the styles and the sibling programs have no standard picture
        "dxBarButtonStandard", "dxBarButtonRibbon", "dxBarButtonMixed", "dxBarButtonPellmarch",
        "dxBarButtonDunmarrow"));

TEST(CommandIcons, UnknownCommandHasNone)
{
    EXPECT_TRUE(CommandIcon(QStringLiteral("dxBarSubItemFile")).isNull());
    EXPECT_TRUE(CommandIcon(QString()).isNull());
}

TEST(CommandIcons, SetsMissingPicturesOnlyAndKeepsOwnOnes)
{
    UseProgramIconTheme();
    QObject owner;
    auto* plain = new QAction(&owner);
    plain->setObjectName(QStringLiteral("dxBarButtonEdit"));
    auto* own = new QAction(&owner);
    own->setObjectName(QStringLiteral("dxBarButtonDelete"));
    QPixmap ownPicture(16, 16);
    ownPicture.fill(Qt::red);
    own->setIcon(QIcon(ownPicture));
    auto* unnamed = new QAction(&owner);

    SetCommandIcons(&owner);

    EXPECT_FALSE(plain->icon().isNull());
    EXPECT_EQ(own->icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
    EXPECT_TRUE(unnamed->icon().isNull());
    SetCommandIcons(nullptr); // nothing to do, no crash
}

// A sub-menu shown as a drop-down (the ribbon's Language) takes its picture
// by the menu's name; one without a standard picture stays plain.
TEST(CommandIcons, SubMenusTakeTheirPictures)
{
    UseProgramIconTheme();
    QWidget owner;
    auto* language = new QMenu(&owner);
    language->setObjectName(QStringLiteral("dxBarSubItemLanguage"));
    auto* file = new QMenu(&owner);
    file->setObjectName(QStringLiteral("dxBarSubItemFile"));
    SetCommandIcons(&owner);
    EXPECT_GT(PaintedPixels(language->icon(), 16), 16);
    EXPECT_GT(PaintedPixels(language->menuAction()->icon(), 32), 32);
    EXPECT_TRUE(file->icon().isNull());
}

} // namespace
