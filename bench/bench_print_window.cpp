// Printing as the user meets it: the program itself (the morvanta binary)
// started as a user starts it over a calendar of recurring entries, on an X
// display of the benchmark's own (Xvfb with openbox), and led from outside
// with the keyboard (xdotool). Every run starts the program afresh; what is
// typed before the timed key is untimed.
//
//  - the records list (File > Print, Records list, grouped by date) of
//    15 entries every 9 days over 1 Jan 2024 to 1 Jan 2029 (3,060 rows) and
//    of 15 daily entries over 2031 to 2036 (30,000 rows): from OK until the
//    print document window has painted its first page, and until its text is
//    laid out to the end; and the longest time the program did not answer
//    from OK until then;
//  - in that window, File > Print Preview until the preview has painted its
//    first page and until every page is laid out, and the longest time the
//    program did not answer meanwhile;
//  - in that window of 30,000 rows, Page Setup's OK (a margin changed) until
//    the pages are laid out anew, and Print (to a PDF file, the printer
//    dialog's Print pressed) until the file is written and the window is
//    back, each with the longest time the program did not answer; the file
//    is then checked for every row;
//  - the wall calendar of March 2031 (15 entries a day, in a calendar
//    holding six years of them) from the printer dialog's Print until the
//    PDF file is written and the dialogs are gone, and the longest time the
//    program did not answer meanwhile.
//
// The moments the screen does not tell (painted, laid out, paged) the program
// says on stderr when MORVANTA_TEST_MARKS lists them. Not answering is
// measured as the window manager measures it before it calls a program hung:
// a _NET_WM_PING sent to its main window, answered from the program's event
// loop, again 2 ms after each answer; the longest wait for an answer is the
// longest time a key, a click or a repaint would have waited.
//
// The yardstick, run in turn with each side: groff (no Qt) typesetting the
// same rows, grouped by date, into PDF pages, a process of its own.
// Medians of the runs and the ratio of the medians at the end.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/database/Database.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <poll.h>

// Xlib's macros clash with Qt's headers: included last.
#include <X11/Xlib.h>

namespace {

using benchprogram::ProgramOnDisplay;
using benchsupport::RunLog;

std::unique_ptr<QTemporaryDir> workDir;

struct Range
{
    const char* name;
    QDate first, last;
    int rows;
    int every, times; // each of the 15 entries: every `every` days, `times` times
};
const Range Small{"3,060 rows", QDate(2024, 1, 1), QDate(2029, 1, 1), 3060, 9, 204};
const Range Large{"30,000 rows", QDate(2031, 1, 1), QDate(2036, 12, 31), 30000, 1, 2000};
const QDate WallMonth(2031, 3, 1);

QString userHome() { return workDir->filePath("user"); }

int entryHour(const Range& r, int n) { return &r == &Small ? 8 + n % 10 : 7 + n % 12; }
QString entryTitle(const Range& r, int n)
{
    return &r == &Small ? QStringLiteral("Team meeting number %1 about the quarterly budget").arg(n + 1)
                        : QStringLiteral("Daily review %1 of the project plan").arg(n + 1);
}
bool entryDone(const Range& r, int n) { return &r == &Small ? n % 3 == 0 : n % 4 == 0; }

QString dbTime(QDate day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void writeEntries(const QString& path)
{
    Database db = Database::Open(path);
    Query insert = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, Repeat, Count_Val, Per_Type, Repeat_Count, Category, "
        "Completion) VALUES (?1, ?2, ?3, '11', ?4, '1', ?5, 'Work', ?6)"));
    Transaction t(db);
    for (const Range* r : {&Small, &Large})
        for (int n = 0; n < 15; ++n)
            insert.Bind(1, entryTitle(*r, n))
                .Bind(2, dbTime(r->first, entryHour(*r, n)))
                .Bind(3, dbTime(r->first, entryHour(*r, n) + 1))
                .Bind(4, r->every)
                .Bind(5, r->times)
                .Bind(6, entryDone(*r, n) ? 100 : 0)
                .Exec();
    t.Commit();
}

// The yardstick's input: the rows of the range (from `from` to `to`), a
// bold line for each day, then a line of tabbed columns per entry.
QString groffInput(const Range& r, QDate from, QDate to)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QString text = QStringLiteral(".nf\n.ta 8c 10.5c 12.5c 15c 17c 18c\n"
                                  ".B \"Title\tStart Date\tStart Time\tEnd Date\tEnd Time\tRecurrence\"\n");
    int rows = 0;
    for (int k = 0; k < r.times; ++k) {
        const QDate day = r.first.addDays(qint64(k) * r.every);
        if (day < from || day > to) continue;
        text += QStringLiteral(".B \"%1\"\n").arg(en.toString(day, QStringLiteral("dddd, MMMM d, yyyy")));
        const QString date = en.toString(day, QStringLiteral("M/d/yyyy"));
        for (int n = 0; n < 15; ++n, ++rows)
            text += QStringLiteral("%1\t%2\t%3:00 AM\t%2\t%4:00 AM\tR\t%5\n")
                        .arg(entryTitle(r, n), date)
                        .arg(entryHour(r, n))
                        .arg(entryHour(r, n) + 1)
                        .arg(entryDone(r, n) ? QStringLiteral("C") : QString());
    }
    return text;
}

QString groffFile(const Range& r) { return workDir->filePath(QStringLiteral("rows-%1.tr").arg(r.rows)); }
QString monthGroffFile() { return workDir->filePath(QStringLiteral("month.tr")); }

bool setUp()
{
    workDir = std::make_unique<QTemporaryDir>();
    benchprogram::UseFolders(workDir->path());
    if (!benchprogram::FirstRun()) return false;
    writeEntries(benchprogram::HomePath() + "/calendar.mrv");
    QDir().mkpath(userHome());
    const auto write = [](const QString& path, const QString& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
    };
    return write(groffFile(Small), groffInput(Small, Small.first, Small.last)) &&
           write(groffFile(Large), groffInput(Large, Large.first, Large.last)) &&
           write(monthGroffFile(), groffInput(Large, WallMonth, WallMonth.addMonths(1).addDays(-1)));
}

// groff -ms -Tpdf of the file into a PDF file: seconds, -1 when it failed.
double groffToPdf(const QString& input)
{
    const QString pdf = workDir->filePath("groff.pdf");
    QFile::remove(pdf);
    QProcess groff;
    groff.setStandardOutputFile(pdf);
    groff.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    groff.start(QStringLiteral("groff"), {QStringLiteral("-ms"), QStringLiteral("-Tpdf"), input});
    const bool ok =
        groff.waitForFinished(600000) && groff.exitStatus() == QProcess::NormalExit && groff.exitCode() == 0;
    const double seconds = clock.nsecsElapsed() / 1e9;
    return ok && QFile(pdf).size() > 0 ? seconds : -1;
}

// The window manager's question "do you answer?" (_NET_WM_PING), asked of a
// window of the program from a connection of our own, on a thread of our own
// while the benchmark leads the program: a ping, its answer, 2 ms, the next.
class AnswerProbe
{
public:
    explicit AnswerProbe(unsigned long window) : m_window(window)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~AnswerProbe() { Stop(); }
    // The longest wait for an answer, in seconds (one not answered yet counts
    // until now); -1 when the program answered none.
    double Stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_answers > 0 ? m_longest : -1;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

    void run()
    {
        ::Display* x = XOpenDisplay(nullptr);
        if (!x) return;
        // A window gone meanwhile is no reason to end the benchmark.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        const Window root = DefaultRootWindow(x);
        // The answer goes to the root window, to those who listen for its
        // structure's changes there.
        XSelectInput(x, root, StructureNotifyMask);
        const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
        long serial = 0;
        bool waiting = false;
        Clock::time_point sent, answered = Clock::now();
        while (!m_stop) {
            if (!waiting && since(answered) >= 0.002) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = m_window;
                e.xclient.message_type = protocols;
                e.xclient.format = 32;
                e.xclient.data.l[0] = long(ping);
                e.xclient.data.l[1] = ++serial; // the "timestamp" the answer carries back
                e.xclient.data.l[2] = long(m_window);
                XSendEvent(x, m_window, False, NoEventMask, &e);
                XFlush(x);
                sent = Clock::now();
                waiting = true;
            }
            pollfd fd{ConnectionNumber(x), POLLIN, 0};
            poll(&fd, 1, 1);
            while (XPending(x)) {
                XEvent e;
                XNextEvent(x, &e);
                if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                    Atom(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == serial && waiting) {
                    m_longest = std::max(m_longest, since(sent));
                    ++m_answers;
                    waiting = false;
                    answered = Clock::now();
                }
            }
        }
        if (waiting) m_longest = std::max(m_longest, since(sent));
        XCloseDisplay(x);
    }

    unsigned long m_window;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_longest = 0;
    int m_answers = 0;
};

// Text typed into the box that has the focus, over what it held.
bool typeOver(const QString& text)
{
    return ProgramOnDisplay::Keys({"ctrl+a"}) && ProgramOnDisplay::Xdotool({"type", "--delay", "5", text});
}

// Brings the program's window whose title starts with `title` to the front.
bool activate(const benchprogram::X11Session& x, qint64 pid, const QByteArray& title)
{
    const unsigned long w = x.Find(pid, title);
    return w && ProgramOnDisplay::Xdotool({"windowactivate", "--sync", QString::number(w)});
}

// Whether the PDF file is written to its end.
bool pdfWritten(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 8) return false;
    f.seek(f.size() - 8);
    return f.readAll().contains("%%EOF");
}

// The text of a PDF file (pdftotext), to check what was printed.
QString pdfText(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return tool.waitForFinished(300000) ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
}

const char* const Painted = "print document painted";
const char* const LaidOut = "print document laid out";
const char* const Paginated = "print document paginated";
const char* const PreviewPainted = "page preview painted";
const char* const PreviewLaidOut = "page preview laid out";

// The program, started for one run: dates typed as month/day/year, its home
// (where the printer dialog puts its PDF file) a folder of the run.
struct Session
{
    explicit Session(const benchprogram::X11Session& x) : x(x), program(x, QStringLiteral(MORVANTA_BENCH_BINARY), env())
    {
    }
    static QProcessEnvironment env()
    {
        QProcessEnvironment added;
        added.insert("LANG", "en_US.UTF-8");
        added.insert("LC_ALL", "en_US.UTF-8");
        added.insert("HOME", userHome());
        added.insert("MORVANTA_TEST_MARKS", QStringLiteral("%1,%2,%3,%4,%5").arg(Painted, LaidOut, Paginated, PreviewPainted, PreviewLaidOut));
        return added;
    }
    bool fail(const char* what) const
    {
        std::fprintf(stderr, "printing through the window: %s\n", what);
        return false;
    }
    double failed(const char* what) const { return fail(what) ? 0 : -1; }
    const benchprogram::X11Session& x;
    ProgramOnDisplay program;
};

struct ListRun
{
    double firstPage = -1, laidOut = -1, longest = -1;
};

// Presses Return (the command chosen) with the probe watching `window`, and
// times it until the program says `painted` and then `laidOut`.
bool timePagesAfterReturn(Session& s, unsigned long window, const char* painted, const char* laidOut,
                          const char* notPressed, const char* notPainted, const char* notLaidOut, ListRun& run)
{
    AnswerProbe probe(window);
    QElapsedTimer clock;
    clock.start();
    if (!ProgramOnDisplay::Keys({"Return"})) return s.fail(notPressed);
    if (s.program.WaitUntil([&] { return s.program.HasSaid(painted); }, 600000) < 0) return s.fail(notPainted);
    run.firstPage = clock.nsecsElapsed() / 1e9;
    if (s.program.WaitUntil([&] { return s.program.HasSaid(laidOut); }, 600000) < 0) return s.fail(notLaidOut);
    run.laidOut = clock.nsecsElapsed() / 1e9;
    run.longest = probe.Stop();
    return true;
}

// File > Print, Records list over the range, OK: timed from OK.
bool recordsList(Session& s, const Range& r, ListRun& run)
{
    const qint64 pid = s.program.Pid();
    const int windows = s.program.OpenFromFileMenu(5); // Find, Backup, Restore, Import, Export, Print
    if (windows < 0) return s.fail("no main window or no print dialog");
    QThread::msleep(300);
    // The wall calendar's choice has the focus: the next one is the records
    // list; then the range's start and end.
    if (!ProgramOnDisplay::Keys({"Right", "Tab"}) || !typeOver(r.first.toString("M/d/yyyy")) ||
        !ProgramOnDisplay::Keys({"Tab"}) || !typeOver(r.last.toString("M/d/yyyy")))
        return s.fail("the print dialog was not filled in");
    QThread::msleep(300);
    if (s.x.ShownCount(pid) != windows + 1) return s.fail("a message before OK");
    const unsigned long main = s.x.Find(pid, "Morvanta");
    if (!main) return s.fail("no main window");

    if (!timePagesAfterReturn(s, main, Painted, LaidOut, "OK was not pressed", "no first page", "not laid out", run))
        return false;
    if (!s.x.Shown(pid, "Print Preview")) return s.fail("no print document window");
    return run.longest >= 0;
}

struct ActRun
{
    double done = -1, longest = -1;
};

// In the print document window: File > Print Preview; timed from the
// command until the preview has painted its first page and until every
// page is laid out. The preview is then closed (its window's close button,
// through the window manager).
bool pagePreview(Session& s, ListRun& run)
{
    const qint64 pid = s.program.Pid();
    const int windows = s.x.ShownCount(pid);
    // File: Save, Save As, Page Setup, Print Preview.
    if (!activate(s.x, pid, "Print Preview") || !ProgramOnDisplay::Keys({"alt+f", "Down", "Down", "Down"}))
        return s.fail("no File menu");
    QThread::msleep(300);
    if (!timePagesAfterReturn(s, s.x.Find(pid, "Morvanta"), PreviewPainted, PreviewLaidOut,
                              "Print Preview was not chosen", "no page in the preview",
                              "the preview's pages were not laid out", run))
        return false;
    if (s.x.ShownCount(pid) != windows + 1) return s.fail("no preview window");
    if (!ProgramOnDisplay::Keys({"alt+F4"}) ||
        s.program.WaitUntil([&] { return s.x.ShownCount(pid) == windows; }, 60000) < 0)
        return s.fail("the preview did not close");
    return run.longest >= 0;
}

// In the print document window: Page Setup, the top margin typed, OK; timed
// from OK until the pages are laid out anew.
bool pageSetup(Session& s, ActRun& run)
{
    const qint64 pid = s.program.Pid();
    const int windows = s.x.ShownCount(pid);
    // File: Save, Save As, Page Setup.
    if (!activate(s.x, pid, "Print Preview") || !ProgramOnDisplay::Keys({"alt+f", "Down", "Down", "Return"}) ||
        s.program.WaitUntil([&] { return s.x.ShownCount(pid) > windows; }, 60000) < 0)
        return s.fail("no Page Setup window");
    QThread::msleep(300);
    if (!typeOver("15")) return s.fail("the margin was not typed");
    QThread::msleep(300);
    AnswerProbe probe(s.x.Find(pid, "Morvanta"));
    QElapsedTimer clock;
    clock.start();
    if (!ProgramOnDisplay::Keys({"Return"})) return s.fail("OK was not pressed");
    if (s.program.WaitUntil([&] { return s.program.HasSaid(Paginated) && s.x.ShownCount(pid) == windows; },
                            600000) < 0)
        return s.fail("the pages were not laid out anew");
    run.done = clock.nsecsElapsed() / 1e9;
    run.longest = probe.Stop();
    return run.longest >= 0;
}

// The printer dialog's Print (to its PDF file), timed until the file is
// written and the printer dialog is gone, and with it the `closing` windows
// shown before it that close once the printout is done (the wall calendar's
// print dialog does: the user waits until it is gone).
bool printToPdf(Session& s, const QStringList& open, const QString& pdf, int closing, ActRun& run)
{
    const qint64 pid = s.program.Pid();
    QFile::remove(pdf);
    const int windows = s.x.ShownCount(pid);
    if (!ProgramOnDisplay::Keys(open) ||
        s.program.WaitUntil([&] { return s.x.ShownCount(pid) > windows; }, 60000) < 0)
        return s.fail("no printer dialog");
    QThread::msleep(500);
    AnswerProbe probe(s.x.Find(pid, "Morvanta"));
    QElapsedTimer clock;
    clock.start();
    if (!ProgramOnDisplay::Keys({"Return"})) return s.fail("Print was not pressed");
    const auto done = [&] { return pdfWritten(pdf) && s.x.ShownCount(pid) <= windows - closing; };
    if (s.program.WaitUntil(done, 600000) < 0) return s.fail("the PDF file was not written");
    run.done = clock.nsecsElapsed() / 1e9;
    run.longest = probe.Stop();
    return run.longest >= 0;
}

std::string name(const Range& r, const char* what) { return std::string(r.name) + ": " + what; }
std::string groffName(const Range& r) { return name(r, "groff -Tpdf of the rows"); }
const std::string WallGroff = "groff -Tpdf of the month's 465 rows";

const benchprogram::X11Session* display = nullptr;

double recordsListRun(const Range& r)
{
    Session s(*display);
    ListRun list;
    if (!recordsList(s, r, list)) return -1;
    RunLog::Instance().Add(name(r, "records list, laid out to the end"), list.laidOut);
    RunLog::Instance().Add(name(r, "records list, longest not answering"), list.longest);
    ListRun preview;
    QThread::msleep(300);
    if (!pagePreview(s, preview)) return -1;
    RunLog::Instance().Add(name(r, "preview, first page shown"), preview.firstPage);
    RunLog::Instance().Add(name(r, "preview, every page laid out"), preview.laidOut);
    RunLog::Instance().Add(name(r, "preview, longest not answering"), preview.longest);
    if (&r == &Large) {
        ActRun setup, print;
        if (!pageSetup(s, setup)) return -1;
        RunLog::Instance().Add(name(r, "Page Setup OK, pages laid out"), setup.done);
        RunLog::Instance().Add(name(r, "Page Setup OK, longest not answering"), setup.longest);
        QThread::msleep(300);
        if (!activate(s.x, s.program.Pid(), "Print Preview") ||
            !printToPdf(s, {"ctrl+p"}, userHome() + "/print.pdf", 0, print))
            return -1;
        // Every row is on the pages.
        const qsizetype printed = pdfText(userHome() + "/print.pdf").count(QStringLiteral("Daily review"));
        if (printed != r.rows) {
            std::fprintf(stderr, "printing through the window: %lld rows in the PDF file\n", (long long)printed);
            return -1;
        }
        RunLog::Instance().Add(name(r, "Print to PDF, done"), print.done);
        RunLog::Instance().Add(name(r, "Print to PDF, longest not answering"), print.longest);
    }
    return list.firstPage;
}

// File > Print, the wall calendar of March 2031, OK, then the printer
// dialog's Print; the longest time not answering from that Print on.
double wallCalendarRun()
{
    Session s(*display);
    const qint64 pid = s.program.Pid();
    const int windows = s.program.OpenFromFileMenu(5);
    if (windows < 0) return s.failed("no main window or no print dialog");
    QThread::msleep(300);
    // The month (its name typed in its list), the year, then OK.
    if (!ProgramOnDisplay::Keys({"Tab"}) || !ProgramOnDisplay::Xdotool({"type", "--delay", "20", "March"}) ||
        !ProgramOnDisplay::Keys({"Tab"}) || !typeOver(QString::number(WallMonth.year())))
        return s.failed("the print dialog was not filled in");
    QThread::msleep(300);
    ActRun print;
    // The printer dialog puts the PDF file in the home folder (no Documents folder there).
    if (!printToPdf(s, {"Return"}, userHome() + "/Morvanta.pdf", 1, print)) return -1;
    if (s.x.ShownCount(pid) != windows) return s.failed("a window stayed or came");
    RunLog::Instance().Add("wall calendar, Print to done", print.done);
    return print.longest;
}

void recordsListSides(benchmark::State& state, const Range& r)
{
    benchsupport::RunInTurns(state, {{name(r, "records list, first page shown"), [&r] { return recordsListRun(r); }},
                                     {groffName(r), [&r] { return groffToPdf(groffFile(r)); }}});
}

void BM_RecordsList3060(benchmark::State& state) { recordsListSides(state, Small); }
BENCHMARK(BM_RecordsList3060)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_RecordsList30000(benchmark::State& state) { recordsListSides(state, Large); }
BENCHMARK(BM_RecordsList30000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WallCalendar(benchmark::State& state)
{
    benchsupport::RunInTurns(state, {{"wall calendar, longest not answering", wallCalendarRun},
                                     {WallGroff, [] { return groffToPdf(monthGroffFile()); }}});
}
BENCHMARK(BM_WallCalendar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The program's windows go to an X display of their own; this process shows none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    benchprogram::X11Session session;
    if (!session.Ok()) {
        std::fprintf(stderr, "no X display (Xvfb and openbox)\n");
        return 1;
    }
    display = &session;
    const bool ran = benchsupport::RunInterleaved(argc, argv);
    std::printf("\nwall-clock seconds shown as ms; not answering: the longest wait for an answer to _NET_WM_PING\n");
    RunLog::Instance().Report({
        {name(Small, "records list, first page shown"), groffName(Small)},
        {name(Small, "records list, laid out to the end"), groffName(Small)},
        {name(Small, "records list, longest not answering"), groffName(Small)},
        {name(Small, "preview, first page shown"), groffName(Small)},
        {name(Small, "preview, every page laid out"), groffName(Small)},
        {name(Small, "preview, longest not answering"), groffName(Small)},
        {name(Large, "records list, first page shown"), groffName(Large)},
        {name(Large, "records list, laid out to the end"), groffName(Large)},
        {name(Large, "records list, longest not answering"), groffName(Large)},
        {name(Large, "preview, first page shown"), groffName(Large)},
        {name(Large, "preview, every page laid out"), groffName(Large)},
        {name(Large, "preview, longest not answering"), groffName(Large)},
        {name(Large, "Page Setup OK, pages laid out"), groffName(Large)},
        {name(Large, "Page Setup OK, longest not answering"), groffName(Large)},
        {name(Large, "Print to PDF, done"), groffName(Large)},
        {name(Large, "Print to PDF, longest not answering"), groffName(Large)},
        {"wall calendar, Print to done", WallGroff},
        {"wall calendar, longest not answering", WallGroff},
    });
    // The program must never stop answering for longer than half a second:
    // the worst run counts, not the median.
    std::printf("\nthe longest time not answering in any run, ms:\n");
    for (const std::string& side :
         {name(Small, "records list, longest not answering"), name(Small, "preview, longest not answering"),
          name(Large, "records list, longest not answering"), name(Large, "preview, longest not answering"),
          name(Large, "Page Setup OK, longest not answering"), name(Large, "Print to PDF, longest not answering"),
          std::string("wall calendar, longest not answering")})
        std::printf("%-50s %8.2f\n", side.c_str(), RunLog::Instance().Max(side) * 1e3);
    display = nullptr;
    workDir.reset();
    return ran ? 0 : 1;
}
