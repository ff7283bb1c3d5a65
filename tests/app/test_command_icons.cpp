// Command pictures: standard commands come from the icon theme the program
// ships as its fallback, the rest are drawn; both at the bars' 16 and the
// ribbon's 32 pixels. A picture set on an action is never replaced.
#include "app/look/CommandIcons.h"

#include <QAction>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Counts pixels that are not transparent: a picture that shows something.
int paintedPixels(const QIcon& icon, int side)
{
    const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++painted;
    return painted;
}

class CommandIconsTest : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite() { UseProgramIconTheme(); }
};

TEST_P(CommandIconsTest, HasAPictureAtBarAndRibbonSizes)
{
    const QIcon icon = CommandIcon(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(icon.isNull()) << GetParam();
    for (int side : {16, 32}) EXPECT_GT(paintedPixels(icon, side), side) << GetParam() << " at " << side;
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

} // namespace
