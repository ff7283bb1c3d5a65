// The desktop month: paging and its normalisation, the dates of the 42 cells,
// the week numbers beside the rows, hit testing of cells and arrows, the
// month change with its wallpaper rebuild, the locale's week and the
// transparency weights.
#include "desktop/DesktopMonth.h"
#include "desktop/MonthLook.h"
#include "platform/core/CalendarNames.h"
#include "desktop/DesktopTestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// A desktop calendar of the test's own, and the default locale put back.
class DesktopMonthState : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TDesktopCalendar calendar;
    TDesktopMonthState& shown = calendar.Shown;
};

} // namespace

TEST_F(DesktopMonthState, PagingNormalisesMonthAndYear)
{
    struct Case
    {
        int year, month, step; // step: -1/+1 month, -12/+12 year
        int wantYear, wantMonth;
    };
    const Case cases[] = {
        {2017, 1, -1, 2016, 12}, {2016, 12, 1, 2017, 1}, {2016, 6, 1, 2016, 7},
        {2016, 6, -12, 2015, 6}, {2016, 6, 12, 2017, 6}, {2016, 1, 12, 2017, 1},
    };
    for (const Case& c : cases) {
        shown.Year = uint16_t(c.year);
        shown.Month = uint16_t(c.month);
        shown.Day = 17;
        if (c.step == 12 || c.step == -12)
            shown.Year = uint16_t(shown.Year + c.step / 12);
        else
            shown.Month = uint16_t(shown.Month + c.step);
        shown.Normalize();
        EXPECT_EQ(shown.Year, c.wantYear) << c.year << "-" << c.month << " step " << c.step;
        EXPECT_EQ(shown.Month, c.wantMonth) << c.year << "-" << c.month << " step " << c.step;
        EXPECT_EQ(shown.Day, 1);
    }
}

TEST_F(DesktopMonthState, CellDatesFollowTheWeekStart)
{
    struct Case
    {
        int year, month;
        bool sundayFirst;
        QDate cell00;
    };
    const Case cases[] = {
        {2024, 9, true, QDate(2024, 9, 1)},    // the 1st is a Sunday
        {2024, 9, false, QDate(2024, 8, 26)},  // the Monday six days earlier
        {2024, 7, false, QDate(2024, 7, 1)},   // a Monday
        {2024, 7, true, QDate(2024, 6, 30)},
        {2015, 2, true, QDate(2015, 2, 1)},    // 28 days from the first column: rows 4 and 5 all March
        {2017, 12, false, QDate(2017, 11, 27)}, // a Friday the 1st
    };
    for (const Case& c : cases) {
        shown.Year = uint16_t(c.year);
        shown.Month = uint16_t(c.month);
        shown.WeekStartsOnSunday = c.sundayFirst;
        EXPECT_EQ(shown.CellDate(0, 0).Date(), c.cell00) << c.year << "-" << c.month << " " << c.sundayFirst;
        // The cells run on day by day and always hold the whole month.
        const QDate first(c.year, c.month, 1);
        bool sawFirst = false, sawLast = false;
        for (int n = 0; n < 42; ++n) {
            const QDate d = shown.CellDate(n % 7, n / 7).Date();
            EXPECT_EQ(d, c.cell00.addDays(n));
            sawFirst |= d == first;
            sawLast |= d == QDate(c.year, c.month, first.daysInMonth());
        }
        EXPECT_TRUE(sawFirst && sawLast);
        EXPECT_TRUE(shown.CellDate(3, 2).IsMidnight());
    }
    shown.Year = 2015, shown.Month = 2, shown.WeekStartsOnSunday = true;
    EXPECT_EQ(shown.CellDate(6, 3).Date(), QDate(2015, 2, 28));
    EXPECT_EQ(shown.CellDate(0, 4).Date(), QDate(2015, 3, 1));
}

TEST(DesktopWeekNumbers, RowsOfTheExampleMonths)
{
    struct Case
    {
        int year, month;
        bool sundayFirst;
        std::vector<int> weeks;
    };
    const Case cases[] = {
        {2015, 1, true, {53, 1, 2, 3, 4, 5}},
        {2015, 12, true, {48, 49, 50, 51, 52, 1}},
        {2015, 1, false, {1, 2, 3, 4, 5, 6}},
        {2017, 1, false, {52, 1, 2, 3, 4, 5}},
        {2017, 1, true, {1, 2, 3, 4, 5, 6}}, // the row ending Saturday 7 January 2017 is week 1
        {2014, 12, false, {49, 50, 51, 52, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> weeks;
        for (int r = 0; r < 6; ++r) {
            const QDate last = GridCellDate(QDate(c.year, c.month, 1), 6, r, c.sundayFirst);
            weeks.push_back(RowWeekNumber(last, c.sundayFirst));
        }
        EXPECT_EQ(weeks, c.weeks) << c.year << "-" << c.month << " sunday first " << c.sundayFirst;
    }
    // Single rows named by the examples.
    EXPECT_EQ(RowWeekNumber(QDate(2015, 1, 3), true), 53);  // Sun 28 Dec 2014 .. Sat 3 Jan 2015
    EXPECT_EQ(RowWeekNumber(QDate(2015, 1, 10), true), 1);
    EXPECT_EQ(RowWeekNumber(QDate(2017, 1, 7), true), 1);
    EXPECT_EQ(RowWeekNumber(QDate(2015, 1, 4), false), 1);  // Mon 29 Dec 2014 .. Sun 4 Jan 2015
    // 1 January on a Wednesday opens week 1; on a Thursday it closes the old year's last week.
    EXPECT_EQ(RowWeekNumber(QDate(2014, 1, 4), true), 1);
    EXPECT_EQ(RowWeekNumber(QDate(2016, 1, 2), true), 52);
}

TEST(DesktopHitTest, CellsEdgesAndGaps)
{
    const TDesktopGridGeometry g{0, 0, 50, 100, 10}; // top, left, height, width, spacing
    struct Case
    {
        int x, column;
    };
    const Case columns[] = {{-1, -1}, {0, 0}, {100, 0}, {105, -1}, {109, -1}, {110, 1}, {210, 1},
                            {660, 6}, {760, 6}, {761, -1}, {2000, -1}};
    for (const Case& c : columns) EXPECT_EQ(HitTestCalendarCell(g, c.x, 20).first, c.column) << "x " << c.x;
    const Case rows[] = {{-1, -1}, {0, 0}, {50, 0}, {51, -1}, {60, 1}, {300, 5}, {350, 5}, {351, -1}};
    for (const Case& c : rows) EXPECT_EQ(HitTestCalendarCell(g, 20, c.x).second, c.column) << "y " << c.x;
    // Column and row are found independently.
    EXPECT_EQ(HitTestCalendarCell(g, 105, 20), std::make_pair(-1, 0));

    // Without spacing a shared edge belongs to the left or upper cell.
    const TDesktopGridGeometry tight{200, 300, 40, 60, 0};
    EXPECT_EQ(HitTestCalendarCell(tight, 360, 240), std::make_pair(0, 0));
    EXPECT_EQ(HitTestCalendarCell(tight, 361, 241), std::make_pair(1, 1));
    EXPECT_EQ(HitTestCalendarCell(tight, 720, 440), std::make_pair(6, 5));
    EXPECT_EQ(HitTestCalendarCell(tight, 721, 441), std::make_pair(-1, -1));
    EXPECT_EQ(HitTestCalendarCell(tight, 299, 199), std::make_pair(-1, -1));
}

TEST(DesktopHitTest, ArrowsInTheirOrderWithBothBounds)
{
    // A header at (100, 50), 472 x 20: v = 130, o = 542.
    const TMonthArrowRects rects{{100, 50, 130, 70}, {130, 50, 160, 70}, {542, 50, 572, 70}, {512, 50, 542, 70}};
    struct Case
    {
        int x, y;
        TMonthArrow arrow;
    };
    const Case cases[] = {
        {100, 50, TMonthArrow::PrevYear},  {130, 60, TMonthArrow::PrevYear}, // shared edge: tested first
        {131, 60, TMonthArrow::PrevMonth}, {160, 70, TMonthArrow::PrevMonth}, {161, 60, TMonthArrow::None},
        {99, 60, TMonthArrow::None},       {120, 49, TMonthArrow::None},      {120, 71, TMonthArrow::None},
        {511, 60, TMonthArrow::None},      {512, 60, TMonthArrow::NextMonth}, {541, 60, TMonthArrow::NextMonth},
        {542, 60, TMonthArrow::NextYear},  {572, 70, TMonthArrow::NextYear},  {573, 60, TMonthArrow::None},
        {300, 60, TMonthArrow::None},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTestMonthArrow(rects, c.x, c.y), c.arrow) << c.x << "," << c.y;
}

TEST_F(DesktopMonthState, SetMonthRebuildsOnlyForAnotherMonth)
{
    desktoptest::FakeDesktopWallpaper wallpaper;
    wallpaper.Path = QStringLiteral("/pictures/sea.jpg");
    calendar.Wallpaper = &wallpaper;
    shown.Year = 2024, shown.Month = 7, shown.Day = 17;

    calendar.SetMonth(TDateTime::FromDateTime(2024, 7, 31, 23, 0));
    EXPECT_TRUE(wallpaper.Builds.empty());
    EXPECT_EQ(shown.Day, 17);

    calendar.SetMonth(TDateTime::FromDate(2023, 7, 9));
    ASSERT_EQ(wallpaper.Builds.size(), 1u);
    EXPECT_EQ(shown.Year, 2023);
    EXPECT_EQ(shown.Month, 7);
    EXPECT_EQ(shown.Day, 1);
    EXPECT_EQ(wallpaper.Builds[0].path, "/pictures/sea.jpg");
    EXPECT_TRUE(wallpaper.Builds[0].drawCalendar);
    EXPECT_FALSE(wallpaper.Builds[0].repeatWhenNoPicture);
    EXPECT_EQ(wallpaper.PathRequests, std::vector<bool>{false});

    // Without the wallpaper pipeline the month still changes.
    calendar.Wallpaper = nullptr;
    calendar.SetMonth(TDateTime::FromDate(2025, 2, 9));
    EXPECT_EQ(shown.Month, 2);
    EXPECT_EQ(shown.Year, 2025);
}

TEST_F(DesktopMonthState, LocaleWeekStartAndDayNames)
{
    struct Case
    {
        QLocale locale;
        bool sundayFirst;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), false},
        {QLocale(QLocale::English, QLocale::UnitedStates), true},
        {QLocale(QLocale::Arabic, QLocale::Egypt), true}, // Saturday: the Sunday layout
        {QLocale(QLocale::Russian, QLocale::Russia), false},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        shown.LoadLocaleWeek();
        EXPECT_EQ(shown.WeekStartsOnSunday, c.sundayFirst) << c.locale.name().toStdString();
        ASSERT_EQ(shown.DayNames.size(), 7);
        // Monday first; as headings, with a capital first letter.
        EXPECT_EQ(shown.DayNames[0], CalendarName(c.locale.dayName(1, QLocale::ShortFormat)));
        EXPECT_EQ(shown.DayNames[6], CalendarName(c.locale.dayName(7, QLocale::ShortFormat)));
    }
    EXPECT_EQ(shown.DayNames[0], QString::fromUtf8("Пн"));
    EXPECT_EQ(QLocale(QLocale::Arabic, QLocale::Egypt).firstDayOfWeek(), Qt::Saturday);
}

TEST(DesktopLook, TransparencyWeights)
{
    struct Case
    {
        int percent, saved, dialog;
    };
    const Case cases[] = {
        {0, 0, 0},     {50, 127, 128}, // halves: truncated when saved, to even from the dialog
        {100, 254, 255}, {10, 25, 26}, {30, 76, 76}, {64, 163, 163}, {80, 204, 204}, {1, 2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedTransparencyWeight(c.percent), c.saved) << c.percent;
        EXPECT_EQ(DialogTransparencyWeight(c.percent), c.dialog) << c.percent;
    }
    // Damaged values never leave the weights' range.
    EXPECT_EQ(SavedTransparencyWeight(500), 255);
    EXPECT_EQ(DialogTransparencyWeight(-20), 0);
}
