// The CSV export of 100,000 entries as the export dialog runs it (the export
// template opened, the entries of the range collected from the storage, the
// CSV built in the ANSI code page and saved, the template closed), against
// the sqlite3 command-line tool writing the same columns of the same rows
// with its CSV mode.
#include "platform/core/ProgramFolder.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/Databases.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "transfer/ExportWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int EntryCount = 100'000;

std::unique_ptr<QTemporaryDir> workDir;
qint64 oursSize = 0, cliSize = 0;

const char* const Words[] = {"meeting", "call", "Anna", "quarterly", "report", "budget", "review", "dentist",
                             "train", "tickets", "birthday", "project", "deadline", "agenda", "lunch", "Zürich",
                             "invoice", "garden", "insurance", "school", "parents", "\"quoted\"", "a, b"};

QByteArray noteFor(int n)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int p = 0; p < 1 + n % 4; ++p) {
        if (p > 0) cursor.insertBlock();
        for (int w = 0; w < 6 + n % 20; ++w) cursor.insertText(QString::fromUtf8(Words[(n + w) % std::size(Words)]) + " ");
    }
    return WriteNoteStream(document);
}

// calendar.mrv with single entries over 2024, a tenth of them with a note.
void makeCalendar(const QString& path)
{
    Database db = Database::Open(path);
    Query insert = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, All_Day, Completion, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    Transaction transaction(db);
    for (int n = 0; n < EntryCount; ++n) {
        const TDateTime start = TDateTime::FromDateTime(2024, 1 + n % 12, 1 + n % 28, 7 + n % 12, (n * 7) % 60);
        const bool allDay = n % 9 == 0;
        insert.Bind(1, QStringLiteral("%1 %2").arg(QString::fromUtf8(Words[n % std::size(Words)])).arg(n))
            .Bind(2, allDay ? start.DateOnly() : start)
            .Bind(3, allDay ? start.DateOnly().AddDays(1) : start.AddMs(TDateTime::MsPerHour))
            .Bind(4, allDay ? "Y" : "N")
            .Bind(5, n % 3 == 0 ? 100 : 0)
            .Bind(6, n % 10 == 0 ? noteFor(n) : QByteArray())
            .Exec();
    }
    transaction.Commit();
}

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    workDir = std::make_unique<QTemporaryDir>();
    const QString home = workDir->path() + "/home";
    qputenv("MORVANTA_HOME", QFile::encodeName(home));
    QDir().mkpath(home + "/Templates");
    QDir().mkpath(home + "/TmpFiles");
    for (const char* file : {"calendar.mrv", "Templates/export.tdb"}) {
        QFile::copy(ProgramFolder::ShareDir() + "/" + file, home + "/" + file);
        QFile(home + "/" + file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    try {
        makeCalendar(home + "/calendar.mrv");
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "cannot make the test database: %s\n", e.what());
        std::exit(1);
    }
    // The command-line tool reads a copy: the program holds its own file exclusively.
    QFile::copy(home + "/calendar.mrv", workDir->path() + "/cli.mrv");
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the last run of each side: a machine busy with other
// work stretches wall-clock times far more than these.
double oursCpu = 0, cliCpu = 0;

// Our export as the dialog runs it: the template opened, the range written,
// the template closed. Seconds.
double exportOnce(const QString& target)
{
    const double cpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    if (!DatabasesEx->OpenExportTemplate()) return -1;
    TTextExportRequest request;
    request.Target = target;
    request.StartDay = TDateTime::FromDate(2024, 1, 1);
    request.EndDay = TDateTime::FromDate(2024, 12, 31);
    ExportToTextOrXml(request);
    DatabasesEx->CloseExportTemplate();
    const double seconds = timer.nsecsElapsed() / 1e9;
    oursCpu = cpuSeconds(RUSAGE_SELF) - cpu;
    return seconds;
}

// The command-line tool writing the same columns of the same rows. Seconds.
double sqlite3Once(const QString& target)
{
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(target);
    sqlite.start("sqlite3", {"-csv", "-header", workDir->path() + "/cli.mrv",
                             "SELECT Title, B_Date, End_Date, Completion, Repeat, Description FROM Calendar "
                             "WHERE OwnerID = 0 ORDER BY ID"});
    if (!sqlite.waitForFinished(120000) || sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    cliCpu = cpuSeconds(RUSAGE_CHILDREN) - cpu;
    return seconds;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> oursTimes, cliTimes, ratios, oursCpuTimes, cliCpuTimes, cpuRatios;

// Each iteration runs both sides, one right after the other and in turns
// first, so a machine busy with other work slows both alike. The iteration
// time is ours; the figures printed at the end are medians.
void BM_ExportCsvAgainstSqlite3(benchmark::State& state)
{
    setUp();
    static TSchedulerStorage storage(Qt::Monday);
    SetEntryStorage(&storage);
    TDatabasesDM* dm = CreateDatabasesDM();
    dm->OpenDatabase(ProgramFolder::FilePath("calendar.mrv"));
    if (!dm->ADOConnection1().IsOpen()) {
        state.SkipWithError("cannot open the calendar database");
        return;
    }
    (void)LoadEntriesIntoStorage(dm->ADOConnection1(), storage);
    CreateDatabasesEx();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString ours = workDir->path() + "/ours.csv";
    const QString cli = workDir->path() + "/cli.csv";
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = exportOnce(ours);
            b = sqlite3Once(cli);
        } else {
            b = sqlite3Once(cli);
            a = exportOnce(ours);
        }
        oursFirst = !oursFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "cannot open the export template" : "sqlite3 failed");
            break;
        }
        state.SetIterationTime(a);
        oursTimes.push_back(a);
        cliTimes.push_back(b);
        ratios.push_back(a / b);
        oursCpuTimes.push_back(oursCpu);
        cliCpuTimes.push_back(cliCpu);
        if (cliCpu > 0) cpuRatios.push_back(oursCpu / cliCpu);
    }
    state.counters["sqlite3_ms"] = median(cliTimes) * 1000;
    state.counters["ratio"] = median(ratios);
    oursSize = QFileInfo(ours).size();
    cliSize = QFileInfo(cli).size();
    FreeDatabasesEx();
    FreeDatabasesDM();
    SetEntryStorage(nullptr);
}
BENCHMARK(BM_ExportCsvAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the modules' message boxes need one
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (!ratios.empty())
        std::printf("CSV of %d entries, medians of %zu runs: export %.0f ms (%.1f MB), sqlite3 -csv %.0f ms (%.1f MB), "
                    "ratio ours/sqlite3 %.2f\n",
                    EntryCount, ratios.size(), median(oursTimes) * 1000, oursSize / 1048576.0, median(cliTimes) * 1000,
                    cliSize / 1048576.0, median(ratios));
    if (!cpuRatios.empty())
        std::printf("Processor time, medians: export %.0f ms, sqlite3 -csv %.0f ms, ratio %.2f\n",
                    median(oursCpuTimes) * 1000, median(cliCpuTimes) * 1000, median(cpuRatios));
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
