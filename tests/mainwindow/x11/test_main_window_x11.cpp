// The main window as an X server shows it: not blank, with the menu bar, the
// date navigator and the records grid's header and rows drawn.
#include "mainwindow/MainWindowTestSupport.h"
#include "platform/ui/DateNavigator.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>

namespace {

using namespace mainwindowtest;

// The number of different colours in a rectangle of the picture.
int coloursIn(const QImage& image, const QRect& r)
{
    QSet<QRgb> colours;
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST_F(MainWindowTest, TheScreenShowsTheWindowDrawn)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    AddFixture();
    Open();
    main->setGeometry(20, 20, 900, 600);
    main->show();
    main->dateNavigator->SetDate(QDate(2024, 5, 15));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    const QPoint origin = main->mapToGlobal(QPoint(0, 0));
    auto onScreen = [&](const QWidget* w) { return QRect(w->mapTo(main.get(), QPoint(0, 0)) + origin, w->size()); };
    const QRect navigator = onScreen(main->dateNavigator);
    const QRect grid = onScreen(main->recordsGrid);
    // What the X server holds, not what the widgets would paint; grabbed
    // again until the paint has reached it (later on a busy machine).
    QImage screen;
    (void)QTest::qWaitFor(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return coloursIn(screen, navigator) > 8 &&
                   coloursIn(screen, QRect(grid.topLeft(), QSize(grid.width(), 120))) > 8;
        },
        30000);
    ASSERT_FALSE(screen.isNull());
    if (qEnvironmentVariableIsSet("MORVANTA_SCREENSHOT_DIR"))
        screen.save(qEnvironmentVariable("MORVANTA_SCREENSHOT_DIR") + "/main-window-x11.png");

    ASSERT_GT(navigator.width(), 100);
    ASSERT_GT(grid.width(), 200);
    // Day numbers, today's frame and the selection: many colours.
    EXPECT_GT(coloursIn(screen, navigator), 8);
    // The header band and the first rows (text, pictures, grid lines).
    EXPECT_GT(coloursIn(screen, QRect(grid.topLeft(), QSize(grid.width(), 120))), 8);
    // The grid shows the day's rows.
    EXPECT_GT(main->recordsGrid->RecordCount(), 3);
}

} // namespace
