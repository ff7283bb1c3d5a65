// The rules of the options dialog that need no window: the calendar area's
// handle zones and drag rules, the hot-key box grammar, the colour grid cells.
#include "options/CalendarAreaRules.h"
#include "options/HotKeyBox.h"
#include "platform/ui/ColorPopup.h"

#include <gtest/gtest.h>

namespace {

// The points are relative to the area's top left corner, and both ends of every zone count. A
// corner or side zone reaches 10 pixels in from its edge, and a middle zone 5 pixels either side
// of half the size, rounded down. For 169 x 193 that makes MU 79 to 89, RU 159 to 169 and ML 91 to
// 101, so x = 90 at the top hits nothing.
TEST(CalendarAreaRulesTest, HandleZonesAreTriedInOrderWithInclusiveBounds)
{
    struct Case
    {
        int w, h, x, y;
        // Empty stands for the move zone: no handle under the point.
        const char* handle;
    };
    const Case cases[] = {
        {169, 193, 0, 0, "LU"},     {169, 193, 10, 10, "LU"},  {169, 193, 11, 10, ""}, // hx = 84: 11 is no zone
        {169, 193, 79, 0, "MU"},    {169, 193, 89, 10, "MU"},  {169, 193, 90, 10, ""},
        {169, 193, 159, 0, "RU"},   {169, 193, 169, 10, "RU"}, {169, 193, 0, 91, "ML"},
        {169, 193, 10, 101, "ML"},  {169, 193, 0, 102, ""},    {169, 193, 169, 96, "MR"},
        {169, 193, 0, 183, "LD"},   {169, 193, 84, 193, "MD"}, {169, 193, 169, 193, "RD"},
        {169, 193, 84, 96, ""},     // the middle moves
        // A 40-pixel area: LU 0-10, MU 15-25, RU 30-40 do not overlap.
        {40, 40, 10, 0, "LU"},      {40, 40, 14, 0, ""},       {40, 40, 15, 0, "MU"},
        {40, 40, 25, 0, "MU"},      {40, 40, 29, 0, ""},       {40, 40, 30, 0, "RU"},
        // On a small area the corner wins over the edge middle.
        {40, 40, 5, 20, "ML"},      {40, 40, 5, 10, "LU"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaHandleAt(c.w, c.h, c.x, c.y), QLatin1String(c.handle))
            << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

// Opposite handles share a cursor, so the cursor gives only the axis of a drag. Which edge moves
// has to come from the handle kept in the press.
TEST(CalendarAreaRulesTest, CursorsFollowTheHandles)
{
    EXPECT_EQ(AreaHandleCursor("LU"), TAreaCursor::SizeNwSe);
    EXPECT_EQ(AreaHandleCursor("RD"), TAreaCursor::SizeNwSe);
    EXPECT_EQ(AreaHandleCursor("RU"), TAreaCursor::SizeNeSw);
    EXPECT_EQ(AreaHandleCursor("LD"), TAreaCursor::SizeNeSw);
    EXPECT_EQ(AreaHandleCursor("MU"), TAreaCursor::SizeVertical);
    EXPECT_EQ(AreaHandleCursor("MD"), TAreaCursor::SizeVertical);
    EXPECT_EQ(AreaHandleCursor("ML"), TAreaCursor::SizeHorizontal);
    EXPECT_EQ(AreaHandleCursor("MR"), TAreaCursor::SizeHorizontal);
    EXPECT_EQ(AreaHandleCursor(""), TAreaCursor::Move);
}

TEST(CalendarAreaRulesTest, PressKeepsTheLastHandleInTheMoveZone)
{
    TAreaPress press;
    TAreaBox area;
    area.SetBounds(110, 21, 169, 193);
    // 160 lies in 159 to 169 and 190 in 183 to 193, so this press takes RD. It has to come first,
    // or the second press would have no earlier handle to keep.
    PressArea(press, area, 160, 190);
    EXPECT_EQ(press.Handle, "RD");
    PressArea(press, area, 80, 90);
    EXPECT_EQ(press.Handle, "RD"); // the move zone leaves it
    EXPECT_EQ(press.DownX, 80);
    EXPECT_EQ(press.DownY, 90);
    // The size at the time of the press is stored with the point, since a drag changes the area's
    // own size.
    EXPECT_EQ(press.DownWidth, 169);
    EXPECT_EQ(press.DownHeight, 193);
}

// One press and one move on a 320 x 240 preview, against the area that results.
TEST(CalendarAreaRulesTest, DragsAgainstTheResultingArea)
{
    // Press and move points are measured from the area's top left corner, the expected box from
    // the preview's. In the first case the mouse goes from 80, 90 to 70, 100, a shift of -10, +10,
    // which takes 110, 21 to 100, 31.
    struct Case
    {
        const char* what;
        QPoint press, move;
        TAreaBox expected; // left, top, width, height
    };
    // The results stay one pixel inside the preview: left and top stop at 1, the right edge at 319
    // and the bottom at 239. A moved area of 169 x 193 therefore ends at 150, 46. A resize holds
    // the opposite edge and leaves at least 40 pixels: with the right edge at 279, the left handle
    // stops at 279 - 40 = 239.
    const QSize panel(320, 240);
    // The area starts at 110, 21, 169 x 193 (right edge 279, bottom 214).
    const Case cases[] = {
        {"move inside", {80, 90}, {70, 100}, {100, 31, 169, 193}},
        {"move past the left and top edges", {80, 90}, {-200, -200}, {1, 1, 169, 193}},
        {"move past the right and bottom edges", {80, 90}, {400, 400}, {150, 46, 169, 193}},
        {"left handle", {5, 96}, {25, 96}, {130, 21, 149, 193}},
        {"left handle until fewer than 40 remain", {5, 96}, {200, 96}, {239, 21, 40, 193}},
        {"left handle past the preview's edge", {5, 96}, {-300, 96}, {1, 21, 278, 193}},
        {"right handle", {165, 96}, {175, 96}, {110, 21, 179, 193}},
        {"right handle past the preview's edge", {165, 96}, {400, 96}, {110, 21, 209, 193}},
        {"right handle below the smallest width", {165, 96}, {0, 96}, {110, 21, 40, 193}},
        {"top handle", {84, 5}, {84, 15}, {110, 31, 169, 183}},
        {"top handle past the top", {84, 5}, {84, -100}, {110, 1, 169, 213}},
        {"bottom handle past the bottom", {84, 190}, {84, 400}, {110, 21, 169, 218}},
        {"bottom handle below the smallest height", {84, 190}, {84, -100}, {110, 21, 169, 40}},
        {"top-left corner", {2, 2}, {12, 22}, {120, 41, 159, 173}},
        {"bottom-right corner", {168, 192}, {178, 202}, {110, 21, 179, 203}},
        {"top-right corner", {168, 2}, {178, 12}, {110, 31, 179, 183}},
        {"bottom-left corner", {2, 192}, {12, 182}, {120, 21, 159, 183}},
    };
    for (const Case& c : cases) {
        TAreaBox area;
        area.SetBounds(110, 21, 169, 193);
        TAreaPress press;
        PressArea(press, area, c.press.x(), c.press.y());
        // The cursor is worked out from the press point, not from the handle in the press, because
        // a press in the move zone leaves that handle as it was. The Move cursor is what tells
        // DragArea to shift the area.
        const TAreaCursor cursor = AreaHandleCursor(AreaHandleAt(area.Width, area.Height, c.press.x(), c.press.y()));
        const TAreaBox result = DragArea(area, cursor, press, c.move.x(), c.move.y(), panel, panel);
        // The extra parentheses are needed: the macro would otherwise split its arguments at the
        // commas inside the braces.
        EXPECT_EQ((std::array{result.Left, result.Top, result.Width, result.Height}),
                  (std::array{c.expected.Left, c.expected.Top, c.expected.Width, c.expected.Height}))
            << c.what;
    }
}

TEST(CalendarAreaRulesTest, ACursorThatDoesNotMatchTheHandleChangesNothing)
{
    TAreaBox area;
    area.SetBounds(110, 21, 169, 193);
    TAreaPress press;
    PressArea(press, area, 5, 96); // "ML"
    // The mouse has gone 45 pixels across and 54 down, so either axis would show a change if
    // DragArea followed the cursor or the handle alone.
    const TAreaBox result = DragArea(area, TAreaCursor::SizeVertical, press, 50, 150, {320, 240}, {320, 240});
    EXPECT_EQ((std::array{result.Left, result.Top, result.Width, result.Height}), (std::array{110, 21, 169, 193}));
}

TEST(CalendarAreaRulesTest, SuccessiveMovesKeepTheGrabbedPointUnderTheMouse)
{
    // The left rule works from the area as the drag has left it: two moves of
    // 10 pixels, each measured from the moved area, give 20 in all.
    TAreaBox area;
    area.SetBounds(110, 21, 169, 193);
    TAreaPress press;
    PressArea(press, area, 5, 96);
    // The result must be fed back into the area. The mouse is first at 110 + 15 = 125 in the
    // preview, then at 120 + 15 = 135, although both calls pass 15. Starting twice from the old
    // area would leave Left at 120.
    area = DragArea(area, TAreaCursor::SizeHorizontal, press, 15, 96, {320, 240}, {320, 240});
    area = DragArea(area, TAreaCursor::SizeHorizontal, press, 15, 96, {320, 240}, {320, 240});
    EXPECT_EQ(area.Left, 130);
    EXPECT_EQ(area.Width, 149);
}

// F1 to F12 stand alone, letters and digits get the Ctrl+Alt+ prefix, and Backspace and Delete
// clear the box. Any other key in the table leaves the bare prefix, which the key-up step removes
// because it names no key.
TEST(HotKeyGrammarTest, KeyDownAndKeyUpTexts)
{
    struct Case
    {
        int key;
        bool keypad;
        const char* down;
        const char* afterUp;
    };
    const Case cases[] = {
        {Qt::Key_Backspace, false, "", ""},
        {Qt::Key_Delete, false, "", ""},
        {Qt::Key_F1, false, "F1", "F1"},
        {Qt::Key_F12, false, "F12", "F12"},
        {Qt::Key_F13, false, "Ctrl+Alt+", ""},
        {Qt::Key_1, false, "Ctrl+Alt+1", "Ctrl+Alt+1"},
        {Qt::Key_K, false, "Ctrl+Alt+K", "Ctrl+Alt+K"},
        {Qt::Key_Z, false, "Ctrl+Alt+Z", "Ctrl+Alt+Z"},
        {Qt::Key_1, true, "Ctrl+Alt+", ""}, // the keypad's digits have codes of their own
        {Qt::Key_Shift, false, "Ctrl+Alt+", ""},
        {Qt::Key_Control, false, "Ctrl+Alt+", ""},
        {Qt::Key_Space, false, "Ctrl+Alt+", ""},
        {Qt::Key_Comma, false, "Ctrl+Alt+", ""},
    };
    for (const Case& c : cases) {
        const QString down = HotKeyTextAfterKeyDown(VirtualKeyOf(c.key, c.keypad));
        EXPECT_EQ(down, QLatin1String(c.down)) << std::hex << c.key;
        // Key-up works on the text that key-down left, so the two calls are chained here as they
        // follow each other for one key press.
        EXPECT_EQ(HotKeyTextAfterKeyUp(down), QLatin1String(c.afterUp)) << std::hex << c.key;
    }
}

// The arguments are the grid's row count, the column and the row. Rows hold 8 cells, so column 3
// of row 2 is 2 * 8 + 3 = 19. The one-row grid comes after the 5 * 8 = 40 cells of the large one,
// so its column 4 is 44.
TEST(ColorPopupTest, GridCellsIndexTheTable)
{
    EXPECT_EQ(ColorTableIndex(5, 3, 2), 19);
    EXPECT_EQ(ColorTableIndex(1, 4, 0), 44);
    EXPECT_EQ(ColorTableIndex(5, 7, 4), 39);
    EXPECT_EQ(ColorTableIndex(1, 7, 0), 47);
    // A cell outside its grid gives -1. Without a column check, column 8 of row 0 would come out
    // as 8, the first cell of the next row.
    EXPECT_EQ(ColorTableIndex(5, 8, 0), -1);
    EXPECT_EQ(ColorTableIndex(5, 0, 5), -1);
    EXPECT_EQ(ColorTableIndex(1, 0, 1), -1);
    EXPECT_EQ(ColorTableIndex(5, -1, 0), -1);
}

} // namespace
