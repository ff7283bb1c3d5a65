// What accessibility costs a screen reader's user: the program with Qt's
// AT-SPI bridge sending every change to the accessibility bus, beside the
// same with the bridge off, a screen reader listening on the bus all the
// while (tests/support/screen-reader-client: the events Orca listens for,
// and for each the questions it asks), so the bridge sends what it sends to
// a screen reader's user.
//
// BM_FindWindowWithAndWithoutTheBridge is what the user waits for: the
// program itself (the morvanta binary) started as a user starts it, with the
// bridge on or off (the two take turns at going first), on an X display of
// the benchmark's own (Xvfb with openbox), over a calendar of 100,000
// entries; its Find window opened with Ctrl+F from outside (xdotool); then
// Enter pressed and timed until the list of 25,000 hits is painted (the
// program writes "find results painted" on stderr right after that paint
// when MORVANTA_TEST_MARKS lists it). Before each timed find the benchmark
// asks the bus whether the program is there (it is with the bridge on and
// is not with it off), so a run is what it claims to be.
//
// In-process component figures, in a program of this benchmark's own (each
// run a process started with the bridge on or off), from the click (or the
// fill) until the window has painted the result and has no event left to
// handle; they show the windows the window figure does not reach:
//  - the import wizard's preview (step 2) and field lists (step 3) of a
//    2,000-row CSV and of a header of 2,097,152 fields;
//  - the records grid filled with 100,000 entries of the selected month;
//  - the day popup of a day with 2,000 entries.
// The table at the end gives both sides' first run and median and the ratio
// of the medians, and the time the bridge adds.
//
// Run it on an X display with an accessibility bus, as the tests do:
//   xvfb-run -a tests/support/with-accessibility-bus tests/support/session-bus.conf build-bench/bench/bench_accessibility
// With Orca as the listening screen reader (its speech off: speech-dispatcher
// has no sound device here):
//   MORVANTA_BENCH_SCREEN_READER="orca --replace --disable=speech" xvfb-run -a ...
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "mainwindow/DayPopup.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/scheduler/SchedulerEventList.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/schema/CalendarSchema.h"
#include "transfer/ImportForm.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

// Set in the environment of a run: which window it times, and the folder
// that holds the files.
constexpr const char* CaseVariable = "MORVANTA_BENCH_A11Y_CASE";
constexpr const char* FolderVariable = "MORVANTA_BENCH_A11Y_FOLDER";
constexpr const char* BridgeVariable = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

constexpr int CsvRows = 2'000;
constexpr int WideFields = 2'097'152;
constexpr int GridEntries = 100'000;
constexpr int FindRows = 100'000; // a quarter of them hits
constexpr int DayEntries = 2'000;
const QString HitWord = QStringLiteral("invoice");

std::unique_ptr<QTemporaryDir> workDir;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The files every run reads, written once.
void makeFiles(const QString& folder)
{
    QByteArray rows = "ID,Title,BeginDate,EndDate,Completion,Repeat,Description\r\n";
    for (int i = 0; i < CsvRows; ++i)
        rows += QByteArray::number(i + 1) + ",Meeting " + QByteArray::number(i) +
                ",5/2/2024 9:00:00 AM,5/2/2024 10:00:00 AM,0,One time,\"A note\r\nof two lines\"\r\n";
    writeFile(folder + "/rows.csv", rows);
    writeFile(folder + "/wide.csv", "Title,When" + QByteArray(",").repeated(WideFields - 1) + "\r\nWide,5/2/2024\r\n");

    // The program's own folder, seeded by a first run; its calendar filled.
    benchprogram::UseFolders(folder + "/program");
    if (!benchprogram::FirstRun()) {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
    Database db = Database::Open(benchprogram::HomePath() + "/calendar.mrv");
    Transaction transaction(db);
    Query insert = db.Prepare(QStringLiteral("INSERT INTO Calendar (Title, B_Date, End_Date, Repeat, Completion, "
                                             "HasException) VALUES (?1, ?2, ?3, '0', 0, 'N')"));
    for (int i = 0; i < FindRows; ++i) {
        const TDateTime start = TDateTime::FromDate(2020, 1, 1).AddDays(i % 2000).AddMs(9 * TDateTime::MsPerHour);
        QString title = QStringLiteral("Entry %1 for the meeting").arg(i);
        if (i % 4 == 0) title += QStringLiteral(" about the ") + HitWord;
        insert.Bind(1, title).Bind(2, start).Bind(3, start.AddMs(TDateTime::MsPerHour));
        insert.Exec();
    }
    transaction.Commit();
}

// --- One run: a program of its own --------------------------------------------

// Until the window has painted and nothing is left to handle.
void settle(QWidget* window)
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (!window) return;
    window->repaint();
    QApplication::processEvents();
}

double timed(QWidget* window, const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    settle(window);
    return timer.nsecsElapsed() / 1e9;
}

void report(const char* side, double seconds)
{
    std::printf("a11y-run %s %.6f\n", side, seconds);
    std::fflush(stdout);
}

void runImport(const QString& csv, const char* stepTwo, const char* stepThree)
{
    auto* wizard = new TImportFrm();
    wizard->show();
    wizard->fileEdit->setText(csv);
    settle(wizard);
    report(stepTwo, timed(wizard, [&] { wizard->forwardButton->click(); }));
    if (wizard->Step() != 2 || wizard->Preview().Captions.isEmpty()) std::exit(2);
    report(stepThree, timed(wizard, [&] { wizard->forwardButton->click(); }));
    if (wizard->Step() != 3) std::exit(2);
    delete wizard;
}

class MonthSelection : public IDateSelection
{
public:
    QList<TDateTime> SelectedDays() const override
    {
        QList<TDateTime> days;
        for (TDateTime d = TDateTime::FromDate(2020, 6, 1); d < TDateTime::FromDate(2020, 7, 1); d = d.AddDays(1))
            days << d;
        return days;
    }
};

// count entries on the days of June 2020 (on one day when oneDay).
void fillStorage(TSchedulerStorage& storage, int count, bool oneDay)
{
    TSchedulerUpdateScope update(storage);
    for (int i = 0; i < count; ++i) {
        auto event = storage.CreateEvent();
        event->SetCaption(QStringLiteral("Entry %1 for the meeting with the team").arg(i));
        const TDateTime day = TDateTime::FromDate(2020, 6, oneDay ? 15 : 1 + i % 30);
        const bool allDay = i % 7 == 0;
        const TDateTime start = allDay ? day : day.AddMs(qint64(i % 40) * 15 * TDateTime::MsPerMinute);
        event->SetStart(start);
        event->SetFinish(allDay ? day.AddDays(1) : start.AddMs(TDateTime::MsPerHour));
        event->SetAllDay(allDay);
        event->SetResourceID(QString::number(i + 1));
        event->SetCustomField(TCustomField::Completion, i % 3 == 0 ? 100 : 0);
        event->SetCustomField(TCustomField::HasDescription, i % 2 == 0 ? "Y" : "N");
        storage.Post(event);
    }
}

void runGrid()
{
    TSchedulerStorage storage(Qt::Monday);
    fillStorage(storage, GridEntries, false);
    SetEntryStorage(&storage);
    TRecordsGrid grid;
    grid.resize(760, 500);
    grid.show();
    MonthSelection navigator;
    EntryViews() = {&grid, &navigator, nullptr, nullptr, nullptr};
    settle(&grid);
    report("records grid", timed(&grid, [] { RefreshEntriesGrid(true); }));
    if (grid.RecordCount() != GridEntries) std::exit(2);
    EntryViews() = {};
    SetEntryStorage(nullptr);
}

void runDayPopup()
{
    TSchedulerStorage storage(Qt::Monday);
    fillStorage(storage, DayEntries, true);
    SetEntryStorage(&storage);
    TSchedulerEventList events;
    storage.GetEvents(events, TDateTime::FromDate(2020, 6, 15).AddMs(1), TDateTime::FromDate(2020, 6, 16).AddMs(-1));
    QList<TSchedulerEvent*> list;
    for (TSchedulerEvent* event : events) list << event;
    TEntriesListFrm* popup = nullptr;
    report("day popup", timed(nullptr, [&] {
               popup = new TEntriesListFrm();
               popup->Fill(TDateTime::FromDate(2020, 6, 15), list);
               popup->show();
               settle(popup);
           }));
    if (popup->recordsGrid->RecordCount() != DayEntries) std::exit(2);
    popup->ClosePopup();
    QApplication::processEvents();
    SetEntryStorage(nullptr);
}

int runOne(const QString& which, const QString& folder)
{
    // The run's settings stay in its own folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const bool bridgeWanted = qEnvironmentVariableIsSet(BridgeVariable);
    // The bridge comes up once it has reached the accessibility bus.
    QElapsedTimer waited;
    waited.start();
    while (bridgeWanted && !QAccessible::isActive() && waited.elapsed() < 20000) QApplication::processEvents();
    // A run that is not what it claims to be measures nothing.
    if (QAccessible::isActive() != bridgeWanted) {
        std::fprintf(stderr, "accessibility is %s, not as asked\n", QAccessible::isActive() ? "on" : "off");
        return 3;
    }
    if (which == "import-rows")
        runImport(folder + "/rows.csv", "import step 2 (2,000 rows)", "import step 3 (2,000 rows)");
    else if (which == "import-wide")
        runImport(folder + "/wide.csv", "import step 2 (2,097,152 fields)", "import step 3 (2,097,152 fields)");
    else if (which == "grid")
        runGrid();
    else if (which == "day-popup")
        runDayPopup();
    else
        return 4;
    return 0;
}

// --- The comparison -------------------------------------------------------------

const std::string BridgeOn = ", AT-SPI bridge on", BridgeOff = ", bridge off";

// One run in a program of its own; the times it printed, by name.
std::map<std::string, double> runProgram(const char* which, bool bridge)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CaseVariable), QString::fromLatin1(which));
    environment.insert(QString::fromLatin1(FolderVariable), workDir->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (bridge)
        environment.insert(QString::fromLatin1(BridgeVariable), QStringLiteral("1"));
    else
        environment.remove(QString::fromLatin1(BridgeVariable));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    std::map<std::string, double> times;
    if (!child.waitForFinished(900000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the run of %s (bridge %s) failed\n", which, bridge ? "on" : "off");
        return times;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("a11y-run ")) continue;
        const qsizetype last = line.lastIndexOf(' ');
        times[line.mid(9, last - 9).toStdString()] = line.mid(last + 1).toDouble();
    }
    return times;
}

std::vector<std::string> sides;

void BM_WithAndWithoutTheBridge(benchmark::State& state, const char* which)
{
    bool bridgeFirst = true;
    for (auto _ : state) {
        std::map<std::string, double> on, off;
        if (bridgeFirst) {
            on = runProgram(which, true);
            off = runProgram(which, false);
        } else {
            off = runProgram(which, false);
            on = runProgram(which, true);
        }
        bridgeFirst = !bridgeFirst;
        if (on.empty() || on.size() != off.size()) {
            state.SkipWithError("a run failed");
            break;
        }
        double total = 0;
        for (const auto& [run, seconds] : on) {
            const std::string name = "in-process: " + run;
            RunLog::Instance().Add(name + BridgeOn, seconds);
            RunLog::Instance().Add(name + BridgeOff, off[run]);
            if (std::find(sides.begin(), sides.end(), name) == sides.end()) sides.push_back(name);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
}
BENCHMARK_CAPTURE(BM_WithAndWithoutTheBridge, import_rows, "import-rows")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WithAndWithoutTheBridge, import_wide, "import-wide")
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WithAndWithoutTheBridge, records_grid, "grid")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WithAndWithoutTheBridge, day_popup, "day-popup")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// --- The Find window of the program itself ---------------------------------------

const QByteArray FindPaintedMark = "find results painted";
const std::string FindSide = "Find window, Enter to 25,000 hits painted";

// How many applications named like the program the accessibility bus knows
// (asked as a screen reader asks), or -1 when the bus did not answer.
int programsOnTheBus()
{
    QProcess ask;
    ask.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import gi\ngi.require_version('Atspi', '2.0')\nfrom gi.repository import Atspi\n"
                              "d = Atspi.get_desktop(0)\n"
                              "names = [d.get_child_at_index(i).get_name() or '' for i in range(d.get_child_count())]\n"
                              "print(sum(1 for n in names if 'morvanta' in n.lower()))\n")});
    if (!ask.waitForFinished(30000) || ask.exitCode() != 0) return -1;
    bool ok = false;
    const int count = ask.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? count : -1;
}

// One run: the program started with the bridge on or off, its Find window's
// Enter timed until the hits are painted; the program ended again.
double findInProgram(const benchprogram::X11Session& session, bool bridge)
{
    QProcessEnvironment added;
    // Settings as the first run left them, every run alike: the Find box
    // opens empty, and typing the word opens no list of earlier words.
    const QString config = workDir->filePath(QStringLiteral("program/config-run"));
    QDir(config).removeRecursively();
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), workDir->filePath(QStringLiteral("program/config")),
                                                 config}) != 0)
        return -1;
    added.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    added.insert(QStringLiteral("MORVANTA_TEST_MARKS"), QString::fromLatin1(FindPaintedMark));
    added.insert(QStringLiteral("MORVANTA_TEST_MESSAGE_LOG"), workDir->filePath(QStringLiteral("messages.log")));
    // The bridge follows the variable alone (no screen reader asks the bus
    // to turn it on): removed for the runs without it.
    if (bridge) added.insert(QString::fromLatin1(BridgeVariable), QStringLiteral("1"));
    qunsetenv(BridgeVariable); // ProgramOnDisplay starts from this process's environment
    benchprogram::ProgramOnDisplay program(session, QStringLiteral(MORVANTA_BENCH_BINARY), added);
    qputenv(BridgeVariable, "1");
    if (!program.WaitShown("Morvanta", 120000)) {
        std::fprintf(stderr, "no main window\n");
        return -1;
    }
    QThread::msleep(1000); // the desktop calendar comes up after the main window
    const int onTheBus = programsOnTheBus();
    if (onTheBus < 0 || (onTheBus > 0) != bridge) {
        std::fprintf(stderr, "the program is %s the accessibility bus with the bridge %s\n",
                     onTheBus > 0 ? "on" : "not on", bridge ? "on" : "off");
        return -1;
    }
    return benchprogram::TimeFindWindow(program, session, HitWord, true, FindPaintedMark);
}

void BM_FindWindowWithAndWithoutTheBridge(benchmark::State& state)
{
    // The in-process runs go on using the display the benchmark was given.
    const QByteArray display = qgetenv("DISPLAY");
    {
        benchprogram::X11Session session;
        if (!session.Ok()) {
            state.SkipWithError("no X display (Xvfb and openbox)");
        } else {
            benchsupport::RunInTurns(state, {{FindSide + BridgeOn, [&] { return findInProgram(session, true); }},
                                             {FindSide + BridgeOff, [&] { return findInProgram(session, false); }}});
            sides.push_back(FindSide);
        }
    }
    qputenv("DISPLAY", display);
}
BENCHMARK(BM_FindWindowWithAndWithoutTheBridge)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const QString which = qEnvironmentVariable(CaseVariable);
    if (!which.isEmpty()) {
        QApplication app(argc, argv);
        return runOne(which, qEnvironmentVariable(FolderVariable));
    }
    if (qEnvironmentVariable("DISPLAY").isEmpty() || qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
        std::fprintf(stderr, "Run on an X display with an accessibility bus:\n  xvfb-run -a "
                             "tests/support/with-accessibility-bus tests/support/session-bus.conf %s\n",
                     argv[0]);
        return 1;
    }
    // This process shows no window: the runs and the program show theirs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    makeFiles(workDir->path());
    // The screen reader, listening before the first run starts: the stand-in
    // client, or a real screen reader's command line (MORVANTA_BENCH_SCREEN_READER,
    // e.g. "orca --replace"), waited for until it is registered on the bus.
    const QString realReader = qEnvironmentVariable("MORVANTA_BENCH_SCREEN_READER");
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (realReader.isEmpty()) {
        reader.start(QStringLiteral(MORVANTA_SCREEN_READER), {QStringLiteral("--quiet")});
        while (reader.waitForReadyRead(60000) && !reader.canReadLine()) {
        }
        if (reader.readLine().trimmed() != "listening") {
            std::fprintf(stderr, "the screen reader client did not start\n");
            return 1;
        }
    } else {
        reader.setStandardOutputFile(QProcess::nullDevice());
        reader.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec ") + realReader});
        const QString name = realReader.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('/'), -1);
        // Ready once a listener for focus changes is registered with the
        // accessibility bus's registry, as a screen reader registers.
        const QString registered = QStringLiteral(
            "import sys\nfrom gi.repository import Gio, GLib\n"
            "s = Gio.bus_get_sync(Gio.BusType.SESSION)\n"
            "a = s.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None, None, 0, -1, "
            "None).unpack()[0]\n"
            "c = Gio.DBusConnection.new_for_address_sync(a, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | "
            "Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)\n"
            "e = c.call_sync('org.a11y.atspi.Registry', '/org/a11y/atspi/registry', 'org.a11y.atspi.Registry', "
            "'GetRegisteredEvents', None, None, 0, -1, None).unpack()[0]\n"
            "sys.exit(0 if any('focus' in event.lower() for _, event in e) else 1)\n");
        QElapsedTimer waited;
        waited.start();
        while (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), registered}) != 0) {
            if (reader.state() == QProcess::NotRunning || waited.elapsed() > 60000) {
                std::fprintf(stderr, "%s did not register on the accessibility bus\n", qPrintable(realReader));
                return 1;
            }
            reader.waitForFinished(500);
        }
        std::printf("%s is registered on the accessibility bus.\n", qPrintable(name));
    }
    if (!RunInterleaved(argc, argv)) return 1;
    const bool readerLived = reader.state() == QProcess::Running;
    reader.terminate();
    reader.waitForFinished(30000);
    if (realReader.isEmpty())
        std::printf("The screen reader answered %s events.\n",
                    reader.readAllStandardOutput().trimmed().split(' ').value(1, "no").constData());
    else
        std::printf("%s was still running at the end: %s.\n", qPrintable(realReader), readerLived ? "yes" : "no");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& side : sides) pairs.emplace_back(side + BridgeOn, side + BridgeOff);
    RunLog::Instance().Report(pairs);
    std::printf("\nTime the bridge adds (median on less median off):\n");
    for (const std::string& side : sides)
        std::printf("  %-40s %10.1f ms\n", side.c_str(),
                    (RunLog::Instance().Median(side + BridgeOn) - RunLog::Instance().Median(side + BridgeOff)) * 1e3);
    workDir.reset();
    return 0;
}
