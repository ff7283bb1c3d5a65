// Patterns over the whole span of years and patterns with values no dialog
// writes (a damaged database): answers come by arithmetic, without walking
// from the pattern's start, and no value overflows on the way (the sanitizer
// build checks that).
#include "SchedulerTestSupport.h"

#include "platform/scheduler/OccurrenceCalculator.h"

#include <gtest/gtest.h>

#include <limits>

using namespace schedtest;

namespace {

// The daily and weekly patterns begin on this very day, so their index 0 is 1 January of year 1.
// kLastDay is the midnight that opens 31 December, yet the 10:00 occurrence of that day is
// expected as well: an end date counts as a whole day.
const TDateTime kYearOne = TDateTime::FromDateTime(1, 1, 1, 10, 0);
const TDateTime kLastDay = TDateTime::FromDate(9999, 12, 31);

qint64 Julian(int y, int m, int d) { return QDate(y, m, d).toJulianDay(); }

// Days in [from, to) (Julian days) whose week day is in `days` (bit 0 Sunday).
int64_t CountWeekDays(qint64 from, qint64 to, TWeekDays days)
{
    int64_t count = 0;
    for (int w = 0; w < 7; ++w) {
        // QDate numbers Monday 1 to Sunday 7; modulo 7 turns Sunday into 0, which is how the bits
        // are numbered.
        if (!(days & weekdays::Of(w))) continue;
        qint64 first = from;
        while (QDate::fromJulianDay(first).dayOfWeek() % 7 != w) ++first;
        // Adding 6 rounds the division up, so `first` itself is counted. From 1 January of year 1
        // to 31 December 9999 there are 3652058 days: Monday and Wednesday give 521723 each, and
        // Friday, starting 4 days later, gives (3652054 + 6) / 7 = 521722. Together that is index
        // 1565168.
        if (first < to) count += (to - first + 6) / 7;
    }
    return count;
}

struct SpanCase {
    const char* what;
    TRecurrenceInfo info;
    // The expected "start#index" of December 9999, worked out with QDate.
    QStringList expected;
    QString first; // the first occurrence (1 January of year 1 was a Monday)
};

QStringList DailyDecember()
{
    QStringList out;
    // With one occurrence a day the index is the number of days since the start, 3652058 for 31
    // December.
    for (int d = 1; d <= 31; ++d)
        out << QStringLiteral("9999-12-%1 10:00#%2").arg(d, 2, 10, QChar('0')).arg(Julian(9999, 12, d) - Julian(1, 1, 1));
    return out;
}

// CountWeekDays leaves out the upper day, so it returns how many occurrences came before this one,
// which is its zero-based index.
QStringList WeeklyDecember(TWeekDays days)
{
    QStringList out;
    for (int d = 1; d <= 31; ++d)
        if (days & weekdays::Of(QDate(9999, 12, d).dayOfWeek() % 7))
            out << QStringLiteral("9999-12-%1 10:00#%2")
                       .arg(d, 2, 10, QChar('0'))
                       .arg(CountWeekDays(Julian(1, 1, 1), Julian(9999, 12, d), days));
    return out;
}

// The 9998 years before 9999 hold 119976 months and December adds 11, so the index is 119987.
QStringList LastFridayOfDecember()
{
    int d = 31;
    while (QDate(9999, 12, d).dayOfWeek() != Qt::Friday) --d;
    // One occurrence a month from January of year 1 on.
    return {QStringLiteral("9999-12-%1 10:00#%2").arg(d).arg(9998 * 12 + 11)};
}

TEST(RecurrenceSpan, PatternsFromYearOneTo9999)
{
    const TWeekDays monWedFri = weekdays::Monday | weekdays::Wednesday | weekdays::Friday;
    const SpanCase cases[] = {
        {"every day", EndOn(Daily(1), kLastDay), DailyDecember(), "0001-01-01 10:00"},
        {"Monday, Wednesday and Friday", EndOn(Weekly(1, monWedFri), kLastDay), WeeklyDecember(monWedFri),
         "0001-01-01 10:00"},
        {"the last Friday of every month", EndOn(MonthlyNth(1, kLastOrdinal, TDayType::Friday), kLastDay),
         LastFridayOfDecember(), "0001-01-26 10:00"},
        {"every 31st, the last day in shorter months", EndOn(MonthlyDay(1, 31), kLastDay),
         {QStringLiteral("9999-12-31 10:00#%1").arg(9998 * 12 + 11)}, "0001-01-31 10:00"},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateTime finish = kYearOne.AddMs(TDateTime::MsPerHour);
        // DayBeyondShortMonths is a remark, not a refusal: the pattern for the 31st is posted and
        // listed like the others.
        const TRecurrenceValidStatus status = GetValidStatus(c.info, kYearOne, finish, Qt::Monday);
        EXPECT_EQ(status, c.info.DayNumber == 31 ? TRecurrenceValidStatus::DayBeyondShortMonths
                                                 : TRecurrenceValidStatus::Valid);

        TSchedulerStorage storage(Qt::Monday);
        TSchedulerEvent* pattern = PostPattern(storage, kYearOne, finish, c.info);
        ASSERT_TRUE(pattern);
        TSchedulerEventList list;
        const Range december = Days("9999-12-01", "9999-12-31");
        storage.GetEvents(list, december.start, december.finish);
        QStringList actual;
        for (const TSchedulerEvent* e : list) actual << QStringLiteral("%1#%2").arg(Text(e->Start())).arg(e->RecurrenceIndex());
        EXPECT_EQ(actual, c.expected);

        // The calculator and the exceptions find the same occurrences.
        TOccurrenceCalculator calculator(*pattern, december.start, december.finish);
        QStringList calculated;
        // An occurrence can be read only after GetNextOccurrence returned true. The first call
        // must land on the first one in December, not on index 0.
        while (calculator.GetNextOccurrence())
            calculated << QStringLiteral("%1#%2").arg(Text(calculator.OccurrenceStart())).arg(calculator.OccurrenceIndex());
        EXPECT_EQ(calculated, c.expected);
        const int lastIndex = c.expected.last().section('#', 1).toInt();
        // An exception is found by index alone, so its start has to be worked out from the number
        // after the '#'. It is never posted, which leaves the pattern unchanged for the
        // NextOccurrence check below.
        const auto exception = storage.CreateOccurrenceException(*pattern, lastIndex, TEventType::DeletedOccurrence);
        ASSERT_TRUE(exception);
        EXPECT_EQ(Text(exception->Start()), c.expected.last().section('#', 0, 0));
        // One index further falls after kLastDay, so there is no occurrence to make an exception
        // of.
        EXPECT_FALSE(storage.CreateOccurrenceException(*pattern, lastIndex + 1, TEventType::DeletedOccurrence));
        EXPECT_EQ(Text(NextOccurrence(*pattern)), c.first);
    }
}

// Values a damaged row can hold: none may overflow, and each answer is the
// plain consequence of the values.
TEST(RecurrenceSpan, ExtremeValuesGiveAnswersWithoutOverflow)
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int64_t msMax = std::numeric_limits<int64_t>::max();
    const TDateTime start = At("2024-01-01 10:00"), finish = At("2024-01-01 11:00");
    // The lowest int64_t is reached in two steps because its positive counterpart does not fit the
    // type.
    const TDateTime earliest = TDateTime::FromMs(-msMax - 1), latest = TDateTime::FromMs(msMax);
    using S = TRecurrenceValidStatus;
    // Status and listing are separate answers: a pattern with an invalid duration can still list
    // its occurrence. The 53 comes from 2024 being a leap year that starts on a Monday: 366 days
    // are 52 weeks and 2 days, so a weekly step lands on days 0, 7, ... 364. A step of 2^31-1
    // months is about 179 million years, which an int64_t of milliseconds can still hold, so a
    // duration to the end of time runs over the next start.
    const struct {
        const char* what;
        TRecurrenceInfo info;
        TDateTime start, finish;
        S status;
        int inYear2024; // occurrences listed for 2024
    } cases[] = {
        {"every 2^31-1 days", Daily(intMax), start, finish, S::Valid, 1},
        {"every 2^31-1 weeks", Weekly(intMax, weekdays::Monday), start, finish, S::Valid, 1},
        {"every 2^31-1 months", MonthlyDay(intMax, 1), start, finish, S::Valid, 1},
        {"every 2^31-1 years", YearlyDay(1, 1, intMax), start, finish, S::Valid, 1},
        // The next one comes 2^31 years on, later than any millisecond count reaches.
        {"every 2^31-1 years, lasting to the end of time", YearlyDay(1, 1, intMax), start, latest, S::Valid, 1},
        {"every 2^31-1 months, lasting to the end of time", MonthlyDay(intMax, 1), start, latest, S::InvalidDuration, 1},
        {"from the first to the last representable moment", Daily(1), earliest, latest, S::InvalidPattern, 0},
        {"finishing at the first representable moment", Daily(7), start, earliest, S::Valid, 53},
        {"2^31-1 occurrences", EndAfter(Daily(7), intMax), start, finish, S::Valid, 53},
        {"ending on the last representable moment", EndOn(Weekly(1, weekdays::Monday), latest), start, finish, S::Valid, 53},
        {"ending on the first representable moment", EndOn(Daily(1), earliest), start, finish, S::InvalidDuration, 0},
        {"day number 2^31-1", MonthlyDay(1, intMax), start, finish, S::InvalidPattern, 0},
        {"ordinal -2^31", MonthlyNth(1, std::numeric_limits<int>::min(), TDayType::Friday), start, finish,
         S::InvalidPattern, 0},
        {"starting at the last moment of the range", Daily(1), TDateTime::FromMs(TDateTime::MaxMs),
         TDateTime::FromMs(TDateTime::MaxMs), S::Valid, 0},
        {"starting at the last moment, lasting to the end of time", Daily(1), TDateTime::FromMs(TDateTime::MaxMs),
         latest, S::InvalidDuration, 0},
    };
    const Range year2024 = Days("2024-01-01", "2024-12-31");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetValidStatus(c.info, c.start, c.finish, Qt::Monday), c.status);
        TSchedulerStorage storage(Qt::Monday);
        // Posting must succeed whatever the status was, since a damaged row has to load before its
        // occurrences can be asked for.
        TSchedulerEvent* pattern = PostPattern(storage, c.start, c.finish, c.info);
        ASSERT_TRUE(pattern);
        TSchedulerEventList list;
        storage.GetEvents(list, year2024.start, year2024.finish);
        EXPECT_EQ(list.Count(), c.inYear2024);
        // Ranges and indexes at the ends of what the types hold.
        TSchedulerEventList everything;
        // This range contains all of 2024, so it can never list fewer events than the year did.
        storage.GetEvents(everything, earliest, TDateTime::FromDate(2025, 1, 1));
        EXPECT_GE(everything.Count(), list.Count());
        storage.GetEvents(everything, TDateTime::FromMs(msMax - 1), latest);
        // Indexes start at 0, so even the pattern limited to 2^31-1 occurrences ends at index
        // 2^31-2.
        EXPECT_FALSE(storage.CreateOccurrenceException(*pattern, intMax, TEventType::DeletedOccurrence));
        // The plan takes a 64-bit index, wider than the storage call above. Multiplying msMax by
        // even a one-day step would leave int64_t, so AtIndex has to refuse it before such a
        // product is formed. The calls with a discarded result are there only to run the
        // arithmetic at both ends.
        const TRecurrencePlan plan(c.info, c.start, c.finish, Qt::Monday);
        EXPECT_FALSE(plan.AtIndex(msMax));
        (void)plan.FirstEndingAtOrAfter(earliest);
        (void)plan.FirstEndingAtOrAfter(latest);
        (void)NextOccurrence(*pattern);
    }
}

} // namespace
