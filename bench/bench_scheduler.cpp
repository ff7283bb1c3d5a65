// The events of one month from 10,000 patterns that began 20 years earlier:
// the scheduler storage against libical expanding the same rules.
#include "platform/scheduler/RecurrenceValidity.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <libical/ical.h>

#include <benchmark/benchmark.h>

#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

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

// Both sides must list the same occurrences for the times to compare.
bool SameResultAsLibical(benchmark::State& state)
{
    Workload& w = TheWorkload();
    static const bool same = [&] {
        TSchedulerEventList list;
        w.storage.GetEvents(list, w.rangeStart, w.rangeFinish);
        return list.Count() == LibicalMonth(w, true);
    }();
    if (!same) state.SkipWithError("the storage and libical found different occurrences");
    return same;
}

void BM_StorageMonthOf10000Patterns(benchmark::State& state)
{
    Workload& w = TheWorkload(int(state.range(0)));
    if (!SameResultAsLibical(state)) return;
    int64_t count = 0;
    for (auto _ : state) {
        TSchedulerEventList list;
        w.storage.GetEvents(list, w.rangeStart, w.rangeFinish);
        count = list.Count();
        benchmark::DoNotOptimize(count);
    }
    state.counters["occurrences"] = double(count);
}
BENCHMARK(BM_StorageMonthOf10000Patterns)->Arg(20)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_LibicalFromDtstart(benchmark::State& state)
{
    const Workload& w = TheWorkload();
    int64_t count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(count = LibicalMonth(w, false));
    state.counters["occurrences"] = double(count);
}
BENCHMARK(BM_LibicalFromDtstart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibicalWithSetStart(benchmark::State& state)
{
    const Workload& w = TheWorkload();
    int64_t count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(count = LibicalMonth(w, true));
    state.counters["occurrences"] = double(count);
}
BENCHMARK(BM_LibicalWithSetStart)->Unit(benchmark::kMillisecond);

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
const TDateTime kYearOne = TDateTime::FromDateTime(1, 1, 1, 10, 0);

void BM_ValidStatusOfAPatternFromYear1To9999(benchmark::State& state)
{
    const TRecurrenceInfo r = LongPattern(int(state.range(0)));
    state.SetLabel(kLongPatternNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetValidStatus(r, kYearOne, kYearOne.AddMs(TDateTime::MsPerHour), Qt::Monday));
}
BENCHMARK(BM_ValidStatusOfAPatternFromYear1To9999)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Posting the pattern and listing December 9999, as a start would.
void BM_LoadAndMonthNearTheEndOfAPatternFromYear1(benchmark::State& state)
{
    const TRecurrenceInfo r = LongPattern(int(state.range(0)));
    state.SetLabel(kLongPatternNames[state.range(0)]);
    int count = 0;
    for (auto _ : state) {
        TSchedulerStorage storage(Qt::Monday);
        auto event = storage.CreateEvent();
        event->SetStart(kYearOne);
        event->SetFinish(kYearOne.AddMs(TDateTime::MsPerHour));
        event->SetEventType(TEventType::Pattern);
        event->SetRecurrenceInfo(r);
        storage.Post(event);
        TSchedulerEventList list;
        storage.GetEvents(list, TDateTime::FromDate(9999, 12, 1).AddMs(1), TDateTime::FromDate(9999, 12, 31).AddDays(1).AddMs(-1));
        benchmark::DoNotOptimize(count = list.Count());
    }
    state.counters["occurrences"] = count;
}
BENCHMARK(BM_LoadAndMonthNearTheEndOfAPatternFromYear1)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A damaged pattern no dialog accepts: every day from year 1, each occurrence
// lasting until 9999. Each of its 3.65 million occurrences touches every
// range, so a query lists them all; the figure shows what such a row costs.
void BM_MonthOfAPatternWhoseOccurrencesAllOverlap(benchmark::State& state)
{
    TSchedulerStorage storage(Qt::Monday);
    auto event = storage.CreateEvent();
    event->SetStart(kYearOne);
    event->SetFinish(TDateTime::FromDateTime(9999, 12, 31, 11, 0));
    event->SetEventType(TEventType::Pattern);
    event->SetRecurrenceInfo(LongPattern(0));
    storage.Post(event);
    int count = 0;
    for (auto _ : state) {
        TSchedulerEventList list;
        storage.GetEvents(list, TDateTime::FromDate(2026, 12, 1).AddMs(1), TDateTime::FromDate(2026, 12, 31).AddDays(1).AddMs(-1));
        benchmark::DoNotOptimize(count = list.Count());
    }
    state.counters["occurrences"] = count;
}
BENCHMARK(BM_MonthOfAPatternWhoseOccurrencesAllOverlap)->Iterations(3)->Unit(benchmark::kMillisecond);

// What a day cell of the desktop calendar gathers: the first few entries of
// one day by start. Argument 0: the full query, stably sorted by start and
// cut; 1: the bounded query.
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
const char* const kDayCellNames[] = {"full query and sort", "first entries only"};

void BM_DayCellOfAPatternWhoseOccurrencesAllOverlap(benchmark::State& state)
{
    TSchedulerStorage storage(Qt::Monday);
    auto event = storage.CreateEvent();
    event->SetStart(kYearOne);
    event->SetFinish(TDateTime::FromDateTime(9999, 12, 31, 11, 0));
    event->SetEventType(TEventType::Pattern);
    event->SetRecurrenceInfo(LongPattern(0));
    storage.Post(event);
    state.SetLabel(kDayCellNames[state.range(0)]);
    int count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(count = FirstOfDay(storage, TDateTime::FromDate(2026, 12, 14), state.range(0) != 0));
    state.counters["entries"] = count;
}
BENCHMARK(BM_DayCellOfAPatternWhoseOccurrencesAllOverlap)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayCellOfAPatternWhoseOccurrencesAllOverlap)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same on the 10,000 ordinary patterns: the bounded query must not cost
// more where few occurrences touch the day.
void BM_DayCellOf10000Patterns(benchmark::State& state)
{
    const Workload& w = TheWorkload();
    state.SetLabel(kDayCellNames[state.range(0)]);
    int count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(count = FirstOfDay(w.storage, TDateTime::FromDate(2024, 6, 14), state.range(0) != 0));
    state.counters["entries"] = count;
}
BENCHMARK(BM_DayCellOf10000Patterns)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// 100,000 entries over ten years, one in ten recurring (ending by count, by
// date or never): a month's query with the range index as it is, and after
// an entry was moved, which makes the query rebuild the index first.
TSchedulerStorage& HundredThousandEntries()
{
    static std::unique_ptr<TSchedulerStorage> storage;
    if (storage) return *storage;
    storage = std::make_unique<TSchedulerStorage>(Qt::Monday);
    TSchedulerUpdateScope update(*storage);
    std::mt19937 rng(100000);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 100'000; ++i) {
        const TDateTime start = TDateTime::FromDate(2018, 1, 1).AddDays(pick(0, 3650)).AddMs(pick(16, 40) * 30 * TDateTime::MsPerMinute);
        auto event = storage->CreateEvent();
        event->SetStart(start);
        event->SetFinish(start.AddMs(pick(1, 6) * 30 * TDateTime::MsPerMinute));
        if (i % 10 == 0) {
            TRecurrenceInfo info;
            info.Recurrence = TRecurrence(pick(0, 2));
            info.DayType = info.Recurrence == TRecurrence::Daily ? TDayType::EveryDay : TDayType::Day;
            info.DayNumber = start.Day();
            info.OccurDays = weekdays::Of(start.DayOfWeek() - 1);
            switch (i % 30) {
            case 0: info.Count = -1; break; // never ends
            case 10: info.Count = 0; info.Finish = start.AddDays(pick(10, 400)); break;
            default: info.Count = pick(5, 20); break;
            }
            event->SetEventType(TEventType::Pattern);
            event->SetRecurrenceInfo(info);
        }
        storage->Post(event);
    }
    return *storage;
}
const char* const kIndexStates[] = {"index as it is", "an entry moved first"};

void BM_MonthOf100000Entries(benchmark::State& state)
{
    TSchedulerStorage& storage = HundredThousandEntries();
    TSchedulerEvent& moved = *storage.Events()[50'000];
    const TDateTime start = moved.Start();
    state.SetLabel(kIndexStates[state.range(0)]);
    int count = 0;
    bool forth = false;
    for (auto _ : state) {
        if (state.range(0) != 0) moved.SetStart(start.AddMs((forth = !forth) ? TDateTime::MsPerMinute : 0));
        TSchedulerEventList list;
        storage.GetEvents(list, TDateTime::FromDate(2024, 6, 1).AddMs(1), TDateTime::FromDate(2024, 7, 1).AddMs(-1));
        benchmark::DoNotOptimize(count = list.Count());
    }
    state.counters["events"] = count;
}
BENCHMARK(BM_MonthOf100000Entries)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
