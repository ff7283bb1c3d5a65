// The classic pixel rules: rectangles without their right and bottom edge,
// lines without their last point, the dotted pen's runs.
#include "platform/ui/GdiPaint.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Opaque white with its alpha byte set, as pixel() returns it for an RGB32 image, so the two can
// be compared directly.
constexpr QRgb Paper = 0xFFFFFFFF;

QImage paper(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Paper);
    return img;
}

// One character per pixel: '#' for ink, 'o' for fill, '.' for paper.
QString art(const QImage& img, QRgb ink, QRgb fill = 0)
{
    // A fill of 0 means that no fill colour is expected; colours made by qRgb have full alpha and
    // so are never 0. Any colour that is neither ink, fill nor paper becomes '?', so a blended
    // edge pixel fails the comparison.
    QString s;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            s += p == ink ? '#' : (fill && p == fill) ? 'o' : p == Paper ? '.' : '?';
        }
        s += '\n';
    }
    return s;
}

// Ends each line with a newline, the last one too, to match what art() builds.
QString rows(std::initializer_list<const char*> lines)
{
    QString s;
    for (const char* l : lines) s += QString::fromLatin1(l) + '\n';
    return s;
}

} // namespace

TEST(GdiPaint, RectangleLeavesRightAndBottomEdgeOut)
{
    QImage img = paper(7, 6);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read. The other tests here do the same.
        QPainter p(&img);
        // Right 6 and bottom 5 are exclusive: the outline covers columns 1 to 5 and rows 1 to 4,
        // which leaves columns 2 to 4 and rows 2 to 3 for the brush.
        gdi::Rectangle(p, gdi::Rect(1, 1, 6, 5), clRed, clBlue);
    }
    EXPECT_EQ(art(img, qRgb(255, 0, 0), qRgb(0, 0, 255)), rows({
                                                              ".......",
                                                              ".#####.",
                                                              ".#ooo#.",
                                                              ".#ooo#.",
                                                              ".#####.",
                                                              ".......",
                                                          }));
}

TEST(GdiPaint, RectanglesOfOneRowAndWithoutPenOrBrush)
{
    QImage img = paper(6, 5);
    {
        QPainter p(&img);
        // With a height of one the top and bottom edges fall on the same row, and columns 1 to 4
        // are inked.
        gdi::Rectangle(p, gdi::Rect(1, 0, 5, 1), clRed, clRed);       // a bar one pixel high
        gdi::Rectangle(p, gdi::Rect(0, 2, 6, 5), clRed, std::nullopt); // outline only
    }
    EXPECT_EQ(art(img, qRgb(255, 0, 0)), rows({
                                             ".####.",
                                             "......",
                                             "######",
                                             "#....#",
                                             "######",
                                         }));
    QImage fill = paper(4, 3);
    {
        QPainter p(&fill);
        // With a pen this rectangle would reach column 3 and row 2. Without one it shrinks by a
        // further pixel each way, to columns 0 to 2 and rows 0 to 1.
        gdi::Rectangle(p, gdi::Rect(0, 0, 4, 3), std::nullopt, clBlue);
    }
    // Without a pen the brush covers all but the right column and bottom row.
    EXPECT_EQ(art(fill, qRgb(0, 0, 255)), rows({"###.", "###.", "...."}));
}

TEST(GdiPaint, FillRectIgnoresEmptyAndInvertedRectangles)
{
    QImage img = paper(4, 4);
    {
        QPainter p(&img);
        // Left equals right here, so the width is zero. The next rectangle has its corners swapped
        // and must be skipped, not turned round and filled.
        gdi::FillRect(p, gdi::Rect(2, 2, 2, 4), clRed);
        gdi::FillRect(p, gdi::Rect(3, 3, 1, 1), clRed);
        // A valid rectangle proves that the calls do draw. It fills both columns 0 and 1, with no
        // extra pixel lost as in a Rectangle without a pen.
        gdi::FillRect(p, gdi::Rect(0, 0, 2, 1), clRed);
    }
    EXPECT_EQ(art(img, qRgb(255, 0, 0)), rows({"##..", "....", "....", "...."}));
}

TEST(GdiPaint, LinesLeaveTheirLastPointOut)
{
    struct Case
    {
        int x0, y0, x1, y1;
        const char* picture[5];
    };
    // Because the end point is left out, swapping the ends changes the picture: 0 to 4 inks x 0 to
    // 3, while 4 to 0 inks x 4 to 1. A line that starts where it ends therefore draws nothing.
    const Case cases[] = {
        {0, 1, 4, 1, {".....", "####.", ".....", ".....", "....."}},   // rightwards
        {4, 3, 0, 3, {".....", ".....", ".....", ".####", "....."}},   // leftwards
        {2, 0, 2, 4, {"..#..", "..#..", "..#..", "..#..", "....."}},   // downwards
        {0, 0, 4, 4, {"#....", ".#...", "..#..", "...#.", "....."}},   // diagonal
        {4, 4, 0, 0, {".....", ".#...", "..#..", "...#.", "....#"}},   // diagonal, back
        {4, 0, 0, 4, {"....#", "...#.", "..#..", ".#...", "....."}},   // anti-diagonal
        {1, 1, 1, 1, {".....", ".....", ".....", ".....", "....."}},   // a point: nothing
    };
    for (const Case& c : cases) {
        QImage img = paper(5, 5);
        {
            QPainter p(&img);
            gdi::Line(p, c.x0, c.y0, c.x1, c.y1, clBlack);
        }
        QString expected;
        for (const char* l : c.picture) expected += QString::fromLatin1(l) + '\n';
        EXPECT_EQ(art(img, qRgb(0, 0, 0)), expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(GdiPaint, DottedFrameRunsThreeOnThreeOffClockwise)
{
    QImage img = paper(8, 5);
    {
        QPainter p(&img);
        // The way round has 7 + 4 + 7 + 4 = 22 pixels, and the pattern runs on across the corners.
        // The run begun at x 6 of the top row goes on through y 0 and 1 of the right column. The
        // last run inks the left column at y 4, 3 and 2, and y 1 falls in the gap.
        gdi::DottedFrame(p, gdi::Rect(0, 0, 8, 5), clBlack);
    }
    // Round from the top left: the top row from x 0 to 6, the right column from
    // y 0 to 3, the bottom row from x 7 down to 1, the left column from y 4 up to 1.
    EXPECT_EQ(art(img, qRgb(0, 0, 0)), rows({
                                          "###...##",
                                          ".......#",
                                          "#.......",
                                          "#.......",
                                          "#...###.",
                                      }));
}

TEST(GdiPaint, TextIsClippedToItsBox)
{
    QImage img = paper(40, 20);
    {
        QPainter p(&img);
        QFont f = p.font();
        f.setPixelSize(16);
        p.setFont(f);
        // Six letters at 16 pixels are too large for a box of 10 by 10, so unclipped text would
        // spill into the margin around it.
        gdi::DrawTextLine(p, QRect(5, 5, 10, 10), "WWWWWW", clBlack);
    }
    bool inside = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Anything other than paper counts as ink, which includes the paler pixels of smoothed
            // letters.
            const bool ink = img.pixel(x, y) != Paper;
            if (QRect(5, 5, 10, 10).contains(x, y))
                inside = inside || ink;
            else
                ASSERT_FALSE(ink) << x << "," << y;
        }
    // Without this check, a call that draws nothing would pass.
    EXPECT_TRUE(inside);
}
