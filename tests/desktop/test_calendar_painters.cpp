// The pixel painters of the month calendar on small images: the channel
// blend, the soft shadow's rings, the cell's modes, bevel and greying, the
// today frame, the arrows with their regions and the overflow marker.
#include "desktop/CellPainters.h"
#include "desktop/DesktopTestSupport.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QPainter>
#include <algorithm>
#include <set>

using namespace desktoptest;

TEST(CalendarPainters, BlendChannel)
{
    struct Case
    {
        int x, y, weight, result;
    };
    const Case cases[] = {
        {200, 0, 255, 199},  // even full weight darkens a little
        {0, 255, 0, 254},    // and the colour is never reached
        {255, 255, 255, 254}, {100, 50, 128, 74}, {0, 0, 77, 0}, {255, 0, 128, 127}, {10, 200, 200, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendChannel(c.x, c.y, c.weight), c.result) << c.x << " " << c.y << " " << c.weight;
}

TEST(CalendarPainters, CompareEventsByStart)
{
    TSchedulerEvent a, b;
    a.SetStart(TDateTime::FromDateTime(2024, 7, 1, 9, 0));
    b.SetStart(TDateTime::FromDateTime(2024, 7, 1, 9, 0));
    EXPECT_EQ(CompareEventsByStart(&a, &b), 0);
    b.SetStart(a.Start().AddMs(1));
    EXPECT_EQ(CompareEventsByStart(&a, &b), -1);
    EXPECT_EQ(CompareEventsByStart(&b, &a), 1);
}

TEST(CalendarPainters, SoftShadowRingsAndClipping)
{
    // Object (10, 10) 20 x 10, shadow moved by (5, 5): columns 15..34, rows 15..24.
    QImage image = SolidImage(60, 40, clWhite);
    DrawSoftShadow(image, 10, 10, 5, 5, 204, clBlack, 10, 20);
    struct Case
    {
        int x, y, channel;
    };
    const Case cases[] = {
        {34, 20, 237}, // last column: outer ring, weight 238
        {33, 20, 220}, // second-to-last column: second ring, weight 221
        {32, 22, 203}, // inside, weight 204
        {31, 15, 237}, // first row of the shadow
        {31, 16, 220}, {31, 24, 237}, {31, 23, 220},
        {20, 15, 255}, // under the object itself: left alone
        {29, 19, 255}, {35, 20, 255}, {31, 25, 255}, {14, 20, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelColor(image, c.x, c.y), RGBColor(c.channel, c.channel, c.channel)) << c.x << "," << c.y;

    // No offset: the object hides its whole shadow.
    QImage same = SolidImage(60, 40, clWhite);
    DrawSoftShadow(same, 10, 10, 0, 0, 204, clBlack, 10, 20);
    EXPECT_EQ(same, SolidImage(60, 40, clWhite));

    // Offsets larger than the object: the whole shadow rectangle, outer rings lighter.
    QImage apart = SolidImage(60, 40, clWhite);
    DrawSoftShadow(apart, 0, 0, 12, 30, 204, clBlack, 10, 20);
    EXPECT_EQ(PixelColor(apart, 30, 12), RGBColor(237, 237, 237));
    EXPECT_EQ(PixelColor(apart, 31, 13), RGBColor(220, 220, 220));
    EXPECT_EQ(PixelColor(apart, 35, 16), RGBColor(203, 203, 203));

    // Cut at the bitmap's edges, whatever the format it came in.
    QImage edge(20, 20, QImage::Format_RGB32);
    edge.fill(Qt::white);
    DrawSoftShadow(edge, 5, 5, 8, 8, 0, clRed, 10, 10); // shadow 13..22, object 5..14
    EXPECT_EQ(edge.format(), QImage::Format_RGB888);
    EXPECT_EQ(PixelColor(edge, 19, 19), MixColor(clWhite, clRed, 0));
    EXPECT_EQ(PixelColor(edge, 14, 16), MixColor(clWhite, clRed, 255 / 3));
    EXPECT_EQ(PixelColor(edge, 13, 19), MixColor(clWhite, clRed, 2 * (255 / 3)));
    EXPECT_EQ(PixelColor(edge, 13, 13), RGBColor(255, 255, 255));
}

TEST(CalendarPainters, SoftShadowLeavesKeptRectanglesAlone)
{
    // Shadow of (10, 10) 20 x 10 moved by (6, 4): columns 16..35, rows 14..23.
    // The kept rectangles cover part of it (overlapping each other and the
    // bitmap's edge); everything else is the shadow drawn without them.
    QImage plain = SolidImage(40, 30, clWhite);
    DrawSoftShadow(plain, 10, 10, 4, 6, 150, clBlack, 10, 20);
    const std::vector<QRect> keep = {QRect(18, 12, 5, 5), QRect(20, 15, 30, 3), QRect(33, 20, 10, 20),
                                     QRect(0, 0, 2, 2)};
    QImage kept = SolidImage(40, 30, clWhite);
    DrawSoftShadow(kept, 10, 10, 4, 6, 150, clBlack, 10, 20, keep);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inKeep =
                std::any_of(keep.begin(), keep.end(), [&](const QRect& r) { return r.contains(x, y); });
            EXPECT_EQ(PixelColor(kept, x, y), inKeep ? clWhite : PixelColor(plain, x, y)) << x << "," << y;
        }
}

TEST(CalendarPainters, CellColourBevelAndRepeat)
{
    const TColor bg = RGBColor(40, 80, 120), cell = RGBColor(200, 100, 50);
    QImage background = SolidImage(10, 10, bg);
    QImage target = background.copy();
    const int t = 100, f = 127, bw = t + ((255 - t) * f) / 255;
    DrawCalendarCell(target, nullptr, background, false, false, clNone, false, 3, f, t, cell, 10, 10, 0, 0);
    const TColor base = MixColor(bg, cell, t);
    const TColor light = MixColor(base, clWhite, bw), dark = MixColor(base, 0x4C4C4C, bw);
    struct Case
    {
        int x, y;
        TColor expected;
    };
    // The top-right and bottom-left corners split along the anti-diagonal.
    const Case cases[] = {
        {5, 5, base},  {0, 5, light}, {2, 5, light}, {3, 5, base}, {5, 0, light}, {5, 9, dark}, {9, 5, dark},
        {7, 5, dark},  {6, 5, base},  {8, 0, light}, {9, 0, dark}, {7, 1, light}, {8, 1, dark}, {0, 8, light},
        {0, 9, dark},  {1, 7, light}, {1, 8, dark},  {0, 0, light}, {9, 9, dark},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelColor(target, c.x, c.y), c.expected) << c.x << "," << c.y;

    // The base always comes from the background copy: drawing again changes nothing.
    QImage again = target.copy();
    DrawCalendarCell(again, nullptr, background, false, false, clNone, false, 3, f, t, cell, 10, 10, 0, 0);
    EXPECT_EQ(again, target);

    // Border width 0: no bevel at all.
    QImage flat = background.copy();
    DrawCalendarCell(flat, nullptr, background, false, false, clNone, false, 0, f, t, cell, 10, 10, 0, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(PixelColor(flat, x, y), base);
}

TEST(CalendarPainters, CellTintOtherMonthAndPicture)
{
    const TColor bg = RGBColor(40, 80, 120), cell = RGBColor(200, 100, 50), tint = 0x5C82FF;
    const QImage background = SolidImage(12, 12, bg);
    const int t = 64;

    QImage tinted = background.copy();
    DrawCalendarCell(tinted, nullptr, background, false, false, tint, true, 0, 0, t, cell, 12, 12, 0, 0);
    EXPECT_EQ(PixelColor(tinted, 6, 6), MixColor(MixColor(bg, cell, t), tint, t + ((255 - t) * 127) / 255));

    // Another month: cell weight raised by half of what it lacks, then greyed.
    QImage other = background.copy();
    DrawCalendarCell(other, nullptr, background, false, true, clNone, false, 0, 0, t, cell, 12, 12, 0, 0);
    const int t2 = t + (255 - t) / 2;
    EXPECT_EQ(PixelColor(other, 6, 6), MixColor(MixColor(bg, cell, t2), 0xC0C0C0, t2));

    // A picture is read from its own top-left corner.
    QImage picture(12, 12, QImage::Format_RGB888);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) picture.setPixelColor(x, y, QColor(x * 20, y * 20, 7));
    QImage big = SolidImage(30, 30, bg);
    const QImage bigBackground = big.copy();
    DrawCalendarCell(big, &picture, bigBackground, false, false, clNone, false, 0, 0, t, clNone, 12, 12, 10, 5);
    EXPECT_EQ(PixelColor(big, 5 + 3, 10 + 4), MixColor(bg, RGBColor(60, 80, 7), t));
    EXPECT_EQ(PixelColor(big, 4, 10), bg); // outside the cell

    // A cell partly outside the bitmap is cut, not wrapped.
    QImage cut = SolidImage(8, 8, bg);
    const QImage cutBackground = cut.copy();
    DrawCalendarCell(cut, nullptr, cutBackground, false, false, clNone, false, 0, 0, t, cell, 10, 10, -5, -5);
    EXPECT_EQ(PixelColor(cut, 4, 4), MixColor(bg, cell, t));
    EXPECT_EQ(PixelColor(cut, 5, 5), bg);
}

TEST(CalendarPainters, BackgroundCopyOfPartOfTheTarget)
{
    // A copy of only the part the cells lie in gives the same cells as a
    // copy of the whole target; what lies beyond the copy is left alone.
    QImage full = SolidImage(40, 30, RGBColor(10, 20, 30));
    for (int x = 0; x < 40; ++x) full.setPixelColor(x, x % 30, QColor(200, 50, x * 6));
    const QImage fullCopy = full.copy();
    const QRect part(8, 6, 20, 15);
    const QImage partCopy = full.copy(part);
    QImage a = full.copy(), b = full.copy();
    DrawCalendarCell(a, nullptr, fullCopy, false, true, 0x5C82FF, true, 2, 90, 77, 0x999999, 12, 15, 7, 10);
    DrawCalendarCell(b, nullptr, partCopy, false, true, 0x5C82FF, true, 2, 90, 77, 0x999999, 12, 15, 7, 10,
                     part.topLeft());
    EXPECT_EQ(a, b);

    QImage c = full.copy();
    DrawCalendarCell(c, nullptr, partCopy, false, false, clNone, false, 0, 0, 0, clWhite, 20, 20, 15, 20,
                     part.topLeft()); // reaches past the copy's right and bottom edges
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 20 && x < 28 && y >= 15 && y < 21;
            ASSERT_EQ(PixelColor(c, x, y), inside ? MixColor(PixelColor(full, x, y), clWhite, 0) : PixelColor(full, x, y))
                << x << "," << y;
        }
}

TEST(CalendarPainters, SkinCellFollowsAlphaAndDrawsNoBorder)
{
    const TColor bg = RGBColor(200, 100, 40);
    const QImage background = SolidImage(6, 6, bg);
    QImage skin(6, 6, QImage::Format_ARGB32);
    skin.fill(qRgba(10, 20, 30, 255));
    skin.setPixel(2, 2, qRgba(255, 255, 255, 0));  // transparent
    skin.setPixel(3, 3, qRgba(10, 20, 30, 128));   // half transparent
    QImage target = background.copy();
    const int t = 90;
    DrawCalendarCell(target, &skin, background, true, false, clNone, false, 2, 200, t, clNone, 6, 6, 0, 0);
    // Transparent: the background times 255/256; no bevel even at the edges.
    EXPECT_EQ(PixelColor(target, 2, 2), MixColor(bg, clBlack, 255));
    EXPECT_EQ(PixelColor(target, 0, 0), MixColor(bg, RGBColor(10, 20, 30), t));
    EXPECT_EQ(PixelColor(target, 5, 5), MixColor(bg, RGBColor(10, 20, 30), t));
    EXPECT_EQ(PixelColor(target, 3, 3), MixColor(bg, RGBColor(10, 20, 30), std::min(255, 127 + t)));

    // Tint in skin mode uses the pixel's own weight.
    QImage tinted = background.copy();
    DrawCalendarCell(tinted, &skin, background, true, false, 0x5C82FF, true, 0, 0, t, clNone, 6, 6, 0, 0);
    EXPECT_EQ(PixelColor(tinted, 2, 2), MixColor(MixColor(bg, clBlack, 255), 0x5C82FF, 255));
    EXPECT_EQ(PixelColor(tinted, 1, 1),
              MixColor(MixColor(bg, RGBColor(10, 20, 30), t), 0x5C82FF, t + ((255 - t) * 127) / 255));
}

TEST(CalendarPainters, TodayFrameFadesOutwardsAndIsCutAtTheEdge)
{
    QImage image = SolidImage(40, 40, clBlack);
    DrawTodayFrame(image, 10, 10, 0xC0FFFF, 10, 10);
    struct Case
    {
        int x, y, distance; // 0: untouched
    };
    const Case cases[] = {{15, 15, 0}, {9, 15, 1}, {20, 15, 1}, {15, 20, 1}, {9, 9, 1}, {4, 15, 6}, {25, 25, 6},
                          {3, 15, 0},  {26, 15, 0}, {8, 12, 2}, {7, 4, 6},   {20, 4, 6}, {12, 26, 0}, {12, 25, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(PixelColor(image, c.x, c.y), c.distance ? MixColor(clBlack, 0xC0FFFF, 42 * c.distance) : clBlack)
            << c.x << "," << c.y;

    // At the bitmap's top-left corner only the parts inside are drawn.
    QImage corner = SolidImage(20, 20, clBlack);
    DrawTodayFrame(corner, 0, 0, 0xC0FFFF, 5, 5);
    EXPECT_EQ(PixelColor(corner, 5, 0), MixColor(clBlack, 0xC0FFFF, 42));
    EXPECT_EQ(PixelColor(corner, 10, 10), MixColor(clBlack, 0xC0FFFF, 252));
    EXPECT_EQ(PixelColor(corner, 11, 0), clBlack);
    EXPECT_EQ(PixelColor(corner, 2, 2), clBlack);
}

namespace {

// The columns of a triangle: (x, first row, last row).
struct Column
{
    int x, top, bottom;
};
std::vector<Column> triangleColumns(int base, int dir, int yc, int k)
{
    std::vector<Column> cols;
    for (int i = 0; i <= k; ++i) cols.push_back({base + dir * i, yc - k + i, yc + k - i});
    return cols;
}

} // namespace

TEST(CalendarPainters, MonthArrowsAndTheirRegions)
{
    // Header 200 x 20 at (0, 0): a = 9, k = 4, triangles 5 columns wide;
    // v = 30, o = 170; base columns 20 and 15, 47, 180 and 185, 153.
    const TColor bg = clWhite, c = clRed, s = clBlue;
    for (bool shadowed : {false, true}) {
        QImage image = SolidImage(220, 40, bg);
        TMonthArrowRects rects;
        {
            QPainter canvas(&image);
            rects = DrawMonthArrows(canvas, 0, 0, s, shadowed, c, 20, 200);
        }
        std::vector<Column> cols;
        for (auto [base, dir] : {std::pair{20, -1}, {15, -1}, {47, -1}, {180, 1}, {185, 1}, {153, 1}})
            for (const Column& col : triangleColumns(base, dir, 10, 4)) cols.push_back(col);
        std::set<std::pair<int, int>> ink, shade;
        for (const Column& col : cols)
            for (int y = col.top; y <= col.bottom; ++y) {
                ink.insert({col.x, y});
                shade.insert({col.x + 1, y + 1});
            }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const TColor expected = ink.count({x, y}) ? c : (shadowed && shade.count({x, y})) ? s : bg;
                ASSERT_EQ(PixelColor(image, x, y), expected) << x << "," << y << " shadowed " << shadowed;
            }
        EXPECT_EQ(rects.PrevYearRect, (TScreenRect{0, 0, 30, 20}));
        EXPECT_EQ(rects.PrevMonthRect, (TScreenRect{30, 0, 60, 20}));
        EXPECT_EQ(rects.NextYearRect, (TScreenRect{170, 0, 200, 20}));
        EXPECT_EQ(rects.NextMonthRect, (TScreenRect{140, 0, 170, 20}));
    }

    // Odd heights: o is R - 1.5 H truncated as a whole.
    QImage image = SolidImage(300, 40, bg);
    QPainter canvas(&image);
    const TMonthArrowRects odd = DrawMonthArrows(canvas, 7, 3, s, false, c, 21, 200);
    EXPECT_EQ(odd.PrevYearRect, (TScreenRect{7, 3, 38, 24}));  // 7 + 31.5 -> 38
    EXPECT_EQ(odd.NextYearRect, (TScreenRect{175, 3, 207, 24})); // 207 - 31.5 -> 175
}

TEST(CalendarPainters, MoreEntriesMarker)
{
    // Rectangle (0, 0) 100 x 10: top row at 2, triangle from x 85 to 93
    // narrowing to 89, dots at 81, 77 and 73.
    const TColor bg = clBlack, c = clWhite, s = 0x191919;
    for (bool shadowed : {false, true}) {
        QImage image = SolidImage(110, 14, bg);
        {
            QPainter canvas(&image);
            DrawMoreEntriesMarker(canvas, 0, 0, s, shadowed, c, 10, 100);
        }
        std::set<std::pair<int, int>> ink;
        for (int i = 0; i < 5; ++i)
            for (int x = 85 + i; x <= 93 - i; ++x) ink.insert({x, 2 + i});
        for (int x : {81, 77, 73})
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) ink.insert({x + dx, 2 + dy});
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                TColor expected = bg;
                if (ink.count({x, y}))
                    expected = c;
                else if (shadowed && ink.count({x - 1, y - 1}))
                    expected = s;
                ASSERT_EQ(PixelColor(image, x, y), expected) << x << "," << y;
            }
    }
}
