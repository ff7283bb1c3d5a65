// The text import of a 100,000-row CSV as the import wizard runs it (the file
// read and decoded, its fields cut into the preview table, every row turned
// into an entry through the field mapping and written to table Calendar of a
// calendar database), against the sqlite3 command-line tool importing the same
// file:
//  - "sqlite3 .import": ".import" into a table of the file's columns in a new
//    database, the tool's plainest and fastest path;
//  - "sqlite3 .import into Calendar": ".import" into a temporary table, then
//    the same rows into table Calendar of a fresh copy of the same calendar,
//    the table our import writes.
// The command-line tool is a process of its own every time, so every one of
// its runs is a first run.
//
// BM_ImportAgainstSqlite3 runs the sides one after another in each
// iteration, taking turns at going first, so a machine that gets busier or
// quieter weighs on all alike; the table at the end gives each side's first
// run and median and the ratio of the medians. BM_FirstImportInFreshProcess
// starts this program again for every run (a fresh process, as a user's
// first import after starting the program is), and times its one import
// beside a run of the tool.
//
// The file is the program's own export in the locale the program runs in:
// the benchmark runs itself once for each locale the program writes dates
// for (LANG set, the locale the program then takes from the system), and
// ends with each locale's medians side by side.
//
// BM_ImportWizardAgainstSqlite3 is what the user waits for: the program
// itself (the morvanta binary) started as a user starts it, in the locale of
// the run (LANG and LC_ALL), on an X display of the benchmark's own (Xvfb
// with openbox), over an empty calendar; its import wizard led from outside
// with the keyboard (xdotool) up to the mapping, untimed; then Import pressed
// and timed until the program's closing message is on the screen, the grid
// and the wallpaper refreshed before it; beside "sqlite3 .import", taking
// turns.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportText.h"
#include "transfer/ImportText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int RowCount = 100'000;
// How long the wizard's preview may take to read the file (a busy machine
// reads slowly), and how long the program must wait for the user on end to
// be taken as done with what it was doing.
constexpr int PreviewReadLimitMs = 300000;
constexpr int RestMs = 250;
// Set in the environment of a fresh process: the folder that holds the CSV.
constexpr const char* FreshRunVariable = "MORVANTA_BENCH_IMPORT_FRESH_RUN";

std::unique_ptr<QTemporaryDir> workDir;
QString folder; // the work folder (the parent's temporary one, or the one a fresh process is given)

const char* const Words[] = {"meeting", "call", "Anna", "quarterly", "report", "budget", "review", "dentist",
                             "train", "tickets", "birthday", "project", "deadline", "agenda", "lunch", "Zürich",
                             "invoice", "garden", "insurance", "school", "parents", "\"quoted\"", "a, b"};

QString csvPath() { return folder + "/entries.csv"; }

// The locales, as LANG gives them, that the program writes dates in: month
// names (C), a 12-hour clock (en_US), day first with slashes (en_GB), with
// dots (de_DE, ru_RU).
const char* const Locales[] = {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"};
// Set in the environment of the run for one locale: that locale's name.
constexpr const char* LocaleVariable = "MORVANTA_BENCH_IMPORT_LOCALE";

// The CSV the export writes in the system's locale and its code page (the
// whole file in UTF-8 where the page lacks a character, as the export
// does), a tenth of the rows with a note of a few lines.
void makeCsv()
{
    std::vector<TExportRow> rows;
    rows.reserve(RowCount);
    for (int n = 0; n < RowCount; ++n) {
        const TDateTime start = TDateTime::FromDateTime(2024, 1 + n % 12, 1 + n % 28, 7 + n % 12, (n * 7) % 60);
        const bool allDay = n % 9 == 0;
        TExportRow row;
        row.ID = n + 1;
        row.Title = QStringLiteral("%1 %2").arg(QString::fromUtf8(Words[n % std::size(Words)])).arg(n);
        row.BeginDate = allDay ? start.DateOnly() : start;
        row.EndDate = allDay ? start.DateOnly().AddDays(1) : start.AddMs(TDateTime::MsPerHour);
        row.Completion = n % 3 == 0 ? 100 : 0;
        row.Repeat = QStringLiteral("One time");
        if (n % 10 == 0) {
            QString note;
            for (int p = 0; p < 1 + n % 4; ++p) note += QString::fromUtf8(Words[(n + p) % std::size(Words)]) + "\r\n";
            row.Description = note;
        }
        rows.push_back(std::move(row));
    }
    const QStringList columns{"ID", "Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description"};
    bool lost = false;
    QByteArray bytes = EncodeToCodePage(BuildCsvText(columns, rows), AnsiCodePage(), &lost);
    if (lost) bytes = BuildCsvFile(columns, rows, "UTF-8");
    QFile file(csvPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the CSV file\n");
        std::exit(1);
    }
}

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    workDir = std::make_unique<QTemporaryDir>();
    folder = workDir->path();
    makeCsv();
    // The program's folders, seeded by a first run, for the wizard's runs.
    benchprogram::UseFolders(folder + "/program");
    if (!benchprogram::FirstRun()) {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
}

// A fresh copy of the shipped empty calendar; not timed.
QString freshCalendar(const QString& name)
{
    const QString path = folder + "/" + name;
    const QString emptyCalendar = ProgramFolder::ShareDir() + "/calendar.mrv";
    QFile::remove(path);
    if (!QFile::copy(emptyCalendar, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(emptyCalendar));
        std::exit(1);
    }
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

struct Run
{
    double seconds = -1; // negative: failed
    double cpuSeconds = 0;
};

// Our import into a fresh calendar, as the wizard runs it.
Run importOnce()
{
    const QString path = freshCalendar("calendar.mrv");
    const TImportMapping mapping{QStringList{"Title"}, QStringList{"BeginDate"}, QStringList{"EndDate"},
                                 QStringList{"Completion"}, QStringList{"Description"}};
    const double cpu = ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    Database db = Database::Open(path);
    const TCsvTable table = ReadCsvFile(csvPath(), u',', AnsiCodePage());
    const TImportOutcome outcome = ImportTextRows(db, table, mapping, TImportTexts{});
    db.Close();
    Run run{timer.nsecsElapsed() / 1e9, ProcessCpuSeconds() - cpu};
    if (outcome.Error || outcome.Imported != RowCount) run.seconds = -1;
    return run;
}

enum class Cli { PlainTable, Calendar };

// The command-line tool; the database it writes into is made beforehand,
// untimed.
Run sqlite3Once(Cli kind)
{
    QString path;
    QStringList arguments;
    if (kind == Cli::PlainTable) {
        path = folder + "/cli.db";
        QFile::remove(path);
        {
            Database db = Database::Create(path);
            // The six columns the file has (the export leaves the key out).
            db.Exec("CREATE TABLE CalendarImp (Title TEXT, BeginDate TEXT, EndDate TEXT, Completion INTEGER,"
                    " Repeat TEXT, Description TEXT)");
        }
        arguments = {path, QStringLiteral(".import --csv --skip 1 %1 CalendarImp").arg(csvPath())};
    } else {
        path = freshCalendar("cli.mrv");
        arguments = {path, QStringLiteral(".import --csv --schema temp %1 Staging").arg(csvPath()),
                     "INSERT INTO Calendar (Title, B_Date, End_Date, Completion, Description)"
                     " SELECT Title, BeginDate, EndDate, Completion, Description FROM temp.Staging"};
    }
    const double cpu = ChildrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.start("sqlite3", arguments);
    const bool finished = sqlite.waitForFinished(120000);
    Run run{timer.nsecsElapsed() / 1e9, ChildrenCpuSeconds() - cpu};
    // A warning about a line would mean the tool did not take every row.
    const QByteArray errors = sqlite.readAllStandardError();
    if (!finished || sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "sqlite3: %s\n", errors.left(500).constData());
        run.seconds = -1;
    }
    return run;
}

// The program itself, its import wizard led from outside with the keyboard
// as a user does: the main window's Import command from the File menu, the
// file's path typed, Next to the preview and to the mapping, the five fields
// mapped (sources on the left, destinations on the right, "< Map >"), all
// untimed; then Import pressed and timed until the program's closing message
// is on the screen (a window mapped and viewable; the entries committed, the
// grid and the wallpaper reloaded before it). Ends the program again, untimed.
double importThroughWindow(const benchprogram::X11Session& session, const QProcessEnvironment& added)
{
    using benchprogram::ProgramOnDisplay;
    ProgramOnDisplay program(session, QStringLiteral(MORVANTA_BENCH_BINARY), added);
    const qint64 pid = program.Pid();
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "the import through the window: %s\n", what);
        return -1.0;
    };
    // File menu, Import (after Find, Backup and Restore).
    const int windows = program.OpenFromFileMenu(3);
    if (windows < 0) return fail("no main window or no wizard");
    // Step 1: the format (text files) has the focus, the file's box is next.
    if (!ProgramOnDisplay::Keys({"Tab"}) || !ProgramOnDisplay::Xdotool({"type", "--delay", "5", csvPath()}) ||
        !ProgramOnDisplay::Keys({"Return"}))
        return fail("the path was not typed");
    // Step 2 reads the whole file for its preview: Next is pressed once
    // the program waits for the user again, however long the reading took.
    if (program.WaitAtRest(RestMs, PreviewReadLimitMs) < 0) return fail("the preview was not read");
    if (session.ShownCount(pid) != windows + 1) return fail("a message at the preview");
    if (!ProgramOnDisplay::Keys({"Return"}) || program.WaitAtRest(RestMs, 60000) < 0)
        return fail("Next to the mapping");
    // Step 3: the sources list has the focus, its first field and the first
    // destination chosen. Title, BeginDate, EndDate, Completion go to Title,
    // Start, End, Completion; of Repeat and Description the second to
    // Description.
    const QStringList mapping{"Tab",       "Tab",       "space", // Title = Title
                              "shift+Tab", "Down",      "Tab",   "space", // Start = BeginDate
                              "shift+Tab", "Down",      "Tab",   "space", // End = EndDate
                              "shift+Tab", "Down",      "Tab",   "space", // Completion = Completion
                              "shift+Tab", "shift+Tab", "Down",  "Tab",   "Down", "Tab", "space", // Description
                              "shift+Tab"}; // off the Map button: Enter is Import again
    if (!ProgramOnDisplay::Keys(mapping) || program.WaitAtRest(RestMs, 60000) < 0) return fail("the mapping keys");
    // Only the wizard is up: no message came before Import.
    if (session.ShownCount(pid) != windows + 1) return fail("a message before Import");

    QElapsedTimer clock;
    clock.start();
    if (!ProgramOnDisplay::Keys({"Return"})) return fail("Import was not pressed");
    if (program.WaitUntil([&] { return session.ShownCount(pid) > windows + 1; }, 300000) < 0)
        return fail("no closing message");
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The user closes the message; the program then ends as the session ends.
    ProgramOnDisplay::Keys({"Return"});
    program.WaitUntil([&] { return session.ShownCount(pid) <= windows + 1; }, 10000);
    return seconds;
}

// The run through the window over an empty calendar (copied untimed), in
// the run's locale; checked afterwards: every row in the calendar.
double importThroughWindow(const benchprogram::X11Session& session)
{
    const QString calendar = benchprogram::HomePath() + "/calendar.mrv";
    QFile::remove(calendar);
    if (!QFile::copy(ProgramFolder::ShareDir() + "/calendar.mrv", calendar)) return -1;
    QFile(calendar).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcessEnvironment added;
    const QString locale = qEnvironmentVariable(LocaleVariable);
    added.insert("LANG", locale);
    added.insert("LC_ALL", locale);
    const double seconds = importThroughWindow(session, added);
    if (seconds < 0) return -1;
    qint64 rows = -1;
    {
        Database db = Database::Open(calendar, {.readOnly = true});
        Query count = db.Prepare("SELECT COUNT(*) FROM Calendar");
        if (count.Next()) rows = count.Int64At(0);
    }
    if (rows != RowCount) {
        std::fprintf(stderr, "the import through the window: %lld rows in the calendar\n", static_cast<long long>(rows));
        return -1;
    }
    return seconds;
}

// Our import in a fresh process.
Run freshImport()
{
    const FreshRun fresh = RunFreshProcess(FreshRunVariable, folder);
    return fresh.ok ? Run{fresh.seconds, fresh.cpuSeconds} : Run{};
}

const std::string Ours = "import", OursFresh = "first import, fresh process";
const std::string Cli1 = "sqlite3 .import", Cli2 = "sqlite3 .import into Calendar";
std::vector<double> pairedRatios, pairedFreshRatios;

void record(const std::string& side, const Run& run)
{
    RunLog::Instance().Add(side, run.seconds);
    RunLog::Instance().Add(side + " (cpu)", run.cpuSeconds);
}

// The three sides in turn, each iteration starting with the next one.
void BM_ImportAgainstSqlite3(benchmark::State& state)
{
    setUp();
    int turn = 0;
    for (auto _ : state) {
        Run ours, plain, calendar;
        for (int i = 0; i < 3; ++i) {
            switch ((turn + i) % 3) {
            case 0: ours = importOnce(); break;
            case 1: plain = sqlite3Once(Cli::PlainTable); break;
            case 2: calendar = sqlite3Once(Cli::Calendar); break;
            }
        }
        ++turn;
        if (ours.seconds < 0 || plain.seconds < 0 || calendar.seconds < 0) {
            state.SkipWithError(ours.seconds < 0 ? "the import did not write every row" : "sqlite3 failed");
            break;
        }
        state.SetIterationTime(ours.seconds);
        record(Ours, ours);
        record(Cli1, plain);
        record(Cli2, calendar);
        pairedRatios.push_back(ours.seconds / plain.seconds);
    }
}
BENCHMARK(BM_ImportAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_FirstImportInFreshProcess(benchmark::State& state)
{
    setUp();
    bool oursFirst = true;
    for (auto _ : state) {
        Run ours, plain;
        if (oursFirst) {
            ours = freshImport();
            plain = sqlite3Once(Cli::PlainTable);
        } else {
            plain = sqlite3Once(Cli::PlainTable);
            ours = freshImport();
        }
        oursFirst = !oursFirst;
        if (ours.seconds < 0 || plain.seconds < 0) {
            state.SkipWithError(ours.seconds < 0 ? "the fresh process failed" : "sqlite3 failed");
            break;
        }
        state.SetIterationTime(ours.seconds);
        record(OursFresh, ours);
        record(Cli1 + " (beside fresh)", plain);
        pairedFreshRatios.push_back(ours.seconds / plain.seconds);
    }
}
BENCHMARK(BM_FirstImportInFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

const std::string Wizard = "import wizard, Import to done", CliWizard = "sqlite3 .import (beside the wizard)";

void BM_ImportWizardAgainstSqlite3(benchmark::State& state)
{
    setUp();
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    RunInTurns(state, {{Wizard, [&session] { return importThroughWindow(session); }},
                       {CliWizard, [] {
                            const Run run = sqlite3Once(Cli::PlainTable);
                            RunLog::Instance().Add(CliWizard + " (cpu)", run.cpuSeconds);
                            return run.seconds;
                        }}});
}
BENCHMARK(BM_ImportWizardAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// A fresh process: the program's start (the application object, the locale),
// then one timed import.
int freshProcessMain(int argc, char** argv)
{
    QApplication app(argc, argv); // notes are built as text documents
    folder = qEnvironmentVariable(FreshRunVariable);
    const Run run = importOnce();
    if (run.seconds < 0) return 1;
    PrintFreshRun(run.seconds, run.cpuSeconds);
    return 0;
}

// Runs this program once for each locale, with the same arguments, and
// gathers the medians each run prints on its lines starting "locale ".
int runEveryLocale(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QStringList summary;
    int status = 0;
    for (const char* locale : Locales) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys())
            if (name.startsWith("LC_")) environment.remove(name);
        environment.insert("LANG", locale);
        environment.insert(LocaleVariable, locale);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), arguments);
        run.waitForFinished(-1);
        const QByteArray out = run.readAllStandardOutput();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("locale ")) summary << QString::fromUtf8(line);
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) status = 1;
    }
    std::printf("\nMedians in every locale (ms), %d rows:\n%s\n", RowCount, qPrintable(summary.join('\n')));
    return status;
}

// One locale's medians on one line, for runEveryLocale.
void printLocaleSummary()
{
    const RunLog& log = RunLog::Instance();
    const QString locale = qEnvironmentVariable(LocaleVariable);
    auto both = [&](const std::string& ours, const std::string& theirs) {
        const double a = log.Median(ours), b = log.Median(theirs);
        return QStringLiteral("%1 %2 against %3 (%4x)")
            .arg(QString::fromStdString(ours))
            .arg(a * 1e3, 0, 'f', 0)
            .arg(b * 1e3, 0, 'f', 0)
            .arg(b > 0 ? a / b : 0.0, 0, 'f', 2);
    };
    std::printf("locale %-12s wizard: %s; in process: %s\n", qPrintable(locale), qPrintable(both(Wizard, CliWizard)),
                qPrintable(both(Ours, Cli1)));
}

} // namespace

int main(int argc, char** argv)
{
    // The program's windows go to an X display of their own; this process shows none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty(FreshRunVariable)) return freshProcessMain(argc, argv);
    if (qEnvironmentVariableIsEmpty(LocaleVariable)) return runEveryLocale(argc, argv);
    QApplication app(argc, argv);
    std::printf("\n=== %s: dates as %s ===\n", qPrintable(qEnvironmentVariable(LocaleVariable)),
                qPrintable(ExportDateTimeText(TDateTime::FromDateTime(2024, 1, 2, 8, 30))));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nCSV of %d rows; wall-clock seconds shown as ms, then processor time (cpu)\n", RowCount);
    RunLog::Instance().Report({{Wizard, CliWizard}, {Ours, Cli1}, {Ours, Cli2}, {OursFresh, Cli1 + " (beside fresh)"}});
    RunLog::Instance().Report({{Ours + " (cpu)", Cli1 + " (cpu)"},
                               {Ours + " (cpu)", Cli2 + " (cpu)"},
                               {OursFresh + " (cpu)", Cli1 + " (beside fresh) (cpu)"}});
    if (!pairedRatios.empty() || !pairedFreshRatios.empty())
        std::printf("median of the paired ratios to sqlite3 .import: in process %.2f, fresh process %.2f\n",
                    Median(pairedRatios), Median(pairedFreshRatios));
    printLocaleSummary();
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
