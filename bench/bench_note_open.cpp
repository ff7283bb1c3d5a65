// Opening a note with a long run of text without a break (a pasted hash, a
// base64 block) against opening a note of the same size in ordinary words:
// the stored stream read into the note editor and into the details popup's
// viewer, laid out to its end and shown. Both notes are 1 MB; every run
// opens each of them in turns (the order alternating from run to run).
// Target: the unbroken note at most 2 times the ordinary one.
// Then the details popup as a grid row opens it, sized to its note and
// shown, over 20 MB notes of both kinds: each opens within a few seconds.
//
//   bench_note_open
// prints, for the editor, the viewer and the popup, each side's first run
// and median and the ratio of the medians.
#include "BenchSupport.h"
#include "entries/RecordPreviewForm.h"
#include "platform/notes/NoteStream.h"
#include "richtext/NoteEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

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

// The details popup as a grid row opens it: the note read, the popup sized
// to it and shown, and its first paint; then closed.
double OpenInPopup(const QByteArray& stream)
{
    const auto start = Clock::now();
    ShowNotePreview(stream, QPoint(100, 100), 600);
    if (!RecordPreviewFrm) {
        std::fprintf(stderr, "the popup did not open\n");
        return 0;
    }
    RecordPreviewFrm->repaint();
    RecordPreviewFrm->noteEdit->viewport()->repaint();
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    RecordPreviewFrm->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

void BM_OpenBigNotesInThePopupInTurns(benchmark::State& state)
{
    BigUnbrokenNote();
    BigWordsNote();
    int run = 0;
    for (auto _ : state) {
        const bool unbrokenFirst = run++ % 2 == 0;
        const std::function<void()> unbroken = [] {
            RunLog::Instance().Add("details popup, 20 MB/unbroken", OpenInPopup(BigUnbrokenNote()));
        };
        const std::function<void()> words = [] {
            RunLog::Instance().Add("details popup, 20 MB/words", OpenInPopup(BigWordsNote()));
        };
        (unbrokenFirst ? unbroken : words)();
        (unbrokenFirst ? words : unbroken)();
    }
    state.counters["unbroken_bytes"] = double(BigUnbrokenNote().size());
    state.counters["words_bytes"] = double(BigWordsNote().size());
}
BENCHMARK(BM_OpenBigNotesInThePopupInTurns)->Iterations(PopupRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    for (const char* where : {"note editor", "details viewer", "details popup, 20 MB"})
        if (RunLog::Instance().Median(std::string(where) + "/unbroken") > 0)
            ran.emplace_back(std::string(where) + "/unbroken", std::string(where) + "/words");
    if (!ran.empty()) RunLog::Instance().Report(ran, "ms", 1.0);
    return 0;
}
