// The CSV export of 100,000 entries as the export dialog runs it (the export
// template opened, the entries of the range collected from the storage, the
// CSV built in the ANSI code page and saved, the template closed), against
// the sqlite3 command-line tool writing the same columns of the same rows
// with its CSV mode. The tool is a process of its own every time, so every
// one of its runs is a first run.
//
// BM_ExportCsvAgainstSqlite3 runs both sides in each iteration, taking turns
// at going first, so a machine that gets busier or quieter weighs on both
// alike. BM_FirstExportInFreshProcess starts this program again for every
// run: the fresh process opens the calendar and loads its entries as the
// program does at start, then times its one export (a user's first export
// after starting the program) beside a run of the tool. The table at the end
// gives each side's first run and median and the ratio of the medians.
//
// BM_ExportWindowAgainstSqlite3 is what the user waits for: the program
// itself (the morvanta binary) started as a user starts it over the calendar,
// on an X display of the benchmark's own (Xvfb with openbox); its Export
// window opened from the File menu and filled in from outside with the
// keyboard (xdotool): CSV, the file, the year 2024, all untimed; then Export
// pressed and timed until the program's closing message is on the screen;
// beside the tool, taking turns. The file is then checked for every row.
//
// MORVANTA_BENCH_EXPORT_FOLDER names a folder that keeps the calendar (and
// the program's folders) from one run to the next; it is made on the first.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/Databases.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportText.h"
#include "transfer/ExportWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace benchsupport;

namespace {

constexpr int EntryCount = 100'000;
// Set in the environment of a fresh process: the work folder.
constexpr const char* FreshRunVariable = "MORVANTA_BENCH_EXPORT_FRESH_RUN";

std::unique_ptr<QTemporaryDir> workDir;
QString folder; // the work folder (the parent's temporary one, or the one a fresh process is given)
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
    // A folder named in the environment keeps the calendar (and the
    // program's folders) from one run to the next, for checks by hand.
    folder = qEnvironmentVariable("MORVANTA_BENCH_EXPORT_FOLDER");
    if (folder.isEmpty()) {
        workDir = std::make_unique<QTemporaryDir>();
        folder = workDir->path();
    }
    // The program's folders (home is the program folder), seeded by a first
    // run; its empty calendar is then filled.
    const QString home = folder + "/home";
    benchprogram::UseFolders(folder);
    if (QFileInfo::exists(folder + "/calendar.made")) return;
    if (!benchprogram::FirstRun()) {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
    try {
        makeCalendar(home + "/calendar.mrv");
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "cannot make the test database: %s\n", e.what());
        std::exit(1);
    }
    // The command-line tool reads a copy: the program holds its own file exclusively.
    QFile::copy(home + "/calendar.mrv", folder + "/cli.mrv");
    QFile made(folder + "/calendar.made");
    made.open(QIODevice::WriteOnly);
}

struct Run
{
    double seconds = -1; // negative: failed
    double cpuSeconds = 0;
};

// Our export as the dialog runs it: the template opened, the range written,
// the template closed.
Run exportOnce(const QString& target)
{
    const double cpu = ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!DatabasesEx->OpenExportTemplate()) return {};
    TTextExportRequest request;
    request.Target = target;
    request.StartDay = TDateTime::FromDate(2024, 1, 1);
    request.EndDay = TDateTime::FromDate(2024, 12, 31);
    ExportToTextOrXml(request);
    DatabasesEx->CloseExportTemplate();
    return {timer.nsecsElapsed() / 1e9, ProcessCpuSeconds() - cpu};
}

// The command-line tool writing the same columns of the same rows.
Run sqlite3Once(const QString& target)
{
    const double cpu = ChildrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(target);
    sqlite.start("sqlite3", {"-csv", "-header", folder + "/cli.mrv",
                             "SELECT Title, B_Date, End_Date, Completion, Repeat, Description FROM Calendar "
                             "WHERE OwnerID = 0 ORDER BY ID"});
    if (!sqlite.waitForFinished(120000) || sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        return {};
    return {timer.nsecsElapsed() / 1e9, ChildrenCpuSeconds() - cpu};
}

// What the program has open when the export dialog starts: the calendar
// database, its entries in the scheduler storage, the export module.
class ProgramState
{
public:
    ProgramState()
    {
        SetEntryStorage(&m_storage);
        TDatabasesDM* dm = CreateDatabasesDM();
        dm->OpenDatabase(ProgramFolder::FilePath("calendar.mrv"));
        m_open = dm->ADOConnection1().IsOpen();
        if (m_open) (void)LoadEntriesIntoStorage(dm->ADOConnection1(), m_storage);
        CreateDatabasesEx();
    }
    ~ProgramState()
    {
        FreeDatabasesEx();
        FreeDatabasesDM();
        SetEntryStorage(nullptr);
    }
    bool IsOpen() const { return m_open; }

private:
    TSchedulerStorage m_storage{Qt::Monday};
    bool m_open = false;
};

// Text typed into the box that has the focus, over what it held.
bool typeOver(const QString& text)
{
    using benchprogram::ProgramOnDisplay;
    return ProgramOnDisplay::Keys({"ctrl+a"}) && ProgramOnDisplay::Xdotool({"type", "--delay", "5", text});
}

// Processor seconds process `pid` has used so far (user and system), or -1.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name (in parentheses, which may hold spaces).
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The program itself, its Export window led from outside with the keyboard
// as a user does: the File menu's Export, CSV (the first format, where the
// window opens), the file's path and the year typed, all untimed; then
// Export pressed and timed until the program's closing message is on the
// screen (one more of its windows mapped, viewable and painted). Ends the program
// again, untimed. Its processor time over the timed part goes to `cpu`.
double driveExportWindow(const benchprogram::X11Session& session, const QString& target, double& cpu)
{
    using benchprogram::ProgramOnDisplay;
    // Dates typed as month/day/year.
    QProcessEnvironment added;
    added.insert("LANG", "en_US.UTF-8");
    added.insert("LC_ALL", "en_US.UTF-8");
    ProgramOnDisplay program(session, QStringLiteral(MORVANTA_BENCH_BINARY), added);
    const qint64 pid = program.Pid();
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "the export through the window: %s\n", what);
        return -1.0;
    };
    // File menu, Export (after Find, Backup, Restore and Import).
    const int windows = program.OpenFromFileMenu(4);
    if (windows < 0) return fail("no main window or no Export window");
    QThread::msleep(300);
    // The format has the focus; then the file's box and the range's start
    // and end (the browse button takes no Tab). Back in the file's box,
    // Enter is Export.
    if (!ProgramOnDisplay::Keys({"Tab"}) || !typeOver(target) || !ProgramOnDisplay::Keys({"Tab"}) ||
        !typeOver("1/1/2024") || !ProgramOnDisplay::Keys({"Tab"}) || !typeOver("12/31/2024") || !ProgramOnDisplay::Keys({"shift+Tab", "shift+Tab"}))
        return fail("the window was not filled in");
    QThread::msleep(300);
    // Only the Export window is up: no message came before Export.
    if (session.ShownCount(pid) != windows + 1) return fail("a message before Export");

    const QList<unsigned long> before = session.ShownWindows(pid);
    const auto messageOnScreen = [&] {
        for (const unsigned long w : session.ShownWindows(pid))
            if (!before.contains(w) && session.Painted(w)) return true;
        return false;
    };
    const double cpuBefore = processCpuSeconds(pid);
    QElapsedTimer clock;
    clock.start();
    if (!ProgramOnDisplay::Keys({"Return"})) return fail("Export was not pressed");
    if (program.WaitUntil(messageOnScreen, 300000) < 0) return fail("no closing message");
    const double seconds = clock.nsecsElapsed() / 1e9;
    cpu = processCpuSeconds(pid) - cpuBefore;
    // The user closes the message; the program then ends as the session ends.
    ProgramOnDisplay::Keys({"Return"});
    program.WaitUntil([&] { return session.ShownCount(pid) <= windows; }, 10000);
    return seconds;
}

// The run through the window; checked afterwards: every entry a row of the file.
Run exportThroughWindow(const benchprogram::X11Session& session, const QString& target)
{
    QFile::remove(target);
    double cpu = 0;
    const double seconds = driveExportWindow(session, target, cpu);
    if (seconds < 0) return {};
    Run run{seconds, cpu};
    oursSize = QFileInfo(target).size();
    const qsizetype rows =
        QFileInfo(target).isFile() ? qsizetype(ReadCsvFile(target, u',', AnsiCodePage()).Rows.size()) : 0;
    if (rows != EntryCount) {
        std::fprintf(stderr, "the export through the window: %lld rows in the file\n", static_cast<long long>(rows));
        run.seconds = -1;
    }
    return run;
}

const std::string Ours = "export", OursFresh = "first export, fresh process";
const std::string Window = "Export window, Export to done", CliWindow = "sqlite3 -csv (beside the window)";
const std::string Cli = "sqlite3 -csv", CliFresh = "sqlite3 -csv (beside fresh)";
std::vector<double> pairedRatios, pairedFreshRatios, windowRatios;

void record(const std::string& side, const Run& run)
{
    RunLog::Instance().Add(side, run.seconds);
    RunLog::Instance().Add(side + " (cpu)", run.cpuSeconds);
}

// Runs `ours` and the tool one after the other, the first of them taking
// turns; false when either failed.
template <class Ours>
bool runPair(benchmark::State& state, bool& oursFirst, Ours ours, const std::string& oursSide,
             const std::string& cliSide, std::vector<double>& ratios)
{
    const QString cliTarget = folder + "/cli.csv";
    Run a, b;
    if (oursFirst) {
        a = ours();
        b = sqlite3Once(cliTarget);
    } else {
        b = sqlite3Once(cliTarget);
        a = ours();
    }
    oursFirst = !oursFirst;
    if (a.seconds < 0 || b.seconds < 0) {
        state.SkipWithError(a.seconds < 0 ? "our export failed" : "sqlite3 failed");
        return false;
    }
    state.SetIterationTime(a.seconds);
    record(oursSide, a);
    record(cliSide, b);
    ratios.push_back(a.seconds / b.seconds);
    return true;
}

void BM_ExportCsvAgainstSqlite3(benchmark::State& state)
{
    setUp();
    const QString ours = folder + "/ours.csv";
    {
        ProgramState program;
        if (!program.IsOpen()) {
            state.SkipWithError("cannot open the calendar database");
            return;
        }
        bool oursFirst = true;
        for (auto _ : state)
            if (!runPair(state, oursFirst, [&] { return exportOnce(ours); }, Ours, Cli, pairedRatios)) break;
    }
    oursSize = QFileInfo(ours).size();
    cliSize = QFileInfo(folder + "/cli.csv").size();
}
BENCHMARK(BM_ExportCsvAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_FirstExportInFreshProcess(benchmark::State& state)
{
    setUp(); // the calendar database is closed here: the fresh process opens it exclusively
    bool oursFirst = true;
    for (auto _ : state) {
        auto fresh = [] {
            const FreshRun run = RunFreshProcess(FreshRunVariable, folder);
            return run.ok ? Run{run.seconds, run.cpuSeconds} : Run{};
        };
        if (!runPair(state, oursFirst, fresh, OursFresh, CliFresh, pairedFreshRatios)) break;
    }
}
BENCHMARK(BM_FirstExportInFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ExportWindowAgainstSqlite3(benchmark::State& state)
{
    setUp();
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    const QString ours = folder + "/window.csv";
    bool oursFirst = true;
    for (auto _ : state)
        if (!runPair(state, oursFirst, [&] { return exportThroughWindow(session, ours); }, Window, CliWindow,
                     windowRatios))
            break;
    cliSize = QFileInfo(folder + "/cli.csv").size();
}
BENCHMARK(BM_ExportWindowAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// A fresh process: what the program does at start, then one timed export.
int freshProcessMain(int argc, char** argv)
{
    folder = qEnvironmentVariable(FreshRunVariable);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ProgramState program;
    if (!program.IsOpen()) return 1;
    const Run run = exportOnce(folder + "/fresh.csv");
    if (run.seconds < 0) return 1;
    PrintFreshRun(run.seconds, run.cpuSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's windows go to an X display of their own; this process shows none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty(FreshRunVariable)) return freshProcessMain(argc, argv);
    QApplication app(argc, argv); // the modules' message boxes need one
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nCSV of %d entries (ours %.1f MB, sqlite3 %.1f MB); wall-clock seconds shown as ms, then "
                "processor time (cpu)\n",
                EntryCount, oursSize / 1048576.0, cliSize / 1048576.0);
    RunLog::Instance().Report({{Window, CliWindow}, {Ours, Cli}, {OursFresh, CliFresh}});
    RunLog::Instance().Report({{Window + " (cpu)", CliWindow + " (cpu)"},
                               {Ours + " (cpu)", Cli + " (cpu)"},
                               {OursFresh + " (cpu)", CliFresh + " (cpu)"}});
    if (!pairedRatios.empty() || !pairedFreshRatios.empty() || !windowRatios.empty())
        std::printf("median of the paired ratios to sqlite3 -csv: window %.2f, in process %.2f, fresh process %.2f\n",
                    Median(windowRatios), Median(pairedRatios), Median(pairedFreshRatios));
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
