// The month renderer: its geometry checked pixel by pixel against the
// layout rules first, then the entries of a day with the overflow rule, the
// modes and what each keeps, the option reading with its picture fallbacks,
// and finally whole months against small golden images.
#include "app/look/CustomPainting.h"
#include "app/frame/ModalActive.h"
#include "app/look/SkinPalette.h"
#include "desktop/MonthRenderer.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopTestSupport.h"
#include "options/OptionValues.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QFontMetrics>
#include <QPainter>

using namespace desktoptest;

namespace {

constexpr TColor kBackground = RGBColor(60, 90, 120);
constexpr TColor kCellColor = RGBColor(0x99, 0x99, 0x99);
constexpr TColor kCaptionColor = 0x00FAFA;
constexpr TColor kHolidayColor = 0x0066FF;

QStringList englishDayNames() { return {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}; }

TFont testFont(int size, TColor color, bool bold)
{
    TFont f;
    f.Name = TestFontFamily();
    f.Size = size;
    f.Color = color;
    f.Bold = bold;
    return f;
}

// Colour cells, weights of 50 %, a 2-pixel bevel, spacing 4, shadows (5, 5)
// at 80 %, shadowed captions and records.
TMonthLook colourLook()
{
    TMonthLook look;
    look.CellColor = kCellColor;
    look.ShowWeekNumbers = true;
    look.CellSpacing = 4;
    look.CellBorder = 2;
    look.CellWeight = 127;
    look.BorderWeight = 127;
    look.DrawShadows = true;
    look.ShadowColor = clBlack;
    look.ShadowHorOffset = 5;
    look.ShadowVertOffset = 5;
    look.ShadowWeight = 204;
    look.CaptionFont = testFont(10, kCaptionColor, true);
    look.CaptionHolidayColor = kHolidayColor;
    look.CaptionShadowed = true;
    look.RecordFont = testFont(9, clWhite, false);
    look.RecordShadowed = true;
    look.WorkDays = "0111110";
    return look;
}

QImage gradientBackground(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        const QColor c(20 + 100 * y / h, 60 + 60 * y / h, 110 + 90 * y / h);
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            line[3 * x] = uchar(c.red());
            line[3 * x + 1] = uchar(c.green());
            line[3 * x + 2] = uchar(c.blue());
        }
    }
    return image;
}

TSchedulerEvent* addEntry(TSchedulerStorage& storage, const QString& caption, TDateTime start, int minutes,
                          int completion = 0)
{
    auto event = storage.CreateEvent();
    event->SetCaption(caption);
    event->SetStart(start);
    event->SetFinish(start.AddMs(int64_t(minutes) * TDateTime::MsPerMinute));
    event->SetCustomField(TCustomField::Completion, completion);
    return storage.Post(event);
}

TDateTime at(int month, int day, int hour, int minute = 0)
{
    return TDateTime::FromDateTime(2024, month, day, hour, minute);
}

// The entries of the golden months: a day with two (one completed), a day
// that overflows, a long title, the month's last day and a day of August.
void fillJuly2024(TSchedulerStorage& storage)
{
    addEntry(storage, "Dentist", at(7, 3, 14), 60);
    addEntry(storage, "Call Anna", at(7, 3, 9), 15, 100);
    for (int i = 12; i >= 1; --i) addEntry(storage, QString("Task %1").arg(i), at(7, 10, 7 + i), 30);
    addEntry(storage, "Quarterly planning meeting with the whole team", at(7, 17, 10), 120);
    addEntry(storage, "Pay rent", at(7, 31, 8), 10);
    addEntry(storage, "Holiday", at(8, 2, 0), 24 * 60);
    addEntry(storage, "Late", at(7, 24, 23, 30), 90); // also shows on the 25th
}

TMonthRenderInput july2024(const TMonthLook& look, bool sundayFirst)
{
    TMonthRenderInput in;
    in.Mode = TMonthRenderMode::Desktop;
    in.Look = look;
    in.Area = QRect(100, 40, 500, 420);
    in.ShownMonth = QDate(2024, 7, 17);
    in.HeaderText = "July, 2024";
    in.Today = QDate(2024, 7, 17);
    in.WeekStartsOnSunday = sundayFirst;
    in.DayNames = englishDayNames();
    return in;
}

// The pixels of r whose colour is exactly c.
int countColor(const QImage& image, const QRect& r, TColor c)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += PixelColor(image, x, y) == c;
    return n;
}

} // namespace

TEST(MonthLayout, GeometryAndPushBack)
{
    struct Case
    {
        QRect area;
        int f, s;
        bool weeks;
        QSize bitmap;
        TMonthGeometry want; // F, Spacing, WeekWidth, cw, ch, gw, AreaLeft, AreaTop, GridLeft, HeaderTop, DayNamesTop, GridTop, WeekLeft
    };
    const Case cases[] = {
        // cw = (500 - 51) / 7 = 64, ch = (420 - 28 - 40 - 6) / 6 = 57, gw = 472.
        {QRect(100, 40, 500, 420), 10, 4, true, {640, 480}, {10, 4, 20, 64, 57, 472, 100, 40, 127, 40, 67, 94, 100}},
        // Without week numbers: cw = (500 - 24) / 7 = 68.
        {QRect(100, 40, 500, 420), 10, 4, false, {640, 480}, {10, 4, 0, 68, 57, 500, 100, 40, 100, 40, 67, 94, 100}},
        // Past the right edge with week numbers: the grid ends exactly at 640, the
        // week column s + 3 pixels left of it.
        {QRect(300, 40, 500, 420), 10, 4, true, {640, 480}, {10, 4, 20, 64, 57, 472, 141, 40, 168, 40, 67, 94, 141}},
        // Past the right and bottom edges without week numbers.
        {QRect(300, 200, 500, 420), 10, 4, false, {640, 480}, {10, 4, 0, 68, 57, 500, 140, 64, 140, 64, 91, 118, 140}},
        // Left of and above the bitmap: left where it is.
        {QRect(-50, -30, 350, 300), 8, 0, true, {640, 480}, {8, 0, 16, 47, 43, 329, -50, -30, -31, -30, -11, 8, -50}},
        // Negative remainders truncate toward zero.
        {QRect(0, 0, 20, 30), 10, 2, true, {640, 480}, {10, 2, 20, -2, -5, -2, 0, 0, 25, 0, 25, 50, 0}},
    };
    for (const Case& c : cases) {
        const TMonthGeometry g = LayoutMonth(c.area, c.f, c.s, c.weeks, c.bitmap);
        EXPECT_EQ(g, c.want) << "area " << c.area.x() << "," << c.area.y();
        if (g.AreaLeft != c.area.left()) {
            EXPECT_EQ(g.GridLeft + g.GridWidth, c.bitmap.width());
        }
    }
    // The calendar's bottom never passes the bitmap's.
    const TMonthGeometry g = LayoutMonth(QRect(300, 200, 500, 420), 10, 4, false, {640, 480});
    const QRect last = g.DayCell(6, 5);
    EXPECT_EQ(last.top() + last.height(), 480);

    // The sample's anchoring keeps the sizes.
    TMonthGeometry sample = LayoutMonth(QRect(100, 40, 500, 420), 10, 4, true, {640, 480});
    AnchorSampleMonth(sample, 384);
    EXPECT_EQ(sample.GridLeft, 384 - (472 + 40));
    EXPECT_EQ(sample.HeaderTop, 20);
    EXPECT_EQ(sample.DayNamesTop, 20 + 4 + 23);
    EXPECT_EQ(sample.GridTop, 2 * (20 + 4 + 3) + 20);
    EXPECT_EQ(sample.CellWidth, 64);
}

TEST(MonthLayout, CalendarAreaScaledFromThePreview)
{
    struct Case
    {
        TAreaBox box;
        int monitor, preview;
        QRect want;
    };
    const Case cases[] = {
        {{110, 21, 169, 193}, 1920, 384, QRect(545, 100, 845, 965)},
        {{110, 21, 169, 193}, 1280, 384, QRect(363, 66, 563, 643)},
        {{1, 1, 40, 40}, 1366, 426, QRect(0, 0, 128, 128)},
        {{0, 0, 40, 40}, 1920, 384, QRect(-5, -5, 200, 200)},
        {{50, 30, 100, 100}, 1920, 0, QRect(49, 29, 100, 100)}, // no preview width yet: not scaled
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleCalendarArea(c.box, c.monitor, c.preview), c.want) << c.monitor;
}

class MonthPixels : public ::testing::TestWithParam<QString>
{
};

// Every cell, the header, the day names and the week numbers where the layout
// rules put them: bevel pixels on each cell's edges, the shadow in the gap to
// its right, the tint of days off, the grey of other months.
TEST_P(MonthPixels, CellsLieWhereTheLayoutPutsThem)
{
    TMonthLook look = colourLook();
    look.WorkDays = GetParam();
    QImage bitmap = SolidImage(640, 480, kBackground);
    TMonthRenderInput in = july2024(look, false);
    in.Today = QDate(2030, 1, 1);
    const TMonthRenderResult result = RenderMonthCalendar(bitmap, in);
    const TMonthGeometry& g = result.Geometry;
    ASSERT_EQ(g.GridLeft, 127);
    ASSERT_EQ(g.GridTop, 94);
    ASSERT_EQ(g.CellWidth, 64);
    ASSERT_EQ(g.CellHeight, 57);

    const int cw = 64, ch = 57, s = 4, b = 2;
    auto cellColors = [&](int t, bool other, bool tint) {
        TColor base = MixColor(kBackground, kCellColor, t);
        if (tint) base = MixColor(base, kCalendarNonWorkTint, t + ((255 - t) * 127) / 255);
        if (other) base = MixColor(base, 0xC0C0C0, t);
        const int bw = t + ((255 - t) * 127) / 255;
        return std::array<TColor, 3>{base, MixColor(base, clWhite, bw), MixColor(base, 0x4C4C4C, bw)};
    };
    const TColor gapShadow = MixColor(kBackground, clBlack, 204);

    for (int c = 0; c < 7; ++c) {
        const bool dayOff = look.WorkDays[(c + 1) % 7] == '0'; // Monday first
        for (int r = 0; r < 6; ++r) {
            const int left = 127 + c * (cw + s), top = 94 + r * (ch + s);
            const QDate date = QDate(2024, 7, 1).addDays(c + 7 * r);
            const bool other = date.month() != 7;
            const auto [base, light, dark] = cellColors(other ? 191 : 127, other, dayOff);
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            EXPECT_EQ(PixelColor(bitmap, left, top + ch / 2), light);
            EXPECT_EQ(PixelColor(bitmap, left + cw / 2, top), light);
            EXPECT_EQ(PixelColor(bitmap, left + b - 1, top + ch / 2), light);
            EXPECT_EQ(PixelColor(bitmap, left + cw - 1, top + ch / 2), dark);
            EXPECT_EQ(PixelColor(bitmap, left + cw / 2, top + ch - 1), dark);
            EXPECT_EQ(PixelColor(bitmap, left + cw - 1 - b, top + ch - 1 - b), base);
            EXPECT_EQ(PixelColor(bitmap, left + cw, top + ch / 2), gapShadow);
        }
        // The day-name cell of the column, tinted like the column.
        const auto [base, light, dark] = cellColors(127, false, dayOff);
        const int left = 127 + c * (cw + s);
        EXPECT_EQ(PixelColor(bitmap, left, 67 + 10), light) << "day name " << c;
        EXPECT_EQ(PixelColor(bitmap, left + cw - 1, 67 + 10), dark) << "day name " << c;
    }
    // Week-number cells: 20 wide at the area's left.
    for (int r = 0; r < 6; ++r) {
        const auto [base, light, dark] = cellColors(127, false, false);
        // Below the number, which may reach the cell's sides.
        EXPECT_EQ(PixelColor(bitmap, 100, 94 + r * 61 + 50), light) << "week " << r;
        EXPECT_EQ(PixelColor(bitmap, 119, 94 + r * 61 + 50), dark) << "week " << r;
    }
    // The header spans the grid, 20 high; its ends are clear of the arrows.
    const auto [base, light, dark] = cellColors(127, false, false);
    EXPECT_EQ(PixelColor(bitmap, 127, 50), light);
    EXPECT_EQ(PixelColor(bitmap, 598, 50), dark);
    EXPECT_EQ(PixelColor(bitmap, 126, 41), kBackground);
    // Nothing beyond the calendar and its shadows.
    EXPECT_EQ(PixelColor(bitmap, 50, 200), kBackground);
    EXPECT_EQ(PixelColor(bitmap, 620, 470), kBackground);
    EXPECT_EQ(PixelColor(bitmap, 300, 465), kBackground);

    // Day numbers: the holiday colour on days off, the grey in other months.
    const QRect saturday13(127 + 5 * 68 + 4, 94 + 61 + 2, 56, 16);
    const QRect sunday14(127 + 6 * 68 + 4, 94 + 61 + 2, 56, 16);
    const QRect sundayAug4(127 + 6 * 68 + 4, 94 + 4 * 61 + 2, 56, 16);
    const QRect monday8(127 + 4, 94 + 61 + 2, 56, 16);
    if (look.WorkDays == "0111110") {
        EXPECT_GT(countColor(bitmap, saturday13, kHolidayColor), 0);
        EXPECT_EQ(countColor(bitmap, saturday13, kCaptionColor), 0);
        EXPECT_GT(countColor(bitmap, sunday14, kHolidayColor), 0);
    } else {
        EXPECT_GT(countColor(bitmap, saturday13, kCaptionColor), 0);
        EXPECT_EQ(countColor(bitmap, saturday13, kHolidayColor), 0);
    }
    EXPECT_GT(countColor(bitmap, sundayAug4, 0xC0C0C0), 0);
    EXPECT_EQ(countColor(bitmap, sundayAug4, kHolidayColor), 0);
    EXPECT_GT(countColor(bitmap, monday8, kCaptionColor), 0);
}

INSTANTIATE_TEST_SUITE_P(WorkDays, MonthPixels, ::testing::Values(QString("1111111"), QString("0111110")));

TEST(MonthRenderer, TodaysFrameAndNoShadowsWithSkinCells)
{
    QImage bitmap = SolidImage(640, 480, kBackground);
    TMonthRenderInput in = july2024(colourLook(), false);
    in.Look.WorkDays = "1111111";
    RenderMonthCalendar(bitmap, in);
    // 17 July 2024 is cell (2, 2): left 263, top 216. The gap pixel left of it
    // carries the shadow of the cell before (second ring), then the frame.
    const TColor gap = MixColor(kBackground, clBlack, 221);
    EXPECT_EQ(PixelColor(bitmap, 262, 216 + 28), MixColor(gap, kCalendarTodayFrameColor, 42));
    // Six pixels right of it lies the next cell's light left band (18 July),
    // at the frame's weakest.
    const TColor nextBase = MixColor(kBackground, kCellColor, 127);
    const TColor nextLight = MixColor(nextBase, clWhite, 127 + ((255 - 127) * 127) / 255);
    EXPECT_EQ(PixelColor(bitmap, 263 + 64 + 5, 216 + 28), MixColor(nextLight, kCalendarTodayFrameColor, 252));
    EXPECT_EQ(PixelColor(bitmap, 263 + 64 + 6, 216 + 28), nextBase); // beyond the frame and the band

    // Skin cells never get shadows, whatever the option says.
    TMonthRenderInput skin = july2024(colourLook(), false);
    skin.Look.SkinMode = true;
    skin.Look.SkinElement = nullptr;
    QImage skinBitmap = SolidImage(640, 480, kBackground);
    RenderMonthCalendar(skinBitmap, skin);
    skin.Look.DrawShadows = false;
    QImage noShadow = SolidImage(640, 480, kBackground);
    RenderMonthCalendar(noShadow, skin);
    EXPECT_EQ(skinBitmap, noShadow);
}

TEST(MonthRenderer, TooSmallAreaDrawsNoCells)
{
    QImage bitmap = SolidImage(200, 200, kBackground);
    TMonthRenderInput in = july2024(colourLook(), false);
    in.Area = QRect(10, 10, 40, 40); // cell width and height below zero
    const TMonthRenderResult result = RenderMonthCalendar(bitmap, in);
    EXPECT_LT(result.Geometry.CellWidth, 0);
    // Only the header (positive width) may be drawn; no day cell.
    const TMonthGeometry& g = result.Geometry;
    EXPECT_EQ(PixelColor(bitmap, 150, 150), kBackground);
    EXPECT_EQ(PixelColor(bitmap, 10, g.GridTop + 5), kBackground);
}

namespace {

// A day's entries drawn into a cell's text rectangle on a blank image.
struct EntriesCanvas
{
    QImage image = SolidImage(200, 200, clBlack);
    TDayEntriesResult draw(const TSchedulerStorage& storage, const QRect& r, const TMonthLook& look,
                           QDate day = QDate(2024, 7, 10))
    {
        QPainter canvas(&image);
        return DrawDayEntries(canvas, r, storage, day, look, false);
    }
};

int recordHeight(const TMonthLook& look) { return QFontMetrics(CalendarQFont(look.RecordFont)).height(); }

} // namespace

TEST(DayEntries, OverflowRuleAndMarker)
{
    TMonthLook look = colourLook();
    look.RecordShadowed = false;
    const int th = recordHeight(look);
    ASSERT_GT(th, 10);
    struct Case
    {
        int entries, height;
        int drawn;
        bool overflow;
    };
    const Case cases[] = {
        {3, 3 * th + 9, 3, false}, // the last may use the 10 reserved pixels
        {4, 3 * th + 9, 2, true},  // the third is not the last: it needs th + 10
        {4, 3 * th + 10, 3, true},
        {2, 2 * th, 2, false},     // a last entry that fits exactly
        {2, 2 * th - 1, 1, true},
        {1, th - 1, 0, true},      // not even one fits: only the marker
        {0, 50, 0, false},
    };
    for (const Case& c : cases) {
        TSchedulerStorage storage(Qt::Monday);
        for (int i = 0; i < c.entries; ++i) addEntry(storage, QString("Entry %1").arg(i), at(7, 10, 8 + i), 30);
        EntriesCanvas canvas;
        const QRect r(20, 30, 120, c.height);
        const TDayEntriesResult result = canvas.draw(storage, r, look);
        EXPECT_EQ(result.Drawn, c.drawn) << c.entries << " entries in " << c.height;
        EXPECT_EQ(result.Overflow, c.overflow) << c.entries << " entries in " << c.height;
        // The marker's first row: 9 pixels ending 7 before the right edge,
        // 2 below the top of the rectangle's bottom 10 pixels.
        const int right = r.left() + r.width(), y0 = r.top() + r.height() - 10 + 2;
        EXPECT_EQ(PixelColor(canvas.image, right - 11, y0) == clWhite && PixelColor(canvas.image, right - 16, y0) == clBlack,
                  c.overflow)
            << c.entries << " entries in " << c.height;
    }
}

TEST(DayEntries, SortedFittedStruckOutAndFiltered)
{
    TMonthLook look = colourLook();
    TSchedulerStorage storage(Qt::Monday);
    addEntry(storage, "Late meeting with a very long title that cannot fit", at(7, 10, 18), 30);
    addEntry(storage, "Done", at(7, 10, 9), 30, 100);
    addEntry(storage, "Lunch", at(7, 10, 12), 60);
    addEntry(storage, "Yesterday", at(7, 9, 10), 30);
    addEntry(storage, "Ended at midnight", at(7, 9, 23), 60); // ends exactly at the first midnight
    const QRect r(10, 10, 90, 150);

    EntriesCanvas drawn;
    EXPECT_EQ(drawn.draw(storage, r, look).Drawn, 3);

    // The same lines drawn by hand: by start, fitted with "...", the completed
    // one struck out, each with its shadow.
    QImage expected = SolidImage(200, 200, clBlack);
    {
        QPainter canvas(&expected);
        QFont font = CalendarQFont(look.RecordFont);
        const QFontMetrics fm(font);
        const int th = fm.height();
        struct Line
        {
            QString text;
            bool struck;
        };
        const Line lines[] = {{"Done", true}, {"Lunch", false}, {FitTextWithEllipsis("Late meeting with a very long title that cannot fit", fm, 90), false}};
        int top = 10;
        for (const Line& line : lines) {
            font.setStrikeOut(line.struck);
            canvas.setFont(font);
            DrawCalendarTextTopLeft(canvas, QRect(10, top, 90, 160 - top), line.text, clWhite, true);
            top += th;
        }
    }
    EXPECT_EQ(drawn.image, expected);
    EXPECT_TRUE(FitTextWithEllipsis("Late meeting with a very long title that cannot fit",
                                    QFontMetrics(CalendarQFont(look.RecordFont)), 90)
                    .endsWith("..."));
    // Nothing of a title runs past the rectangle's right edge.
    EXPECT_EQ(countColor(drawn.image, QRect(100, 0, 100, 200), clWhite), 0);

    // Hidden completed entries: the storage's filter drops them.
    storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });
    EntriesCanvas filtered;
    EXPECT_EQ(filtered.draw(storage, r, look).Drawn, 2);
}

TEST(DayEntries, TitleOfTwoMegabytesIsCutLikeItsBeginning)
{
    // A 2 MB title (with a surrogate pair in each block) is drawn at once and
    // exactly as a title of its first few hundred characters would be.
    TMonthLook look = colourLook();
    QString huge;
    const QString block = QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("Quarterly review ");
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20)) huge += block;
    const QRect r(10, 10, 150, 60);

    TSchedulerStorage storage(Qt::Monday);
    addEntry(storage, huge, at(7, 10, 9), 30);
    EntriesCanvas drawn;
    EXPECT_EQ(drawn.draw(storage, r, look).Drawn, 1);

    TSchedulerStorage shortStorage(Qt::Monday);
    addEntry(shortStorage, huge.left(400), at(7, 10, 9), 30);
    EntriesCanvas expected;
    EXPECT_EQ(expected.draw(shortStorage, r, look).Drawn, 1);
    EXPECT_EQ(drawn.image, expected.image);
    EXPECT_GT(countColor(drawn.image, r, clWhite), 0);
}

TEST(MonthRenderer, PreviewDrawsNoEntriesNoArrows)
{
    TSchedulerStorage storage(Qt::Monday);
    fillJuly2024(storage);
    TMonthRenderInput in = july2024(colourLook(), false);

    in.Mode = TMonthRenderMode::Preview;
    in.Storage = &storage;
    QImage preview = gradientBackground(640, 480);
    const TMonthRenderResult previewResult = RenderMonthCalendar(preview, in);
    EXPECT_EQ(previewResult.Arrows, TMonthArrowRects{});

    // The desktop rendering without entries differs only where the arrows are.
    in.Mode = TMonthRenderMode::Desktop;
    in.Storage = nullptr;
    QImage desktop = gradientBackground(640, 480);
    const TMonthRenderResult desktopResult = RenderMonthCalendar(desktop, in);
    EXPECT_EQ(desktopResult.Arrows.PrevYearRect, (TScreenRect{127, 40, 157, 60}));
    EXPECT_EQ(desktopResult.Arrows.NextYearRect, (TScreenRect{569, 40, 599, 60}));
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool arrows = y >= 40 && y < 62 && (x < 190 || x > 535);
            if (!arrows) {
                ASSERT_EQ(PixelColor(preview, x, y), PixelColor(desktop, x, y)) << x << "," << y;
            }
        }
    EXPECT_NE(preview, desktop);

    // With the storage the desktop shows the entries.
    in.Storage = &storage;
    QImage withEntries = gradientBackground(640, 480);
    RenderMonthCalendar(withEntries, in);
    EXPECT_NE(withEntries, desktop);
}

namespace {

// Options, monitors and a desktop calendar of the test's own for
// RenderDesktopCalendar.
class DesktopRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calendar.Shown.Year = 2024, calendar.Shown.Month = 7, calendar.Shown.Day = 17;
        calendar.Shown.WeekStartsOnSunday = false;
        calendar.Shown.DayNames = englishDayNames();
        monitorList.List = {monitor(QRect(0, 0, 1920, 1080), true)};
        calendar.MonitorList = &monitorList;

        values.ChooseCellMode(2);
        values.CaptionFont.Name = TestFontFamily();
        values.RecordFont.Name = TestFontFamily();
        values.CalendarAreaPB.SetBounds(110, 21, 169, 193);
        values.CacheOptionValues();
    }

    static MonitorInfo monitor(QRect geometry, bool primary) { return {geometry, geometry, primary, "test"}; }

    // The view built from the values (where a missing picture is reported),
    // then the drawing, which reports nothing.
    void render(QImage& bitmap, TMonthRenderMode mode, bool fromDialog)
    {
        const TDesktopCalendarView view = DesktopCalendarView(values, fromDialog, 384);
        const qsizetype boxesBefore = boxes.Shown().size();
        RenderDesktopCalendar(bitmap, mode, view, calendar, nullptr);
        EXPECT_EQ(boxes.Shown().size(), boxesBefore);
    }

    testsupport::ScopedTestHome home;
    ScopedClock clock{TDateTime::FromDateTime(2024, 7, 17, 12, 0)};
    MessageAnswerer boxes;
    TOptionValues values;
    desktoptest::FakeMonitorList monitorList;
    QList<MonitorInfo>& monitors = monitorList.List;
    TDesktopCalendar calendar;
};

} // namespace

TEST_F(DesktopRendering, SecondaryMonitorGeometryInScreenCoordinates)
{
    monitors = {monitor(QRect(0, 0, 1920, 1080), true), monitor(QRect(-1280, 0, 1280, 1024), false)};
    values.ChooseMonitor(false);
    values.CacheOptionValues();
    QImage bitmap = SolidImage(1280, 1024, kBackground);
    render(bitmap, TMonthRenderMode::Desktop, false);

    // k = 1280 / 384: area (363, 66) 563 x 643; f = 10, s = 1 with week
    // numbers: cw = 533 / 7 = 76, ch = 590 / 6 = 98, grid at (387, 114).
    EXPECT_EQ(calendar.Grid, (TDesktopGridGeometry{114, 387 - 1280, 98, 76, 1}));
    EXPECT_EQ(calendar.Arrows.PrevYearRect, (TScreenRect{387 - 1280, 66, 417 - 1280, 86}));
    const int right = 387 + 7 * 76 + 6;
    EXPECT_EQ(calendar.Arrows.NextYearRect, (TScreenRect{right - 30 - 1280, 66, right - 1280, 86}));
    EXPECT_EQ(HitTestCalendarCell(calendar.Grid, 387 - 1280, 114), std::make_pair(0, 0));
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // Preview and sample drawings leave the kept geometry alone.
    const TDesktopGridGeometry kept = calendar.Grid;
    const TMonthArrowRects keptArrows = calendar.Arrows;
    QImage other = SolidImage(1280, 1024, kBackground);
    render(other, TMonthRenderMode::Preview, true);
    QImage small = SolidImage(384, 240, kBackground);
    render(small, TMonthRenderMode::Sample, true);
    EXPECT_EQ(calendar.Grid, kept);
    EXPECT_EQ(calendar.Arrows, keptArrows);
}

TEST_F(DesktopRendering, OneMonitorIgnoresTheSecondaryChoice)
{
    values.ChooseMonitor(false);
    values.CacheOptionValues();
    QImage bitmap = SolidImage(1920, 1080, kBackground);
    render(bitmap, TMonthRenderMode::Desktop, false);
    // k = 5: area (545, 100) 845 x 965; cw = (845 - 30) / 7 = 116, ch = (965 - 53) / 6 = 152.
    EXPECT_EQ(calendar.Grid, (TDesktopGridGeometry{148, 569, 152, 116, 1}));
}

TEST_F(DesktopRendering, PrimaryMonitorAwayFromTheRootCornerKeepsClicksOnTheCells)
{
    // X11 lists monitors from the root window's corner: here the secondary
    // stands left of the primary, which begins at x = 1280.
    monitors = {monitor(QRect(1280, 0, 1920, 1080), true), monitor(QRect(0, 0, 1280, 1024), false)};
    QImage bitmap = SolidImage(1920, 1080, kBackground);
    render(bitmap, TMonthRenderMode::Desktop, false);
    EXPECT_EQ(calendar.Grid, (TDesktopGridGeometry{148, 569 + 1280, 152, 116, 1}));
    EXPECT_EQ(HitTestCalendarCell(calendar.Grid, 569 + 1280, 148), std::make_pair(0, 0));
    EXPECT_EQ(calendar.Arrows.PrevYearRect.Left, 569 + 1280);
}

TEST_F(DesktopRendering, MissingCellPictureFallsBackToColourCells)
{
    struct Case
    {
        QString path;
        bool fromDialog;
    };
    for (const Case& c : {Case{home.path("gone/cell.png"), true}, Case{QString(), false}}) {
        values.ChooseCellMode(1);
        values.CellPicturePath = c.path;
        values.CacheOptionValues();
        QImage bitmap = SolidImage(640, 400, kBackground);
        const qsizetype before = boxes.Shown().size();
        render(bitmap, TMonthRenderMode::Preview, c.fromDialog);

        ASSERT_EQ(boxes.Shown().size(), before + 1);
        const MessageAnswerer::Record& box = boxes.Shown().back();
        EXPECT_EQ(box.text, "File not found. (" + c.path + ")");
        EXPECT_EQ(box.caption, "Morvanta");
        EXPECT_EQ(box.icon, TMsgIcon::Warning);
        EXPECT_FALSE(ModalActive());
        EXPECT_TRUE(values.CellMode == cmCellColor);
        EXPECT_EQ(values.CalendarSettings.CellMode, 2);
        // Saved at once while the options window is hidden.
        TOptionValues reloaded;
        reloaded.LoadOptions();
        EXPECT_EQ(reloaded.CellMode, 2);

        // The cells were drawn in the cell colour.
        QImage colour = SolidImage(640, 400, kBackground);
        render(colour, TMonthRenderMode::Preview, c.fromDialog);
        EXPECT_EQ(bitmap, colour);
        EXPECT_EQ(boxes.Shown().size(), before + 1);
    }
}

TEST_F(DesktopRendering, CellPictureLoadedOrItsErrorShown)
{
    // A readable picture: picture cells, the picture at 24 bits.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(250, 10, 10));
    const QString good = home.path("cell.png");
    ASSERT_TRUE(picture.save(good));
    values.ChooseCellMode(1);
    values.CellPicturePath = good;
    values.CacheOptionValues();
    const TMonthLook look = ReadMonthLook(values, false);
    EXPECT_FALSE(look.SkinMode);
    ASSERT_FALSE(look.CellPicture.isNull());
    EXPECT_EQ(look.CellPicture.format(), QImage::Format_RGB888);
    EXPECT_EQ(MakeCellImage(look, 64, 57).pixel(10, 10), qRgb(250, 10, 10));
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // A damaged file: the error is shown, the cells take the colour, the
    // choice of picture cells stays.
    const QString bad = home.path("bad.png");
    ASSERT_TRUE(testsupport::writeFile(bad, "not a picture at all"));
    values.CellPicturePath = bad;
    values.CacheOptionValues();
    QImage bitmap = SolidImage(640, 400, kBackground);
    render(bitmap, TMonthRenderMode::Preview, false);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_FALSE(ModalActive());
    EXPECT_EQ(values.CalendarSettings.CellMode, 1);
    EXPECT_TRUE(values.CellMode == cmCellImage);
    values.ChooseCellMode(2);
    values.CacheOptionValues();
    QImage colour = SolidImage(640, 400, kBackground);
    render(colour, TMonthRenderMode::Preview, false);
    EXPECT_EQ(bitmap, colour);
}

TEST_F(DesktopRendering, CellSkinNames)
{
    LookAndFeelController().SkinName = "Office2007Silver";
    struct Case
    {
        int index;
        QString name;
    };
    const Case cases[] = {{0, "Office2007Silver"}, {1, values.CellSkin.Items().value(1)}, {999, "iMaginary"},
                          {-1, "iMaginary"}};
    for (const Case& c : cases) {
        values.CalendarSettings.CellSkin = c.index;
        EXPECT_EQ(CellSkinName(values, false), c.name) << c.index;
    }
    values.CellSkin = 2;
    EXPECT_EQ(CellSkinName(values, true), values.CellSkin.Items().value(2));
    LookAndFeelController().SkinName = DefaultSkinName;

    // Skin cells: the element over a transparent white backdrop; no element,
    // no skin mode.
    values.ChooseCellMode(0);
    values.CellSkin = 0;
    const TMonthLook skin = ReadMonthLook(values, true);
    ASSERT_TRUE(skin.SkinMode);
    const QImage element = MakeCellImage(skin, 40, 20);
    EXPECT_EQ(element.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(element.pixel(20, 10)), 255);
    values.CellSkin.SetItems(QStringList(values.CellSkin.Items()) << "No Such Skin");
    values.CellSkin = int(values.CellSkin.Items().size() - 1);
    EXPECT_FALSE(ReadMonthLook(values, true).SkinMode);
}

TEST_F(DesktopRendering, DialogValuesAndFontSizeText)
{
    values.CaptionFont.SizeText = "big";
    values.CellTransparency = 50;
    values.CacheOptionValues();
    const TMonthLook dialog = ReadMonthLook(values, true);
    EXPECT_EQ(dialog.CaptionFont.Size, 10);
    EXPECT_EQ(dialog.CellWeight, 128);
    const TMonthLook saved = ReadMonthLook(values, false);
    EXPECT_EQ(saved.CellWeight, 127);
    values.CaptionFont.SizeText = "14";
    EXPECT_EQ(ReadMonthLook(values, true).CaptionFont.Size, 14);
    EXPECT_FALSE(ReadMonthLook(values, true).CaptionFont.StrikeOut);
    EXPECT_EQ(CalendarQFont(ReadMonthLook(values, true).CaptionFont).pixelSize(), 19);
}

// --- Golden months ----------------------------------------------------------------

TEST(MonthGolden, MondayFirstWithWeekNumbers)
{
    TSchedulerStorage storage(Qt::Monday);
    fillJuly2024(storage);
    TMonthRenderInput in = july2024(colourLook(), false);
    in.Storage = &storage;
    QImage bitmap = gradientBackground(640, 480);
    RenderMonthCalendar(bitmap, in);
    ExpectMatchesGolden(bitmap, "month-monday-weeks");
}

// Cells that touch (no spacing, no bevel) and are lower than the caption
// font: each day number and week number runs past its cell's bottom, and its
// shadow copy reaches one pixel further, onto the next cell, which covers it.
TEST(MonthGolden, TouchingCellsKeepTheirTexts)
{
    TSchedulerStorage storage(Qt::Monday);
    fillJuly2024(storage);
    TMonthLook look = colourLook();
    look.CellSpacing = 0;
    look.CellBorder = 0;
    TMonthRenderInput in = july2024(look, false);
    in.Area = QRect(100, 40, 500, 106); // cells 10 pixels high
    in.Storage = &storage;
    QImage bitmap = gradientBackground(640, 200);
    RenderMonthCalendar(bitmap, in);
    ExpectMatchesGolden(bitmap, "month-touching-cells");
}

TEST(MonthGolden, SundayFirstWithoutWeekNumbersOnPictureCells)
{
    TSchedulerStorage storage(Qt::Sunday);
    fillJuly2024(storage);
    TMonthLook look = colourLook();
    look.ShowWeekNumbers = false;
    look.CellSpacing = 6;
    look.CellBorder = 1;
    look.CaptionShadowed = false;
    look.WorkDays = "0111111";
    QImage picture(48, 32, QImage::Format_RGB888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) picture.setPixelColor(x, y, QColor(5 * x, 8 * y, 120));
    look.CellPicture = picture;
    TMonthRenderInput in = july2024(look, true);
    in.Area = QRect(20, 20, 600, 440);
    in.DayNames = englishDayNames();
    in.Storage = &storage;
    QImage bitmap = gradientBackground(640, 480);
    RenderMonthCalendar(bitmap, in);
    ExpectMatchesGolden(bitmap, "month-sunday-picture");
}

TEST(MonthGolden, SkinCellsPushedAgainstTheEdges)
{
    TSchedulerStorage storage(Qt::Monday);
    fillJuly2024(storage);
    TMonthLook look = colourLook();
    look.SkinElement = GetSkinElement(DefaultSkinName, "Common", "Button");
    ASSERT_NE(look.SkinElement, nullptr);
    look.SkinMode = true;
    look.CaptionFont = testFont(12, clBlack, false);
    look.RecordFont = testFont(8, RGBColor(30, 30, 30), false);
    look.CaptionShadowed = false;
    look.RecordShadowed = false;
    TMonthRenderInput in = july2024(look, false);
    in.Area = QRect(300, 150, 480, 400); // past the right and bottom edges
    in.Storage = &storage;
    QImage bitmap = gradientBackground(640, 480);
    RenderMonthCalendar(bitmap, in);
    ExpectMatchesGolden(bitmap, "month-skin-edges");
}

TEST(MonthGolden, SampleOnTheSmallPreview)
{
    TMonthRenderInput in = july2024(colourLook(), false);
    in.Mode = TMonthRenderMode::Sample;
    in.HeaderText = "Sample Cells";
    in.SampleRecordText = "Cell text that is far too long";
    QImage bitmap = gradientBackground(384, 240);
    const TMonthRenderResult result = RenderMonthCalendar(bitmap, in);
    // The calendar is wider than the preview: its left part is cut off and the
    // header text is centred on the part that shows.
    EXPECT_LT(384 - (result.Geometry.GridWidth + 40), 0);
    ExpectMatchesGolden(bitmap, "sample-preview");
}

