#include "platform/core/TDateTime.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct OleCase {
    double ole;
    int y, mo, d, h, mi, s, ms;
};

// The OLE day count with its negative rule: the whole part is the day, the
// fraction is always the time of day.
const OleCase kOleCases[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 0},
    {1.0, 1899, 12, 31, 0, 0, 0, 0},
    {2.5, 1900, 1, 1, 12, 0, 0, 0},
    {-1.25, 1899, 12, 29, 6, 0, 0, 0},
    {-1.75, 1899, 12, 29, 18, 0, 0, 0},
    {46000.5, 2025, 12, 9, 12, 0, 0, 0},
    {36526.0, 2000, 1, 1, 0, 0, 0, 0},
    {767010.0, 3999, 12, 31, 0, 0, 0, 0},
};

TEST(TDateTimeOle, ConvertsBothWays)
{
    for (const auto& c : kOleCases) {
        SCOPED_TRACE(c.ole);
        const TDateTime t = TDateTime::FromOle(c.ole);
        EXPECT_EQ(t, TDateTime::FromDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms));
        EXPECT_DOUBLE_EQ(t.ToOle(), c.ole);
    }
}

TEST(TDateTimeOle, SentinelsSurviveARoundTrip)
{
    for (double v : {-700000.0, 767010.0}) {
        const TDateTime t = TDateTime::FromOle(v);
        EXPECT_DOUBLE_EQ(t.ToOle(), v);
        EXPECT_EQ(TDateTime::FromDbText(t.ToDbText()), t) << t.ToDbText().toStdString();
    }
    EXPECT_LT(TDateTime::MinSentinel(), TDateTime::FromDate(1, 1, 1));
    EXPECT_GT(TDateTime::MaxSentinel(), TDateTime::FromDate(3000, 1, 1));
}

TEST(TDateTimeOle, FractionsRoundToWholeMilliseconds)
{
    // 1 ms after midnight is not exact as a double; it must come back exact.
    const TDateTime t = TDateTime::FromDate(2024, 2, 29).AddMs(1);
    EXPECT_EQ(TDateTime::FromOle(t.ToOle()), t);
    const TDateTime endOfDay = TDateTime::FromDateTime(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_EQ(TDateTime::FromOle(endOfDay.ToOle()), endOfDay);
}

TEST(TDateTimeOle, DayNumberTruncatesTowardZero)
{
    EXPECT_EQ(TDateTime::FromOle(46000.99).ToDayNumber(), 46000);
    EXPECT_EQ(TDateTime::FromOle(-1.75).ToDayNumber(), -1);
    EXPECT_TRUE(TDateTime::FromOle(1.0).IsEmptyDate());
    EXPECT_TRUE(TDateTime::FromOle(0.5).IsEmptyDate());
    EXPECT_FALSE(TDateTime::FromOle(1.0).AddMs(1).IsEmptyDate());
}

TEST(TDateTimeText, RoundTripsWithMilliseconds)
{
    const TDateTime values[] = {
        TDateTime::FromDateTime(2026, 12, 14, 13, 45, 12, 345),
        TDateTime::FromDateTime(1900, 1, 1, 0, 0, 0, 1),
        TDateTime::FromDateTime(2024, 2, 29, 23, 59, 59, 999),
        TDateTime::FromDate(9999, 12, 31),
        TDateTime(),
    };
    for (const TDateTime& t : values) {
        const QString text = t.ToDbText();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.size(), 23);
        EXPECT_EQ(TDateTime::FromDbText(text), t);
    }
    EXPECT_EQ(TDateTime::FromDateTime(2026, 3, 1, 7, 5, 9, 42).ToDbText(), "2026-03-01 07:05:09.042");
}

TEST(TDateTimeText, AcceptsShortFormsAndRejectsJunk)
{
    EXPECT_EQ(TDateTime::FromDbText("2026-12-14"), TDateTime::FromDate(2026, 12, 14));
    EXPECT_EQ(TDateTime::FromDbText("2026-12-14 08:30"), TDateTime::FromDateTime(2026, 12, 14, 8, 30));
    EXPECT_EQ(TDateTime::FromDbText("2026-12-14 08:30:15"), TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15));
    EXPECT_EQ(TDateTime::FromDbText("2026-12-14 08:30:15.5"), TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15, 500));
    for (const char* junk : {"", "x", "2026-13-01", "2026-02-30", "2026-12-14 24:00", "2026-12-14 10:61",
                             "2026-12-14 10:00:00.", "2026/12/14", "2026-12-14 10:00 extra", "--1-1-1"}) {
        EXPECT_FALSE(TDateTime::FromDbText(junk).has_value()) << junk;
    }
}

TEST(TDateTimeCalendar, WeekdayMonthsAndDateParts)
{
    EXPECT_EQ(TDateTime::FromDate(2026, 12, 13).DayOfWeek(), 1); // Sunday
    EXPECT_EQ(TDateTime::FromDate(2026, 12, 19).DayOfWeek(), 7); // Saturday
    // A day past the month's end clamps to its last day.
    EXPECT_EQ(TDateTime::FromDate(2026, 1, 31).AddMonths(1), TDateTime::FromDate(2026, 2, 28));
    EXPECT_EQ(TDateTime::FromDate(2024, 2, 29).AddYears(1), TDateTime::FromDate(2025, 2, 28));
    const TDateTime t = TDateTime::FromDateTime(2026, 5, 6, 7, 8, 9, 10);
    EXPECT_EQ(t.DateOnly(), TDateTime::FromDate(2026, 5, 6));
    EXPECT_EQ(t.Time(), QTime(7, 8, 9, 10));
    EXPECT_FALSE(t.IsMidnight());
    EXPECT_TRUE(t.DateOnly().IsMidnight());
    // Before the OLE zero the date part still floors to the calendar day.
    const TDateTime before = TDateTime::FromDateTime(1899, 12, 29, 18, 0);
    EXPECT_EQ(before.Date(), QDate(1899, 12, 29));
    EXPECT_EQ(before.Time(), QTime(18, 0));
}

TEST(TDateTimeCalendar, DaylightSavingDoesNotShiftWallClockTime)
{
    // Europe/Berlin moves from 02:00 to 03:00 on 2026-03-29 and back on 2026-10-25.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    const TDateTime beforeSpring = TDateTime::FromDateTime(2026, 3, 28, 9, 0);
    EXPECT_EQ(beforeSpring.AddDays(1), TDateTime::FromDateTime(2026, 3, 29, 9, 0));
    const TDateTime beforeAutumn = TDateTime::FromDateTime(2026, 10, 24, 9, 0);
    EXPECT_EQ(beforeAutumn.AddDays(1), TDateTime::FromDateTime(2026, 10, 25, 9, 0));
    // Through QDateTime and back: the wall-clock value is what survives.
    const TDateTime autumnAmbiguous = TDateTime::FromDateTime(2026, 10, 25, 2, 30);
    EXPECT_EQ(TDateTime::FromQDateTime(autumnAmbiguous.ToQDateTime()), autumnAmbiguous);
    // Six hours on the day the clocks go forward are still six wall-clock hours.
    const TDateTime start = TDateTime::FromDateTime(2026, 3, 29, 0, 0);
    EXPECT_EQ(start.AddMs(6 * TDateTime::MsPerHour).Time(), QTime(6, 0));
}

TEST(Clock, CanBePinnedAndReleased)
{
    const TDateTime pinned = TDateTime::FromDateTime(2026, 12, 14, 10, 0);
    {
        ScopedClock clock(pinned);
        EXPECT_EQ(Now(), pinned);
        EXPECT_EQ(Today(), TDateTime::FromDate(2026, 12, 14));
    }
    EXPECT_NE(Now(), pinned);
}

} // namespace
