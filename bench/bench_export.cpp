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
// started over the calendar (main window, desktop calendar), the Export
// window opened as its command opens it with CSV, the file and the year
// chosen, then Export pressed until the window has said so and closed; beside
// the tool, taking turns. Run it on a virtual X display (xvfb-run -a) to
// paint as on a desktop; else Qt's offscreen platform is used.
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
#include "transfer/ExportForm.h"
#include "transfer/ExportWriter.h"
#include "mainwindow/MainForm.h"
#include "platform/ui/DateRangeBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
    workDir = std::make_unique<QTemporaryDir>();
    folder = workDir->path();
    // The program's folders (home is the program folder), seeded by a first
    // run; its empty calendar is then filled.
    const QString home = folder + "/home";
    benchprogram::UseFolders(folder);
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

// The Export window of the running program: opened as the main window's
// Export command opens it, CSV, the file and the year chosen, untimed; then
// Export pressed until it has said so and closed.
Run exportThroughWindow(const QString& target)
{
    QFile::remove(target);
    CreateDatabasesEx();
    auto* dialog = new TExportFrm(MainFrm);
    ExportFrm = dialog;
    dialog->show();
    dialog->formatCombo->setCurrentIndex(0); // Text files (CSV)
    dialog->fileEdit->setText(target);
    dialog->DateRange->SetRange(TDateTime::FromDate(2024, 1, 1), TDateTime::FromDate(2024, 12, 31));
    benchprogram::SettleEvents();
    const qsizetype shownBefore = benchprogram::Messages().Shown().size();

    const double cpu = ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    dialog->exportButton->click();
    benchprogram::SettleEvents();
    Run run{timer.nsecsElapsed() / 1e9, ProcessCpuSeconds() - cpu};

    oursSize = QFileInfo(target).size();
    const bool done = benchprogram::Messages().Shown().size() > shownBefore &&
                      benchprogram::LastMessageSaysCompleted() && !dialog->isVisible() && oursSize > 0;
    delete dialog;
    FreeDatabasesEx();
    if (!done) run.seconds = -1;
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
    ScopedClock clock(TDateTime::FromDateTime(2024, 6, 15, 9, 0));
    if (!benchprogram::Start() || !MainFrm) {
        state.SkipWithError("the program did not start");
        return;
    }
    const QString ours = folder + "/window.csv";
    bool oursFirst = true;
    for (auto _ : state)
        if (!runPair(state, oursFirst, [&] { return exportThroughWindow(ours); }, Window, CliWindow, windowRatios))
            break;
    benchprogram::Stop();
    cliSize = QFileInfo(folder + "/cli.csv").size();
}
BENCHMARK(BM_ExportWindowAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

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
    // On a virtual X display when there is one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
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
