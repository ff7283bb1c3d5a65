// The first few events of a range by start: always the head of the full
// range query after a stable sort by start, whatever the storage holds.
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace schedtest;

namespace {

// Everything that tells two listed events apart: a stored event by its ID, a
// generated occurrence by its pattern's ID and its index; with the values a
// caller reads.
QString Describe(const TSchedulerEvent* e)
{
    // The caption goes in last, so a percent sign followed by a digit in it cannot be taken for a
    // placeholder by a later arg call.
    return QStringLiteral("%1 - %2 type %3 id %4#%5 \"%6\"")
        .arg(Text(e->Start()), Text(e->Finish()))
        .arg(int(e->EventType()))
        .arg(e->ID())
        .arg(e->RecurrenceIndex())
        .arg(e->Caption());
}

// GetEvents, stably sorted by start, cut to `maxCount`.
QStringList FullQueryHead(const TSchedulerStorage& storage, Range r, int maxCount, bool applyFilter)
{
    TSchedulerEventList list;
    storage.GetEvents(list, r.start, r.finish, applyFilter);
    std::vector<const TSchedulerEvent*> events(list.begin(), list.end());
    // The sort must be stable: entries with equal starts keep the order GetEvents gave them, which
    // makes the order of ties part of what GetFirstEvents has to match.
    std::stable_sort(events.begin(), events.end(),
                     [](const TSchedulerEvent* a, const TSchedulerEvent* b) { return a->Start() < b->Start(); });
    QStringList out;
    // The count is raised to 0 before the cast, since -1 as a size_t would be huge and let the
    // whole list through. Values are copied into strings while the list still exists.
    for (size_t i = 0; i < events.size() && i < size_t(std::max(maxCount, 0)); ++i) out << Describe(events[i]);
    return out;
}

QStringList FirstEvents(const TSchedulerStorage& storage, Range r, int maxCount, bool applyFilter)
{
    TSchedulerEventList list;
    storage.GetFirstEvents(list, r.start, r.finish, maxCount, applyFilter);
    QStringList out;
    // Nothing is sorted or cut here, so a wrong order or one event too many shows up in the
    // comparison.
    for (const TSchedulerEvent* e : list) out << Describe(e);
    return out;
}

TSchedulerEvent* PostCaptioned(TSchedulerStorage& storage, const char* start, const char* finish, const char* caption)
{
    return PostSingle(storage, At(start), At(finish), QString(), QString::fromLatin1(caption));
}

TSchedulerEvent* PostRecurring(TSchedulerStorage& storage, const char* start, const char* finish,
                               const TRecurrenceInfo& info, const char* caption)
{
    TSchedulerEvent* pattern = PostPattern(storage, At(start), At(finish), info);
    // Set on the pattern before exceptions are made from it, so they start out with the same
    // caption. Null is passed on to the caller when posting fails.
    if (pattern) pattern->SetCaption(QString::fromLatin1(caption));
    return pattern;
}

// A deleted exception (no start given) or a changed one moved to [start, finish].
void PostException(TSchedulerStorage& storage, TSchedulerEvent* pattern, int index, const char* start = nullptr,
                   const char* finish = nullptr, const char* caption = nullptr)
{
    // A failed ASSERT only leaves this helper, and the function that called it goes on; the
    // parameterized test looks for such failures after filling.
    ASSERT_TRUE(pattern);
    auto exception = storage.CreateOccurrenceException(
        *pattern, index, start ? TEventType::ChangedOccurrence : TEventType::DeletedOccurrence);
    ASSERT_TRUE(exception) << index;
    if (start) {
        exception->BeginEditing();
        exception->SetStart(At(start));
        exception->SetFinish(At(finish));
        // Without a caption of its own, the exception keeps the one copied from its pattern.
        if (caption) exception->SetCaption(QString::fromLatin1(caption));
        exception->EndEditing();
    }
    ASSERT_TRUE(storage.Post(exception));
}

// Singles, some hidden by the filter, several starting at the same moment, posted out of time order;
// long entries reaching over many days; zero-length entries, one ending
// before it starts, and entries ending exactly at a midnight.
void Singles(TSchedulerStorage& s)
{
    // Five of these entries start on 5 March at 10:00, in the order "b", "tie 1", "tie zero
    // length", "tie 2", "hidden tie". A small count therefore cuts through the middle of a tie,
    // with one entry fewer when the filter is on.
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 11:00", "b");
    // Posted second but starting an hour before "b", so posting order alone would give the wrong
    // first event.
    PostCaptioned(s, "2024-03-05 09:00", "2024-03-05 09:30", "a");
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 10:15", "tie 1");
    PostCaptioned(s, "2024-02-20 08:00", "2024-03-12 08:00", "weeks long");
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 10:00", "tie zero length");
    PostCaptioned(s, "2024-03-04 00:00", "2024-03-05 00:00", "ends at midnight");
    PostCaptioned(s, "2024-03-05 23:59", "2024-03-07 01:00", "into the next days");
    PostCaptioned(s, "2024-03-05 12:00", "2024-03-05 11:00", "finish before start");
    PostCaptioned(s, "2024-03-01 00:00", "2024-04-01 00:00", "the month");
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-06 10:00", "tie 2");
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 11:00", "hidden tie");
    PostCaptioned(s, "2024-03-04 10:00", "2024-03-06 11:00", "hidden, days long");
    PostCaptioned(s, "2024-03-06 00:00", "2024-03-06 00:00", "midnight point");
    // Built by hand because PostCaptioned has no way to set the all-day flag.
    auto allDay = s.CreateEvent();
    allDay->SetStart(At("2024-03-06"));
    allDay->SetFinish(At("2024-03-07"));
    allDay->SetAllDay(true);
    allDay->SetCaption(QStringLiteral("all day"));
    s.Post(allDay);
}

// One pattern of each kind, some with occurrences that last several days and
// so overlap each other, with deleted and changed occurrences (moved earlier,
// later, out of the range and onto another event's start).
void PatternsWithExceptions(TSchedulerStorage& s)
{
    TSchedulerEvent* daily = PostRecurring(s, "2024-01-01 10:00", "2024-01-04 12:00", Daily(2), "every 2 days, 3 days long");
    // Index n starts on 1 January plus 2n days, so 30 to 34 are 1, 3, 5, 7 and 9 March. Deleting
    // 31 takes away an occurrence that would have reached from 3 to 6 March, over the days most
    // ranges look at.
    PostException(s, daily, 31);
    // Index 32 starts on 5 March at 10:00 anyway, so its start stays the same and only its finish
    // and caption change. It now comes from a stored exception instead of being generated.
    PostException(s, daily, 32, "2024-03-05 10:00", "2024-03-05 10:30", "moved onto a tie");
    // Its own place is 7 March, but it now starts before most other events and must come near the
    // head of the March range.
    PostException(s, daily, 33, "2024-02-01 10:00", "2024-03-30 10:00", "moved earlier, long");
    PostException(s, daily, 34, "2024-05-01 10:00", "2024-05-01 11:00", "moved away");
    PostException(s, daily, 30, "2024-03-05 09:00", "2024-03-05 10:00", "hidden when filtered");
    // Posted between patterns, so entries with the same start come from singles and patterns in
    // turn.
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 12:00", "single tie after the daily pattern");
    TSchedulerEvent* weekday = PostRecurring(s, "2024-02-26 08:00", "2024-02-26 09:00", EveryWeekday(), "weekdays");
    // Counting weekdays from Monday 26 February, index 4 is Friday 1 March, 6 is Tuesday 5 March
    // and 7 is Wednesday 6 March.
    PostException(s, weekday, 6);
    PostException(s, weekday, 7, "2024-03-06 07:00", "2024-03-06 07:30", "earlier weekday");
    // 5 March 2024 is a Tuesday, so this pattern and the first Tuesday of March below both add an
    // occurrence at 10:00 to the tie.
    PostRecurring(s, "2024-01-01 10:00", "2024-01-01 11:00", Weekly(1, weekdays::Monday | weekdays::Tuesday | weekdays::Friday),
                  "weekly");
    PostRecurring(s, "2023-01-31 00:00", "2023-02-01 00:00", MonthlyDay(1, 31), "monthly 31st, all day");
    // The February occurrence starts on the 23rd and lasts until 8 March, so it reaches into the
    // ranges of 5 and 6 March from well before them.
    PostRecurring(s, "2023-01-27 10:00", "2023-02-10 10:00", MonthlyNth(1, kLastOrdinal, TDayType::Friday),
                  "last Friday, two weeks long");
    PostRecurring(s, "2020-02-29 10:00", "2020-03-10 10:00", YearlyDay(2, 29), "yearly 29 February");
    PostRecurring(s, "2020-03-01 10:00", "2020-03-01 11:00", YearlyNth(3, 1, TDayType::Tuesday), "first Tuesday of March");
    // Five occurrences from 1 March end on 5 March, so the last one still falls into the tie.
    PostRecurring(s, "2024-03-01 10:00", "2024-03-01 11:00", EndAfter(Daily(1), 5), "five days");
    PostRecurring(s, "2024-03-01 10:00", "2024-03-01 11:00", EndOn(Daily(1), At("2024-03-05")), "until 5 March");
    PostRecurring(s, "2024-03-05 10:00", "2024-03-05 10:00", Daily(1), "zero length, tie");
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 10:45", "single tie after the patterns");
}

// A changed occurrence whose pattern stopped recurring is not listed.
void ExceptionOfAFormerPattern(TSchedulerStorage& s)
{
    TSchedulerEvent* pattern = PostRecurring(s, "2024-03-01 10:00", "2024-03-01 11:00", Daily(1), "was daily");
    // Index 3 is 4 March, moved here to the 5th; index 4, deleted next, is 5 March itself.
    PostException(s, pattern, 3, "2024-03-05 09:00", "2024-03-05 09:30", "orphan");
    PostException(s, pattern, 4);
    PostCaptioned(s, "2024-03-05 10:00", "2024-03-05 11:00", "single");
    // This has to come last, as exceptions can be made only while the entry still recurs.
    pattern->SetEventType(TEventType::None);
}

// A deterministic random mix of all of the above, for ties and overlaps no
// one thought of.
void RandomMix(TSchedulerStorage& s, unsigned seed)
{
    // The same seed gives the same mix on each run of one build, but another standard library may
    // draw other numbers from its distribution. An added or removed draw shifts all that follow
    // it.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Starts fall between 10 February and 11 March on one of four times of day. That is 124
    // moments for 60 entries, so ties are common.
    const TDateTime base = At("2024-03-01");
    // Starts on the hour, so many fall on the same moment.
    auto moment = [&] { return base.AddDays(pick(-20, 10)).AddMs(pick(0, 3) * 6 * TDateTime::MsPerHour); };
    for (int i = 0; i < 60; ++i) {
        const TDateTime start = moment();
        // The finish lies between 6 hours before the start and 22 days after it. The factors of 0
        // or 1 switch either part off, and with both off the entry has zero length.
        const TDateTime finish = start.AddMs(int64_t(pick(-1, 8)) * pick(0, 1) * 6 * TDateTime::MsPerHour
                                             + int64_t(pick(0, 1)) * pick(0, 20) * TDateTime::MsPerDay);
        const QString caption = QStringLiteral("%1 %2").arg(pick(0, 3) == 0 ? "hidden" : "shown").arg(i);
        // Two of three entries on average are singles; the rest become patterns.
        if (pick(0, 2) != 0) {
            PostSingle(s, start, finish, QString(), caption);
            continue;
        }
        TRecurrenceInfo info;
        switch (pick(0, 4)) {
        case 0: info = Daily(pick(1, 3)); break;
        case 1: info = EveryWeekday(); break;
        // The mask is drawn from 1 upwards, so at least one day is set.
        case 2: info = Weekly(pick(1, 2), TWeekDays(pick(1, 127))); break;
        case 3: info = MonthlyDay(1, pick(1, 31)); break;
        default: info = YearlyDay(3, pick(1, 10)); break;
        }
        if (pick(0, 3) == 0) info = EndAfter(info, pick(1, 20));
        // Singles may finish before they start, patterns may not: a finish 6 hours too early
        // becomes the start, giving occurrences of zero length.
        TSchedulerEvent* pattern = PostPattern(s, start, std::max(start, finish), info);
        ASSERT_TRUE(pattern);
        pattern->SetCaption(caption);
        for (int e = pick(0, 4); e > 0; --e) {
            auto exception = s.CreateOccurrenceException(
                *pattern, pick(0, 25), pick(0, 1) ? TEventType::ChangedOccurrence : TEventType::DeletedOccurrence);
            // A refused draw is not repeated. A pattern ending after 5 occurrences, for instance,
            // refuses the indices 5 to 25, so it may end up with fewer exceptions than drawn.
            if (!exception) continue; // past the end, or taken already
            if (exception->EventType() == TEventType::ChangedOccurrence) {
                exception->BeginEditing();
                const TDateTime moved = moment();
                exception->SetStart(moved);
                exception->SetFinish(moved.AddMs(int64_t(pick(0, 30)) * TDateTime::MsPerHour));
                exception->SetCaption(QStringLiteral("%1 changed %2").arg(pick(0, 2) == 0 ? "hidden" : "shown").arg(i));
                exception->EndEditing();
            }
            s.Post(exception);
        }
    }
}

struct StorageCase {
    const char* name;
    std::function<void(TSchedulerStorage&)> fill;
};

// GoogleTest finds this function by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.name; }

// The name also becomes part of the test name, so it must stay unique after its spaces are
// replaced. The third case fills one storage twice, which puts singles and pattern occurrences
// into the same ties.
const StorageCase kStorages[] = {
    {"singles", Singles},
    {"patterns with exceptions", PatternsWithExceptions},
    {"singles and patterns", [](TSchedulerStorage& s) { Singles(s); PatternsWithExceptions(s); }},
    {"exception of a former pattern", ExceptionOfAFormerPattern},
    {"random mix 1", [](TSchedulerStorage& s) { RandomMix(s, 1); }},
    {"random mix 2", [](TSchedulerStorage& s) { RandomMix(s, 2); }},
    {"random mix 3", [](TSchedulerStorage& s) { RandomMix(s, 3); }},
};

class FirstEventsTest : public ::testing::TestWithParam<StorageCase>
{
};

TEST_P(FirstEventsTest, AreTheHeadOfTheFullQuerySortedByStart)
{
    TSchedulerStorage storage(Qt::Monday);
    GetParam().fill(storage);
    // An ASSERT that failed while filling has only left its helper; without this check the
    // comparisons would run on a half-filled storage.
    if (HasFatalFailure()) return;
    // Hides captions starting "hidden": the filter reaches singles and
    // changed occurrences only.
    storage.SetFilter([](const TSchedulerEvent& e) { return !e.Caption().startsWith(QLatin1String("hidden")); });

    // The ranges cover single days, whole weeks, empty spans at one moment and a reversed one. For
    // each, GetEvents decides what belongs, so edge rules are not repeated here.
    const Range ranges[] = {
        Days("2024-03-05", "2024-03-05"),
        Days("2024-03-06", "2024-03-06"),
        Days("2024-03-01", "2024-03-31"),
        Days("2024-02-10", "2024-02-29"),
        {At("2024-03-05 10:00"), At("2024-03-05 10:00")}, // one moment
        {At("2024-03-06"), At("2024-03-06")},             // one midnight
        {At("2024-03-06"), At("2024-03-05")},             // backwards: nothing
    };
    for (const Range& r : ranges) {
        for (const bool applyFilter : {true, false}) {
            // -1 and 0 must both give an empty list. 1, 2, 3 and 5 cut inside ties, and 1000
            // exceeds the 14 events Singles posts, so running out before the count is reached is
            // covered too.
            for (const int maxCount : {-1, 0, 1, 2, 3, 5, 8, 1000}) {
                SCOPED_TRACE(QStringLiteral("range %1 .. %2, filter %3, first %4")
                                 .arg(Text(r.start), Text(r.finish))
                                 .arg(applyFilter)
                                 .arg(maxCount)
                                 .toStdString());
                EXPECT_EQ(FirstEvents(storage, r, maxCount, applyFilter),
                          FullQueryHead(storage, r, maxCount, applyFilter));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, FirstEventsTest, ::testing::ValuesIn(kStorages),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "random mix 1" becomes random_mix_1. A case name with
                             // other punctuation would need more replacing.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(FirstEvents, AppendToTheListAndKeepThePatternsValues)
{
    TSchedulerStorage storage(Qt::Monday);
    TSchedulerEvent* pattern = PostRecurring(storage, "2024-03-01 10:00", "2024-03-01 11:00", Daily(1), "daily");
    ASSERT_TRUE(pattern);
    // Set on the pattern alone; the occurrences read below must carry it.
    pattern->SetCustomField(TCustomField::Completion, 40);
    TSchedulerEventList list;
    const Range first = Days("2024-03-02", "2024-03-02"), second = Days("2024-03-10", "2024-03-20");
    storage.GetFirstEvents(list, first.start, first.finish, 5);
    // The limit holds for this call and not for the list: one event is already there, and two more
    // are added, 10 and 11 March, giving three.
    storage.GetFirstEvents(list, second.start, second.finish, 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(Text(list[0]->Start()), "2024-03-02 10:00");
    EXPECT_EQ(Text(list[1]->Start()), "2024-03-10 10:00");
    EXPECT_EQ(Text(list[2]->Start()), "2024-03-11 10:00");
    for (const TSchedulerEvent* e : list) {
        EXPECT_EQ(e->EventType(), TEventType::Occurrence);
        EXPECT_EQ(e->Pattern(), pattern);
        EXPECT_EQ(e->CustomField(TCustomField::Completion).toInt(), 40);
    }
}

// Every day from year 1, each occurrence lasting until 9999: all 3.65 million
// occurrences touch any day, and the first few are found without listing them.
TEST(FirstEvents, FewOfAPatternWhoseOccurrencesAllOverlap)
{
    TSchedulerStorage storage(Qt::Monday);
    TSchedulerEvent* pattern = PostPattern(storage, TDateTime::FromDateTime(1, 1, 1, 9, 0),
                                           TDateTime::FromDateTime(9999, 12, 31, 10, 0),
                                           EndOn(Daily(1), TDateTime::FromDate(9999, 12, 31)));
    ASSERT_TRUE(pattern);
    // Index n is day n + 1 of January in year 1, so this hides 2 January.
    PostException(storage, pattern, 1);
    // Index 2 moves from 3 January to the day before and lasts until 2030, so it still touches the
    // range and now comes second.
    PostException(storage, pattern, 2, "0001-01-02 08:00", "2030-01-01 00:00", "changed");
    // This one lies within the day asked for, but starts after millions of others, so it must not
    // push its way into the first four.
    PostException(storage, pattern, 3, "2026-12-14 08:00", "2026-12-14 09:00", "changed, far later");
    const Range day = Days("2026-12-14", "2026-12-14");

    const auto starts = [&](int maxCount) {
        TSchedulerEventList list;
        storage.GetFirstEvents(list, day.start, day.finish, maxCount);
        QStringList out;
        for (const TSchedulerEvent* e : list) out << QStringLiteral("%1 #%2").arg(Text(e->Start())).arg(e->RecurrenceIndex());
        return out;
    };
    EXPECT_EQ(starts(1), QStringList{"0001-01-01 09:00 #0"});
    // Index 1 is deleted and 3 now starts in 2026, so after the moved index 2 the series goes on
    // with 4 on 5 January.
    EXPECT_EQ(starts(4), (QStringList{"0001-01-01 09:00 #0", "0001-01-02 08:00 #2", "0001-01-05 09:00 #4",
                                      "0001-01-06 09:00 #5"}));
}

} // namespace
