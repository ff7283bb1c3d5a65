// Range queries look only at the stored events an index says can reach the
// range. Whatever the storage holds and however it was changed since the
// index was built, they must list exactly what a walk over every stored event
// lists, in the same order.
#include "SchedulerTestSupport.h"
#include "platform/scheduler/OccurrenceCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <vector>

using namespace schedtest;

namespace {

using Filter = std::function<bool(const TSchedulerEvent&)>;

const Filter kHideHidden = [](const TSchedulerEvent& e) { return !e.Caption().startsWith(QLatin1String("hidden")); };

// One listed event, compared by its values and written out only when a
// comparison fails (long ranges list tens of thousands).
struct Listing {
    TDateTime start, finish;
    TEventType type;
    int64_t id;
    int index;
    QString caption;
    bool operator==(const Listing&) const = default;
};
using Listings = std::vector<Listing>;

void PrintTo(const Listing& l, std::ostream* os)
{
    *os << QStringLiteral("%1 - %2 type %3 id %4#%5 \"%6\"")
               .arg(Text(l.start), Text(l.finish))
               .arg(int(l.type))
               .arg(l.id)
               .arg(l.index)
               .arg(l.caption)
               .toStdString();
}

Listing Describe(TDateTime start, TDateTime finish, TEventType type, int64_t id, int index, const QString& caption)
{
    return {start, finish, type, id, index, caption};
}

Listing Describe(const TSchedulerEvent& e)
{
    return Describe(e.Start(), e.Finish(), e.EventType(), e.ID(), e.RecurrenceIndex(), e.Caption());
}

// The occurrence indexes each pattern's exceptions stand for, by pattern ID,
// found by walking the storage.
using Taken = std::map<int64_t, std::set<int>>;
Taken TakenIndexes(const TSchedulerStorage& storage)
{
    Taken taken;
    for (const auto& e : storage.Events())
        if (e->EventType() == TEventType::DeletedOccurrence || e->EventType() == TEventType::ChangedOccurrence)
            taken[e->PatternID()].insert(e->RecurrenceIndex());
    return taken;
}

// What GetEvents must list: every stored event in storage order, patterns
// expanded by the occurrence calculator.
Listings Walk(const TSchedulerStorage& storage, const Taken& taken, Range r, const Filter& filter)
{
    Listings out;
    if (r.start > r.finish) return out;
    auto touches = [&](const TSchedulerEvent& e) {
        return e.Start() <= r.finish && std::max(e.Start(), e.Finish()) >= r.start;
    };
    auto accepted = [&](const TSchedulerEvent& e) { return !filter || filter(e); };
    for (const auto& owned : storage.Events()) {
        const TSchedulerEvent& e = *owned;
        switch (e.EventType()) {
        case TEventType::None:
            if (touches(e) && accepted(e)) out.push_back(Describe(e));
            break;
        case TEventType::ChangedOccurrence:
            if (e.Pattern() && touches(e) && accepted(e)) out.push_back(Describe(e));
            break;
        case TEventType::Pattern: {
            const auto exceptions = taken.find(e.ID());
            TOccurrenceCalculator calculator(e, r.start, r.finish);
            while (calculator.GetNextOccurrence()) {
                if (exceptions != taken.end() && exceptions->second.count(calculator.OccurrenceIndex())) continue;
                out.push_back(Describe(calculator.OccurrenceStart(), calculator.OccurrenceFinish(),
                                       TEventType::Occurrence, e.ID(), calculator.OccurrenceIndex(), e.Caption()));
            }
            break;
        }
        default: break;
        }
    }
    return out;
}

Listings Listed(const TSchedulerEventList& list)
{
    Listings out;
    for (const TSchedulerEvent* e : list) out.push_back(Describe(*e));
    return out;
}

// The probed ranges: days, weeks and months around the fixtures' events,
// instants on their edges, years, ranges far before and after them, an empty
// one, and random ones.
std::vector<Range> Ranges()
{
    std::vector<Range> ranges;
    for (TDateTime day = At("2024-03-01"); day <= At("2024-03-08"); day = day.AddDays(1))
        ranges.push_back({day.AddMs(1), day.AddDays(1).AddMs(-1)});
    for (const auto& [first, last] : std::vector<std::pair<const char*, const char*>>{
             {"2024-02-26", "2024-03-03"}, {"2024-03-04", "2024-03-10"}, {"2024-03-18", "2024-03-24"},
             {"2024-01-01", "2024-01-31"},
             {"2024-02-01", "2024-02-29"}, {"2024-03-01", "2024-03-31"}, {"2024-04-01", "2024-04-30"},
             {"2024-05-01", "2024-05-31"}, {"2023-12-01", "2023-12-31"}, {"2024-01-01", "2024-03-31"},
             {"1990-06-01", "1990-06-30"}, {"2030-06-01", "2030-06-30"},
             {"2031-01-01", "2031-01-01"}, {"9999-12-01", "9999-12-31"}})
        ranges.push_back(Days(first, last));
    for (const char* instant : {"2024-03-05 10:00", "2024-03-05 11:00", "2024-03-06 00:00", "2024-03-01 10:00"})
        ranges.push_back({At(instant), At(instant)});
    ranges.push_back({At("2024-03-05 11:00"), At("2024-03-05 09:00")}); // start after finish: nothing
    std::mt19937 rng(14);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 12; ++i) {
        const TDateTime start =
            At("2023-06-01").AddDays(pick(0, 500)).AddMs(int64_t(pick(0, 95)) * 15 * TDateTime::MsPerMinute);
        ranges.push_back({start, start.AddMs(int64_t(pick(0, 45 * 24)) * TDateTime::MsPerHour)});
    }
    return ranges;
}

// Every probed range (every third one for a check along the way), with the
// filter applied and not, by GetEvents, GetEventsWithoutIndex and
// GetFirstEvents.
enum class Probe { All, Some };
void ExpectSameAsWalk(TSchedulerStorage& storage, const char* when, Probe probe = Probe::Some)
{
    SCOPED_TRACE(when);
    static const std::vector<Range> ranges = Ranges();
    const Taken taken = TakenIndexes(storage);
    storage.SetFilter(kHideHidden);
    for (const bool applyFilter : {true, false}) {
        const Filter filter = applyFilter ? kHideHidden : Filter();
        for (size_t at = 0; at < ranges.size(); at += probe == Probe::All ? 1 : 3) {
            const Range& r = ranges[at];
            SCOPED_TRACE(QStringLiteral("%1 .. %2, filter applied %3")
                             .arg(Text(r.start), Text(r.finish))
                             .arg(applyFilter)
                             .toStdString());
            const Listings expected = Walk(storage, taken, r, filter);
            TSchedulerEventList list;
            storage.GetEvents(list, r.start, r.finish, applyFilter);
            ASSERT_EQ(Listed(list), expected);
            TSchedulerEventList walked;
            storage.GetEventsWithoutIndex(walked, r.start, r.finish, applyFilter);
            ASSERT_EQ(Listed(walked), expected) << "without the index";

            // The bounded query: the head of that list stably sorted by start.
            std::vector<const TSchedulerEvent*> sorted(list.begin(), list.end());
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const TSchedulerEvent* a, const TSchedulerEvent* b) { return a->Start() < b->Start(); });
            for (const int maxCount : {1, 5}) {
                Listings head;
                for (size_t i = 0; i < sorted.size() && i < size_t(maxCount); ++i) head.push_back(Describe(*sorted[i]));
                TSchedulerEventList first;
                storage.GetFirstEvents(first, r.start, r.finish, maxCount, applyFilter);
                ASSERT_EQ(Listed(first), head) << "first " << maxCount;
            }
        }
    }
}

TSchedulerEvent* Single(TSchedulerStorage& s, const char* start, const char* finish, const char* caption)
{
    return PostSingle(s, At(start), At(finish), QString(), QString::fromLatin1(caption));
}

TSchedulerEvent* Recurring(TSchedulerStorage& s, const char* start, const char* finish, const TRecurrenceInfo& info,
                           const char* caption)
{
    TSchedulerEvent* pattern = PostPattern(s, At(start), At(finish), info);
    if (pattern) pattern->SetCaption(QString::fromLatin1(caption));
    return pattern;
}

// A deleted exception (no start given) or a changed one moved to [start, finish].
void Exception(TSchedulerStorage& s, TSchedulerEvent* pattern, int index, const char* start = nullptr,
               const char* finish = nullptr, const char* caption = "changed")
{
    ASSERT_TRUE(pattern);
    auto exception = s.CreateOccurrenceException(*pattern, index,
                                                 start ? TEventType::ChangedOccurrence : TEventType::DeletedOccurrence);
    ASSERT_TRUE(exception) << index;
    if (start) {
        exception->BeginEditing();
        exception->SetStart(At(start));
        exception->SetFinish(At(finish));
        exception->SetCaption(QString::fromLatin1(caption));
        exception->EndEditing();
    }
    ASSERT_TRUE(s.Post(exception));
}

// Singles: short, multi-day, zero-length, ending before they start, all-day,
// ending exactly on a range's edge, hidden by the filter.
void Singles(TSchedulerStorage& s)
{
    Single(s, "2024-03-05 10:00", "2024-03-05 11:00", "an hour");
    Single(s, "2024-02-20 08:00", "2024-03-12 08:00", "weeks long");
    Single(s, "2024-03-05 10:00", "2024-03-05 10:00", "zero length");
    Single(s, "2024-03-04 00:00", "2024-03-05 00:00", "ends at midnight");
    Single(s, "2024-03-05 12:00", "2024-03-05 11:00", "finish before start");
    Single(s, "2023-01-01 00:00", "2025-01-01 00:00", "two years long");
    Single(s, "2024-03-05 09:00", "2024-03-05 10:00", "hidden, ends on an edge");
    Single(s, "2024-03-06 00:00", "2024-03-06 00:00", "midnight point");
    Single(s, "1990-06-15 10:00", "1990-06-15 11:00", "long ago");
    Single(s, "2030-06-15 10:00", "2030-06-16 11:00", "far ahead");
    auto allDay = s.CreateEvent();
    allDay->SetStart(At("2024-03-07"));
    allDay->SetFinish(At("2024-03-08"));
    allDay->SetAllDay(true);
    allDay->SetCaption(QStringLiteral("all day"));
    s.Post(allDay);
}

// Each kind of pattern ending by count, by date and never, with changed
// occurrences (moved within the month, out of it, years away) and deleted ones.
void Patterns(TSchedulerStorage& s)
{
    const std::vector<std::pair<const char*, TRecurrenceInfo>> kinds = {
        {"daily", Daily(2)},
        {"weekdays", EveryWeekday()},
        {"weekly", Weekly(2, weekdays::Monday | weekdays::Thursday)},
        {"monthly 31st", MonthlyDay(1, 31)},
        {"last Friday", MonthlyNth(1, kLastOrdinal, TDayType::Friday)},
        {"yearly 29 February", YearlyDay(2, 29)},
        {"first Tuesday of March", YearlyNth(3, 1, TDayType::Tuesday)},
    };
    for (const auto& [name, info] : kinds) {
        const QByteArray caption(name);
        Recurring(s, "2024-01-03 10:00", "2024-01-03 11:00", EndAfter(info, 12), (caption + " by count").constData());
        Recurring(s, "2022-02-28 09:00", "2022-03-01 09:00", EndOn(info, At("2024-03-05")),
                  (caption + " by date").constData());
        TSchedulerEvent* never =
            Recurring(s, "2023-12-29 08:00", "2023-12-29 08:30", info, (caption + " never").constData());
        ASSERT_TRUE(never);
        Exception(s, never, 1);
        Exception(s, never, 2, "2024-03-05 10:00", "2024-03-05 10:30", "changed within");
        Exception(s, never, 3, "2030-06-10 10:00", "2030-06-10 10:30", "hidden, moved years away");
        Exception(s, never, 4, "2024-02-10 10:00", "2024-04-10 10:00", "changed, months long");
    }
    Single(s, "2024-03-05 10:00", "2024-03-05 12:00", "single after the patterns");
}

// Patterns at the limits: from year 1 until 9999, a count past the last day
// occurrences are computed for, an end before the start, not valid, and
// occurrences longer than the gap between them.
void ExtremePatterns(TSchedulerStorage& s)
{
    Recurring(s, "0001-01-01 10:00", "0001-01-01 11:00", EndOn(Weekly(1, weekdays::Tuesday), At("9999-12-31")),
              "from year 1");
    Recurring(s, "2024-03-01 10:00", "2024-03-01 11:00", EndAfter(Weekly(1, weekdays::Friday), INT_MAX), "huge count");
    Recurring(s, "2024-03-01 10:00", "2024-03-01 11:00", EndOn(Daily(1), At("2024-02-01")), "ends before it starts");
    Recurring(s, "2024-03-01 10:00", "2024-03-01 11:00", EndOn(Daily(1), At("2024-03-01")), "one day");
    Recurring(s, "2024-03-01 10:00", "2024-03-01 11:00", Daily(0), "not valid");
    Recurring(s, "2023-11-01 10:00", "2024-01-20 10:00", EndAfter(MonthlyDay(1, 1), 3), "longer than its gap");
    Recurring(s, "2024-02-29 00:00", "2024-02-29 00:00", EndOn(YearlyDay(2, 29), At("2030-12-31")), "zero length");
    Recurring(s, "2024-03-05 10:00", "2024-03-05 11:00", EndAfter(Daily(1), 1), "just once");
}

// A changed occurrence whose pattern stopped recurring is not listed.
void FormerPattern(TSchedulerStorage& s)
{
    TSchedulerEvent* pattern = Recurring(s, "2024-03-01 10:00", "2024-03-01 11:00", Daily(1), "was daily");
    Exception(s, pattern, 3, "2024-03-05 09:00", "2024-03-05 09:30", "orphan");
    Exception(s, pattern, 4);
    Single(s, "2024-03-05 10:00", "2024-03-05 11:00", "single");
    pattern->SetEventType(TEventType::None);
}

// A deterministic random mix over three years.
void RandomMix(TSchedulerStorage& s, unsigned seed, int count = 100)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto moment = [&] { return At("2023-01-01").AddDays(pick(0, 1000)).AddMs(pick(0, 7) * 3 * TDateTime::MsPerHour); };
    for (int i = 0; i < count; ++i) {
        const TDateTime start = moment();
        const TDateTime finish = start.AddMs(int64_t(pick(-1, 8)) * 3 * TDateTime::MsPerHour
                                             + int64_t(pick(0, 4) == 0) * pick(0, 40) * TDateTime::MsPerDay);
        const QString caption = QStringLiteral("%1 %2").arg(pick(0, 3) == 0 ? "hidden" : "shown").arg(i);
        if (pick(0, 2) != 0) {
            PostSingle(s, start, finish, QString(), caption);
            continue;
        }
        TRecurrenceInfo info;
        switch (pick(0, 4)) {
        case 0: info = Daily(pick(1, 9)); break;
        case 1: info = EveryWeekday(); break;
        case 2: info = Weekly(pick(1, 3), TWeekDays(pick(1, 127))); break;
        case 3: info = MonthlyDay(pick(1, 2), pick(1, 31)); break;
        default: info = YearlyDay(pick(1, 12), pick(1, 28)); break;
        }
        switch (pick(0, 2)) {
        case 0: info = EndAfter(info, pick(1, 30)); break;
        case 1: info = EndOn(info, start.AddDays(pick(-5, 400))); break;
        default: break;
        }
        TSchedulerEvent* pattern = PostPattern(s, start, std::max(start, finish), info);
        ASSERT_TRUE(pattern);
        pattern->SetCaption(caption);
        for (int e = pick(0, 4); e > 0; --e) {
            auto exception = s.CreateOccurrenceException(
                *pattern, pick(0, 25), pick(0, 1) ? TEventType::ChangedOccurrence : TEventType::DeletedOccurrence);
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

void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.name; }

const StorageCase kStorages[] = {
    {"empty", [](TSchedulerStorage&) {}},
    {"singles", Singles},
    {"patterns", Patterns},
    {"extreme_patterns", ExtremePatterns},
    {"former_pattern", FormerPattern},
    {"everything",
     [](TSchedulerStorage& s) {
         Singles(s);
         Patterns(s);
         ExtremePatterns(s);
     }},
    {"random_mix_1", [](TSchedulerStorage& s) { RandomMix(s, 1); }},
    {"random_mix_2", [](TSchedulerStorage& s) { RandomMix(s, 2); }},
};

TSchedulerEvent* FirstOfType(TSchedulerStorage& s, TEventType type)
{
    for (const auto& e : s.Events())
        if (e->EventType() == type) return e.get();
    return nullptr;
}

std::vector<TSchedulerEvent*> AllOfType(TSchedulerStorage& s, TEventType type)
{
    std::vector<TSchedulerEvent*> out;
    for (const auto& e : s.Events())
        if (e->EventType() == type) out.push_back(e.get());
    return out;
}

// Changes made after the index was built; each must reach it.
struct ChangeCase {
    const char* name;
    std::function<void(TSchedulerStorage&, const StorageCase&)> apply;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"move_singles_across_the_ranges",
     [](TSchedulerStorage& s, const StorageCase&) {
         int n = 0;
         for (TSchedulerEvent* e : AllOfType(s, TEventType::None)) {
             const int64_t days = (n++ % 2 == 0) ? 400 : -33;
             e->BeginEditing();
             e->SetStart(e->Start().AddDays(days));
             e->SetFinish(e->Finish().AddDays(days));
             e->EndEditing();
         }
     }},
    {"move_changed_occurrences_into_march",
     [](TSchedulerStorage& s, const StorageCase&) {
         for (TSchedulerEvent* e : AllOfType(s, TEventType::ChangedOccurrence)) {
             e->SetStart(At("2024-03-04 23:00"));
             e->SetFinish(At("2024-03-06 01:00"));
         }
     }},
    {"queried_inside_an_open_edit_then_cancelled",
     [](TSchedulerStorage& s, const StorageCase&) {
         TSchedulerEvent* single = FirstOfType(s, TEventType::None);
         TSchedulerEvent* pattern = FirstOfType(s, TEventType::Pattern);
         for (TSchedulerEvent* e : {single, pattern}) {
             if (!e) continue;
             e->BeginEditing();
             e->SetStart(At("2024-03-05 07:00"));
             e->SetFinish(At("2024-03-05 08:00"));
             ExpectSameAsWalk(s, "edit open");
             e->Cancel();
             ExpectSameAsWalk(s, "edit cancelled");
         }
     }},
    {"change_the_end_of_every_pattern",
     [](TSchedulerStorage& s, const StorageCase&) {
         int n = 0;
         for (TSchedulerEvent* e : AllOfType(s, TEventType::Pattern)) {
             TRecurrenceInfo info = e->RecurrenceInfo();
             switch (n++ % 3) {
             case 0:
                 info = info.End() == TRecurrenceEnd::ByCount ? EndAfter(info, info.Count + 40) : EndAfter(info, 2);
                 break;
             case 1: info = EndOn(info, At("2024-03-06")); break;
             default: info.Count = -1; break;
             }
             e->SetRecurrenceInfo(info);
         }
     }},
    {"patterns_stop_recurring",
     [](TSchedulerStorage& s, const StorageCase&) {
         for (TSchedulerEvent* e : AllOfType(s, TEventType::Pattern)) e->SetEventType(TEventType::None);
     }},
    {"singles_start_recurring",
     [](TSchedulerStorage& s, const StorageCase&) {
         for (TSchedulerEvent* e : AllOfType(s, TEventType::None)) {
             e->BeginEditing();
             e->SetEventType(TEventType::Pattern);
             e->SetRecurrenceInfo(Weekly(1, weekdays::Tuesday | weekdays::Wednesday));
             e->EndEditing();
         }
     }},
    {"delete_listed_events",
     [](TSchedulerStorage& s, const StorageCase&) {
         // Every third event of March: occurrences become deleted exceptions,
         // changed ones deleted ones, the rest leave (patterns with their exceptions).
         for (int round = 0; round < 3; ++round) {
             TSchedulerEventList list;
             const Range march = Days("2024-03-01", "2024-03-31");
             s.GetEvents(list, march.start, march.finish, false);
             if (list.IsEmpty()) return;
             s.Delete(*list[list.Count() * round / 3]);
             ExpectSameAsWalk(s, "after a delete");
         }
         if (TSchedulerEvent* pattern = FirstOfType(s, TEventType::Pattern)) s.Delete(*pattern);
     }},
    {"refused_edits_after_the_handler_queried",
     [](TSchedulerStorage& s, const StorageCase&) {
         s.SetOnEventModified([](TSchedulerStorage& storage, TSchedulerEvent&, bool& handled) {
             ExpectSameAsWalk(storage, "inside the modified handler");
             handled = true;
         });
         if (TSchedulerEvent* single = FirstOfType(s, TEventType::None)) {
             single->SetStart(At("2029-01-01"));
             EXPECT_NE(single->Start(), At("2029-01-01"));
         }
         if (TSchedulerEvent* pattern = FirstOfType(s, TEventType::Pattern)) {
             pattern->SetRecurrenceInfo(EndAfter(Daily(1), 400));
             EXPECT_NE(pattern->RecurrenceInfo(), EndAfter(Daily(1), 400));
         }
         s.SetOnEventModified(nullptr);
     }},
    {"refused_and_accepted_posts",
     [](TSchedulerStorage& s, const StorageCase&) {
         s.SetOnEventInserted([](TSchedulerStorage& storage, TSchedulerEvent&, bool& handled) {
             ExpectSameAsWalk(storage, "inside the inserted handler");
             handled = true;
         });
         auto refused = s.CreateEvent();
         refused->SetStart(At("2024-03-05 10:00"));
         refused->SetFinish(At("2024-03-05 11:00"));
         refused->SetCaption(QStringLiteral("refused"));
         EXPECT_FALSE(s.Post(refused));
         ExpectSameAsWalk(s, "after the refused post");
         s.SetOnEventInserted(nullptr);
         Recurring(s, "2024-02-27 06:00", "2024-02-27 07:00", Daily(1), "posted later");
         Single(s, "2024-03-05 10:00", "2024-03-05 10:30", "posted later");
     }},
    {"first_day_of_the_week",
     [](TSchedulerStorage& s, const StorageCase&) {
         // Counted from Sunday its last time is 11 March, from Monday 18 March.
         s.SetFirstDayOfWeek(Qt::Sunday);
         Recurring(s, "2024-02-25 10:00", "2024-02-25 11:00", EndAfter(Weekly(2, weekdays::Sunday | weekdays::Monday), 4),
                   "every other week, four times");
         ExpectSameAsWalk(s, "with Sunday");
         s.SetFirstDayOfWeek(Qt::Monday);
     }},
    {"remove_all_and_reload",
     [](TSchedulerStorage& s, const StorageCase& storage) {
         {
             // The removed events' memory comes back for the reload.
             TSchedulerUpdateScope update(s);
             s.RemoveAll();
             ExpectSameAsWalk(s, "emptied inside a bracket");
             storage.fill(s);
             ExpectSameAsWalk(s, "reloaded inside the bracket");
         }
         s.RemoveAll();
         ExpectSameAsWalk(s, "emptied");
         storage.fill(s);
     }},
};

class IndexedQueryTest : public ::testing::TestWithParam<std::tuple<StorageCase, ChangeCase>>
{
};

TEST_P(IndexedQueryTest, ListsWhatAWalkOverEveryEventLists)
{
    const auto& [storageCase, change] = GetParam();
    TSchedulerStorage storage(Qt::Monday);
    storage.SetFilter(kHideHidden);
    storageCase.fill(storage);
    ASSERT_FALSE(HasFatalFailure());
    ExpectSameAsWalk(storage, "as loaded", Probe::All);
    ASSERT_FALSE(HasFatalFailure());
    change.apply(storage, storageCase);
    ASSERT_FALSE(HasFatalFailure());
    ExpectSameAsWalk(storage, "after the change", Probe::All);
}

// Large storages are sorted another way than small ones when the index is
// built: the same must come out, also for starts before 1899 and far ahead.
TEST(IndexedQueryLargeTest, ListsWhatAWalkOverEveryEventLists)
{
    TSchedulerStorage storage(Qt::Monday);
    storage.SetFilter(kHideHidden);
    RandomMix(storage, 3, 1500);
    ASSERT_FALSE(HasFatalFailure());
    Single(storage, "1850-03-05 10:00", "2024-03-05 10:00", "from 1850");
    Single(storage, "1850-03-05 10:00", "1850-03-05 11:00", "in 1850");
    Single(storage, "2200-03-05 10:00", "2200-03-05 11:00", "in 2200");
    Recurring(storage, "1850-03-05 10:00", "1850-03-05 11:00", EndOn(YearlyDay(3, 5), At("2024-03-05")),
              "yearly since 1850");
    ASSERT_GT(storage.Count(), 1500);
    ExpectSameAsWalk(storage, "as loaded", Probe::All);
    int n = 0;
    for (TSchedulerEvent* e : AllOfType(storage, TEventType::None))
        if (n++ % 7 == 0) e->SetStart(e->Start().AddDays(n % 3 == 0 ? -200 : 90));
    ExpectSameAsWalk(storage, "after moving every seventh single");
}

// Patterns that never end are looked at only where their cycle can reach the
// range: every kind and period, ordinals and week days, occurrences from none
// to more than a year long, starting from 1890 to 2040, with exceptions, over
// random ranges from an instant to years.
TEST(IndexedQueryNeverEndingTest, ListsWhatAWalkOverEveryEventLists)
{
    TSchedulerStorage storage(Qt::Monday);
    std::mt19937 rng(39);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const TDayType ordinalTypes[] = {TDayType::EveryDay, TDayType::Weekday, TDayType::WeekendDay, TDayType::Sunday,
                                     TDayType::Wednesday, TDayType::Saturday};
    const int64_t lengthsMinutes[] = {0, 30, 180, 23 * 60, 24 * 60, 3 * 24 * 60, 40 * 24 * 60, 400 * 24 * 60};
    for (int i = 0; i < 600; ++i) {
        TRecurrenceInfo info;
        switch (i % 9) {
        case 0: info = Daily(pick(0, 3) == 0 ? pick(30, 400) : pick(1, 12)); break;
        case 1: info = EveryWeekday(); break;
        case 2: info = Weekly(pick(1, 6), TWeekDays(pick(1, 127))); break;
        case 3: info = MonthlyDay(pick(1, 14), pick(1, 31)); break;
        case 4: info = MonthlyNth(pick(1, 14), pick(1, kLastOrdinal), ordinalTypes[pick(0, 5)]); break;
        case 5: info = YearlyDay(pick(1, 12), pick(1, 28), pick(1, 4)); break;
        case 6: info = YearlyDay(2, 29, pick(1, 3)); break;
        case 7: info = YearlyNth(pick(1, 12), pick(1, kLastOrdinal), ordinalTypes[pick(0, 5)]); break;
        default: info = EndAfter(Weekly(pick(1, 3), TWeekDays(pick(1, 127))), INT_MAX); break; // past the last day
        }
        const TDateTime start = At(i % 50 == 0 ? "1890-01-01" : "1995-01-01")
                                    .AddDays(pick(0, 16000))
                                    .AddMs(int64_t(pick(0, 95)) * 15 * TDateTime::MsPerMinute);
        const int64_t length = lengthsMinutes[pick(0, 7)] * TDateTime::MsPerMinute;
        TSchedulerEvent* pattern = PostPattern(storage, start, start.AddMs(length), info);
        ASSERT_TRUE(pattern);
        pattern->SetCaption(QStringLiteral("never %1").arg(i));
        for (int e = pick(0, 2); e > 0; --e) {
            auto exception = storage.CreateOccurrenceException(
                *pattern, pick(0, 40), pick(0, 1) ? TEventType::ChangedOccurrence : TEventType::DeletedOccurrence);
            if (exception) storage.Post(exception);
        }
    }
    RandomMix(storage, 4, 200); // bounded ones beside them
    ASSERT_FALSE(HasFatalFailure());
    const Taken taken = TakenIndexes(storage);
    const int64_t lengthsHours[] = {0, 1, 24, 7 * 24, 31 * 24, 92 * 24, 400 * 24};
    for (int round = 0; round < 200; ++round) {
        const TDateTime start = At("1985-01-01").AddDays(pick(0, 22000)).AddMs(int64_t(pick(0, 1439)) * TDateTime::MsPerMinute);
        const Range r{start, start.AddMs(lengthsHours[pick(0, 6)] * TDateTime::MsPerHour + pick(0, 1) * TDateTime::MsPerHour)};
        SCOPED_TRACE(QStringLiteral("%1 .. %2").arg(Text(r.start), Text(r.finish)).toStdString());
        TSchedulerEventList list;
        storage.GetEvents(list, r.start, r.finish, false);
        ASSERT_EQ(Listed(list), Walk(storage, taken, r, Filter()));
    }
    // Months as the records grid asks for them, a whole year of them.
    for (int month = 1; month <= 12; ++month) {
        const TDateTime first = TDateTime::FromDate(2021, month, 1);
        const Range r{first.AddMs(1), TDateTime::FromDate(2021 + month / 12, month % 12 + 1, 1).AddMs(-1)};
        SCOPED_TRACE(Text(first).toStdString());
        TSchedulerEventList list;
        storage.GetEvents(list, r.start, r.finish, false);
        ASSERT_EQ(Listed(list), Walk(storage, taken, r, Filter()));
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, IndexedQueryTest,
                         ::testing::Combine(::testing::ValuesIn(kStorages), ::testing::ValuesIn(kChanges)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
