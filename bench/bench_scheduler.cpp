// The scheduler storage's queries, each beside libical expanding the same
// rules over the same range (iterating from DTSTART where it cannot jump):
// a month of 10,000 patterns that began 0, 20 or 200 years earlier; one
// pattern spanning the years 1 to 9999 (its validity check, and December
// 9999); a pattern whose occurrences all overlap; the first entries of one
// day; a month of 100,000 entries, one in ten recurring. In every iteration
// all sides of a comparison run, taking turns at going first; the table at
// the end gives each side's first run and median and the ratio of the
// medians to libical.
#include "BenchSupport.h"
#include "platform/scheduler/RecurrenceValidity.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <libical/ical.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

using benchsupport::RunLog;
using benchsupport::Side;

// Seconds `work` took.
template <class Work> double timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every comparison's pairs (side, yardstick) for the table at the end.
std::vector<std::pair<std::string, std::string>>& pairs()
{
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}
void compare(const std::string& side, const std::string& yardstick)
{
    if (std::find(pairs().begin(), pairs().end(), std::make_pair(side, yardstick)) == pairs().end())
        pairs().emplace_back(side, yardstick);
}

constexpr int kPatterns = 10000;
const char* const kIcalDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

struct Workload {
    TSchedulerStorage storage{Qt::Monday};
    std::vector<icalrecurrencetype> rules;
    std::vector<icaltimetype> starts;
    TDateTime rangeStart, rangeFinish; // June 2024, as the program asks for it
    // Every event lasts one hour: those starting after 31 May 23:00 reach into June.
    icaltimetype icalFirstStart{}, icalRangeFinish{};
};

icaltimetype ToIcal(TDateTime t)
{
    const QDate d = t.Date();
    const int64_t ms = t.TimeOfDayMs();
    icaltimetype r = icaltime_null_time();
    r.year = d.year();
    r.month = d.month();
    r.day = d.day();
    r.hour = int(ms / TDateTime::MsPerHour);
    r.minute = int(ms / TDateTime::MsPerMinute % 60);
    r.second = int(ms / 1000 % 60);
    return r;
}

// Daily, weekly and monthly patterns, each started on a random day of 2004,
// and the same rules as RRULEs with a floating DTSTART.
Workload& TheWorkload(int yearsBack = 20)
{
    static std::map<int, std::unique_ptr<Workload>> cache;
    auto& slot = cache[yearsBack];
    if (slot) return *slot;
    slot = std::make_unique<Workload>();
    Workload& w = *slot;
    std::mt19937 rng(2004);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const TDateTime firstDay = TDateTime::FromDate(2024 - yearsBack, 1, 1);
    for (int i = 0; i < kPatterns; ++i) {
        TRecurrenceInfo info;
        QString rule;
        switch (i % 3) {
        case 0:
            info.Recurrence = TRecurrence::Daily;
            info.DayType = TDayType::EveryDay;
            info.Periodicity = pick(1, 3);
            rule = QStringLiteral("FREQ=DAILY;INTERVAL=%1").arg(info.Periodicity);
            break;
        case 1: {
            info.Recurrence = TRecurrence::Weekly;
            info.OccurDays = TWeekDays(pick(1, 127));
            // libical counts the weeks of a single-day rule from Sunday
            // whatever WKST says; keep such rules weekly so both agree.
            info.Periodicity = (info.OccurDays & (info.OccurDays - 1)) == 0 ? 1 : pick(1, 2);
            QStringList days;
            for (int d = 0; d < 7; ++d)
                if (info.OccurDays & weekdays::Of(d)) days << QLatin1String(kIcalDays[d]);
            rule = QStringLiteral("FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2;WKST=MO").arg(info.Periodicity).arg(days.join(','));
            break;
        }
        default:
            info.Recurrence = TRecurrence::Monthly;
            info.Periodicity = pick(1, 3);
            info.DayType = TDayType::Day;
            info.DayNumber = pick(1, 28);
            rule = QStringLiteral("FREQ=MONTHLY;INTERVAL=%1;BYMONTHDAY=%2").arg(info.Periodicity).arg(info.DayNumber);
            break;
        }
        const TDateTime start = firstDay.AddDays(pick(0, 364)).AddMs(pick(0, 95) * 15 * TDateTime::MsPerMinute);
        auto event = w.storage.CreateEvent();
        event->SetStart(start);
        event->SetFinish(start.AddMs(TDateTime::MsPerHour));
        event->SetEventType(TEventType::Pattern);
        event->SetRecurrenceInfo(info);
        w.storage.Post(event);
        w.rules.push_back(icalrecurrencetype_from_string(rule.toLatin1().constData()));
        w.starts.push_back(ToIcal(start));
    }
    w.rangeStart = TDateTime::FromDate(2024, 6, 1).AddMs(1);
    w.rangeFinish = TDateTime::FromDate(2024, 7, 1).AddMs(-1);
    w.icalFirstStart = ToIcal(TDateTime::FromDate(2024, 6, 1).AddMs(-TDateTime::MsPerHour));
    w.icalRangeFinish = ToIcal(w.rangeFinish);
    return w;
}

// libical as a normal caller uses it: iterate from DTSTART until past the range.
int64_t LibicalMonth(const Workload& w, bool jumpToRange)
{
    int64_t found = 0;
    for (size_t i = 0; i < w.rules.size(); ++i) {
        icalrecur_iterator* it = icalrecur_iterator_new(w.rules[i], w.starts[i]);
        // libical 3 can jump for rules without COUNT (none has one here).
        if (jumpToRange) icalrecur_iterator_set_start(it, w.icalFirstStart);
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
            if (icaltime_compare(t, w.icalRangeFinish) > 0) break;
            if (icaltime_compare(t, w.icalFirstStart) > 0) ++found;
        }
        icalrecur_iterator_free(it);
    }
    return found;
}

// The occurrences starting in [from, to] of one rule, libical jumping to
// `from` where it can (a rule without COUNT), else iterating from DTSTART.
int64_t LibicalRange(const icalrecurrencetype& rule, icaltimetype dtstart, icaltimetype from, icaltimetype to)
{
    int64_t found = 0;
    icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
    if (!it) return 0;
    if (rule.count == 0) icalrecur_iterator_set_start(it, from);
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        if (icaltime_compare(t, to) > 0) break;
        if (icaltime_compare(t, from) >= 0) ++found;
    }
    icalrecur_iterator_free(it);
    return found;
}

icalrecurrencetype Rule(const char* text) { return icalrecurrencetype_from_string(text); }

// The month of the 10,000 patterns, 0, 20 and 200 years after they began.
void BM_MonthOf10000Patterns(benchmark::State& state)
{
    const int years = int(state.range(0));
    Workload& w = TheWorkload(years);
    const std::string ours = "month of 10,000 patterns, " + std::to_string(years) + " years on";
    const std::string jump = "libical with set_start, " + std::to_string(years) + " years on";
    const std::string fromStart = "libical from DTSTART, " + std::to_string(years) + " years on";
    int64_t storageCount = 0, libicalCount = 0;
    std::vector<Side> sides = {
        {ours,
         [&] {
             return timed([&] {
                 TSchedulerEventList list;
                 w.storage.GetEvents(list, w.rangeStart, w.rangeFinish);
                 storageCount = list.Count();
             });
         }},
        {jump, [&] { return timed([&] { libicalCount = LibicalMonth(w, true); }); }}};
    // From DTSTART libical walks every occurrence since the start; at 200 years that takes minutes.
    if (years <= 20) sides.push_back({fromStart, [&] { return timed([&] { benchmark::DoNotOptimize(LibicalMonth(w, false)); }); }});
    if (!benchsupport::RunInTurns(state, sides)) return;
    // Both sides must list the same occurrences for the times to compare.
    if (storageCount != libicalCount) state.SkipWithError("the storage and libical found different occurrences");
    state.counters["occurrences"] = double(storageCount);
    compare(ours, jump);
    if (years <= 20) compare(ours, fromStart);
}
BENCHMARK(BM_MonthOf10000Patterns)->Arg(0)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One pattern over the whole span of years: from 1 January of year 1, ending
// on 31 December 9999. Loading it, checking it and asking for a month near its
// end must cost no more than for a pattern that began last year.
TRecurrenceInfo LongPattern(int kind)
{
    TRecurrenceInfo r;
    switch (kind) {
    case 0: r.Recurrence = TRecurrence::Daily; r.DayType = TDayType::EveryDay; break;
    case 1: r.Recurrence = TRecurrence::Weekly; r.OccurDays = 0x2A; break; // Monday, Wednesday, Friday
    case 2: r.Recurrence = TRecurrence::Monthly; r.DayType = TDayType::Day; r.DayNumber = 31; break;
    default: r.Recurrence = TRecurrence::Monthly; r.DayType = TDayType::Friday; r.DayNumber = kLastOrdinal; break;
    }
    r.Count = 0;
    r.Finish = TDateTime::FromDate(9999, 12, 31);
    return r;
}
const char* const kLongPatternNames[] = {"daily", "weekly", "monthly day 31", "monthly last Friday"};
const char* const kLongPatternRules[] = {"FREQ=DAILY;UNTIL=99991231T235959", "FREQ=WEEKLY;BYDAY=MO,WE,FR;UNTIL=99991231T235959",
                                         "FREQ=MONTHLY;BYMONTHDAY=31;UNTIL=99991231T235959",
                                         "FREQ=MONTHLY;BYDAY=-1FR;UNTIL=99991231T235959"};
const TDateTime kYearOne = TDateTime::FromDateTime(1, 1, 1, 10, 0);

// Validity: whether the pattern has an occurrence at all; libical's side
// makes the iterator and asks for the first occurrence.
void BM_ValidStatusOfAPatternFromYear1To9999(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const TRecurrenceInfo r = LongPattern(kind);
    const icalrecurrencetype rule = Rule(kLongPatternRules[kind]);
    const icaltimetype dtstart = ToIcal(kYearOne);
    const std::string ours = std::string("validity, ") + kLongPatternNames[kind];
    const std::string yard = std::string("libical first occurrence, ") + kLongPatternNames[kind];
    constexpr int Repeats = 1000; // a run is this many checks
    benchsupport::RunInTurns(
        state, {{ours, [&] {
                     return timed([&] {
                                for (int i = 0; i < Repeats; ++i)
                                    benchmark::DoNotOptimize(GetValidStatus(r, kYearOne, kYearOne.AddMs(TDateTime::MsPerHour), Qt::Monday));
                            }) / Repeats;
                 }},
                {yard, [&] {
                     return timed([&] {
                                for (int i = 0; i < Repeats; ++i) {
                                    icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
                                    benchmark::DoNotOptimize(icalrecur_iterator_next(it));
                                    icalrecur_iterator_free(it);
                                }
                            }) / Repeats;
                 }}});
    compare(ours, yard);
}
BENCHMARK(BM_ValidStatusOfAPatternFromYear1To9999)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

// Posting the pattern and listing December 9999, as a start would; libical
// jumps to December 9999 and lists it.
void BM_LoadAndMonthNearTheEndOfAPatternFromYear1(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const TRecurrenceInfo r = LongPattern(kind);
    const icalrecurrencetype rule = Rule(kLongPatternRules[kind]);
    const std::string ours = std::string("load and December 9999, ") + kLongPatternNames[kind];
    const std::string yard = std::string("libical December 9999, ") + kLongPatternNames[kind];
    const icaltimetype from = ToIcal(TDateTime::FromDate(9999, 12, 1)), to = ToIcal(TDateTime::FromDateTime(9999, 12, 31, 23, 59));
    int count = 0;
    benchsupport::RunInTurns(state, {{ours,
                                      [&] {
                                          return timed([&] {
                                              TSchedulerStorage storage(Qt::Monday);
                                              auto event = storage.CreateEvent();
                                              event->SetStart(kYearOne);
                                              event->SetFinish(kYearOne.AddMs(TDateTime::MsPerHour));
                                              event->SetEventType(TEventType::Pattern);
                                              event->SetRecurrenceInfo(r);
                                              storage.Post(event);
                                              TSchedulerEventList list;
                                              storage.GetEvents(list, TDateTime::FromDate(9999, 12, 1).AddMs(1),
                                                                TDateTime::FromDate(9999, 12, 31).AddDays(1).AddMs(-1));
                                              count = list.Count();
                                          });
                                      }},
                                     {yard, [&] {
                                          return timed([&] { benchmark::DoNotOptimize(LibicalRange(rule, ToIcal(kYearOne), from, to)); });
                                      }}});
    state.counters["occurrences"] = count;
    compare(ours, yard);
}
BENCHMARK(BM_LoadAndMonthNearTheEndOfAPatternFromYear1)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

// A damaged pattern no dialog accepts: every day from year 1, each occurrence
// lasting until 9999. Every occurrence that began before a range touches it,
// so a query lists them all; libical's side walks the same occurrences from
// DTSTART to the range's end.
TSchedulerStorage& OverlappingPattern()
{
    static std::unique_ptr<TSchedulerStorage> storage;
    if (storage) return *storage;
    storage = std::make_unique<TSchedulerStorage>(Qt::Monday);
    auto event = storage->CreateEvent();
    event->SetStart(kYearOne);
    event->SetFinish(TDateTime::FromDateTime(9999, 12, 31, 11, 0));
    event->SetEventType(TEventType::Pattern);
    event->SetRecurrenceInfo(LongPattern(0));
    storage->Post(event);
    return *storage;
}

void BM_MonthOfAPatternWhoseOccurrencesAllOverlap(benchmark::State& state)
{
    TSchedulerStorage& storage = OverlappingPattern();
    const icalrecurrencetype rule = Rule("FREQ=DAILY");
    const icaltimetype to = ToIcal(TDateTime::FromDateTime(2026, 12, 31, 23, 59));
    int count = 0;
    int64_t walked = 0;
    benchsupport::RunInTurns(
        state, {{"month of an all-overlapping pattern",
                 [&] {
                     return timed([&] {
                         TSchedulerEventList list;
                         storage.GetEvents(list, TDateTime::FromDate(2026, 12, 1).AddMs(1),
                                           TDateTime::FromDate(2026, 12, 31).AddDays(1).AddMs(-1));
                         count = list.Count();
                     });
                 }},
                {"libical from DTSTART to the month's end",
                 [&] { return timed([&] { walked = LibicalRange(rule, ToIcal(kYearOne), ToIcal(kYearOne), to); }); }}});
    state.counters["occurrences"] = count;
    state.counters["libical_occurrences"] = double(walked);
    compare("month of an all-overlapping pattern", "libical from DTSTART to the month's end");
}
// libical's walk from year 1 takes seconds a run.
BENCHMARK(BM_MonthOfAPatternWhoseOccurrencesAllOverlap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What a day cell of the desktop calendar gathers: the first few entries of
// one day by start, through the full query (stably sorted by start and cut)
// and through the bounded query, beside libical listing the day.
constexpr int kCellEntries = 6;
int FirstOfDay(const TSchedulerStorage& storage, TDateTime day, bool bounded)
{
    TSchedulerEventList list;
    const TDateTime from = day.AddMs(1), to = day.AddDays(1).AddMs(-1);
    if (bounded) {
        storage.GetFirstEvents(list, from, to, kCellEntries);
        return list.Count();
    }
    storage.GetEvents(list, from, to);
    std::vector<const TSchedulerEvent*> events(list.begin(), list.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const TSchedulerEvent* a, const TSchedulerEvent* b) { return a->Start() < b->Start(); });
    return int(std::min<size_t>(events.size(), kCellEntries));
}

void dayCell(benchmark::State& state, const std::string& what, const TSchedulerStorage& storage, TDateTime day,
             const std::function<void()>& libical)
{
    const std::string full = "day cell, full query and sort, " + what, first = "day cell, first entries only, " + what;
    const std::string yard = "libical day, " + what;
    benchsupport::RunInTurns(state, {{full, [&] { return timed([&] { benchmark::DoNotOptimize(FirstOfDay(storage, day, false)); }); }},
                                     {first, [&] { return timed([&] { benchmark::DoNotOptimize(FirstOfDay(storage, day, true)); }); }},
                                     {yard, [&] { return timed(libical); }}});
    compare(full, yard);
    compare(first, yard);
}

void BM_DayCellOfAPatternWhoseOccurrencesAllOverlap(benchmark::State& state)
{
    const icalrecurrencetype rule = Rule("FREQ=DAILY");
    const TDateTime day = TDateTime::FromDate(2026, 12, 14);
    dayCell(state, "all-overlapping pattern", OverlappingPattern(), day, [&] {
        benchmark::DoNotOptimize(LibicalRange(rule, ToIcal(kYearOne), ToIcal(kYearOne), ToIcal(day.AddDays(1).AddMs(-1))));
    });
}
BENCHMARK(BM_DayCellOfAPatternWhoseOccurrencesAllOverlap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DayCellOf10000Patterns(benchmark::State& state)
{
    const Workload& w = TheWorkload();
    const TDateTime day = TDateTime::FromDate(2024, 6, 14);
    // Events last an hour: those starting from 23:00 the day before reach into it.
    const icaltimetype from = ToIcal(day.AddMs(-TDateTime::MsPerHour)), to = ToIcal(day.AddDays(1).AddMs(-1));
    dayCell(state, "10,000 patterns", w.storage, day, [&] {
        int64_t found = 0;
        for (size_t i = 0; i < w.rules.size(); ++i) found += LibicalRange(w.rules[i], w.starts[i], from, to);
        benchmark::DoNotOptimize(found);
    });
}
BENCHMARK(BM_DayCellOf10000Patterns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// 100,000 entries over ten years, one in ten recurring (ending by count, by
// date or never): a month's query with the range index as it is, and after
// an entry was moved, which makes the query rebuild the index first. The
// yardstick walks the same entries without an index: the single ones
// compared one by one, the recurring ones expanded by libical.
struct HundredThousand
{
    TSchedulerStorage storage{Qt::Monday};
    std::vector<std::pair<TDateTime, TDateTime>> singles;
    std::vector<icalrecurrencetype> rules;
    std::vector<icaltimetype> starts;
};

HundredThousand& HundredThousandEntries()
{
    static std::unique_ptr<HundredThousand> all;
    if (all) return *all;
    all = std::make_unique<HundredThousand>();
    TSchedulerStorage& storage = all->storage;
    TSchedulerUpdateScope update(storage);
    std::mt19937 rng(100000);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 100'000; ++i) {
        const TDateTime start = TDateTime::FromDate(2018, 1, 1).AddDays(pick(0, 3650)).AddMs(pick(16, 40) * 30 * TDateTime::MsPerMinute);
        const TDateTime finish = start.AddMs(pick(1, 6) * 30 * TDateTime::MsPerMinute);
        auto event = storage.CreateEvent();
        event->SetStart(start);
        event->SetFinish(finish);
        if (i % 10 == 0) {
            TRecurrenceInfo info;
            info.Recurrence = TRecurrence(pick(0, 2));
            info.DayType = info.Recurrence == TRecurrence::Daily ? TDayType::EveryDay : TDayType::Day;
            info.DayNumber = start.Day();
            info.OccurDays = weekdays::Of(start.DayOfWeek() - 1);
            QString rule = info.Recurrence == TRecurrence::Daily    ? QStringLiteral("FREQ=DAILY")
                           : info.Recurrence == TRecurrence::Weekly ? QStringLiteral("FREQ=WEEKLY")
                                                                    : QStringLiteral("FREQ=MONTHLY");
            switch (i % 30) {
            case 0: info.Count = -1; break; // never ends
            case 10:
                info.Count = 0;
                info.Finish = start.AddDays(pick(10, 400));
                rule += QStringLiteral(";UNTIL=%1T235959").arg(info.Finish.Date().toString("yyyyMMdd"));
                break;
            default:
                info.Count = pick(5, 20);
                rule += QStringLiteral(";COUNT=%1").arg(info.Count);
                break;
            }
            event->SetEventType(TEventType::Pattern);
            event->SetRecurrenceInfo(info);
            all->rules.push_back(icalrecurrencetype_from_string(rule.toLatin1().constData()));
            all->starts.push_back(ToIcal(start));
        } else {
            all->singles.emplace_back(start, finish);
        }
        storage.Post(event);
    }
    return *all;
}
const char* const kIndexStates[] = {"index as it is", "an entry moved first"};

void BM_MonthOf100000Entries(benchmark::State& state)
{
    HundredThousand& all = HundredThousandEntries();
    TSchedulerStorage& storage = all.storage;
    TSchedulerEvent& moved = *storage.Events()[50'000];
    const TDateTime start = moved.Start();
    const std::string ours = std::string("month of 100,000 entries, ") + kIndexStates[state.range(0)];
    const std::string yard = std::string("scan and libical, ") + kIndexStates[state.range(0)];
    const TDateTime from = TDateTime::FromDate(2024, 6, 1).AddMs(1), to = TDateTime::FromDate(2024, 7, 1).AddMs(-1);
    int count = 0;
    bool forth = false;
    benchsupport::RunInTurns(
        state, {{ours,
                 [&] {
                     if (state.range(0) != 0) moved.SetStart(start.AddMs((forth = !forth) ? TDateTime::MsPerMinute : 0));
                     return timed([&] {
                         TSchedulerEventList list;
                         storage.GetEvents(list, from, to);
                         count = list.Count();
                     });
                 }},
                {yard, [&] {
                     return timed([&] {
                         int64_t found = 0;
                         for (const auto& [s, f] : all.singles) found += s <= to && f >= from;
                         // Events last up to three hours.
                         const icaltimetype icalFrom = ToIcal(from.AddMs(-3 * TDateTime::MsPerHour)), icalTo = ToIcal(to);
                         for (size_t i = 0; i < all.rules.size(); ++i) found += LibicalRange(all.rules[i], all.starts[i], icalFrom, icalTo);
                         benchmark::DoNotOptimize(found);
                     });
                 }}});
    state.counters["events"] = count;
    compare(ours, yard);
}
BENCHMARK(BM_MonthOf100000Entries)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::printf("\nwall-clock seconds shown as ms\n");
    RunLog::Instance().Report(pairs());
    return 0;
}
