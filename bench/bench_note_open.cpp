// Opening a note with a long run of text without a break (a pasted hash, a
// base64 block) against opening a note of the same size in ordinary words,
// and opening a 20 MB note, in the windows a user opens it in: the details
// popup (the grid row's Info cell, Enter) and the entry editor (Ctrl+Enter).
//
// BM_NoteWindowsInTurns is what the user waits for. The program itself (the
// morvanta binary) started as a user starts it, on an X display of the
// benchmark's own (Xvfb with openbox), over a calendar whose entries of
// today (the rows the grid shows at start) hold the notes: 20 MB of words,
// 20 MB without a break, 1 MB of each, and an ordinary note of a few lines.
// The row is chosen from outside with the keyboard (xdotool), untimed; then
// the key is pressed and timed until the window has painted the note (the
// program writes "note preview painted" or "entry editor note painted" on
// stderr right after that paint when MORVANTA_TEST_MARKS lists it); the
// window is closed again (Esc), untimed. Beside it, the yardstick outside our
// code: Qt's own text viewer (and the same box open for editing) in a program
// of its own on the same display, given the 20 MB words note's text as plain
// text when Enter is pressed in its window, timed the same way. Each run
// takes every side once, the first of them turning from run to run.
// Targets: the unbroken note at most 2 times the words note of the same
// size; the popup's 20 MB note shown within 1 s.
//
// In-process component figures (what the window figures cannot show):
// "blocked", the longest the window's thread went without turning to its
// events (a 10 ms timer's longest gap) until the note was laid out, for the
// popup and the editor over the 20 MB notes beside Qt's viewer; and where
// the popup's wait goes: the 20 MB note read on the window's thread and in a
// worker thread, in turns.
//
//   bench_note_open
// prints each side's first run and median and the ratio of the medians.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "entries/AppointmentsForm.h"
#include "entries/RecordPreviewForm.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/TestMarks.h"
#include "richtext/NoteEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QProcessEnvironment>
#include <QTemporaryDir>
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
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int NoteSize = 1000 * 1000;
constexpr int BigNoteSize = 20 * 1000 * 1000;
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

// Only "blocked": the time until the note is shown is the window figures' part.
void addRun(const std::string& side, const WindowRun& run) { RunLog::Instance().Add(side + "/blocked", run.blockedMs); }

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
        [] { addRun("in-process: popup 20 MB words", OpenInPopup(BigWordsNote())); },
        [] { addRun("in-process: popup 20 MB unbroken", OpenInPopup(BigUnbrokenNote())); },
        [] { addRun("in-process: popup ordinary note", OpenInPopup(OrdinaryNote())); },
        [] { addRun("in-process: Qt viewer 20 MB words", OpenPlainInQtViewer(plain)); },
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
            RunLog::Instance().Add("in-process: read 20 MB words, window's thread",
                                   std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        const std::function<void()> worker = [&] {
            const auto start = Clock::now();
            QThread* thread = QThread::create(read);
            thread->start();
            thread->wait();
            delete thread;
            RunLog::Instance().Add("in-process: read 20 MB words, worker thread",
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
        [] { addRun("in-process: editor 20 MB words", OpenInEditorWindow(BigWordsNote())); },
        [] { addRun("in-process: editor 20 MB unbroken", OpenInEditorWindow(BigUnbrokenNote())); },
        [] { addRun("in-process: editor ordinary note", OpenInEditorWindow(OrdinaryNote())); },
        [] { addRun("in-process: Qt editor 20 MB words", OpenPlainInQtViewer(plain, true)); },
    };
    int run = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < sides.size(); ++i) sides[(size_t(run) + i) % sides.size()]();
        ++run;
    }
}
BENCHMARK(BM_BigNoteInTheEditorInTurns)->Iterations(PopupRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The windows of the program itself -------------------------------------------

// Set in the environment of the yardstick's program: the file of the text it shows.
constexpr const char* ViewerTextVariable = "MORVANTA_BENCH_NOTE_VIEWER_TEXT";
const QByteArray PopupMark = "note preview painted", EditorMark = "entry editor note painted",
                 ViewerMark = "yardstick text painted";
const QByteArray ViewerTitle = "Yardstick";

// The entries of today, in the order the grid lists them (by their start).
struct NoteEntry
{
    const char* title;
    const QByteArray& (*stream)();
};
const NoteEntry Entries[] = {
    {"Words note 20 MB", BigWordsNote},     {"Unbroken note 20 MB", BigUnbrokenNote},
    {"Ordinary note", OrdinaryNote},        {"Words note 1 MB", WordsNote},
    {"Unbroken note 1 MB", UnbrokenNote},
};

std::unique_ptr<QTemporaryDir> workDir;

// The program folder seeded by a first run, its calendar then given the
// entries; the words note's text in a file for the yardstick.
bool prepareProgram()
{
    workDir = std::make_unique<QTemporaryDir>();
    benchprogram::UseFolders(workDir->path());
    if (!benchprogram::FirstRun()) return false;
    Database db = Database::Open(benchprogram::HomePath() + "/calendar.mrv");
    Query insert = db.Prepare(
        QStringLiteral("INSERT INTO Calendar (Title, B_Date, End_Date, Description) VALUES (?1, ?2, ?3, ?4)"));
    Transaction t(db);
    int hour = 9;
    for (const NoteEntry& entry : Entries) {
        const QDateTime start(QDate::currentDate(), QTime(hour++, 0));
        insert.Bind(1, QString::fromLatin1(entry.title))
            .Bind(2, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .Bind(3, start.addSecs(1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .Bind(4, entry.stream())
            .Exec();
    }
    t.Commit();
    QFile text(workDir->filePath(QStringLiteral("words.txt")));
    return text.open(QIODevice::WriteOnly) && text.write(PlainText(BigWordsNote()).toUtf8()) > 0;
}

using benchprogram::ProgramOnDisplay;

// Brings the window to the front; asked again when the window manager was
// still busy with the window closed before.
bool activate(qint64 pid, const QByteArray& title)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (ProgramOnDisplay::Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                                       "^" + QString::fromUtf8(title) + "$", "windowactivate", "--sync"}))
            return true;
        QThread::msleep(500);
    }
    return false;
}

// Times `keys` (pressed in the window `title`) until the program writes
// `mark`; then closes the window `closing` with Esc, untimed. Seconds.
double timeKeysToMark(ProgramOnDisplay& program, const benchprogram::X11Session& session, const QByteArray& title,
                      const QStringList& choose, const QString& key, const QByteArray& mark,
                      const QByteArray& closing)
{
    const qint64 pid = program.Pid();
    const auto fail = [](const char* what, const QByteArray& window) {
        std::fprintf(stderr, "the note through the window (%s): %s\n", window.constData(), what);
        return -1.0;
    };
    if (!pid || !activate(pid, title)) return fail("not brought to the front", title);
    QThread::msleep(200);
    if (!choose.isEmpty() && !ProgramOnDisplay::Keys(choose)) return fail("the row was not chosen", title);
    QThread::msleep(200);
    const int windows = session.ShownCount(pid);
    const int marks = program.SaidCount(mark);
    const double seconds = program.TimeUntil([&] { ProgramOnDisplay::Keys({key}); },
                                             [&] { return program.SaidCount(mark) > marks; }, 120000);
    if (seconds < 0) return fail("no note painted", closing);
    // The window closes on Esc once it has the keyboard.
    for (int attempt = 0; attempt < 3 && session.ShownCount(pid) > windows; ++attempt) {
        if (const unsigned long w = session.Find(pid, closing))
            ProgramOnDisplay::Xdotool({"windowactivate", "--sync", QString::number(w), "key", "Escape"});
        program.WaitUntil([&] { return session.ShownCount(pid) <= windows; }, 10000);
    }
    if (session.ShownCount(pid) > windows) return fail("did not close", closing);
    return seconds;
}

// The row of entry `index` chosen in the main window's grid: the first row
// (the one that adds an entry) and then down.
QStringList rowKeys(int index)
{
    QStringList keys{"ctrl+Home"};
    for (int i = 0; i <= index; ++i) keys << "Down";
    return keys;
}

double popupOf(ProgramOnDisplay& program, const benchprogram::X11Session& session, int index)
{
    // The Info cell is the last column; Enter there opens the popup.
    return timeKeysToMark(program, session, "Morvanta", rowKeys(index) << "End", "Return", PopupMark, "Details");
}

double editorOf(ProgramOnDisplay& program, const benchprogram::X11Session& session, int index)
{
    return timeKeysToMark(program, session, "Morvanta", rowKeys(index), "ctrl+Return", EditorMark,
                          QByteArray(Entries[index].title) + " - Morvanta");
}

// The yardstick's program: a small window that, on Enter, shows the text in
// Qt's own viewer, 600 x 400, or on Ctrl+Enter the same box open for
// editing; Esc in either window closes the text.
class ViewerYardstick : public QWidget
{
public:
    explicit ViewerYardstick(QString text) : m_text(std::move(text))
    {
        setWindowTitle(QString::fromLatin1(ViewerTitle));
        setFocusPolicy(Qt::StrongFocus);
        resize(300, 100);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return) {
            delete m_viewer;
            m_viewer = new QTextBrowser;
            m_viewer->setWindowTitle(QStringLiteral("Yardstick text"));
            m_viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m_viewer->resize(600, 400);
            m_viewer->setReadOnly(!(event->modifiers() & Qt::ControlModifier));
            m_viewer->setPlainText(m_text);
            testmarks::AfterNextPaint(m_viewer->viewport(), ViewerMark.constData());
            m_viewer->installEventFilter(this);
            m_viewer->show();
        } else if (event->key() == Qt::Key_Escape) {
            delete m_viewer;
            m_viewer = nullptr;
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewer && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_viewer->deleteLater();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            delete m_viewer;
            m_viewer = nullptr;
        }
        return QWidget::event(event);
    }

private:
    QString m_text;
    QPointer<QTextBrowser> m_viewer;
};

int viewerMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFile file(qEnvironmentVariable(ViewerTextVariable));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    ViewerYardstick window(QString::fromUtf8(file.readAll()));
    window.show();
    return app.exec();
}

// The yardstick's wait: Enter (Ctrl+Enter: for editing) in its window until the text is painted.
double viewerOnce(ProgramOnDisplay& viewer, const benchprogram::X11Session& session, bool editable)
{
    return timeKeysToMark(viewer, session, ViewerTitle, {}, editable ? "ctrl+Return" : "Return", ViewerMark,
                          "Yardstick text");
}

void BM_NoteWindowsInTurns(benchmark::State& state)
{
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    QProcessEnvironment added;
    added.insert(QStringLiteral("MORVANTA_TEST_MARKS"), QString::fromLatin1(PopupMark + "," + EditorMark));
    // A message box is answered at once (and written down) instead of waiting.
    added.insert(QStringLiteral("MORVANTA_TEST_MESSAGE_LOG"), workDir->filePath(QStringLiteral("messages.log")));
    ProgramOnDisplay program(session, QStringLiteral(MORVANTA_BENCH_BINARY), added);
    QProcessEnvironment viewerAdded;
    viewerAdded.insert(QStringLiteral("MORVANTA_TEST_MARKS"), QString::fromLatin1(ViewerMark));
    viewerAdded.insert(QString::fromLatin1(ViewerTextVariable), workDir->filePath(QStringLiteral("words.txt")));
    ProgramOnDisplay viewer(session, QCoreApplication::applicationFilePath(), viewerAdded);
    if (!program.WaitShown("Morvanta", 120000) || !viewer.WaitShown(ViewerTitle)) {
        state.SkipWithError("a program did not show its window");
        return;
    }
    // The tip of the day comes up after the main window, over it; the user
    // closes it first (the entry commands wait while it is up).
    if (const unsigned long tip = program.WaitShown("Tip of the day", 20000)) {
        ProgramOnDisplay::Xdotool({"windowactivate", "--sync", QString::number(tip), "key", "Escape"});
        program.WaitUntil([&] { return !session.Shown(program.Pid(), "Tip of the day"); }, 20000);
    }
    QThread::msleep(1000); // the desktop calendar comes up after the main window
    std::vector<benchsupport::Side> sides;
    for (int i = 0; i < int(std::size(Entries)); ++i) {
        sides.push_back({std::string("popup, Enter to the note painted/") + Entries[i].title,
                         [&, i] { return popupOf(program, session, i); }});
        sides.push_back({std::string("editor, Ctrl+Enter to the note painted/") + Entries[i].title,
                         [&, i] { return editorOf(program, session, i); }});
    }
    sides.push_back({"Qt viewer (own program), Enter to the text painted/20 MB words",
                     [&] { return viewerOnce(viewer, session, false); }});
    sides.push_back({"Qt editor (own program), Enter to the text painted/20 MB words",
                     [&] { return viewerOnce(viewer, session, true); }});
    benchsupport::RunInTurns(state, sides);
}
BENCHMARK(BM_NoteWindowsInTurns)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ViewerTextVariable)) return viewerMain(argc, argv);
    // The program's windows go to an X display of their own; this process shows none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The comparisons that ran (a filter may leave some out), timed in ms.
    std::vector<std::pair<std::string, std::string>> ran;
    const auto pair = [&](const std::string& side, const std::string& yardstick) {
        if (RunLog::Instance().Median(side) > 0) ran.emplace_back(side, yardstick);
    };
    for (const char* window : {"popup, Enter to the note painted/", "editor, Ctrl+Enter to the note painted/"}) {
        const std::string w = window;
        pair(w + "Unbroken note 1 MB", w + "Words note 1 MB");
        pair(w + "Unbroken note 20 MB", w + "Words note 20 MB");
        pair(w + "Words note 20 MB", w + "Ordinary note");
    }
    pair("popup, Enter to the note painted/Words note 20 MB",
         "Qt viewer (own program), Enter to the text painted/20 MB words");
    pair("popup, Enter to the note painted/Unbroken note 20 MB",
         "Qt viewer (own program), Enter to the text painted/20 MB words");
    pair("editor, Ctrl+Enter to the note painted/Words note 20 MB",
         "Qt editor (own program), Enter to the text painted/20 MB words");
    pair("editor, Ctrl+Enter to the note painted/Unbroken note 20 MB",
         "Qt editor (own program), Enter to the text painted/20 MB words");
    if (!ran.empty()) RunLog::Instance().Report(ran);
    std::vector<std::pair<std::string, std::string>> parts;
    const auto part = [&](const std::string& side, const std::string& yardstick) {
        if (RunLog::Instance().Median(side) > 0) parts.emplace_back(side, yardstick);
    };
    part("in-process: popup 20 MB words/blocked", "in-process: popup ordinary note/blocked");
    part("in-process: popup 20 MB words/blocked", "in-process: Qt viewer 20 MB words/blocked");
    part("in-process: popup 20 MB unbroken/blocked", "in-process: Qt viewer 20 MB words/blocked");
    part("in-process: editor 20 MB words/blocked", "in-process: editor ordinary note/blocked");
    part("in-process: editor 20 MB unbroken/blocked", "in-process: editor ordinary note/blocked");
    part("in-process: editor 20 MB words/blocked", "in-process: Qt editor 20 MB words/blocked");
    part("in-process: read 20 MB words, worker thread", "in-process: read 20 MB words, window's thread");
    if (!parts.empty()) {
        std::printf("\nIn-process component figures:\n");
        RunLog::Instance().Report(parts, "ms", 1.0);
    }
    std::printf("Windows: from the key to the note painted, in the program itself. blocked: the longest the "
                "window's thread stood still until the note was laid out, in this process\n");
    workDir.reset();
    return 0;
}
