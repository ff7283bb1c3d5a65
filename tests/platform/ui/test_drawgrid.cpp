// The owner-drawn grid: the cell under the mouse and the cells' rectangles.
#include "platform/ui/DrawGrid.h"
#include "platform/ui/PaintBox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(DrawGrid, MouseToCellAtTheEdgesOfTheCells)
{
    TDrawGrid grid;
    grid.ColCount = 3;
    grid.RowCount = 2;
    grid.DefaultColWidth = 10;
    grid.DefaultRowHeight = 8;
    grid.resize(grid.GridWidth(), grid.GridHeight());
    EXPECT_EQ(grid.GridWidth(), 30);
    EXPECT_EQ(grid.GridHeight(), 16);

    struct Case
    {
        QPoint pos, cell;
    };
    // Each cell owns its left and top edge but not its right and bottom one: x 9 is column 0 and x
    // 10 is column 1. Points at -1 need a check of their own, because integer division would round
    // -1 / 10 to column 0.
    const Case cases[] = {
        {{0, 0}, {0, 0}},   {{9, 7}, {0, 0}},    {{10, 7}, {1, 0}},  {{9, 8}, {0, 1}},
        {{29, 15}, {2, 1}}, {{30, 15}, {-1, -1}}, {{29, 16}, {-1, -1}}, {{-1, 0}, {-1, -1}},
        {{0, -1}, {-1, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.MouseToCell(c.pos), c.cell) << c.pos.x() << "," << c.pos.y();
    // Column 2 starts at 2 * 10 and row 1 at 1 * 8. Column 3 is one past the last, which gives a
    // null rectangle.
    EXPECT_EQ(grid.CellRect(2, 1), QRect(20, 8, 10, 8));
    EXPECT_TRUE(grid.CellRect(3, 0).isNull());
}

TEST(DrawGrid, PaintsEveryCellOnWhite)
{
    TDrawGrid grid;
    grid.ColCount = 2;
    grid.RowCount = 2;
    grid.DefaultColWidth = grid.DefaultRowHeight = 3;
    grid.resize(7, 7); // one spare pixel right and below
    QList<QPoint> drawn;
    // The handler inks only the top left pixel of a cell, so the other pixels show what was there
    // before it ran.
    grid.OnDrawCell = [&](TDrawGrid&, QPainter& canvas, int col, int row, const QRect& r) {
        drawn << QPoint(col, row);
        canvas.fillRect(QRect(r.topLeft(), QSize(1, 1)), Qt::black);
    };
    QImage img(7, 7, QImage::Format_RGB32);
    // Red shows up any pixel that rendering leaves untouched.
    img.fill(Qt::red);
    grid.render(&img);
    EXPECT_EQ(drawn, (QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Pixel (3, 3) is the top left of cell (1, 1), (6, 6) lies in the spare strip outside the
    // cells, and (1, 1) is inside cell (0, 0) but not inked.
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(6, 6), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(PaintBox, HintIsNotAToolTip)
{
    TPaintBox box;
    box.SetHint("Calendar");
    EXPECT_EQ(box.Hint(), "Calendar");
    EXPECT_TRUE(box.toolTip().isEmpty());
}
