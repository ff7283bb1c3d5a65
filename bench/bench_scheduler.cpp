// The events of one month from 10,000 patterns that began 20 years earlier:
// the scheduler storage against libical expanding the same rules.
#include "platform/scheduler/SchedulerStorage.h"

#include <libical/ical.h>

#include <benchmark/benchmark.h>

#include <QStringList>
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

} // namespace

BENCHMARK_MAIN();
