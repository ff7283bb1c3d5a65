// Opening a note with a long run of text without a break (a pasted hash, a
// base64 block) against opening a note of the same size in ordinary words:
// the stored stream read into the note editor and into the details popup's
// viewer, laid out to its end and shown. Both notes are 1 MB; every run
// opens each of them in turns (the order alternating from run to run).
// Target: the unbroken note at most 2 times the ordinary one.
//
// Then the windows a user waits at, over 20 MB notes, the event loop running
// as in the program: the details popup as a grid row opens it (the note shown
// within 1 s, the program's clock never stopped for more than 0.5 s), beside
// the popup over an ordinary note and Qt's own viewer given the same text as
// plain text; and the entry editor window, which loads the note as it opens
// an entry, beside the same over an ordinary note and Qt's own text box open
// for editing given the same text. Each run takes every side once, the order
// turning from run to run. "shown" is the time from the click to the note painted, "blocked"
// the longest gap between the ticks of a 10 ms timer of the window's thread
// until the note is laid out.
//
//   bench_note_open
// prints each side's first run and median and the ratio of the medians.
#include "BenchSupport.h"
#include "entries/AppointmentsForm.h"
#include "entries/RecordPreviewForm.h"
#include "platform/notes/NoteStream.h"
#include "richtext/NoteEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QPointer>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int NoteSize = 1000 * 1000;
constexpr int BigNoteSize = 20 * 1000 * 1000;
constexpr int Runs = 9;
constexpr int PopupRuns = 7;

// One paragraph holding a run of letters and digits only: no place to break.
QByteArray MakeUnbrokenNote(int size)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString run;
    run.reserve(size);
    for (int i = 0; i < size; ++i) run += QLatin1Char(digits[(i * 7) % 62]);
    return *WritePlainNoteStream({QStringLiteral("The key:"), run, QStringLiteral("Keep it safe.")});
}

// Paragraphs of ordinary words, the same size.
QByteArray MakeWordsNote(int size)
{
    const QString paragraph = QStringLiteral(
        "The meeting notes of the week go on in plain words about plans, people and places, long enough "
        "to wrap over a few lines of the box, with a date now and then and a name or two. ").repeated(3);
    QStringList lines;
    for (qsizetype done = 0; done < size; done += paragraph.size()) lines << paragraph;
    return *WritePlainNoteStream(lines);
}

const QByteArray& UnbrokenNote()
{
    static const QByteArray stream = MakeUnbrokenNote(NoteSize);
    return stream;
}
const QByteArray& WordsNote()
{
    static const QByteArray stream = MakeWordsNote(NoteSize);
    return stream;
}
const QByteArray& BigUnbrokenNote()
{
    static const QByteArray stream = MakeUnbrokenNote(BigNoteSize);
    return stream;
}
const QByteArray& BigWordsNote()
{
    static const QByteArray stream = MakeWordsNote(BigNoteSize);
    return stream;
}

using benchsupport::RunLog;
using Clock = std::chrono::steady_clock;

// Fills a text box of the entry editor's (or the popup's) size with the note
// before it shows, polished and not laid out yet, as the windows do, shows it, lays the note out to its last
// paragraph and lets the box paint.
double Open(QTextEdit& box, QSize size, const QByteArray& stream)
{
    const auto start = Clock::now();
    box.resize(size);
    box.ensurePolished();
    box.document()->setPageSize(QSizeF(0, 0)); // as the windows leave it before they show
    if (!ReadNoteStream(stream, *box.document())) std::fprintf(stderr, "the note did not read\n");
    box.show();
    QTextDocument* doc = box.document();
    benchmark::DoNotOptimize(doc->documentLayout()->blockBoundingRect(doc->lastBlock()));
    box.viewport()->repaint();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double OpenInEditor(const QByteArray& stream)
{
    TNoteEditor editor;
    return Open(editor, QSize(700, 300), stream);
}

double OpenInViewer(const QByteArray& stream)
{
    QTextBrowser viewer;
    viewer.setFrameShape(QFrame::NoFrame);
    viewer.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewer.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return Open(viewer, QSize(424, 200), stream);
}

void BM_OpenUnbrokenAndWordsInTurns(benchmark::State& state)
{
    UnbrokenNote();
    WordsNote();
    int run = 0;
    for (auto _ : state) {
        const bool unbrokenFirst = run++ % 2 == 0;
        const std::function<void()> unbroken = [] {
            RunLog::Instance().Add("note editor/unbroken", OpenInEditor(UnbrokenNote()));
            RunLog::Instance().Add("details viewer/unbroken", OpenInViewer(UnbrokenNote()));
        };
        const std::function<void()> words = [] {
            RunLog::Instance().Add("note editor/words", OpenInEditor(WordsNote()));
            RunLog::Instance().Add("details viewer/words", OpenInViewer(WordsNote()));
        };
        (unbrokenFirst ? unbroken : words)();
        (unbrokenFirst ? words : unbroken)();
    }
    state.counters["unbroken_bytes"] = double(UnbrokenNote().size());
    state.counters["words_bytes"] = double(WordsNote().size());
}
BENCHMARK(BM_OpenUnbrokenAndWordsInTurns)->Iterations(Runs)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long the GUI thread went without turning to its events: a timer that
// ticks every 10 ms keeps the longest gap between two of its ticks (the
// clock of the program stopped that long).
class Ticker
{
public:
    Ticker()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void Start()
    {
        m_longest = 0;
        m_last = Clock::now();
        m_timer.start();
    }
    double StopLongestMs()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick()
    {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

// Runs the event loop until `done` or the time is up.
void spinUntil(const std::function<bool()>& done, int limitMs)
{
    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && Clock::now() < limit) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Runs the event loop until the text box's layout has settled: its size
// unchanged for a while (a long note is laid out in steps after it shows).
void spinUntilLaidOut(QTextEdit& box)
{
    auto last = Clock::now();
    QMetaObject::Connection changed = QObject::connect(box.document()->documentLayout(),
                                                       &QAbstractTextDocumentLayout::documentSizeChanged,
                                                       [&last] { last = Clock::now(); });
    spinUntil([&] { return Clock::now() - last > std::chrono::milliseconds(300); }, 120000);
    QObject::disconnect(changed);
}

struct WindowRun
{
    double shownMs = 0;   // from the click to the note painted in the window
    double blockedMs = 0; // the longest the program did not answer, until the note was laid out
};

void addRun(const std::string& side, const WindowRun& run)
{
    RunLog::Instance().Add(side + "/shown", run.shownMs);
    RunLog::Instance().Add(side + "/blocked", run.blockedMs);
}

// The details popup as a grid row opens it: the note read, the popup sized
// to it and shown, its first paint of the note; then the event loop runs on
// until the note is laid out, and the popup closes.
WindowRun OpenInPopup(const QByteArray& stream)
{
    Ticker ticker;
    ticker.Start();
    const auto start = Clock::now();
    ShowNotePreview(stream, QPoint(100, 100), 600);
    QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
    if (!popup) {
        std::fprintf(stderr, "the popup did not open\n");
        return {};
    }
    spinUntil([&] { return !popup || !popup->NoteLoading(); }, 120000);
    if (!popup) return {};
    popup->repaint();
    popup->noteEdit->viewport()->repaint();
    QApplication::processEvents();
    WindowRun run;
    run.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    spinUntilLaidOut(*popup->noteEdit);
    run.blockedMs = ticker.StopLongestMs();
    if (popup->noteEdit->document()->isEmpty() != stream.isEmpty()) std::fprintf(stderr, "the popup shows no note\n");
    popup->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

// The yardstick outside our code: Qt's own viewer given the note's text as
// plain text, in the popup's size, shown and painted, and laid out as above;
// with `editable` the same box open for editing, as the editor's yardstick.
WindowRun OpenPlainInQtViewer(const QString& text, bool editable = false)
{
    Ticker ticker;
    ticker.Start();
    const auto start = Clock::now();
    QTextBrowser viewer;
    viewer.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    viewer.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewer.resize(600, 400);
    viewer.setReadOnly(!editable);
    viewer.setPlainText(text);
    viewer.show();
    viewer.viewport()->repaint();
    QApplication::processEvents();
    WindowRun run;
    run.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    spinUntilLaidOut(viewer);
    run.blockedMs = ticker.StopLongestMs();
    return run;
}

QString PlainText(const QByteArray& stream)
{
    QTextDocument doc;
    ReadNoteStream(stream, doc);
    return doc.toPlainText();
}

const QByteArray& OrdinaryNote()
{
    static const QByteArray stream = MakeWordsNote(2000);
    return stream;
}

// Every run opens each 20 MB note in the popup, the ordinary note in the
// popup and the words note's text in Qt's viewer, in an order that turns
// from run to run.
void BM_BigNotesInThePopupInTurns(benchmark::State& state)
{
    BigUnbrokenNote();
    BigWordsNote();
    static const QString plain = PlainText(BigWordsNote());
    const std::vector<std::function<void()>> sides = {
        [] { addRun("popup 20 MB words", OpenInPopup(BigWordsNote())); },
        [] { addRun("popup 20 MB unbroken", OpenInPopup(BigUnbrokenNote())); },
        [] { addRun("popup ordinary note", OpenInPopup(OrdinaryNote())); },
        [] { addRun("Qt viewer 20 MB words", OpenPlainInQtViewer(plain)); },
    };
    int run = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < sides.size(); ++i) sides[(size_t(run) + i) % sides.size()]();
        ++run;
    }
    state.counters["unbroken_bytes"] = double(BigUnbrokenNote().size());
    state.counters["words_bytes"] = double(BigWordsNote().size());
}
BENCHMARK(BM_BigNotesInThePopupInTurns)->Iterations(PopupRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the popup's wait for a 20 MB note goes: the note read into a
// document of its own on the window's thread and in a worker thread (as the
// popup reads it), in turns.
void BM_ReadBigNoteHereAndInAWorker(benchmark::State& state)
{
    BigWordsNote();
    const auto read = [] {
        QTextDocument doc;
        doc.setPageSize(QSizeF(0, 0));
        ReadNoteStream(BigWordsNote(), doc);
        benchmark::DoNotOptimize(doc.characterCount());
    };
    int run = 0;
    for (auto _ : state) {
        const std::function<void()> here = [&] {
            const auto start = Clock::now();
            read();
            RunLog::Instance().Add("read 20 MB words, window's thread",
                                   std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        const std::function<void()> worker = [&] {
            const auto start = Clock::now();
            QThread* thread = QThread::create(read);
            thread->start();
            thread->wait();
            delete thread;
            RunLog::Instance().Add("read 20 MB words, worker thread",
                                   std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        const bool hereFirst = run++ % 2 == 0;
        (hereFirst ? here : worker)();
        (hereFirst ? worker : here)();
    }
}
BENCHMARK(BM_ReadBigNoteHereAndInAWorker)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The entry editor window given the note as it opens an entry (its own
// loading of the note, before it shows), over the 20 MB words note and over
// the ordinary note, in turns: shown, painted, and its note editor laid out
// to the end while the event loop runs.
WindowRun OpenInEditorWindow(const QByteArray& stream)
{
    Ticker ticker;
    ticker.Start();
    const auto start = Clock::now();
    WindowRun run;
    {
        TAppointmentsFrm editor;
        editor.LoadNote(stream);
        editor.show();
        editor.repaint();
        editor.generalNoteEdit->viewport()->repaint();
        QApplication::processEvents();
        run.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (editor.generalNoteEdit->document()->isEmpty()) std::fprintf(stderr, "the editor shows no note\n");
        spinUntilLaidOut(*editor.generalNoteEdit);
        run.blockedMs = ticker.StopLongestMs();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

void BM_BigNoteInTheEditorInTurns(benchmark::State& state)
{
    BigWordsNote();
    BigUnbrokenNote();
    static const QString plain = PlainText(BigWordsNote());
    const std::vector<std::function<void()>> sides = {
        [] { addRun("editor 20 MB words", OpenInEditorWindow(BigWordsNote())); },
        [] { addRun("editor 20 MB unbroken", OpenInEditorWindow(BigUnbrokenNote())); },
        [] { addRun("editor ordinary note", OpenInEditorWindow(OrdinaryNote())); },
        [] { addRun("Qt editor 20 MB words", OpenPlainInQtViewer(plain, true)); },
    };
    int run = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < sides.size(); ++i) sides[(size_t(run) + i) % sides.size()]();
        ++run;
    }
}
BENCHMARK(BM_BigNoteInTheEditorInTurns)->Iterations(PopupRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The comparisons that ran (a filter may leave some out), timed in ms.
    std::vector<std::pair<std::string, std::string>> ran;
    for (const char* where : {"note editor", "details viewer"})
        if (RunLog::Instance().Median(std::string(where) + "/unbroken") > 0)
            ran.emplace_back(std::string(where) + "/unbroken", std::string(where) + "/words");
    for (const char* measure : {"/shown", "/blocked"}) {
        const auto pair = [&](const char* side, const char* yardstick) {
            if (RunLog::Instance().Median(side + std::string(measure)) > 0)
                ran.emplace_back(side + std::string(measure), yardstick + std::string(measure));
        };
        pair("popup 20 MB words", "popup ordinary note");
        pair("popup 20 MB words", "Qt viewer 20 MB words");
        pair("popup 20 MB unbroken", "Qt viewer 20 MB words");
        pair("editor 20 MB words", "editor ordinary note");
        pair("editor 20 MB unbroken", "editor ordinary note");
        pair("editor 20 MB words", "Qt editor 20 MB words");
    }
    if (RunLog::Instance().Median("read 20 MB words, worker thread") > 0)
        ran.emplace_back("read 20 MB words, worker thread", "read 20 MB words, window's thread");
    if (!ran.empty()) RunLog::Instance().Report(ran, "ms", 1.0);
    std::printf("shown: from the click to the note painted; blocked: the longest the program's clock stood still "
                "until the note was laid out\n");
    return 0;
}
