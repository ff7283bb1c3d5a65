// The backup of a 50 MB calendar as the user waits for it, against the gcab
// and gzip command-line tools compressing the same file:
//  - BM_BackupAsTheDialogRunsIt: the dialog's whole task (the calendar
//    compacted in place, then closed, written into a dated MSZIP cabinet, the
//    scratch folder emptied and the calendar reopened and checked), beside
//    "gcab -c -z" and "gzip -6" of the same file, the three taking turns at
//    going first in every iteration;
//  - BM_FirstBackupInFreshProcess: this program started anew for every run,
//    its one backup timed (no compaction before it, nothing of an earlier run
//    in its heap), beside "gzip -6".
//  - BM_BackupWindowInFreshProgram: what the user waits for. The program
//    itself (the morvanta binary) started anew for every run on an X display
//    of the benchmark's own (Xvfb with openbox), as a user starts it; the
//    Backup window opened from the File menu and the folder typed into it,
//    all by keys and clicks sent from outside (xdotool), untimed; then Enter
//    pressed in it and timed until the program's closing box is on the
//    screen, mapped and painted. The program runs as a user has it: no test
//    hook set, so its boxes are real and wait to be answered. Beside
//    "gzip -6" writing the same file to a file, taking turns. Beside the
//    wall-clock times, the processor time each side took meanwhile (the
//    program's, all its threads; gzip's): what the window needs of a machine
//    whose processors are all busy, where its helper threads find no free
//    processor to run on.
// The tools are processes of their own every time. The table at the end
// gives each side's first run and median and the ratio of the medians.
// MORVANTA_BENCH_BACKUP_FOLDER names a folder that keeps the calendar (and
// the program's folders) from one run to the next; it is made on the first.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "store/Databases.h"
#include "store/schema/CalendarSchema.h"
#include "transfer/ImportText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// Set in the environment of a fresh process: the folder that holds home/calendar.mrv.
constexpr const char* FreshRunVariable = "MORVANTA_BENCH_BACKUP_FRESH_RUN";

std::unique_ptr<QTemporaryDir> workDir;
QString folder; // the parent's temporary folder, or the one a fresh process is given

const char* const Words[] = {"meeting", "call", "Anna", "quarterly", "report", "budget", "review", "dentist",
                             "train", "tickets", "birthday", "project", "deadline", "agenda", "lunch", "Zürich",
                             "invoice", "Москва", "презентация", "garden", "insurance", "school", "parents"};

// The calendar a user builds over years of typing: 150,000 entries of
// text, about a third of a kilobyte each with its note of a few lines (as the
// editor stores plain text), about 50 MB in all.
constexpr int RowCount = 150'000;

QByteArray noteFor(QRandomGenerator& random)
{
    QStringList lines;
    const int count = 1 + static_cast<int>(random.bounded(3));
    for (int l = 0; l < count; ++l) {
        QString line;
        const int words = 2 + static_cast<int>(random.bounded(6));
        for (int w = 0; w < words; ++w) {
            if (w > 0) line += random.bounded(9) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
            line += QString::fromUtf8(Words[random.bounded(static_cast<int>(std::size(Words)))]);
        }
        lines << line;
    }
    return ImportNoteFromLines(lines);
}

// calendar.mrv in its real shape: table Calendar with master rows, some
// recurring with exception rows, categories, reminders and notes.
void makeCalendar(const QString& path)
{
    QRandomGenerator random(20240305);
    Database db = Database::Create(path);
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        db.Exec(statement);
    db.SetUserVersion(CalendarSchema::CalendarFileVersion);
    Query insert = db.Prepare(
        "INSERT INTO Calendar (OwnerID, Type, Title, B_Date, End_Date, All_Day, Repeat, Count_Val, Week_Days,"
        " HasException, Remind_Check, Remind, Priority, Completion, Category, Description, Modified)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    Transaction transaction(db);
    for (int n = 0; n < RowCount; ++n) {
        const TDateTime start = TDateTime::FromDateTime(2015 + n % 10, 1 + n % 12, 1 + n % 28, 8 + n % 10, 0);
        const bool recurring = n % 9 == 0;
        const bool exception = n % 37 == 1;
        QString title = QStringLiteral("%1 %2").arg(QString::fromUtf8(Words[n % std::size(Words)])).arg(n);
        insert.Bind(1, exception ? n - 1 : 0)
            .Bind(2, exception ? "4" : recurring ? "1" : "0")
            .Bind(3, title)
            .Bind(4, start)
            .Bind(5, start.AddMs(TDateTime::MsPerHour * (1 + n % 3)))
            .Bind(6, n % 5 == 0 ? "Y" : "N")
            .Bind(7, recurring ? "2" : "0")
            .Bind(8, recurring ? 1 : 0)
            .Bind(9, recurring ? "0101010" : "")
            .Bind(10, recurring && n % 2 ? "Y" : "N")
            .Bind(11, n % 4 == 0 ? "Y" : "N")
            .Bind(12, start.AddMs(-15 * TDateTime::MsPerMinute))
            .Bind(13, static_cast<int>(n % 5))
            .Bind(14, n % 3 == 0 ? 100 : 0)
            .Bind(15, n % 6 == 0 ? "Work;Family;" : "")
            .Bind(16, n % 7 == 0 ? QByteArray() : noteFor(random))
            .Bind(17, start)
            .Exec();
    }
    transaction.Commit();
}

QString database()
{
    static QString path;
    if (!path.isEmpty()) return path;
    // A folder named in the environment keeps its calendar from run to run.
    if (folder.isEmpty()) folder = qEnvironmentVariable("MORVANTA_BENCH_BACKUP_FOLDER");
    if (folder.isEmpty()) {
        workDir = std::make_unique<QTemporaryDir>();
        folder = workDir->path();
    }
    benchprogram::UseFolders(folder);
    QDir().mkpath(folder + "/backups");
    path = folder + "/home/calendar.mrv";
    if (QFileInfo::exists(folder + "/calendar.made")) return path;
    // The program's folder seeded by a first run; its calendar is then made anew.
    if (!benchprogram::FirstRun()) {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
    QFile::remove(path);
    try {
        makeCalendar(path);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "cannot make the test database: %s\n", e.what());
        std::exit(1);
    }
    std::fprintf(stderr, "test database: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    QFile made(folder + "/calendar.made"); // tells a fresh process the calendar is there
    made.open(QIODevice::WriteOnly);
    return path;
}

using benchsupport::RunLog;

const std::string Ours = "backup as the dialog runs it", OursFresh = "first backup, fresh process";
const std::string Gcab = "gcab -c -z", Gzip = "gzip -6", GzipFresh = "gzip -6 (beside fresh)";

// One run of the dialog's task, or of the backup alone; seconds, or -1.
double backupOnce(TDatabasesDM& dm, bool compactFirst)
{
    const QString db = database();
    const QString written = folder + "/backups/calendar2024-03-05.mrv.copy";
    QElapsedTimer timer;
    timer.start();
    bool ok = !compactFirst || dm.PackDatabase(db);
    ok = ok && dm.BackupDatabase(db, folder + "/backups");
    const double seconds = timer.nsecsElapsed() / 1e9;
    ok = ok && dm.ADOConnection1().IsOpen() && QFileInfo(written).size() > 0;
    QFile::remove(written);
    return ok ? seconds : -1;
}

// A command-line tool over the calendar file, its output thrown away; seconds, or -1.
double toolOnce(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setWorkingDirectory(QFileInfo(database()).absolutePath());
    tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    tool.start(program, arguments);
    const bool ok = tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    return ok ? seconds : -1;
}

double gcabOnce()
{
    const QString cabinet = folder + "/gcab.cab";
    const double seconds = toolOnce("gcab", {"-c", "-z", cabinet, QFileInfo(database()).fileName()});
    QFile::remove(cabinet);
    return seconds;
}

double gzipOnce() { return toolOnce("gzip", {"-6", "-c", QFileInfo(database()).fileName()}); }

const std::string WindowCpu = "Backup window, processor time of the program",
                  GzipWindowCpu = "gzip -6 to a file, processor time";

// gzip -6 of the calendar into a file, as a backup is one.
double gzipToFileOnce()
{
    const double cpu = benchsupport::ChildrenCpuSeconds();
    QProcess tool;
    tool.setWorkingDirectory(QFileInfo(database()).absolutePath());
    const QString target = folder + "/backups/calendar.mrv.gz";
    tool.setStandardOutputFile(target);
    QElapsedTimer timer;
    timer.start();
    tool.start("gzip", {"-6", "-c", QFileInfo(database()).fileName()});
    const bool ok = tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    ok ? void() : void(std::fprintf(stderr, "gzip failed\n"));
    QFile::remove(target);
    if (ok) RunLog::Instance().Add(GzipWindowCpu, benchsupport::ChildrenCpuSeconds() - cpu);
    return ok ? seconds : -1;
}

TDatabasesDM* openModule()
{
    TDatabasesDM* dm = CreateDatabasesDM();
    dm->OpenDatabase(database());
    if (dm->ADOConnection1().IsOpen()) return dm;
    FreeDatabasesDM();
    return nullptr;
}

void BM_BackupAsTheDialogRunsIt(benchmark::State& state)
{
    TDatabasesDM* dm = openModule();
    if (!dm) {
        state.SkipWithError("cannot open the calendar database");
        return;
    }
    ScopedClock clock(TDateTime::FromDate(2024, 3, 5));
    int turn = 0;
    for (auto _ : state) {
        double ours = 0, gcab = 0, gzip = 0;
        for (int i = 0; i < 3; ++i) {
            switch ((turn + i) % 3) {
            case 0: ours = backupOnce(*dm, true); break;
            case 1: gcab = gcabOnce(); break;
            case 2: gzip = gzipOnce(); break;
            }
        }
        ++turn;
        if (ours < 0 || gcab < 0 || gzip < 0) {
            state.SkipWithError(ours < 0 ? "the backup failed" : "a command-line tool failed");
            break;
        }
        state.SetIterationTime(ours);
        RunLog::Instance().Add(Ours, ours);
        RunLog::Instance().Add(Gcab, gcab);
        RunLog::Instance().Add(Gzip, gzip);
    }
    FreeDatabasesDM();
}
BENCHMARK(BM_BackupAsTheDialogRunsIt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_FirstBackupInFreshProcess(benchmark::State& state)
{
    database();
    bool oursFirst = true;
    for (auto _ : state) {
        benchsupport::FreshRun ours;
        double gzip = 0;
        if (oursFirst) {
            ours = benchsupport::RunFreshProcess(FreshRunVariable, folder);
            gzip = gzipOnce();
        } else {
            gzip = gzipOnce();
            ours = benchsupport::RunFreshProcess(FreshRunVariable, folder);
        }
        oursFirst = !oursFirst;
        if (!ours.ok || gzip < 0) {
            state.SkipWithError(!ours.ok ? "the fresh process failed" : "gzip failed");
            break;
        }
        state.SetIterationTime(ours.seconds);
        RunLog::Instance().Add(OursFresh, ours.seconds);
        RunLog::Instance().Add(GzipFresh, gzip);
    }
}
BENCHMARK(BM_FirstBackupInFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

const std::string Window = "Backup window, fresh program", GzipWindow = "gzip -6 to a file (beside the window)";

// The processor time (user and system) process `pid` has taken so far, its
// threads that ended too; -1 when it cannot be read.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold blanks: the fields count from its end
    // (utime is field 14, stime 15).
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// The program started on the session's display as a user has it (none of
// the test hooks set: its message boxes are real and wait for the user), its
// Backup window opened from the File menu and the backup folder typed,
// untimed; then Enter pressed in the window, timed until the program's
// closing box (one more of its windows, titled with the product name) is on
// the screen and painted. The user then closes the box. Seconds, or -1.
double backupThroughWindow(const benchprogram::X11Session& session)
{
    const QDir backups(folder + "/backups");
    for (const QString& name : backups.entryList(QDir::Files)) QFile::remove(backups.filePath(name));
    double seconds = -1;
    {
        benchprogram::ProgramOnDisplay program(session, QStringLiteral(MORVANTA_BENCH_BINARY), {});
        const unsigned long main = program.WaitShown("Morvanta");
        if (!main) {
            std::fprintf(stderr, "the main window was not shown\n");
            return -1;
        }
        using benchprogram::ProgramOnDisplay;
        const QString window = QString::number(main);
        // File is the menu bar's first menu, at the window's top left;
        // Backup is its second command, after Find.
        unsigned long dialog = 0;
        for (int tries = 0; tries < 5 && !dialog; ++tries) {
            ProgramOnDisplay::Xdotool({"windowactivate", "--sync", window});
            ProgramOnDisplay::Xdotool({"mousemove", "--window", window, "16", "10", "click", "1"});
            QThread::msleep(200);
            ProgramOnDisplay::Xdotool({"key", "Down", "Down", "Return"});
            dialog = program.WaitShown("Backup", 5000);
            if (!dialog) ProgramOnDisplay::Xdotool({"key", "Escape"});
        }
        if (!dialog) {
            std::fprintf(stderr, "the Backup window was not shown\n");
            return -1;
        }
        // The folder box has the focus.
        ProgramOnDisplay::Xdotool({"windowactivate", "--sync", QString::number(dialog)});
        ProgramOnDisplay::Xdotool({"key", "ctrl+a"});
        ProgramOnDisplay::Xdotool({"type", "--delay", "1", backups.path()});
        QThread::msleep(100);
        const qint64 pid = program.Pid();
        const QList<unsigned long> before = session.ShownWindows(pid);
        unsigned long box = 0;
        const double cpu = processCpuSeconds(pid);
        seconds = program.TimeUntil([] { ProgramOnDisplay::Xdotool({"key", "Return"}); },
                                    [&] {
                                        if (!box)
                                            for (const unsigned long w : session.ShownWindows(pid))
                                                if (!before.contains(w) && session.Title(w) == "Morvanta") box = w;
                                        return box && session.Painted(box);
                                    });
        const double cpuAfter = processCpuSeconds(pid);
        if (seconds >= 0 && cpu >= 0 && cpuAfter >= 0) RunLog::Instance().Add(WindowCpu, cpuAfter - cpu);
        if (box) {
            // The user answers the box; the window then closes.
            ProgramOnDisplay::Xdotool({"windowactivate", "--sync", QString::number(box)});
            ProgramOnDisplay::Xdotool({"key", "Return"});
            program.WaitUntil([&] { return !session.ShownWindows(pid).contains(dialog); }, 10000);
        }
    }
    const QStringList written = backups.entryList(QDir::Files);
    const bool ok = written.size() == 1 && QFileInfo(backups.filePath(written.value(0))).size() > 0;
    for (const QString& name : written) QFile::remove(backups.filePath(name));
    if (seconds < 0 || !ok) {
        std::fprintf(stderr, "the backup through the window: box shown %d, one file written %d\n", seconds >= 0, ok);
        return -1;
    }
    return seconds;
}

void BM_BackupWindowInFreshProgram(benchmark::State& state)
{
    database();
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    benchsupport::RunInTurns(state, {{Window, [&session] { return backupThroughWindow(session); }},
                                     {GzipWindow, gzipToFileOnce}});
}
BENCHMARK(BM_BackupWindowInFreshProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// A fresh process: the program's start (the application object, the module
// opening the calendar), then one timed backup.
int freshProcessMain()
{
    folder = qEnvironmentVariable(FreshRunVariable);
    TDatabasesDM* dm = openModule();
    if (!dm) return 1;
    ScopedClock clock(TDateTime::FromDate(2024, 3, 5));
    const double cpu = benchsupport::ProcessCpuSeconds();
    const double seconds = backupOnce(*dm, false);
    const double cpuSeconds = benchsupport::ProcessCpuSeconds() - cpu;
    FreeDatabasesDM();
    if (seconds < 0) return 1;
    benchsupport::PrintFreshRun(seconds, cpuSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program itself runs on an X display of the benchmark's own; this
    // process (the first run that seeds the program folder, the module's
    // message boxes) stays off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty(FreshRunVariable)) return freshProcessMain();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    database();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nbackup of a %.1f MB calendar; wall-clock seconds shown as ms\n",
                QFileInfo(database()).size() / (1024.0 * 1024.0));
    RunLog::Instance().Report({{Window, GzipWindow}, {Ours, Gcab}, {Ours, Gzip}, {OursFresh, GzipFresh}});
    std::printf("\nprocessor time (user and system) taken meanwhile, seconds shown as ms:");
    RunLog::Instance().Report({{WindowCpu, GzipWindowCpu}});
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
