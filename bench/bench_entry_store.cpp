// Loading table Calendar into the scheduler storage: 100,000 master rows (one
// in ten recurring, a third with a note), 1,000 exception rows on 500
// recurring entries. Compared with a bare read of the same rows through the
// SQLite C API in the same process: the same statements, every selected
// column fetched, nothing built. Both run five times; their medians are what
// to compare (the load should take at most 1.5 times the bare read).
// reload:0 loads into an empty storage (as at start-up, each repetition with
// a storage of its own); reload:1 into a storage that holds the file's
// entries already (as when the file is loaded again).
//
// BM_LoadPeakMemory reports how far the process's resident memory rose during
// one load (VmHWM reset through /proc/self/clear_refs before it) and what the
// loaded storage keeps.
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/schema/CalendarSchema.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int MasterRows = 100'000;
constexpr int RecurringEvery = 10;       // one master row in ten is a recurring entry
constexpr int PatternsWithExceptions = 500;
constexpr int ExceptionsPerPattern = 2;  // 1,000 exception rows

// The loader's statements.
const char* const MasterSql =
    "SELECT ID, Title, B_Date, End_Date, "
    "(All_Day IS 'Y') + 2 * (HasException IS 'Y') + 4 * (Description IS NOT NULL) + 8 * (Completion IS 100), "
    "Repeat, Per_Type, Repeat_Count, Per_Date, Count_Val, DismissDate, Week_Days, Day_M, DOW, W_NUM, Month_Y "
    "FROM Calendar NOT INDEXED WHERE OwnerID = 0";
const char* const ExceptionSql =
    "SELECT ID, Type, Title, B_Date, End_Date, All_Day IS 'Y', RecurrenceIndex, Completion IS 100, "
    "Description IS NOT NULL FROM Calendar WHERE OwnerID = ?1";

std::unique_ptr<QTemporaryDir> workDir;
QString databasePath;

void bind(Query& q, int index, const QString& text) { q.Bind(index, text); }

void writeCalendarFile(const QString& path)
{
    Database db = Database::Create(path);
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        db.Exec(statement);

    QRandomGenerator random(20240501);
    const char* const repeats[] = {"11", "12", "2", "31", "32", "41", "42"};
    Transaction transaction(db);
    Query insert = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, All_Day, Repeat, Per_Type, Repeat_Count, Count_Val, "
        "Week_Days, Day_M, Month_Y, W_NUM, DOW, HasException, Completion, Category, Description, Modified) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"));
    Query exception = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (OwnerID, Type, RecurrenceIndex, Title, B_Date, End_Date, All_Day, Completion) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)"));
    int patterns = 0;
    for (int i = 0; i < MasterRows; ++i) {
        const TDateTime start = TDateTime::FromDate(2015, 1, 1)
                                    .AddDays(random.bounded(4000))
                                    .AddMs(qint64(random.bounded(48)) * 30 * TDateTime::MsPerMinute);
        const bool allDay = random.bounded(5) == 0;
        const TDateTime finish = allDay ? start.DateOnly().AddDays(1 + random.bounded(3))
                                        : start.AddMs(qint64(1 + random.bounded(6)) * 30 * TDateTime::MsPerMinute);
        const bool recurring = i % RecurringEvery == 0;
        const bool withExceptions = recurring && patterns < PatternsWithExceptions;
        const char* repeat = recurring ? repeats[(i / RecurringEvery) % 7] : "0";
        bind(insert, 1, QStringLiteral("Entry %1 for the meeting with the team").arg(i));
        insert.Bind(2, start).Bind(3, finish);
        bind(insert, 4, allDay ? QStringLiteral("Y") : QStringLiteral("N"));
        bind(insert, 5, QString::fromLatin1(repeat));
        bind(insert, 6, QStringLiteral("0"));
        insert.Bind(7, 0).Bind(8, QString::fromLatin1(repeat).startsWith(u'4') ? 0 : 1 + int(random.bounded(3)));
        bind(insert, 9, QString::fromLatin1(repeat) == u"2" ? QStringLiteral("0101010") : QStringLiteral(""));
        insert.Bind(10, start.Day()).Bind(11, start.Month()).Bind(12, 1 + int(random.bounded(5)));
        insert.Bind(13, 1 + int(random.bounded(7)));
        bind(insert, 14, withExceptions ? QStringLiteral("Y") : QStringLiteral("N"));
        insert.Bind(15, random.bounded(4) == 0 ? 100 : 0);
        bind(insert, 16, QStringLiteral("Work\r\n"));
        if (random.bounded(3) == 0)
            insert.Bind(17, QByteArray(512 + int(random.bounded(4096)), 'n'));
        else
            insert.Bind(17, nullptr);
        insert.Bind(18, start);
        insert.Exec();
        if (!withExceptions) continue;
        ++patterns;
        const qint64 owner = db.LastInsertId();
        for (int e = 0; e < ExceptionsPerPattern; ++e) {
            exception.Bind(1, owner);
            bind(exception, 2, e == 0 ? QStringLiteral("3") : QStringLiteral("4"));
            exception.Bind(3, e + 1);
            bind(exception, 4, QStringLiteral("Moved occurrence"));
            exception.Bind(5, start.AddDays(e + 1)).Bind(6, finish.AddDays(e + 1));
            bind(exception, 7, allDay ? QStringLiteral("Y") : QStringLiteral("N"));
            exception.Exec();
        }
    }
    transaction.Commit();
}

// Written by a child process, so that the memory the writing took is not part
// of this process when the load's memory is measured.
const QString& calendarFile()
{
    if (!databasePath.isEmpty()) return databasePath;
    workDir = std::make_unique<QTemporaryDir>();
    databasePath = workDir->filePath(QStringLiteral("calendar.mrv"));
    const pid_t child = fork();
    if (child == 0) {
        int code = 0;
        try {
            writeCalendarFile(databasePath);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot write the calendar: %s\n", e.what());
            code = 1;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the calendar file was not written\n");
        std::exit(1);
    }
    return databasePath;
}

void BM_LoadEntriesIntoStorage(benchmark::State& state)
{
    Database db = Database::Open(calendarFile());
    TSchedulerStorage storage;
    if (state.range(0) != 0) (void)LoadEntriesIntoStorage(db, storage);
    for (auto _ : state) {
        const TEntryLoadResult result = LoadEntriesIntoStorage(db, storage);
        if (!result.SkippedRowIds.isEmpty()) state.SkipWithError("rows were skipped");
        benchmark::DoNotOptimize(storage.Count());
    }
    state.counters["events"] = storage.Count();
    state.SetItemsProcessed(state.iterations() * (MasterRows + PatternsWithExceptions * ExceptionsPerPattern));
}
BENCHMARK(BM_LoadEntriesIntoStorage)->ArgName("reload")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Fetches every column of the current row as the loader would need it.
uint64_t readRow(sqlite3_stmt* stmt)
{
    uint64_t sum = 0;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
            sum += uint64_t(sqlite3_column_int64(stmt, c));
        } else {
            sum += uint64_t(sqlite3_column_bytes(stmt, c));
            const unsigned char* text = sqlite3_column_text(stmt, c);
            if (text) sum += text[0];
        }
    }
    return sum;
}

void BM_BareSqliteRead(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(calendarFile());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    uint64_t rows = 0;
    for (auto _ : state) {
        uint64_t sum = 0;
        sqlite3_stmt* masters = nullptr;
        sqlite3_stmt* exceptions = nullptr;
        sqlite3_prepare_v2(db, MasterSql, -1, &masters, nullptr);
        while (sqlite3_step(masters) == SQLITE_ROW) {
            ++rows;
            sum += readRow(masters);
            const int flags = sqlite3_column_int(masters, 4);
            const auto* repeat = reinterpret_cast<const char*>(sqlite3_column_text(masters, 5));
            const bool recurring = repeat && std::strcmp(repeat, "0") != 0;
            if (!recurring || (flags & 2) == 0) continue; // not recurring, or no exceptions
            if (!exceptions) sqlite3_prepare_v2(db, ExceptionSql, -1, &exceptions, nullptr);
            sqlite3_bind_int64(exceptions, 1, sqlite3_column_int64(masters, 0));
            while (sqlite3_step(exceptions) == SQLITE_ROW) {
                ++rows;
                sum += readRow(exceptions);
            }
            sqlite3_reset(exceptions);
        }
        sqlite3_finalize(exceptions);
        sqlite3_finalize(masters);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows) / double(state.iterations());
    state.SetItemsProcessed(int64_t(rows));
}
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A value in kB from /proc/self/status, or -1.
long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

void BM_LoadPeakMemory(benchmark::State& state)
{
    Database db = Database::Open(calendarFile());
    for (auto _ : state) {
        auto storage = std::make_unique<TSchedulerStorage>();
        // Resets VmHWM to the current resident size, so the peak is this load's.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKb("VmRSS");
        const size_t heapBefore = mallinfo2().uordblks;
        (void)LoadEntriesIntoStorage(db, *storage);
        const long peak = statusKb("VmHWM");
        const long after = statusKb("VmRSS");
        // What stays allocated on the malloc heap: the storage's texts and
        // indexes, and SQLite's page cache. Events and their value blocks come
        // from the scheduler's block pools (mapped apart from the heap), so
        // only the resident size counts them.
        const double heapMB = double(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
        state.counters["rss_before_MB"] = before / 1024.0;
        state.counters["peak_growth_MB"] = (peak - before) / 1024.0;
        state.counters["retained_MB"] = (after - before) / 1024.0;
        state.counters["heap_kept_MB"] = heapMB;
        state.counters["heap_bytes_per_event"] = heapMB * 1024.0 * 1024.0 / storage->Count();
        std::printf("load peak: VmRSS before %.1f MB, VmHWM during load %.1f MB (+%.1f MB), resident after +%.1f MB, "
                    "heap kept %.1f MB for %d events\n",
                    before / 1024.0, peak / 1024.0, (peak - before) / 1024.0, (after - before) / 1024.0, heapMB,
                    storage->Count());
    }
}
BENCHMARK(BM_LoadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
