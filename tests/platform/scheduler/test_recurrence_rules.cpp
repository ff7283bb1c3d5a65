// The expansion rules of the recurrence engine, one table row per rule.
#include "SchedulerTestSupport.h"

#include "platform/core/CivilCalendar.h"
#include "platform/scheduler/OccurrenceCalculator.h"

#include <gtest/gtest.h>

#include <random>

using namespace schedtest;
namespace wd = weekdays;

namespace {

// One rule with the pattern event that carries it and the days to query. start and finish are the
// event's own times and so give the duration of each occurrence; expected lists starts in the
// format of Text, an empty list meaning no occurrence.
struct RuleCase {
    const char* rule;
    TRecurrenceInfo info;
    const char* start;
    const char* finish;
    Qt::DayOfWeek weekStart;
    const char* first; // range of days asked for
    const char* last;
    QStringList expected;
    // The default lets rows with times of day leave this out.
    bool allDay = false;
};

// 7 January 2024 is a Sunday, which makes the first two rows differ. With Monday first it closes
// the week of 1 January, and the next active week, 15 to 21 January, gives the 20th and 21st. With
// Sunday first it opens the week of 7 to 13 January, so the 13th follows and then the 21st. Months
// count the same way: day 10 of every 2nd month from 20 January skips 10 January, which is before
// the start, and goes on with 10 March, not 10 February.
const RuleCase kRules[] = {
    {"weeks counted from the start's week, Monday first", Weekly(2, wd::Saturday | wd::Sunday), "2024-01-07 10:00",
     "2024-01-07 11:00", Qt::Monday, "2024-01-01", "2024-02-04",
     {"2024-01-07 10:00", "2024-01-20 10:00", "2024-01-21 10:00", "2024-02-03 10:00", "2024-02-04 10:00"}},
    {"weeks counted from the start's week, Sunday first", Weekly(2, wd::Saturday | wd::Sunday), "2024-01-07 10:00",
     "2024-01-07 11:00", Qt::Sunday, "2024-01-01", "2024-02-04",
     {"2024-01-07 10:00", "2024-01-13 10:00", "2024-01-21 10:00", "2024-01-27 10:00", "2024-02-04 10:00"}},
    {"a range inside a skipped week is empty", Weekly(3, wd::Tuesday), "2024-01-02 10:00", "2024-01-02 11:00",
     Qt::Monday, "2024-01-08", "2024-01-21", {}},
    {"pattern days of the start's week before the start do not occur", Weekly(1, wd::Monday | wd::Wednesday | wd::Friday),
     "2024-01-03 10:00", "2024-01-03 11:00", Qt::Monday, "2024-01-01", "2024-01-08",
     {"2024-01-03 10:00", "2024-01-05 10:00", "2024-01-08 10:00"}},
    {"a start off the pattern's days begins on the next pattern day", Weekly(1, wd::Monday | wd::Wednesday),
     "2024-01-07 10:00", "2024-01-07 11:00", Qt::Monday, "2024-01-07", "2024-01-10",
     {"2024-01-08 10:00", "2024-01-10 10:00"}},
    {"a monthly day past the month's end falls on its last day (leap year)", MonthlyDay(1, 31), "2024-01-31 09:00",
     "2024-01-31 10:00", Qt::Monday, "2024-01-01", "2024-05-31",
     {"2024-01-31 09:00", "2024-02-29 09:00", "2024-03-31 09:00", "2024-04-30 09:00", "2024-05-31 09:00"}},
    {"a monthly day past the month's end falls on its last day", MonthlyDay(1, 30), "2023-01-30 09:00",
     "2023-01-30 10:00", Qt::Monday, "2023-01-01", "2023-03-31",
     {"2023-01-30 09:00", "2023-02-28 09:00", "2023-03-30 09:00"}},
    {"months counted from the start's month", MonthlyDay(2, 10), "2024-01-20 09:00", "2024-01-20 10:00", Qt::Monday,
     "2024-01-01", "2024-07-31", {"2024-03-10 09:00", "2024-05-10 09:00", "2024-07-10 09:00"}},
    {"29 February falls on 28 February in other years", YearlyDay(2, 29), "2024-02-29", "2024-03-01", Qt::Monday,
     "2024-01-01", "2028-12-31",
     {"2024-02-29 00:00", "2025-02-28 00:00", "2026-02-28 00:00", "2027-02-28 00:00", "2028-02-29 00:00"},
     true},
    {"years counted from the start's year", YearlyDay(6, 15, 2), "2024-07-01 08:00", "2024-07-01 09:00", Qt::Monday,
     "2024-01-01", "2028-12-31", {"2026-06-15 08:00", "2028-06-15 08:00"}},
    {"every weekday is Monday to Friday", EveryWeekday(), "2024-01-05 08:00", "2024-01-05 09:00", Qt::Sunday,
     "2024-01-05", "2024-01-10", {"2024-01-05 08:00", "2024-01-08 08:00", "2024-01-09 08:00", "2024-01-10 08:00"}},
    {"a daily day type other than every day expands as every weekday",
     [] { auto r = Daily(5); r.DayType = TDayType::Day; return r; }(), "2024-01-06 08:00", "2024-01-06 09:00",
     Qt::Monday, "2024-01-06", "2024-01-09", {"2024-01-08 08:00", "2024-01-09 08:00"}},
    {"every N days", Daily(3), "2024-01-01 07:00", "2024-01-01 08:00", Qt::Monday, "2024-01-01", "2024-01-10",
     {"2024-01-01 07:00", "2024-01-04 07:00", "2024-01-07 07:00", "2024-01-10 07:00"}},
    {"ordinal 5 is the last week day of the month", MonthlyNth(1, kLastOrdinal, TDayType::Friday), "2024-01-01 12:00",
     "2024-01-01 13:00", Qt::Monday, "2024-01-01", "2024-04-30",
     {"2024-01-26 12:00", "2024-02-23 12:00", "2024-03-29 12:00", "2024-04-26 12:00"}},
    {"the n-th weekday of the month", MonthlyNth(1, 2, TDayType::Weekday), "2024-06-01 12:00", "2024-06-01 13:00",
     Qt::Monday, "2024-06-01", "2024-09-30",
     {"2024-06-04 12:00", "2024-07-02 12:00", "2024-08-02 12:00", "2024-09-03 12:00"}},
    {"the last weekend day of the month", MonthlyNth(1, kLastOrdinal, TDayType::WeekendDay), "2024-01-01 12:00",
     "2024-01-01 13:00", Qt::Monday, "2024-01-01", "2024-03-31",
     {"2024-01-28 12:00", "2024-02-25 12:00", "2024-03-31 12:00"}},
    {"the n-th day of the month", MonthlyNth(1, 3, TDayType::EveryDay), "2024-01-05 12:00", "2024-01-05 13:00",
     Qt::Monday, "2024-01-01", "2024-03-31", {"2024-02-03 12:00", "2024-03-03 12:00"}},
    {"the n-th week day of a month of the year", YearlyNth(3, 2, TDayType::Tuesday), "2024-01-10 10:00",
     "2024-01-10 11:00", Qt::Monday, "2024-01-01", "2026-12-31",
     {"2024-03-12 10:00", "2025-03-11 10:00", "2026-03-10 10:00"}},
    {"an end count counts occurrences", EndAfter(Daily(1), 3), "2024-01-01 07:00", "2024-01-01 08:00", Qt::Monday,
     "2023-12-01", "2024-01-31", {"2024-01-01 07:00", "2024-01-02 07:00", "2024-01-03 07:00"}},
    {"an end date includes its whole day", EndOn(Daily(1), At("2024-01-03")), "2024-01-01 23:30", "2024-01-01 23:45",
     Qt::Monday, "2024-01-01", "2024-01-31", {"2024-01-01 23:30", "2024-01-02 23:30", "2024-01-03 23:30"}},
    {"an end date's time of day does not matter", EndOn(Daily(1), At("2024-01-03 08:00")), "2024-01-01 23:30",
     "2024-01-01 23:45", Qt::Monday, "2024-01-01", "2024-01-31",
     {"2024-01-01 23:30", "2024-01-02 23:30", "2024-01-03 23:30"}},
    {"an end date before the start yields nothing", EndOn(Daily(1), At("2023-12-31")), "2024-01-01 10:00",
     "2024-01-01 11:00", Qt::Monday, "2023-12-01", "2024-01-31", {}},
    {"an occurrence from the day before reaches into the range", Daily(1), "2024-01-01 22:00", "2024-01-02 02:00",
     Qt::Monday, "2024-01-05", "2024-01-05", {"2024-01-04 22:00", "2024-01-05 22:00"}},
    {"an all-day occurrence ending at the first midnight is not in the range", Weekly(1, wd::Monday), "2024-01-01",
     "2024-01-02", Qt::Monday, "2024-01-02", "2024-01-08", {"2024-01-08 00:00"}, true},
    {"a zero-length occurrence at the first midnight is not in the range", Daily(1), "2024-01-01 00:00",
     "2024-01-01 00:00", Qt::Monday, "2024-01-02", "2024-01-03", {"2024-01-03 00:00"}},
    {"periodicity 0 yields nothing", Daily(0), "2024-01-01 10:00", "2024-01-01 11:00", Qt::Monday, "2024-01-01",
     "2024-12-31", {}},
    {"a weekly pattern without days yields nothing", Weekly(1, 0), "2024-01-01 10:00", "2024-01-01 11:00", Qt::Monday,
     "2024-01-01", "2024-12-31", {}},
    {"a monthly periodicity below 1 yields nothing", MonthlyDay(-2, 5), "2024-01-01 10:00", "2024-01-01 11:00",
     Qt::Monday, "2024-01-01", "2024-12-31", {}},
};

TEST(RecurrenceRules, ExpandAsTabled)
{
    for (const RuleCase& c : kRules) {
        SCOPED_TRACE(c.rule);
        // A storage per row, since the week start is given at construction and patterns of earlier
        // rows would add their occurrences to the result.
        TSchedulerStorage storage(c.weekStart);
        auto event = storage.CreateEvent();
        event->SetStart(At(c.start));
        event->SetFinish(At(c.finish));
        event->SetAllDay(c.allDay);
        event->SetEventType(TEventType::Pattern);
        event->SetRecurrenceInfo(c.info);
        // Rows that yield nothing, such as periodicity 0, must be accepted as well. Their empty
        // list then comes from the expansion and not from an event that was never stored.
        ASSERT_TRUE(storage.Post(event));
        EXPECT_EQ(Starts(storage, Days(c.first, c.last)), c.expected);
    }
}

TEST(RecurrenceRules, EveryThingRangeOfSentinelsIsBounded)
{
    TSchedulerStorage storage(Qt::Monday);
    // Three occurrences two days apart: 1, 3 and 5 May.
    PostPattern(storage, At("2020-05-01 10:00"), At("2020-05-01 11:00"), EndAfter(Daily(2), 3));
    // 1 May 2020 is a Friday, so the 1st, 8th and 15th occur and the 22nd is past the end date.
    PostPattern(storage, At("2020-05-01 10:00"), At("2020-05-01 11:00"), EndOn(Weekly(1, wd::Friday), At("2020-05-20")));
    // The bounds are day numbers counted from 30 December 1899; the lower one lies before the year
    // 1. Stepping through such a span day by day would be slow, and both patterns must still give
    // just their three occurrences.
    const Range everything{TDateTime::FromOle(-700000.0), TDateTime::FromOle(767010.0)};
    // The list goes pattern by pattern in the order of posting and is not merged by start, which
    // is why 1 May appears again after 5 May.
    EXPECT_EQ(Starts(storage, everything), (QStringList{"2020-05-01 10:00", "2020-05-03 10:00", "2020-05-05 10:00",
                                                        "2020-05-01 10:00", "2020-05-08 10:00", "2020-05-15 10:00"}));

    // Without an end, the calculator over the whole span still starts at the
    // pattern, and the last occurrence it reaches starts at the span's end,
    // 31 December 3999 00:00.
    TSchedulerEvent yearly;
    yearly.SetStart(At("2020-12-31"));
    yearly.SetFinish(At("2021-01-01"));
    yearly.SetRecurrenceInfo(YearlyDay(12, 31));
    // Built straight from an event that belongs to no storage, so the calculator is tested without
    // the storage's query around it.
    TOccurrenceCalculator calculator(yearly, everything.start, everything.finish);
    int count = 0;
    TDateTime last;
    // The call moves to the next occurrence and returns false when there is none, so it has to
    // come before the first read of OccurrenceStart.
    while (calculator.GetNextOccurrence()) {
        if (count++ == 0) {
            EXPECT_EQ(Text(calculator.OccurrenceStart()), "2020-12-31 00:00");
        }
        last = calculator.OccurrenceStart();
    }
    // One occurrence each 31 December from 2020 to 3999, both included: 1980.
    EXPECT_EQ(count, 3999 - 2020 + 1);
    EXPECT_EQ(Text(last), "3999-12-31 00:00");
}

// A pattern that began decades ago: the first occurrence in range and its
// index come out by arithmetic, the same as counting from the start.
TEST(RecurrenceRules, OldPatternIndexesAndEndCount)
{
    const TDateTime start = At("1990-01-01 06:00");
    // Indexes start at 0 on 1 January 1990, so the index of a daily occurrence is its distance in
    // days from there: 12478 for 1 March 2024.
    const int indexOfMarch1 = int(At("2024-03-01").DayIndex() - At("1990-01-01").DayIndex());
    TSchedulerStorage storage(Qt::Monday);
    PostPattern(storage, start, start.AddMs(TDateTime::MsPerHour), Daily(1));
    // A count of 12480 makes 12479 the last index, which falls on 2 March. The end thus lies
    // inside the queried month and is reached correctly just when the occurrences before the range
    // are counted exactly.
    PostPattern(storage, start, start.AddMs(TDateTime::MsPerHour), EndAfter(Daily(1), indexOfMarch1 + 2));

    TSchedulerEventList list;
    const Range march = Days("2024-03-01", "2024-03-31");
    storage.GetEvents(list, march.start, march.finish);
    // The endless pattern fills the 31 days of March and comes first in the list; the counted one
    // adds its last two at positions 31 and 32.
    ASSERT_EQ(list.Count(), 31 + 2);
    EXPECT_EQ(list[0]->RecurrenceIndex(), indexOfMarch1);
    EXPECT_EQ(list[30]->RecurrenceIndex(), indexOfMarch1 + 30);
    EXPECT_EQ(Text(list[31]->Start()), "2024-03-01 06:00");
    EXPECT_EQ(Text(list[32]->Start()), "2024-03-02 06:00");
    EXPECT_EQ(list[32]->RecurrenceIndex(), indexOfMarch1 + 1);
}

// The jump to a range (arithmetic) must agree with stepping through every
// occurrence from the pattern's start, for every kind the engine knows.
TEST(RecurrenceRules, JumpingToARangeAgreesWithWalkingFromTheStart)
{
    std::mt19937 rng(20240229);
    // Both bounds are included. Some calls below draw twice within one argument list, where C++
    // leaves the order open, so the same seed may build other patterns with another compiler; the
    // comparison holds for any of them.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 600; ++round) {
        TRecurrenceInfo info;
        switch (pick(0, 6)) {
        case 0: info = Daily(pick(1, 9)); break;
        case 1: info = EveryWeekday(); break;
        // The draw starts at 1 because an empty set of days yields nothing and would compare two
        // empty lists.
        case 2: info = Weekly(pick(1, 4), TWeekDays(pick(1, 127))); break;
        // Days up to 31 are possible here, unlike in the comparison with libical: both sides are
        // this engine and share its rule for short months. Steps of up to 14 months also go past a
        // whole year.
        case 3: info = MonthlyDay(pick(1, 14), pick(1, 31)); break;
        case 4: info = MonthlyNth(pick(1, 5), pick(1, 5), TDayType(pick(1, 10))); break;
        // Ending at 28 keeps the date valid in whichever month is drawn; 30 February, for one, is
        // an invalid pattern.
        case 5: info = YearlyDay(pick(1, 12), pick(1, 28), pick(1, 3)); break;
        default: info = YearlyNth(pick(1, 12), pick(1, 5), TDayType(pick(1, 10))); break;
        }
        // A third of the patterns end after 1 to 40 occurrences. The jump then has to know how
        // many it passed over: a daily pattern with count 10 has nothing left for a range that
        // begins 20 days after its last occurrence.
        if (pick(0, 2) == 0) info = EndAfter(info, pick(1, 40));
        const TDateTime start = At("2000-01-01").AddDays(pick(0, 3000)).AddMs(pick(0, 95) * 15 * TDateTime::MsPerMinute);
        // Up to 72 hours, longer than the gaps of many patterns, so several occurrences may be
        // running when the range begins. The jump must land early enough to include them all.
        const TDateTime finish = start.AddMs(pick(0, 3 * 24) * TDateTime::MsPerHour);
        // Qt numbers the days 1 to 7, so this covers each possible week start, where the
        // comparison with libical uses Monday and Sunday.
        const Qt::DayOfWeek weekStart = Qt::DayOfWeek(pick(1, 7));
        const TDateTime rangeStart = start.AddDays(pick(-30, 4000)).AddMs(pick(0, 1439) * TDateTime::MsPerMinute);
        // With 0 days the range is a single instant.
        const TDateTime rangeFinish = rangeStart.AddDays(pick(0, 60));

        QStringList walked, jumped;
        // The calculator's range begins at the pattern's own start, so there is nothing to jump
        // over. Occurrences that finish before the wanted range are dropped by the condition in
        // the loop, and one that finishes exactly at rangeStart stays.
        TOccurrenceCalculator walk(info, start, finish, weekStart, start, rangeFinish);
        while (walk.GetNextOccurrence())
            if (walk.OccurrenceFinish() >= rangeStart)
                walked << QStringLiteral("%1#%2").arg(Text(walk.OccurrenceStart())).arg(walk.OccurrenceIndex());
        // Differs from the walk in the range's start alone. Its loop has no condition, because the
        // calculator itself must leave out what finishes too early.
        TOccurrenceCalculator jump(info, start, finish, weekStart, rangeStart, rangeFinish);
        while (jump.GetNextOccurrence())
            jumped << QStringLiteral("%1#%2").arg(Text(jump.OccurrenceStart())).arg(jump.OccurrenceIndex());
        // The index is part of the text, so a jump that finds the right times but miscounts the
        // occurrences before them fails as well.
        ASSERT_EQ(jumped, walked) << "round " << round << " kind " << int(info.Recurrence) << " start "
                                  << Text(start).toStdString() << " range " << Text(rangeStart).toStdString();
    }
}

// One recurrence with the times of its event and the status it must get. A single status is
// returned even when several problems apply: an invalid pattern comes before an invalid duration,
// and that before a day beyond the short months.
struct StatusCase {
    const char* what;
    TRecurrenceInfo info;
    const char* start;
    // May carry seconds and milliseconds, as in "2024-01-03 00:00:00.001"; start may not.
    const char* finish;
    TRecurrenceValidStatus expected;
};

using S = TRecurrenceValidStatus;
// The duration may equal the smallest gap between neighbouring occurrences but not exceed it.
// Monday and Tuesday are 24 hours apart, so 25 hours is too long, while Monday alone leaves
// exactly seven days. The gap is the smallest the pattern can ever have, not the one after its
// start: the 15th of February and of March are 28 days apart in common years, so 29 days is
// refused although the row starts in the leap year 2024.
const StatusCase kStatus[] = {
    {"a plain weekly pattern", Weekly(1, wd::Monday), "2024-01-01 10:00", "2024-01-01 11:00", S::Valid},
    {"monthly on the 31st", MonthlyDay(1, 31), "2024-01-31 10:00", "2024-01-31 11:00", S::DayBeyondShortMonths},
    {"monthly on the 29th", MonthlyDay(3, 29), "2024-01-29 10:00", "2024-01-29 11:00", S::DayBeyondShortMonths},
    {"monthly on the 28th", MonthlyDay(1, 28), "2024-01-28 10:00", "2024-01-28 11:00", S::Valid},
    {"yearly on 29 February", YearlyDay(2, 29), "2024-02-29", "2024-03-01", S::Valid},
    {"duration wins over the short months", MonthlyDay(1, 31), "2024-01-31", "2024-03-01", S::InvalidDuration},
    {"an invalid pattern wins over the duration", Daily(0), "2024-01-01", "2024-03-01", S::InvalidPattern},
    {"an invalid pattern wins over the short months", [] { auto r = MonthlyDay(1, 31); r.Periodicity = 0; return r; }(),
     "2024-01-31", "2024-02-01", S::InvalidPattern},
    {"a weekly pattern without days", Weekly(1, 0), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"a monthly day 32", MonthlyDay(1, 32), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"a monthly day 0", MonthlyDay(1, 0), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"an ordinal 6", MonthlyNth(1, 6, TDayType::Monday), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"month 13", YearlyDay(13, 1), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"30 February", YearlyDay(2, 30), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"31 April", YearlyDay(4, 31), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"every 0 years", YearlyDay(4, 1, 0), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"day type 11", MonthlyNth(1, 1, TDayType(11)), "2024-01-01", "2024-01-02", S::InvalidPattern},
    {"recurrence kind 4", [] { auto r = Daily(1); r.Recurrence = TRecurrence(4); return r; }(), "2024-01-01",
     "2024-01-02", S::InvalidPattern},
    {"occurrences that touch", Daily(2), "2024-01-01", "2024-01-03", S::Valid},
    {"occurrences that overlap by 1 ms", Daily(2), "2024-01-01", "2024-01-03 00:00:00.001", S::InvalidDuration},
    {"Monday and Tuesday, 25 hours", Weekly(1, wd::Monday | wd::Tuesday), "2024-01-01 10:00", "2024-01-02 11:00",
     S::InvalidDuration},
    {"Monday only, seven days", Weekly(1, wd::Monday), "2024-01-01", "2024-01-08", S::Valid},
    {"Saturday and Sunday across the week's end, 2 days", Weekly(2, wd::Saturday | wd::Sunday), "2024-01-06",
     "2024-01-08", S::InvalidDuration},
    {"every weekday, one day", EveryWeekday(), "2024-01-01", "2024-01-02", S::Valid},
    {"every weekday, two days", EveryWeekday(), "2024-01-01", "2024-01-03", S::InvalidDuration},
    {"monthly on the 15th for 28 days", MonthlyDay(1, 15), "2024-01-15", "2024-02-12", S::Valid},
    {"monthly on the 15th for 29 days (February)", MonthlyDay(1, 15), "2024-01-15", "2024-02-13", S::InvalidDuration},
    {"the last Friday, 29 days (some are 28 apart)", MonthlyNth(1, kLastOrdinal, TDayType::Friday), "2024-01-26",
     "2024-02-24", S::InvalidDuration},
    // Every third month visits either Nov, Feb, May, Aug (1 Feb to 1 May can
    // be 89 days) or Dec, Mar, Jun, Sep (at least 90): the same rule, two answers.
    {"every 3 months on the 1st from November, 90 days", MonthlyDay(3, 1), "2023-11-01", "2024-01-30",
     S::InvalidDuration},
    {"every 3 months on the 1st from December, 90 days", MonthlyDay(3, 1), "2023-12-01", "2024-02-29", S::Valid},
    {"every 3 months on the 1st from May, 89 days", MonthlyDay(3, 1), "2024-05-01", "2024-07-29", S::Valid},
    {"yearly, 365 days", YearlyDay(3, 1), "2024-03-01", "2025-03-01", S::Valid},
    {"yearly, 366 days", YearlyDay(3, 1), "2024-03-01", "2025-03-02", S::InvalidDuration},
    {"an end date before the first occurrence", EndOn(Weekly(1, wd::Friday), At("2024-01-04")), "2024-01-01 10:00",
     "2024-01-01 11:00", S::InvalidDuration},
    {"one occurrence", EndAfter(Daily(1), 1), "2024-01-01 10:00", "2024-01-01 11:00", S::Valid},
};

TEST(RecurrenceValidity, StatusAsTabled)
{
    for (const StatusCase& c : kStatus) {
        SCOPED_TRACE(c.what);
        const QString finish = QString::fromLatin1(c.finish);
        // At reads the first 16 characters; the seconds at position 17 and the milliseconds at
        // position 20 are added here. For "2024-01-03 00:00:00.001" that is 0 * 1000 + 1, one
        // millisecond past midnight.
        const TDateTime f = finish.size() > 16 ? At(c.finish).AddMs(finish.mid(17, 2).toInt() * 1000 + finish.mid(20, 3).toInt())
                                               : At(c.finish);
        // The week start matters for the row with Saturday and Sunday every 2 weeks. With Monday
        // first the two days are neighbours, so 2 days overlap; with Sunday first they would be 6
        // and 8 days apart.
        EXPECT_EQ(GetValidStatus(c.info, At(c.start), f, Qt::Monday), c.expected);
    }
}

TEST(NextOccurrence, IsTheFirstOccurrenceFromTheStart)
{
    TSchedulerStorage storage(Qt::Monday);
    // The event is not posted; NextOccurrence works on the event as it stands, and the changes
    // below take effect at once.
    auto event = storage.CreateEvent();
    event->SetStart(At("2024-01-07 10:00")); // a Sunday
    event->SetFinish(At("2024-01-07 11:30"));
    event->SetRecurrenceInfo(Weekly(1, wd::Monday | wd::Wednesday));
    // The Sunday is not a day of the pattern, so the next Monday is found, with the time of day
    // taken from the start.
    EXPECT_EQ(Text(NextOccurrence(*event)), "2024-01-08 10:00");

    event->SetRecurrenceInfo(Weekly(1, wd::Sunday));
    // A start that lies on a pattern day is itself the first occurrence.
    EXPECT_EQ(Text(NextOccurrence(*event)), "2024-01-07 10:00");

    event->SetRecurrenceInfo(Weekly(1, 0));
    // A default TDateTime stands for "no occurrence", here because the pattern has no days and
    // below because it ends on 1 January, before the event starts.
    EXPECT_EQ(NextOccurrence(*event), TDateTime());
    event->SetRecurrenceInfo(EndOn(Weekly(1, wd::Friday), At("2024-01-01")));
    EXPECT_EQ(NextOccurrence(*event), TDateTime());
}

// A new event's recurrence is weekly on the week day of its start, every
// week, never ending, with day number 1 and day type "a day number".
TEST(RecurrenceInfoDefaults, FollowTheEventsStart)
{
    TSchedulerEvent event;
    event.SetStart(At("2024-01-10 09:00")); // a Wednesday
    // No recurrence was ever set, so these values are the defaults, read after the start is known;
    // 10 January 2024 supplies the Wednesday.
    const TRecurrenceInfo r = event.RecurrenceInfo();
    EXPECT_EQ(r.Recurrence, TRecurrence::Weekly);
    EXPECT_EQ(r.OccurDays, wd::Wednesday);
    EXPECT_EQ(r.Periodicity, 1);
    EXPECT_EQ(r.YearPeriodicity, 1);
    EXPECT_EQ(r.DayType, TDayType::Day);
    EXPECT_EQ(r.DayNumber, 1);
    // -1 is neither a number of occurrences nor the 0 that goes with an end date, so End() reports
    // Never.
    EXPECT_EQ(r.Count, -1);
    EXPECT_EQ(r.End(), TRecurrenceEnd::Never);
}

// The engine's own calendar arithmetic against Qt's over the whole span the
// program uses, including the far past of the "everything" sentinel.
TEST(CivilCalendar, AgreesWithQDate)
{
    // A step of 13 days moves the week day back by one each time, so all seven come up in turn,
    // and the dates drift through the months and leap years without testing each of the 1.4
    // million days.
    for (int64_t day = -700000; day <= 767010; day += 13) {
        const QDate q = TDateTime::FromDays(day).Date();
        const auto ymd = civil::FromDayIndex(day);
        // Converting back must return the same day number, so both directions of the conversion
        // are checked.
        ASSERT_EQ(civil::DayIndex(ymd.year, ymd.month, ymd.day), day);
        // Qt has no year 0: its year -1 is the astronomical year 0.
        ASSERT_EQ(q.year(), ymd.year > 0 ? ymd.year : ymd.year - 1) << day;
        ASSERT_EQ(q.month(), ymd.month) << day;
        ASSERT_EQ(q.day(), ymd.day) << day;
        // Qt has Sunday as 7 and civil::WeekDay has it as 0; the remainder brings both to the same
        // numbering.
        ASSERT_EQ(q.dayOfWeek() % 7, civil::WeekDay(day)) << day;
    }
}

} // namespace
