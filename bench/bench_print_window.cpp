// Printing as the user meets it in the whole program (started as a user
// starts it, on an X display: the one given, else one of its own with a
// window manager): how long the program stops answering, and how long until
// the first page is on the screen.
//
//  - the records list (File > Print > Records list, grouped by date) of
//    15 recurring entries over 1 Jan 2024 to 1 Jan 2029 (3,060 rows) and of
//    15 daily entries over six years (30,000 rows): from OK until the print
//    document window has painted its first page, and the longest time the
//    event loop did not run from OK until the window's layout is done (a
//    timer due every 5 ms measures the gaps);
//  - the page preview of that document: from the Print Preview command until
//    the preview has painted its first page and until every page is laid
//    out, and its longest gap;
//  - the wall calendar of a month of a calendar with a full year of entries,
//    printed to a PDF file: its longest gap.
// The yardstick, run in turn with each side: Qt alone putting the same rows
// into a document (setHtml of one table, laid out to the page width), as
// one block. Medians of the runs and the ratio of the medians at the end.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "printing/PagePreviewForm.h"
#include "printing/PrintCommon.h"
#include "printing/PrintDialog.h"
#include "printing/PageView.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/NoteEditor.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include "platform/ui/DateRangeBox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> workDir;

struct Range
{
    const char* name;
    QDate first, last;
    int rows;
};
const Range Small{"3,060 rows", QDate(2024, 1, 1), QDate(2029, 1, 1), 3060};
const Range Large{"30,000 rows", QDate(2031, 1, 1), QDate(2036, 12, 31), 30000};

QString dbTime(QDate day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// 15 entries every 9 days, 204 times each, from 1 Jan 2024; 15 entries every
// day, 2,000 times each, from 1 Jan 2031.
void writeEntries(const QString& path)
{
    Database db = Database::Open(path);
    Query insert = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, Repeat, Count_Val, Per_Type, Repeat_Count, Category, "
        "Completion) VALUES (?1, ?2, ?3, '11', ?4, '1', ?5, 'Work', ?6)"));
    Transaction t(db);
    for (int n = 0; n < 15; ++n) {
        insert.Bind(1, QStringLiteral("Team meeting number %1 about the quarterly budget").arg(n + 1))
            .Bind(2, dbTime(Small.first, 8 + n % 10))
            .Bind(3, dbTime(Small.first, 9 + n % 10))
            .Bind(4, 9)
            .Bind(5, 204)
            .Bind(6, n % 3 == 0 ? 100 : 0)
            .Exec();
        insert.Bind(1, QStringLiteral("Daily review %1 of the project plan").arg(n + 1))
            .Bind(2, dbTime(Large.first, 7 + n % 12))
            .Bind(3, dbTime(Large.first, 8 + n % 12))
            .Bind(4, 1)
            .Bind(5, 2000)
            .Bind(6, n % 4 == 0 ? 100 : 0)
            .Exec();
    }
    t.Commit();
}

bool startProgram()
{
    workDir = std::make_unique<QTemporaryDir>();
    benchprogram::UseFolders(workDir->path());
    if (!benchprogram::FirstRun()) return false;
    writeEntries(benchprogram::HomePath() + "/calendar.mrv");
    return benchprogram::Start();
}

// The longest time between two runs of the event loop while it is watched:
// a timer due every 5 ms notes each gap.
class GapWatch
{
public:
    GapWatch()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(); });
    }
    void Start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double Stop()
    {
        note();
        m_timer.stop();
        return m_longest;
    }

private:
    void note()
    {
        const double now = m_clock.nsecsElapsed() / 1e9;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0, m_longest = 0;
};

// Runs the event loop until `done` holds or `limit` seconds passed.
bool waitFor(const std::function<bool()>& done, double limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.nsecsElapsed() / 1e9 > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Lets the event loop run for `seconds` (the layout that goes on after a
// window shows, the gaps it leaves are watched).
void runFor(double seconds)
{
    waitFor([] { return false; }, seconds);
}

// Notes when a widget has painted (what `counts` says is worth noting).
class PaintSeen : public QObject
{
public:
    bool painted = false;
    std::function<bool()> counts;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (!counts || counts())) painted = true;
        return false;
    }
};

struct PrintRun
{
    bool ok = false;
    double listShown = 0, listLongest = 0, previewShown = 0, previewLaidOut = 0, previewLongest = 0;
};

// The records list of the range through the print dialog, then its preview.
PrintRun recordsList(const Range& range)
{
    PrintRun run;
    if (!DatabasesDM->OpenTemplates()) return run;
    auto* dialog = new TCalendarPrintFrm2(nullptr);
    dialog->show();
    dialog->recordsListRadio->click();
    dialog->printFromDateBox->SetDate(TDateTime::FromQDate(range.first));
    dialog->printToDateBox->SetDate(TDateTime::FromQDate(range.last));
    dialog->groupByDateCheck->setChecked(true);
    benchprogram::SettleEvents();

    GapWatch gaps;
    PaintSeen seen;
    QElapsedTimer clock;
    // The window appears during the click; its first paint is watched from then.
    QTimer watcher;
    watcher.setInterval(1);
    bool watching = false; // the filter is not a child: the window deletes its children
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (PrintPreviewFrm1 && !watching) {
            watching = true;
            PrintPreviewFrm1->Editor()->viewport()->installEventFilter(&seen);
        }
    });
    watcher.start();
    gaps.Start();
    clock.start();
    dialog->okButton->click(); // the dialog's OK, as a click delivers it
    // Once the build has ended, the window shows and paints.
    if (PrintPreviewFrm1 && !watching) {
        watching = true;
        PrintPreviewFrm1->Editor()->viewport()->installEventFilter(&seen);
    }
    const bool shown = waitFor([&] { return seen.painted; }, 120);
    run.listShown = clock.nsecsElapsed() / 1e9;
    watcher.stop();
    runFor(1.5); // the rest of the layout, as the user waits on the window
    run.listLongest = gaps.Stop();
    delete dialog;
    DatabasesDM->CompactTemplates();
    if (PrintPreviewFrm1) PrintPreviewFrm1->Editor()->viewport()->removeEventFilter(&seen);
    if (!shown || !PrintPreviewFrm1) return run;

    // The preview, from its command until its pages have painted; it is then
    // closed. A paint before the view has a page does not count.
    PaintSeen previewSeen;
    previewSeen.counts = [] { return PrintPreviewFrm2 && PrintPreviewFrm2->Preview()->PageCount() > 0; };
    bool previewShown = false, previewWatching = false, previewDone = false;
    QTimer previewWatch;
    previewWatch.setInterval(1);
    QObject::connect(&previewWatch, &QTimer::timeout, [&] {
        if (!PrintPreviewFrm2 || !PrintPreviewFrm2->isVisible()) return;
        if (!previewWatching) {
            previewWatching = true;
            PrintPreviewFrm2->Preview()->viewport()->installEventFilter(&previewSeen);
            PrintPreviewFrm2->Preview()->viewport()->update();
            return;
        }
        if (previewSeen.painted && !previewShown) {
            previewShown = true;
            run.previewShown = clock.nsecsElapsed() / 1e9;
        }
        // Once every page is laid out (the page count final), it is closed a
        // moment later.
        if (previewShown && !previewDone && !PrintPreviewFrm2->Formatting()) {
            previewDone = true;
            run.previewLaidOut = clock.nsecsElapsed() / 1e9;
            QTimer::singleShot(300, PrintPreviewFrm2, [] {
                if (PrintPreviewFrm2) PrintPreviewFrm2->reject();
            });
        }
    });
    previewWatch.start();
    gaps.Start();
    clock.restart();
    PrintPreviewFrm1->ShowPrintPreview();
    previewWatch.stop();
    run.previewLongest = gaps.Stop();
    delete PrintPreviewFrm1;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.ok = previewShown && previewDone;
    return run;
}

// The wall calendar of March 2031 (15 entries every day), printed to a PDF file.
double wallCalendar()
{
    if (!DatabasesDM->OpenTemplates()) return -1;
    auto* dialog = new TCalendarPrintFrm2(nullptr);
    dialog->show();
    dialog->monthCombo->setCurrentIndex(2);
    dialog->yearSpin->setValue(Large.first.year());
    benchprogram::SettleEvents();
    const QString pdf = workDir->filePath("wall.pdf");
    PrinterDialogHook = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    GapWatch gaps;
    gaps.Start();
    dialog->okButton->click();
    runFor(0.3);
    const double longest = gaps.Stop();
    PrinterDialogHook = nullptr;
    const bool printed = QFile::exists(pdf) && !dialog->isVisible();
    delete dialog;
    DatabasesDM->CompactTemplates();
    QFile::remove(pdf);
    return printed ? longest : -1;
}

// Qt alone: the same rows as one HTML table put into a document and laid out
// to the page's width.
double setHtmlYardstick(const Range& range)
{
    TSchedulerEventList events;
    EntryStorage().GetEvents(events, TDateTime::FromQDate(range.first).AddMs(1),
                             TDateTime::FromQDate(range.last).AddDays(1).AddMs(-1));
    const QLocale locale;
    QElapsedTimer clock;
    clock.start();
    QString html = QStringLiteral("<table border=1 width=100%><tr><th>Title</th><th>Start Date</th><th>Start Time</th>"
                                  "<th>End Date</th><th>End Time</th><th>Recurrence</th><th>Completion</th></tr>");
    for (const TSchedulerEvent* e : events)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>R</td><td>%6</td></tr>")
                    .arg(e->Caption().toHtmlEscaped(), locale.toString(e->Start().Date(), QLocale::ShortFormat),
                         locale.toString(e->Start().Time(), QLocale::ShortFormat),
                         locale.toString(e->Finish().Date(), QLocale::ShortFormat),
                         locale.toString(e->Finish().Time(), QLocale::ShortFormat),
                         e->CustomField(TCustomField::Completion).toInt() == 100 ? QStringLiteral("C") : QString());
    html += QStringLiteral("</table>");
    QTextDocument doc;
    doc.setHtml(html);
    doc.setTextWidth(680);
    (void)doc.documentLayout()->documentSize();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return int(events.Count()) == range.rows ? seconds : -1;
}

using benchsupport::RunLog;

std::string name(const Range& r, const char* what) { return std::string(r.name) + ": " + what; }

void recordsListSides(benchmark::State& state, const Range& range)
{
    benchsupport::RunInTurns(
        state, {{name(range, "records list, first page shown"),
                 [&range] {
                     const PrintRun run = recordsList(range);
                     if (!run.ok) return -1.0;
                     RunLog::Instance().Add(name(range, "records list, longest block"), run.listLongest);
                     RunLog::Instance().Add(name(range, "preview, first page shown"), run.previewShown);
                     RunLog::Instance().Add(name(range, "preview, every page laid out"), run.previewLaidOut);
                     RunLog::Instance().Add(name(range, "preview, longest block"), run.previewLongest);
                     return run.listShown;
                 }},
                {name(range, "setHtml of the rows (one block)"), [&range] { return setHtmlYardstick(range); }}});
}

void BM_RecordsList3060(benchmark::State& state) { recordsListSides(state, Small); }
BENCHMARK(BM_RecordsList3060)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_RecordsList30000(benchmark::State& state) { recordsListSides(state, Large); }
BENCHMARK(BM_RecordsList30000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WallCalendar(benchmark::State& state)
{
    benchsupport::RunInTurns(state, {{"wall calendar, longest block", wallCalendar},
                                     {"setHtml of 3,060 rows (one block)", [] { return setHtmlYardstick(Small); }}});
}
BENCHMARK(BM_WallCalendar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Without a display the benchmark runs itself again on an X display of its
// own (Xvfb with openbox), where the windows are real.
int runOnOwnDisplay(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    benchprogram::X11Session session;
    if (!session.Ok()) {
        std::fprintf(stderr, "no X display (Xvfb and openbox)\n");
        return 1;
    }
    QProcess self;
    self.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    self.start(QCoreApplication::applicationFilePath(), arguments);
    if (!self.waitForFinished(-1)) return 1;
    return self.exitStatus() == QProcess::NormalExit ? self.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        return runOnOwnDisplay(argc, argv);
    QApplication app(argc, argv);
    if (!startProgram()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    AnsweringSliceMs = 25;
    const bool ran = benchsupport::RunInterleaved(argc, argv);
    std::printf("\nwall-clock seconds shown as ms\n");
    RunLog::Instance().Report({
        {name(Small, "records list, first page shown"), name(Small, "setHtml of the rows (one block)")},
        {name(Small, "records list, longest block"), name(Small, "setHtml of the rows (one block)")},
        {name(Small, "preview, first page shown"), name(Small, "setHtml of the rows (one block)")},
        {name(Small, "preview, every page laid out"), name(Small, "setHtml of the rows (one block)")},
        {name(Small, "preview, longest block"), name(Small, "setHtml of the rows (one block)")},
        {name(Large, "records list, first page shown"), name(Large, "setHtml of the rows (one block)")},
        {name(Large, "records list, longest block"), name(Large, "setHtml of the rows (one block)")},
        {name(Large, "preview, first page shown"), name(Large, "setHtml of the rows (one block)")},
        {name(Large, "preview, every page laid out"), name(Large, "setHtml of the rows (one block)")},
        {name(Large, "preview, longest block"), name(Large, "setHtml of the rows (one block)")},
        {"wall calendar, longest block", "setHtml of 3,060 rows (one block)"},
    });
    benchprogram::Stop();
    workDir.reset();
    return ran ? 0 : 1;
}
