// The options dialog as an X server shows it: each tab drawn, the preview
// showing the rendered desktop and, on the Desktop tab, the calendar area.
#include "../DialogTestSupport.h"

#include "options/OptionsPreviewPanel.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace optionstest;
using OptionsDialogX11Test = DialogFixture;

int coloursIn(const QImage& image, const QRect& r)
{
    QSet<QRgb> colours;
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST_F(OptionsDialogX11Test, EveryTabIsDrawnOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    storeValidOptions();
    TOptionsFrm& f = open();
    f.move(10, 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* tabs = f.Control<QTabWidget>("cxPageControl1");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        tabs->setCurrentIndex(tab);
        const QPoint origin = f.mapToGlobal(QPoint(0, 0));
        // The grab is in device pixels (QT_SCALE_FACTOR), the widgets in logical ones.
        QImage screen;
        const auto onScreen = [&](const QWidget* w) {
            const qreal ratio = screen.devicePixelRatio();
            const QRect logical(w->mapTo(&f, QPoint(0, 0)) + origin, w->size());
            return QRect((QPointF(logical.topLeft()) * ratio).toPoint(), (QSizeF(logical.size()) * ratio).toSize());
        };
        // Grabbed again until the new page's paint has reached the X server
        // (later on a busy machine).
        (void)QTest::qWaitFor(
            [&] {
                screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                const QRect area = onScreen(f.Preview()->CalendarAreaPB);
                return coloursIn(screen, onScreen(f.Preview()->previewPaintBox)) > (tab == 1 ? 3 : 8) &&
                       coloursIn(screen, onScreen(tabs->currentWidget())) > 8 &&
                       (tab != 1 || (coloursIn(screen, area) > 4 &&
                                     screen.pixel(area.topLeft() + (QPointF(5, 5) * screen.devicePixelRatio()).toPoint()) ==
                                         qRgb(255, 255, 255)));
            },
            30000);
        ASSERT_FALSE(screen.isNull());
        if (qEnvironmentVariableIsSet("MORVANTA_SCREENSHOT_DIR"))
            screen.save(qEnvironmentVariable("MORVANTA_SCREENSHOT_DIR") + QString("/options-tab%1-x11.png").arg(tab));
        const qreal ratio = screen.devicePixelRatio();
        const QRect preview = onScreen(f.Preview()->previewPaintBox);
        const QRect page = onScreen(tabs->currentWidget());
        ASSERT_GT(preview.width(), 100);
        // The rendered picture (the folder's picture and, but on the Desktop
        // tab, the month) and the page's controls and texts.
        EXPECT_GT(coloursIn(screen, preview), tab == 1 ? 3 : 8);
        EXPECT_GT(coloursIn(screen, page), 8);
        // The calendar area shows on the Desktop tab only.
        EXPECT_EQ(f.Preview()->CalendarAreaPB->isVisible(), tab == 1);
        if (tab == 1) {
            const QRect area = onScreen(f.Preview()->CalendarAreaPB);
            // White handles, the dotted frame, the yellow caption over the tint.
            EXPECT_GT(coloursIn(screen, area), 4);
            EXPECT_EQ(screen.pixel(area.topLeft() + (QPointF(5, 5) * ratio).toPoint()), qRgb(255, 255, 255));
        }
    }
    f.CancelButton()->click();
}

} // namespace
