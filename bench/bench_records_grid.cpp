// The records grid over a storage of 1,000 entries and of 10,000, 100,000,
// 300,000 and 1,000,000 (one in ten recurring).
//
// Two kinds of figure, named apart:
//  - BM_StartToGridPainted is the window figure: what the user waits for.
//  - The BM_InProcess... benchmarks are in-process component figures, not
//    window figures: the grid and the storage made in this process, off
//    screen, and their parts timed alone (selecting a month until the grid's
//    model is filled by RefreshEntriesGrid; the storage's month query; the
//    rows written into the grid; the first paint of the filled grid into an
//    image). No program, display or window manager is in them, so they are
//    never what a user waits for; they are here to catch the growth with the
//    storage's size that a single window figure over one calendar cannot
//    show. Their names in the table start with "in-process part:".
//
// Every storage holds the same entries in and around the selected month; the
// larger ones have more elsewhere in the years around it, so every fill lists
// the same rows and differs only in what else is loaded. A third of those
// extra recurring entries are yearly patterns that never end (3,300 at
// 100,000 entries), in every month but the selected one: they never list a
// row there, but a range query must not walk them all.
//
// Two cases of the fill, every size in every run, the sizes taking turns at
// going first: the first fill after the entries were loaded (the storage's
// range index is built then, as at start), and a later fill of the month.
// The table at the end gives each size's first run and median against the
// same figure over 1,000 entries.
//
// BM_StartToGridPainted: what the user waits for at start. The program itself
// (the morvanta binary) started as a user starts it, on an X display of the
// benchmark's own (Xvfb with openbox), over a calendar of 10,000 entries,
// timed from the process's start until the main window's records grid has
// painted its rows (the program says so on stderr when
// MORVANTA_TEST_MARKS lists "records grid painted"); beside sqlite3 reading every row of the
// same calendar file, taking turns.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/database/Database.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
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
constexpr int NeverEndingEvery = 30; // of the extra entries: 3,300 in 99,000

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

enum class Kind { Single, Recurring, YearlyNeverEnding };

void addEntry(TSchedulerStorage& storage, int number, TDateTime start, Kind kind, std::mt19937& rng)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto event = storage.CreateEvent();
    event->SetCaption(QStringLiteral("Entry %1 for the meeting with the team").arg(number));
    event->SetStart(start);
    event->SetFinish(start.AddMs(qint64(pick(1, 6)) * 30 * TDateTime::MsPerMinute));
    event->SetResourceID(QString::number(number + 1));
    event->SetCustomField(TCustomField::Completion, pick(0, 3) == 0 ? 100 : 0);
    event->SetCustomField(TCustomField::HasDescription, pick(0, 2) == 0 ? "Y" : "N");
    if (kind == Kind::YearlyNeverEnding) {
        TRecurrenceInfo info;
        info.Recurrence = TRecurrence::Yearly;
        info.Periodicity = start.Month();
        info.DayType = TDayType::Day;
        info.DayNumber = start.Day();
        info.Count = -1;
        event->SetEventType(TEventType::Pattern);
        event->SetRecurrenceInfo(info);
    } else if (kind == Kind::Recurring) {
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
        addEntry(storage, i, start, i % 10 == 0 ? Kind::Recurring : Kind::Single, rng);
    }
}

void fillStorage(TSchedulerStorage& storage, int count)
{
    TSchedulerUpdateScope update(storage);
    std::mt19937 rng(20200601);
    addShared(storage, rng);
    // The rest lies in other years: before 2019 (recurring ones end within
    // twenty months) or from 2021 on. The yearly ones that never end come
    // back every year, in any month but June.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = SmallCount; i < count; ++i) {
        const Kind kind = i % NeverEndingEvery == 0 ? Kind::YearlyNeverEnding
                          : i % 10 == 0             ? Kind::Recurring
                                                    : Kind::Single;
        TDateTime start = pick(0, 1) == 0 ? TDateTime::FromDate(2015, 1, 1).AddDays(pick(0, 1000))
                                          : TDateTime::FromDate(2021, 1, 1).AddDays(pick(0, 1800));
        if (kind == Kind::YearlyNeverEnding && start.Month() == 6) start = start.AddDays(30);
        addEntry(storage, i, start.AddMs(qint64(pick(16, 40)) * 30 * TDateTime::MsPerMinute), kind, rng);
    }
}

TSchedulerStorage& storageOf(int count)
{
    static std::map<int, std::unique_ptr<TSchedulerStorage>> storages;
    auto& slot = storages[count];
    if (!slot) {
        slot = std::make_unique<TSchedulerStorage>(Qt::Monday);
        fillStorage(*slot, count);
    }
    return *slot;
}

// Labels of the in-process component figures (not window figures).
const std::string InProcess = "in-process part: ";
const char* const InProcessLabel = "in-process component figure, not a window figure";
std::string fillName(int count) { return InProcess + "month fill/" + std::to_string(count); }
std::string firstFillName(int count) { return InProcess + "first fill after a load/" + std::to_string(count); }
std::string firstFillCpuName(int count)
{
    return InProcess + "processor time of the first fill after a load/" + std::to_string(count);
}

const int Sizes[] = {SmallCount, 10'000, LargeCount, 300'000, 1'000'000};

// A storage filled anew, as the start-up load leaves it: nothing queried yet.
std::unique_ptr<TSchedulerStorage> loadedStorage(int count)
{
    auto storage = std::make_unique<TSchedulerStorage>(Qt::Monday);
    fillStorage(*storage, count);
    return storage;
}

// One fill of the month through the grid, in seconds; its processor time
// goes to `cpuSeconds` (on a busy machine the wall clock holds waits for the
// processor too).
double fillOnce(TSchedulerStorage& storage, double* cpuSeconds = nullptr)
{
    SetEntryStorage(&storage);
    TRecordsGrid grid;
    grid.resize(760, 500);
    MonthSelection navigator;
    EntryViews() = {&grid, &navigator, nullptr, nullptr, nullptr};
    GridDateRange() = {};
    const double cpuStarted = benchsupport::ProcessCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    RefreshEntriesGrid(true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (cpuSeconds) *cpuSeconds = benchsupport::ProcessCpuSeconds() - cpuStarted;
    benchmark::DoNotOptimize(grid.RecordCount());
    EntryViews() = {};
    GridDateRange() = {};
    SetEntryStorage(nullptr);
    return seconds;
}

// Every size in turn, each iteration starting with the next one.
void BM_InProcessFirstFillAfterLoad(benchmark::State& state)
{
    state.SetLabel(InProcessLabel);
    int turn = 0;
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < std::size(Sizes); ++i) {
            const int count = Sizes[(turn + i) % std::size(Sizes)];
            auto storage = loadedStorage(count);
            double cpu = 0;
            const double seconds = fillOnce(*storage, &cpu);
            benchsupport::RunLog::Instance().Add(firstFillName(count), seconds);
            benchsupport::RunLog::Instance().Add(firstFillCpuName(count), cpu);
            total += seconds;
        }
        ++turn;
        state.SetIterationTime(total);
    }
}
BENCHMARK(BM_InProcessFirstFillAfterLoad)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// A fill of a storage that has been queried before, every size in turn.
void BM_InProcessSelectMonth(benchmark::State& state)
{
    state.SetLabel(InProcessLabel);
    for (const int count : Sizes) fillOnce(storageOf(count));
    int turn = 0;
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < std::size(Sizes); ++i) {
            const int count = Sizes[(turn + i) % std::size(Sizes)];
            const double seconds = fillOnce(storageOf(count));
            benchsupport::RunLog::Instance().Add(fillName(count), seconds);
            total += seconds;
        }
        ++turn;
        state.SetIterationTime(total);
    }
}
#define SIZES Arg(SmallCount)->Arg(10'000)->Arg(LargeCount)->Arg(300'000)
BENCHMARK(BM_InProcessSelectMonth)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The storage's own part of the fill: the events of the month.
void BM_InProcessStorageMonthQuery(benchmark::State& state)
{
    state.SetLabel(InProcessLabel);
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
BENCHMARK(BM_InProcessStorageMonthQuery)->SIZES->Repetitions(3)->Unit(benchmark::kMillisecond);

// The grid's own part of the fill: the month's events (fetched once) written
// into the grid the way RefreshEntriesGrid writes them.
void BM_InProcessGridFillFromEvents(benchmark::State& state)
{
    state.SetLabel(InProcessLabel);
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
BENCHMARK(BM_InProcessGridFillFromEvents)->Arg(SmallCount)->Arg(LargeCount)->Unit(benchmark::kMillisecond);

// A grid made and filled, then painted once: what the first paint costs.
void BM_InProcessFirstPaintIntoImage(benchmark::State& state)
{
    state.SetLabel(InProcessLabel);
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
BENCHMARK(BM_InProcessFirstPaintIntoImage)->Unit(benchmark::kMillisecond);

// --- The start, through the window ------------------------------------------

constexpr int StartEntries = 10'000;
const QByteArray PaintedMark = "records grid painted";
const std::string StartSide = "window: start to the grid painted, 10,000 entries";
const std::string SqliteSide = "sqlite3 reading every row of the calendar";

std::unique_ptr<QTemporaryDir> startDir;

// The program folder seeded by a first run, its calendar then given 10,000
// entries: a tenth of them recurring, 40 of them today (the days the grid
// shows at start), the rest within two years around it.
bool prepareStart()
{
    startDir = std::make_unique<QTemporaryDir>();
    benchprogram::UseFolders(startDir->path());
    if (!benchprogram::FirstRun()) return false;
    Database db = Database::Open(benchprogram::HomePath() + "/calendar.mrv");
    Query insert = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, Repeat, Count_Val, Per_Type, Repeat_Count, Completion) "
        "VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?7)"));
    std::mt19937 rng(20261216);
    const QDate today = QDate::currentDate();
    Transaction t(db);
    for (int n = 0; n < StartEntries; ++n) {
        const QDate day = n < 40 ? today : today.addDays(std::uniform_int_distribution<int>(-365, 365)(rng));
        const QDateTime start(day, QTime(7 + n % 12, (n * 7) % 60));
        const bool recurring = n % 10 == 0;
        insert.Bind(1, QStringLiteral("Entry %1 for the meeting with the team").arg(n + 1))
            .Bind(2, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .Bind(3, start.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .Bind(4, recurring ? QStringLiteral("11") : QStringLiteral("0"))
            .Bind(5, recurring ? QStringLiteral("1") : QStringLiteral("0"))
            .Bind(6, recurring ? 10 : 0)
            .Bind(7, n % 3 == 0 ? 100 : 0)
            .Exec();
    }
    t.Commit();
    return true;
}

// One start of the program until its grid has painted its rows.
double startUntilGridPainted()
{
    QProcessEnvironment added;
    added.insert(QStringLiteral("MORVANTA_TEST_MARKS"), QString::fromLatin1(PaintedMark));
    // A message box is answered at once (and written down) instead of waiting.
    added.insert(QStringLiteral("MORVANTA_TEST_MESSAGE_LOG"), startDir->path() + "/messages.log");
    return benchprogram::TimeProgramUntil(QStringLiteral(MORVANTA_BENCH_BINARY), added, PaintedMark);
}

double sqliteReadsEveryRow()
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    sqlite.start(QStringLiteral("sqlite3"),
                 {benchprogram::HomePath() + "/calendar.mrv", QStringLiteral("SELECT * FROM Calendar;")});
    const bool ok = sqlite.waitForFinished(60000) && sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
    return ok ? clock.nsecsElapsed() / 1e9 : -1;
}

void BM_StartToGridPainted(benchmark::State& state)
{
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    benchsupport::RunInTurns(state, {{StartSide, startUntilGridPainted}, {SqliteSide, sqliteReadsEveryRow}});
}
BENCHMARK(BM_StartToGridPainted)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (!prepareStart()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const int count : {10'000, LargeCount, 300'000, 1'000'000}) {
        pairs.emplace_back(firstFillName(count), firstFillName(SmallCount));
        pairs.emplace_back(firstFillCpuName(count), firstFillCpuName(SmallCount));
        pairs.emplace_back(fillName(count), fillName(SmallCount));
    }
    pairs.emplace_back(StartSide, SqliteSide);
    benchsupport::RunLog& log = benchsupport::RunLog::Instance();
    log.Report(pairs);
    // The target: no faster growth than the entries' (300,000 within 4 times 100,000).
    for (const auto& name : {firstFillName(300'000), firstFillCpuName(300'000),
                             fillName(300'000), firstFillName(1'000'000),
                             firstFillCpuName(1'000'000)}) {
        const std::string base = name.substr(0, name.find('/')) + "/" + std::to_string(LargeCount);
        if (log.Median(base) > 0)
            std::printf("%s over %s: %.2f\n", name.c_str(), base.c_str(), log.Median(name) / log.Median(base));
    }
    return 0;
}
