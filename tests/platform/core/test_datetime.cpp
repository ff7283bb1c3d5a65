/*
 * Checks the date-time value against OLE day numbers, database text, Qt's date types and the clock
 * functions. A small table pins known OLE days, while a sweep compares the text and calendar
 * results with QDate. Conversions that can fail give an empty optional from the Try functions and
 * from FromDbText; their plain counterparts give a default TDateTime for the same input, so both
 * are tested side by side. Arithmetic is held to stop at the ends of the range. The clock tests
 * change process-wide state, a pinned time or the TZ variable, and put it back before they end.
 */
#include "platform/core/TDateTime.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// One moment given twice: as an OLE day count and as the calendar parts it must equal. For a
// negative count the fraction is still added forward within the day: -1.25 is day -1, 1899-12-29,
// plus a quarter day, so 06:00 and not 18:00.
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
    // Each row is read from OLE, compared with the value built from parts, then turned back. A
    // wrong sign rule for the fraction shows in the first check, even if both conversions shared
    // the mistake and cancelled out in the second.
    for (const auto& c : kOleCases) {
        SCOPED_TRACE(c.ole);
        const TDateTime t = TDateTime::FromOle(c.ole);
        EXPECT_EQ(t, TDateTime::FromDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms));
        EXPECT_DOUBLE_EQ(t.ToOle(), c.ole);
    }
}

TEST(TDateTimeOle, SentinelsSurviveARoundTrip)
{
    // The lower value is MinSentinel and lies before year 1, so its database text carries a
    // negative year. Both values must survive the text form as well as the OLE form.
    for (double v : {-700000.0, 767010.0}) {
        const TDateTime t = TDateTime::FromOle(v);
        EXPECT_DOUBLE_EQ(t.ToOle(), v);
        EXPECT_EQ(TDateTime::FromDbText(t.ToDbText()), t) << t.ToDbText().toStdString();
    }
    // The sentinels have to sort outside ordinary dates, since code that compares with them relies
    // on plain ordering.
    EXPECT_LT(TDateTime::MinSentinel(), TDateTime::FromDate(1, 1, 1));
    EXPECT_GT(TDateTime::MaxSentinel(), TDateTime::FromDate(3000, 1, 1));
}

TEST(TDateTimeOle, FractionsRoundToWholeMilliseconds)
{
    // 1 ms after midnight is not exact as a double; it must come back exact.
    const TDateTime t = TDateTime::FromDate(2024, 2, 29).AddMs(1);
    // One millisecond is 1/86400000 of a day, which binary fractions cannot hold. FromOle
    // therefore has to round to the nearest millisecond; cutting off the fraction could lose one.
    EXPECT_EQ(TDateTime::FromOle(t.ToOle()), t);
    // The last millisecond of a day is the opposite risk: rounding up too far would carry the
    // value into 1 March.
    const TDateTime endOfDay = TDateTime::FromDateTime(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_EQ(TDateTime::FromOle(endOfDay.ToOle()), endOfDay);
}

TEST(TDateTimeOle, DayNumberTruncatesTowardZero)
{
    // No rounding to the nearest day: 46000.99 stays 46000. On the negative side, -1.75 gives -1,
    // which is also the calendar day, because the .75 is only the time.
    EXPECT_EQ(TDateTime::FromOle(46000.99).ToDayNumber(), 46000);
    EXPECT_EQ(TDateTime::FromOle(-1.75).ToDayNumber(), -1);
    // Day 1 at midnight still counts as an empty date, and so does a bare time on day 0; a single
    // millisecond past day 1 no longer does.
    EXPECT_TRUE(TDateTime::FromOle(1.0).IsEmptyDate());
    EXPECT_TRUE(TDateTime::FromOle(0.5).IsEmptyDate());
    EXPECT_FALSE(TDateTime::FromOle(1.0).AddMs(1).IsEmptyDate());
}

TEST(TDateTimeText, RoundTripsWithMilliseconds)
{
    // Chosen for the places where digits get lost: a lone millisecond, the end of a leap day, the
    // last year, and a default-constructed value.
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
        // The stored form has a fixed width for four-digit years: ten characters of date, one
        // space and twelve of time with milliseconds.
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
    // A fraction is read as a decimal part of a second, not as a count of milliseconds, so .5
    // means 500.
    EXPECT_EQ(TDateTime::FromDbText("2026-12-14 08:30:15.5"), TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15, 500));
    for (const char* junk : {"", "x", "2026-13-01", "2026-02-30", "2026-12-14 24:00", "2026-12-14 10:61",
                             "2026-12-14 10:00:00.", "2026/12/14", "2026-12-14 10:00 extra", "--1-1-1"}) {
        EXPECT_FALSE(TDateTime::FromDbText(junk).has_value()) << junk;
    }
}

TEST(TDateTimeText, AcceptedFormsAtTheEdges)
{
    // The looser side of the reader: blanks around the text and between date and time are skipped,
    // and numbers may have fewer or more digits than usual. Up to nine fraction digits are taken
    // but cut to milliseconds, so .123456789 gives 123 and .07 gives 70. The text has no year 0:
    // half a day before 0001-01-01 is written as -0001-12-31 12:00.
    const struct {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"9999-12-31 23:59:59.999", TDateTime::FromMs(TDateTime::MaxMs)},
        {"1-1-1", TDateTime::FromDate(1, 1, 1)},
        {"0001-01-01 00:00", TDateTime::FromDate(1, 1, 1)},
        {"  2026-12-14 \t", TDateTime::FromDate(2026, 12, 14)},
        {"2026-12-14    8:5", TDateTime::FromDateTime(2026, 12, 14, 8, 5)},
        {"2026-12-14 08:30:15.123456789", TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15, 123)},
        {"2026-12-14 08:30:15.07", TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15, 70)},
        {"02026-012-014", TDateTime::FromDate(2026, 12, 14)},
        {"-0001-12-31 12:00", TDateTime::FromDate(1, 1, 1).AddMs(-12 * TDateTime::MsPerHour)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TDateTime::FromDbText(c.text), c.expected);
    }
    // The first day of the sentinel's range is read; the day before is not.
    const TDateTime first = TDateTime::MinSentinel();
    // The lower bound covers whole days: midnight and the last millisecond of the first day are
    // both read back, while one millisecond before that midnight is refused.
    EXPECT_EQ(TDateTime::FromDbText(first.ToDbText()), first);
    EXPECT_EQ(TDateTime::FromDbText(first.AddMs(TDateTime::MsPerDay - 1).ToDbText()), first.AddMs(TDateTime::MsPerDay - 1));
    EXPECT_FALSE(TDateTime::FromDbText(first.AddMs(-1).ToDbText())) << first.AddMs(-1).ToDbText().toStdString();
}

// The stored form is read at its fixed places; texts of its length that
// differ anywhere read as the general reading reads them.
TEST(TDateTimeText, StoredFormAndItsNearMisses)
{
    // The texts are 19 or 23 characters long, like the stored form without or with milliseconds.
    // Those with blanks in odd places, such as a one-digit hour after two blanks, must still be
    // read, so a mismatch at a fixed place may not by itself mean refusal.
    const struct {
        const char* text;
        std::optional<TDateTime> expected;
    } cases[] = {
        {"2026-03-01 07:05:09.042", TDateTime::FromDateTime(2026, 3, 1, 7, 5, 9, 42)},
        {"2026-03-01 07:05:09", TDateTime::FromDateTime(2026, 3, 1, 7, 5, 9)},
        {"2024-02-29 23:59:59.999", TDateTime::FromDateTime(2024, 2, 29, 23, 59, 59, 999)},
        {"2026-12-14  8:30:15", TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15)},
        {" 2026-12-14 08:30:1", TDateTime::FromDateTime(2026, 12, 14, 8, 30, 1)},
        {"2026-12-14 08:30:15.5  ", TDateTime::FromDateTime(2026, 12, 14, 8, 30, 15, 500)},
        {"2023-02-29 10:00:00.000", std::nullopt},
        {"2026-13-01 10:00:00.000", std::nullopt},
        {"2026-00-01 10:00:00", std::nullopt},
        {"0000-01-01 10:00:00.000", std::nullopt},
        {"2026-12-14 24:00:00.000", std::nullopt},
        {"2026-12-14 10:60:00", std::nullopt},
        {"2026-12-14 10:00:60.000", std::nullopt},
        {"2026-12-14T10:00:00.000", std::nullopt},
        {"2026-12-14 10:00:00,000", std::nullopt},
        {"2026-12-14 10:00:00.0x0", std::nullopt},
        {"2026-12-14 10:0a:00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TDateTime::FromDbText(QString::fromLatin1(c.text)), c.expected);
    }
}

// Texts a damaged or hostile database may hold. Each is unreadable, and none
// may overflow on the way (the sanitizer build checks that).
TEST(TDateTimeText, HostileTextsAreUnreadable)
{
    // Ten thousand nines overflow any integer type, so a reader that adds up digits has to stop
    // early, whichever part of the text they stand in.
    const QString longDigits(10'000, u'9');
    // The last entry passes its length of 17 so that the NUL and the time after it stay in the
    // string. Without the length it would end at the NUL and become the readable date 2026-01-01.
    // The entry before it uses full-width digits, which count as digits in Unicode but not here.
    const QString cases[] = {
        "300000000-01-01",
        "-300000000-01-01 10:00",
        "99999999999999999999999-01-01",
        "10000-01-01",
        "0000-01-01",
        "-0-01-01",
        "2026-13-01",
        "2026-00-10",
        "2026-01-32",
        "2026-01-00",
        "2026-02-29",
        "2026-01-01 25:00",
        "2026-01-01 23:60",
        "2026-01-01 23:59:60",
        "2026-01-01 99999999999999999999:00",
        "2026-01-01 10:00:00.1234567890",
        "2026-01-01 10:00:00.12a",
        "2026-01-01 10:00.5",
        "2026-01-01 10",
        "2026-01-01 10:",
        "2026-01-01 10:00:",
        "2026-01-01T10:00",
        "2026-01-01\t10:00",
        "+2026-01-01",
        "2026-+1-01",
        "2026-01-01 -1:00",
        "2026--01-01",
        "-",
        "- 2026-01-01",
        "garbage",
        "",
        "   ",
        longDigits,
        longDigits + "-01-01",
        "2026-01-" + longDigits,
        "2026-01-01 00:00:00." + longDigits,
        QString::fromUtf8("２０２６-01-01"),
        QString::fromLatin1("2026-01-01\0 10:00", 17),
    };
    for (const QString& text : cases) {
        // Only the first 40 characters go into the trace, or a failure would print the
        // ten-thousand-digit texts in full.
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_FALSE(TDateTime::FromDbText(text).has_value());
    }
}

// The hand-written text conversions against QDate over the whole range.
TEST(TDateTimeText, AgreesWithQDateOverTheRange)
{
    for (int64_t day = TDateTime::MinDay; day <= TDateTime::MaxDay; day += 997) {
        // Gives each day a different time. The remainder is negative for days before day 0, so a
        // whole day is added and the remainder taken again: day -1 gives -7919, then 86392081,
        // which is 23:59:52.081.
        const TDateTime t = TDateTime::FromDays(day).AddMs((day * 7919 % TDateTime::MsPerDay + TDateTime::MsPerDay) % TDateTime::MsPerDay);
        // 2415019 is the Julian day number of 1899-12-30, the OLE day 0, so it shifts one day
        // count onto the other.
        const QDate q = QDate::fromJulianDay(day + 2415019);
        const QString text = t.ToDbText();
        // Stands before the year check, so the round trip is tested for the early years too, where
        // the comparison with QDate is left out.
        ASSERT_EQ(TDateTime::FromDbText(text), t) << text.toStdString();
        // Before year 1 QDate counts years without a year 0; the stored text counts astronomically.
        if (q.year() < 1) continue;
        ASSERT_EQ(text, QString::asprintf("%04d-%02d-%02d ", q.year(), q.month(), q.day()) +
                            t.Time().toString("HH:mm:ss.zzz"));
        ASSERT_EQ(TDateTime::FromQDate(q), t.DateOnly());
        ASSERT_EQ(TDateTime::FromDate(q.year(), q.month(), q.day()), t.DateOnly());
        // Qt counts Monday as 1 to Sunday as 7, and TDateTime counts Sunday as 1 to Saturday as 7.
        // Sunday becomes 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
        ASSERT_EQ(t.DayOfWeek(), q.dayOfWeek() % 7 + 1);
    }
}

TEST(TDateTimeRange, OutsideValuesAreUnreadable)
{
    // OLE days: the bounds, rounding past the last millisecond, values no
    // integer can hold.
    EXPECT_EQ(TDateTime::TryFromOle(-700000.0), TDateTime::MinSentinel());
    EXPECT_EQ(TDateTime::TryFromOle(2958465.5), TDateTime::FromDateTime(9999, 12, 31, 12, 0));
    // NaN fails every comparison, and converting a double beyond the integer range is undefined in
    // C++. The range check must therefore come before the conversion and must also turn NaN away.
    for (double bad : {-700001.0, 2958466.0, 2958465.9999999999, 1e300, -1e300, 3.0e8 * 365,
                       std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TDateTime::TryFromOle(bad).has_value());
        EXPECT_EQ(TDateTime::FromOle(bad), TDateTime());
    }

    // Dates from parts and day numbers.
    const int intMax = std::numeric_limits<int>::max(), intMin = std::numeric_limits<int>::min();
    // Each row breaks one part only. The extreme integers would overflow in a day calculation that
    // ran before the parts were checked.
    const int badDates[][3] = {{10000, 1, 1}, {0, 1, 1},        {intMax, 1, 1}, {intMin, 1, 1}, {2026, 13, 1},
                               {2026, 0, 1},  {2026, intMin, 1}, {2026, 1, 32},  {2026, 1, intMax}, {2026, 1, -1}};
    for (const auto& d : badDates) {
        SCOPED_TRACE(testing::Message() << d[0] << "-" << d[1] << "-" << d[2]);
        EXPECT_FALSE(TDateTime::TryFromDate(d[0], d[1], d[2]).has_value());
        EXPECT_EQ(TDateTime::FromDateTime(d[0], d[1], d[2], 10, 0), TDateTime());
    }
    EXPECT_EQ(TDateTime::FromDateTime(9999, 12, 31, 23, 59, 59, 999), TDateTime::FromMs(TDateTime::MaxMs));
    // Hour 24 is not carried over into the next day; the whole value falls back to the default.
    EXPECT_EQ(TDateTime::FromDateTime(9999, 12, 31, 24, 0), TDateTime());
    EXPECT_EQ(TDateTime::FromDateTime(2026, 1, 1, intMax, intMax, intMax, intMax), TDateTime());
    // One day past the end is an ordinary number, but the two extremes below would overflow when
    // multiplied into milliseconds, so the day has to be checked first.
    EXPECT_EQ(TDateTime::FromDays(TDateTime::MaxDay + 1), TDateTime());
    EXPECT_EQ(TDateTime::FromDays(std::numeric_limits<int64_t>::max()), TDateTime());
    EXPECT_EQ(TDateTime::FromDays(std::numeric_limits<int64_t>::min()), TDateTime());
    EXPECT_EQ(TDateTime::FromQDate(QDate(300000000, 1, 1)), TDateTime());
    EXPECT_EQ(TDateTime::FromQDateTime(QDateTime(QDate(-300000000, 1, 1), QTime(10, 0))), TDateTime());
}

TEST(TDateTimeRange, ArithmeticStopsAtTheEnds)
{
    const TDateTime last = TDateTime::FromDateTime(9999, 12, 31, 10, 0);
    const int64_t big = std::numeric_limits<int64_t>::max();
    // The date stops at the last day and the time of day is kept, which here gives the same value
    // again. Going back too far works alike: the first day of the range, still at 10:00.
    EXPECT_EQ(last.AddMonths(1), last);
    EXPECT_EQ(last.AddMonths(big), last);
    EXPECT_EQ(last.AddYears(-big), TDateTime::FromMs(TDateTime::MinMs).AddMs(10 * TDateTime::MsPerHour));
    // 2024 + 7975 is 9999, still in range but not a leap year, so the day clamps to the 28th.
    EXPECT_EQ(TDateTime::FromDate(2024, 2, 29).AddYears(7975), TDateTime::FromDate(9999, 2, 28));
    // Milliseconds stop at the limits of the 64-bit count, not at the calendar range, since FromMs
    // takes any count unchecked.
    EXPECT_EQ(TDateTime::FromMs(big).AddMs(1).ms(), big);
    EXPECT_EQ(TDateTime::FromMs(-big).AddDays(-big).ms(), std::numeric_limits<int64_t>::min());
    // Values no conversion gives still answer without overflow.
    for (int64_t ms : {big, -big - 1}) {
        const TDateTime t = TDateTime::FromMs(ms);
        EXPECT_FALSE(t.IsInRange());
        // The 64-bit extremes are about 1.07e11 days away, more than a 32-bit day number can hold,
        // so the result stops at the 32-bit limit on the matching side.
        EXPECT_EQ(t.ToDayNumber(), ms > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min());
        EXPECT_FALSE(t.ToDbText().isEmpty());
        EXPECT_GE(t.DayOfWeek(), 1);
        EXPECT_LE(t.DayOfWeek(), 7);
        (void)t.AddMonths(1);
        (void)t.ToOle();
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
    // This moment is six hours before day 0. Dividing with truncation toward zero would put it on
    // the 30th; flooring gives the 29th with 18:00 left over.
    EXPECT_EQ(before.Date(), QDate(1899, 12, 29));
    EXPECT_EQ(before.Time(), QTime(18, 0));
}

TEST(TDateTimeCalendar, DaylightSavingDoesNotShiftWallClockTime)
{
    // Europe/Berlin moves from 02:00 to 03:00 on 2026-03-29 and back on 2026-10-25.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    const TDateTime beforeSpring = TDateTime::FromDateTime(2026, 3, 28, 9, 0);
    // Only 23 real hours lie between these two readings. A day added is a calendar step, so the
    // hour stays at 9.
    EXPECT_EQ(beforeSpring.AddDays(1), TDateTime::FromDateTime(2026, 3, 29, 9, 0));
    const TDateTime beforeAutumn = TDateTime::FromDateTime(2026, 10, 24, 9, 0);
    EXPECT_EQ(beforeAutumn.AddDays(1), TDateTime::FromDateTime(2026, 10, 25, 9, 0));
    // Through QDateTime and back: the wall-clock value is what survives.
    const TDateTime autumnAmbiguous = TDateTime::FromDateTime(2026, 10, 25, 2, 30);
    // 02:30 occurs twice on this day. Whichever of the two QDateTime picks, the clock reading has
    // to come back unchanged.
    EXPECT_EQ(TDateTime::FromQDateTime(autumnAmbiguous.ToQDateTime()), autumnAmbiguous);
    // Six hours on the day the clocks go forward are still six wall-clock hours.
    const TDateTime start = TDateTime::FromDateTime(2026, 3, 29, 0, 0);
    // Six elapsed hours from midnight would show 07:00 on this day, because the hour after 02:00
    // is skipped.
    EXPECT_EQ(start.AddMs(6 * TDateTime::MsPerHour).Time(), QTime(6, 0));
}

TEST(Clock, CanBePinnedAndReleased)
{
    const TDateTime pinned = TDateTime::FromDateTime(2026, 12, 14, 10, 0);
    {
        // The pin lasts as long as this object; the inner block ends it before the last check.
        ScopedClock clock(pinned);
        EXPECT_EQ(Now(), pinned);
        EXPECT_EQ(Today(), TDateTime::FromDate(2026, 12, 14));
    }
    EXPECT_NE(Now(), pinned);
}

// Between two readings of Qt's clock, in the same zone.
void expectWallClockNow()
{
    // Two readings around the tested one need no tolerance, however slow the machine is. Equality
    // is allowed because all three may fall in the same millisecond.
    const TDateTime before = TDateTime::FromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    const TDateTime after = TDateTime::FromQDateTime(QDateTime::currentDateTime());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(Clock, RunsOnTheLocalWallClockAndFollowsAChangedZone)
{
    expectWallClockNow();

    // Another zone is taken up within a second or so: the rules are not read
    // again for every reading, but they are not kept for good either.
    const QByteArray savedZone = qgetenv("TZ");
    // Setting the variable alone does not refresh the C library's zone data; tzset reads it again.
    qputenv("TZ", "Asia/Tokyo");
    ::tzset();
    QElapsedTimer waited;
    waited.start();
    TDateTime now;
    // Polls for up to five seconds until both clocks agree to within a minute. Tokyo is seven or
    // eight hours ahead of Berlin, so a reading in the old zone cannot pass as agreement. Running
    // out of time is not reported here; the strict check after the loop fails instead.
    while (waited.elapsed() < 5000) {
        now = Now();
        if (std::llabs(now.ms() - TDateTime::FromQDateTime(QDateTime::currentDateTime()).ms()) < 60'000) break;
        QThread::msleep(50);
    }
    expectWallClockNow();
    qputenv("TZ", savedZone);
    ::tzset();
    // The timer was not restarted, so the ten seconds include the first wait. Waiting here keeps
    // tests that run later from seeing a clock still in Tokyo time.
    while (waited.elapsed() < 10000 &&
           std::llabs(Now().ms() - TDateTime::FromQDateTime(QDateTime::currentDateTime()).ms()) >= 60'000)
        QThread::msleep(50);
    expectWallClockNow();
}

} // namespace
