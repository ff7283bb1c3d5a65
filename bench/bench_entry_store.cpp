// Loading table Calendar into the scheduler storage at start-up: 10,000,
// 100,000 and 300,000 master rows (one in ten recurring, a third with a
// note), one exception row per hundred masters (half deleted, half changed
// occurrences, two per recurring entry that has them).
//
// Every run is a fresh process (RunInChild): it starts with an empty heap, as
// the program does, never with the heap an earlier load filled and freed.
// The runs of the sides take turns (random interleaving):
//  - BM_LoadEntries: LoadEntriesIntoStorage into a new storage;
//  - BM_BareRead: the yardstick of time, the loader's statements through the
//    SQLite C API, every selected column fetched, nothing built;
//  - BM_PlainRows: the yardstick of memory, the same rows read into plain
//    structs, one per row, each column in its natural type (text as QString,
//    dates as TDateTime, the recurrence columns in the program's own
//    TRecurrenceValues), the vectors reserved up front.
// Each reports its time and how far the process's peak resident memory grew
// (peak_MB; bytes_per_row). The table printed at the end gives the first run
// and the median of each side and their ratios.
//
// BM_Reload loads the file again into a storage that holds it, as after an
// import (its own fresh process too).
#include "BenchSupport.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"
#include "store/EntryStore.h"
#include "store/RecurrenceCodec.h"
#include "store/schema/CalendarSchema.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int RecurringEvery = 10;       // one master row in ten is a recurring entry
constexpr int ExceptionPatternEvery = 200; // one master in 200 gets two exception rows
constexpr int ExceptionsPerPattern = 2;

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

void bind(Query& q, int index, const QString& text) { q.Bind(index, text); }

void writeCalendarFile(const QString& path, int masterRows)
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
    for (int i = 0; i < masterRows; ++i) {
        const TDateTime start = TDateTime::FromDate(2015, 1, 1)
                                    .AddDays(random.bounded(4000))
                                    .AddMs(qint64(random.bounded(48)) * 30 * TDateTime::MsPerMinute);
        const bool allDay = random.bounded(5) == 0;
        const TDateTime finish = allDay ? start.DateOnly().AddDays(1 + random.bounded(3))
                                        : start.AddMs(qint64(1 + random.bounded(6)) * 30 * TDateTime::MsPerMinute);
        const bool recurring = i % RecurringEvery == 0;
        const bool withExceptions = i % ExceptionPatternEvery == 0;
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
        // The loader only asks whether there is a note: its bytes only give
        // the file its shape (rows that spill to overflow pages).
        if (random.bounded(3) == 0)
            insert.Bind(17, QByteArray(256 + int(random.bounded(1024)), 'n'));
        else
            insert.Bind(17, nullptr);
        insert.Bind(18, start);
        insert.Exec();
        if (!withExceptions) continue;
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

// Written by a child process, so that nothing of the writing is in this one.
const QString& calendarFile(int masterRows)
{
    static std::map<int, QString> files;
    QString& path = files[masterRows];
    if (!path.isEmpty()) return path;
    if (!workDir) workDir = std::make_unique<QTemporaryDir>();
    path = workDir->filePath(QStringLiteral("calendar-%1.mrv").arg(masterRows));
    WriteInChild([&] { writeCalendarFile(path, masterRows); });
    return path;
}

std::string sideName(const char* side, int64_t rows) { return std::string(side) + "/" + std::to_string(rows); }

// Records one fresh-process run of a side.
void record(benchmark::State& state, const char* side, const ChildResult& run)
{
    if (!run.ok) {
        state.SkipWithError("the child process failed");
        return;
    }
    state.SetIterationTime(run.seconds);
    RunLog::Instance().Add(sideName(side, state.range(0)), run.seconds);
    RunLog::Instance().Add(sideName(side, state.range(0)) + " peak", run.peakGrowthKb / 1024.0);
    state.counters["peak_MB"] = run.peakGrowthKb / 1024.0;
    state.counters["bytes_per_row"] = run.peakGrowthKb * 1024.0 / run.value;
    state.counters["rows"] = run.value;
}

void BM_LoadEntries(benchmark::State& state)
{
    const QString& file = calendarFile(int(state.range(0)));
    for (auto _ : state) {
        record(state, "load", RunInChild([&](Stopwatch& watch) {
                   Database db = Database::Open(file);
                   auto storage = std::make_unique<TSchedulerStorage>();
                   watch.Start();
                   const TEntryLoadResult result = LoadEntriesIntoStorage(db, *storage);
                   watch.Stop();
                   if (!result.SkippedRowIds.isEmpty()) throw std::runtime_error("rows were skipped");
                   return double(storage->Count());
               }));
    }
}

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

void BM_BareRead(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(calendarFile(int(state.range(0))));
    for (auto _ : state) {
        record(state, "bare read", RunInChild([&](Stopwatch& watch) {
                   sqlite3* db = nullptr;
                   if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                       throw std::runtime_error("cannot open the database");
                   watch.Start();
                   uint64_t sum = 0, rows = 0;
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
                   watch.Stop();
                   benchmark::DoNotOptimize(sum);
                   sqlite3_close(db);
                   return double(rows);
               }));
    }
}

// The rows as plain structs.
struct PlainMaster
{
    int64_t Id = 0;
    QString Title;
    TDateTime Start, Finish;
    bool AllDay = false, HasException = false, HasNote = false, Completed = false;
    QString Repeat;
    TRecurrenceValues Recurrence; // recurring rows only
    TDateTime DismissDate;
};
struct PlainException
{
    int64_t Id = 0;
    QString Type, Title;
    TDateTime Start, Finish;
    bool AllDay = false, Completed = false, HasNote = false;
    int RecurrenceIndex = 0;
};

TDateTime dateAt(const Query& row, int column) { return calendarrows::ReadDateAt(row, column).value; }

void BM_PlainRows(benchmark::State& state)
{
    const QString& file = calendarFile(int(state.range(0)));
    for (auto _ : state) {
        record(state, "plain rows", RunInChild([&](Stopwatch& watch) {
                   Database db = Database::Open(file);
                   watch.Start();
                   std::vector<PlainMaster> masters;
                   std::vector<PlainException> exceptions;
                   {
                       Query count = db.Prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Calendar'"));
                       if (count.Next()) masters.reserve(size_t(count.Int64At(0)));
                   }
                   Query rows = db.Prepare(QString::fromLatin1(MasterSql));
                   Query owned = db.Prepare(QString::fromLatin1(ExceptionSql));
                   while (rows.Next()) {
                       PlainMaster& m = masters.emplace_back();
                       m.Id = rows.Int64At(0);
                       m.Title = rows.StringAt(1);
                       m.Start = dateAt(rows, 2);
                       m.Finish = dateAt(rows, 3);
                       const int flags = int(rows.Int64At(4));
                       m.AllDay = flags & 1;
                       m.HasException = flags & 2;
                       m.HasNote = flags & 4;
                       m.Completed = flags & 8;
                       m.Repeat = rows.StringAt(5);
                       if (m.Repeat == u"0") continue;
                       TRecurrenceValues& r = m.Recurrence;
                       r.Repeat = m.Repeat;
                       r.Per_Type = rows.StringAt(6);
                       r.Repeat_Count = int32_t(rows.Int64At(7));
                       r.Per_Date = dateAt(rows, 8);
                       r.Count_Val = int32_t(rows.Int64At(9));
                       m.DismissDate = dateAt(rows, 10);
                       r.Week_Days = rows.StringAt(11);
                       r.Day_M = int32_t(rows.Int64At(12));
                       r.DOW = int32_t(rows.Int64At(13));
                       r.W_NUM = int32_t(rows.Int64At(14));
                       r.Month_Y = int32_t(rows.Int64At(15));
                       if (!m.HasException) continue;
                       owned.Bind(1, m.Id);
                       while (owned.Next()) {
                           PlainException& x = exceptions.emplace_back();
                           x.Id = owned.Int64At(0);
                           x.Type = owned.StringAt(1);
                           x.Title = owned.StringAt(2);
                           x.Start = dateAt(owned, 3);
                           x.Finish = dateAt(owned, 4);
                           x.AllDay = owned.Int64At(5) != 0;
                           x.RecurrenceIndex = int(owned.Int64At(6));
                           x.Completed = owned.Int64At(7) != 0;
                           x.HasNote = owned.Int64At(8) != 0;
                       }
                       owned.Reset();
                   }
                   watch.Stop();
                   benchmark::DoNotOptimize(masters.data());
                   return double(masters.size() + exceptions.size());
               }));
    }
}

constexpr int Repetitions = 7;
#define SIZES Arg(10'000)->Arg(100'000)->Arg(300'000)
BENCHMARK(BM_LoadEntries)->SIZES->Iterations(1)->Repetitions(Repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead)->SIZES->Iterations(1)->Repetitions(Repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRows)->SIZES->Iterations(1)->Repetitions(Repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);

// Loading the file again into a storage that holds it already. In a child
// process too: a load in this one would leave its freed heap resident for the
// children forked after it, and their loads would find their pages made.
void BM_Reload(benchmark::State& state)
{
    const QString& file = calendarFile(int(state.range(0)));
    for (auto _ : state) {
        const ChildResult run = RunInChild([&](Stopwatch& watch) {
            Database db = Database::Open(file);
            TSchedulerStorage storage;
            (void)LoadEntriesIntoStorage(db, storage);
            watch.Start();
            const TEntryLoadResult result = LoadEntriesIntoStorage(db, storage);
            watch.Stop();
            if (!result.SkippedRowIds.isEmpty()) throw std::runtime_error("rows were skipped");
            return double(storage.Count());
        });
        if (!run.ok) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["events"] = run.value;
    }
}
BENCHMARK(BM_Reload)->Arg(100'000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const int rows : {10'000, 100'000, 300'000}) {
        pairs.emplace_back(sideName("load", rows), sideName("bare read", rows));
        pairs.emplace_back(sideName("plain rows", rows), sideName("bare read", rows));
    }
    RunLog::Instance().Report(pairs);
    std::vector<std::pair<std::string, std::string>> memory;
    for (const int rows : {10'000, 100'000, 300'000})
        memory.emplace_back(sideName("load", rows) + " peak", sideName("plain rows", rows) + " peak");
    RunLog::Instance().Report(memory, "MB", 1.0);
    workDir.reset();
    return 0;
}
