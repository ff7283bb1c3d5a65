// Windows are brought onto a screen that exists: a saved rectangle from a
// screen that is gone, larger than the screen, or half off its edge. A dialog
// whose page scrolls on a low screen shows that page whole where it has room.
#include "app/helpers/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct FitCase
{
    const char* what;
    QRect rect;
    QList<QRect> areas;
    QRect expected;
};

class FitRectOntoScreensTest : public ::testing::TestWithParam<FitCase>
{};

TEST_P(FitRectOntoScreensTest, MovesAndShrinksIntoOneArea)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitRectOntoScreens(c.rect, c.areas), c.expected) << c.what;
}

const QRect Left(0, 0, 1600, 1000);     // a screen with its panel removed at the top
const QRect Right(1600, 0, 1280, 1024); // a second, taller screen to its right

INSTANTIATE_TEST_SUITE_P(
    Cases, FitRectOntoScreensTest,
    ::testing::Values(
        FitCase{"inside a screen: unchanged", QRect(100, 100, 800, 600), {Left}, QRect(100, 100, 800, 600)},
        FitCase{"inside the second screen: unchanged", QRect(1700, 50, 800, 600), {Left, Right},
                QRect(1700, 50, 800, 600)},
        FitCase{"no screens known: unchanged", QRect(-5000, 0, 10, 10), {}, QRect(-5000, 0, 10, 10)},
        FitCase{"past the right edge: moved back", QRect(1200, 100, 800, 600), {Left}, QRect(800, 100, 800, 600)},
        FitCase{"above the top: moved down", QRect(100, -300, 800, 600), {Left}, QRect(100, 0, 800, 600)},
        FitCase{"larger than the screen: shrunk to it", QRect(200, 100, 3000, 2600), {Left},
                QRect(0, 0, 1600, 1000)},
        FitCase{"on a screen that is gone: onto the nearest", QRect(5000, 200, 800, 600), {Left, Right},
                QRect(2080, 200, 800, 600)},
        FitCase{"across two screens: onto the one holding most", QRect(1400, 100, 800, 600), {Left, Right},
                QRect(1600, 100, 800, 600)},
        FitCase{"far above and left: the nearest corner", QRect(-4000, -4000, 300, 200), {Left, Right},
                QRect(0, 0, 300, 200)}));

TEST(FitWindowToScreen, WindowLargerThanItsScreenEndsWhollyOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.setMinimumSize(area.width() + 400, area.height() + 300);
    dialog.setGeometry(area.right() - 50, area.bottom() - 50, area.width() + 400, area.height() + 300);
    FitWindowToScreen(&dialog);
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
}

// Laid out as the program's paged dialogs are: a tab whose page scrolls on a
// low screen, the buttons below it, the size fixed when it is made. The page
// is taller than a scroll area asks for by itself (some 24 lines of text).
class ScrollingPageDialog : public QDialog
{
public:
    explicit ScrollingPageDialog(int rowCount = 16)
    {
        auto* tabs = new QTabWidget;
        auto* page = new QWidget;
        auto* rows = new QFormLayout(page);
        for (int i = 1; i <= rowCount; ++i) rows->addRow(QStringLiteral("Row %1:").arg(i), new QLineEdit);
        scroll = MakeScrollingContents(this, page);
        tabs->addTab(scroll, QStringLiteral("General"));
        auto* root = new QVBoxLayout(this);
        root->addWidget(tabs, 1);
        root->addWidget(new QPushButton(QStringLiteral("OK")));
        SizeScrollingWindow(this, scroll);
    }
    QScrollArea* scroll = nullptr;
};

TEST(SizeScrollingWindow, FittedAgainWhileShownKeepsThePageWhole)
{
    // As a dialog fits itself when it shows, and again once the window
    // manager has put its frame on, after it has laid itself out.
    ScrollingPageDialog dialog;
    dialog.show();
    SizeScrollingWindow(&dialog, dialog.scroll);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    SizeScrollingWindow(&dialog, dialog.scroll);
    QApplication::processEvents();

    const QSize page = dialog.scroll->widget()->sizeHint();
    ASSERT_LT(dialog.frameGeometry().height(), dialog.screen()->availableGeometry().height());
    EXPECT_GE(dialog.scroll->viewport()->height(), page.height()) << dialog.width() << "x" << dialog.height();
    EXPECT_GE(dialog.scroll->viewport()->width(), page.width()) << dialog.width() << "x" << dialog.height();
    EXPECT_FALSE(dialog.scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(dialog.scroll->horizontalScrollBar()->isVisible());
}

TEST(SizeScrollingWindow, RefittingAtTheLastSizeKeepsIt)
{
    // A page taller than the screen scrolls, with the scroll bar's room
    // beside it. A window that keeps the largest size it had (a page shown
    // later may need more) is fitted again with that size as its least, at
    // each change of page: it stays as it is.
    ScrollingPageDialog dialog(60);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_GT(dialog.scroll->widget()->sizeHint().height(), dialog.screen()->availableGeometry().height());
    SizeScrollingWindow(&dialog, dialog.scroll, dialog.size()); // as it shows
    QApplication::processEvents();
    const QSize first = dialog.size();
    for (int i = 0; i < 3; ++i) {
        SizeScrollingWindow(&dialog, dialog.scroll, dialog.size());
        QApplication::processEvents();
    }
    EXPECT_EQ(dialog.size(), first);
    EXPECT_TRUE(dialog.scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(dialog.scroll->horizontalScrollBar()->isVisible());
}

} // namespace
