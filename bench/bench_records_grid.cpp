// The records grid over a storage of 1,000 and of 100,000 entries (one in
// ten recurring): selecting a month until the grid's model is filled
// (RefreshEntriesGrid), and the first paint of the filled grid into an image.
//
// Both storages hold the same entries in and around the selected month; the
// larger one has 99,000 more elsewhere in the years around it, so the two
// fills list the same rows and differ only in what else is loaded. Run with
// --benchmark_repetitions=5 for medians; the ratio of the two fills is printed
// at the end.
#include "mainwindow/RecordsGrid.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int SmallCount = 1'000;
constexpr int LargeCount = 100'000;

const TDateTime MonthFirst = TDateTime::FromDate(2020, 6, 1);
const TDateTime MonthEnd = TDateTime::FromDate(2020, 7, 1);

class MonthSelection : public IDateSelection
{
public:
    QList<TDateTime> SelectedDays() const override
    {
        QList<TDateTime> days;
        for (TDateTime d = MonthFirst; d < MonthEnd; d = d.AddDays(1)) days << d;
        return days;
    }
};

void addEntry(TSchedulerStorage& storage, int number, TDateTime start, bool recurring, std::mt19937& rng)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto event = storage.CreateEvent();
    event->SetCaption(QStringLiteral("Entry %1 for the meeting with the team").arg(number));
    event->SetStart(start);
    event->SetFinish(start.AddMs(qint64(pick(1, 6)) * 30 * TDateTime::MsPerMinute));
    event->SetResourceID(QString::number(number + 1));
    event->SetCustomField(TCustomField::Completion, pick(0, 3) == 0 ? 100 : 0);
    event->SetCustomField(TCustomField::HasDescription, pick(0, 2) == 0 ? "Y" : "N");
    if (recurring) {
        TRecurrenceInfo info;
        info.Recurrence = TRecurrence(pick(0, 2));
        info.DayType = info.Recurrence == TRecurrence::Daily ? TDayType::EveryDay : TDayType::Day;
        info.DayNumber = start.Day();
        info.OccurDays = weekdays::Of(start.DayOfWeek() - 1);
        info.Count = pick(5, 20);
        event->SetEventType(TEventType::Pattern);
        event->SetRecurrenceInfo(info);
    }
    storage.Post(event);
}

// The entries in and around the month: the same in both storages.
void addShared(TSchedulerStorage& storage, std::mt19937& rng)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < SmallCount; ++i) {
        const TDateTime start = TDateTime::FromDate(2020, 4, 1).AddDays(pick(0, 121)).AddMs(
            qint64(pick(16, 40)) * 30 * TDateTime::MsPerMinute);
        addEntry(storage, i, start, i % 10 == 0, rng);
    }
}

TSchedulerStorage& storageOf(int count)
{
    static std::map<int, std::unique_ptr<TSchedulerStorage>> storages;
    auto& slot = storages[count];
    if (slot) return *slot;
    slot = std::make_unique<TSchedulerStorage>(Qt::Monday);
    TSchedulerStorage& storage = *slot;
    TSchedulerUpdateScope update(storage);
    std::mt19937 rng(20200601);
    addShared(storage, rng);
    // The rest lies in other years: before 2019 (recurring ones end within
    // twenty months) or from 2021 on.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = SmallCount; i < count; ++i) {
        const bool recurring = i % 10 == 0;
        const TDateTime start = pick(0, 1) == 0 ? TDateTime::FromDate(2015, 1, 1).AddDays(pick(0, 1000))
                                                : TDateTime::FromDate(2021, 1, 1).AddDays(pick(0, 1800));
        addEntry(storage, i, start.AddMs(qint64(pick(16, 40)) * 30 * TDateTime::MsPerMinute), recurring, rng);
    }
    return storage;
}

struct Side
{
    std::vector<double> seconds;
};
std::map<int, Side>& fills()
{
    static std::map<int, Side> sides;
    return sides;
}

void BM_SelectMonth(benchmark::State& state)
{
    const int count = int(state.range(0));
    TSchedulerStorage& storage = storageOf(count);
    SetEntryStorage(&storage);
    TRecordsGrid grid;
    grid.resize(760, 500);
    MonthSelection navigator;
    EntryViews() = {&grid, &navigator, nullptr, nullptr, nullptr};
    double total = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        RefreshEntriesGrid(true);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize(grid.RecordCount());
    }
    fills()[count].seconds.push_back(total / double(state.iterations()));
    state.counters["rows"] = grid.RecordCount();
    state.counters["entries"] = storage.Count();
    EntryViews() = {};
    GridDateRange() = {};
    SetEntryStorage(nullptr);
}
BENCHMARK(BM_SelectMonth)->Arg(SmallCount)->Arg(LargeCount)->Unit(benchmark::kMillisecond);

// The storage's own part of the fill: the events of the month.
void BM_StorageMonthQuery(benchmark::State& state)
{
    TSchedulerStorage& storage = storageOf(int(state.range(0)));
    size_t events = 0;
    for (auto _ : state) {
        TSchedulerEventList list;
        storage.GetEvents(list, MonthFirst.AddMs(1), MonthEnd.AddMs(-1));
        events = size_t(list.Count());
        benchmark::DoNotOptimize(events);
    }
    state.counters["events"] = double(events);
}
BENCHMARK(BM_StorageMonthQuery)->Arg(SmallCount)->Arg(LargeCount)->Unit(benchmark::kMillisecond);

// The grid's own part of the fill: the month's events (fetched once) written
// into the grid the way RefreshEntriesGrid writes them.
void BM_GridFillFromEvents(benchmark::State& state)
{
    TSchedulerStorage& storage = storageOf(int(state.range(0)));
    SetEntryStorage(&storage);
    TRecordsGrid grid;
    grid.resize(760, 500);
    MonthSelection navigator;
    EntryViews() = {&grid, &navigator, nullptr, nullptr, nullptr};
    TSchedulerEventList events;
    storage.GetEvents(events, MonthFirst.AddMs(1), MonthEnd.AddMs(-1));
    for (auto _ : state) {
        grid.BeginUpdate();
        grid.DeleteAllRecords();
        for (TSchedulerEvent* event : events) AddEntryGridRow(grid.AppendRecord(), *event, false);
        grid.EndUpdate();
        grid.ClearSelection();
        grid.SelectFirstRow();
        grid.UpdateGridBackground();
        benchmark::DoNotOptimize(grid.RecordCount());
    }
    state.counters["rows"] = grid.RecordCount();
    EntryViews() = {};
    SetEntryStorage(nullptr);
}
BENCHMARK(BM_GridFillFromEvents)->Arg(SmallCount)->Arg(LargeCount)->Unit(benchmark::kMillisecond);

// A grid made and filled, then painted once: what the first paint costs.
void BM_FirstPaint(benchmark::State& state)
{
    TSchedulerStorage& storage = storageOf(LargeCount);
    SetEntryStorage(&storage);
    MonthSelection navigator;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TRecordsGrid>();
        grid->resize(760, 500);
        EntryViews() = {grid.get(), &navigator, nullptr, nullptr, nullptr};
        GridDateRange() = {};
        RefreshEntriesGrid(true);
        grid->fitColumnsToWidth();
        rows = grid->RecordCount();
        QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        grid->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        EntryViews() = {};
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    GridDateRange() = {};
    SetEntryStorage(nullptr);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double small = median(fills()[SmallCount].seconds);
    const double large = median(fills()[LargeCount].seconds);
    if (small > 0 && large > 0)
        std::printf("Month fill, median: %.3f ms over %d entries, %.3f ms over %d entries, ratio %.2f\n",
                    small * 1e3, SmallCount, large * 1e3, LargeCount, large / small);
    return 0;
}
