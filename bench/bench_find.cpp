// The Find window over calendars of 10,000, 100,000 and 300,000 entries (one
// in ten recurring, some of those with deleted and changed occurrences, a
// third with a note of a few paragraphs), searching titles and notes for a
// word that no entry holds (0 hits) and for one that a quarter of the entries
// hold, half of them in the title and half only in the note (25% hits).
//
//  - BM_FindWindow: what the user waits for. The program itself (the
//    morvanta binary) started as a user starts it over the calendar, on an X
//    display of the benchmark's own (Xvfb with openbox); its Find window
//    opened from the File menu and the word typed, from outside with the
//    keyboard (xdotool), untimed; then Enter (Find) pressed and timed until
//    the window has painted the hits' count and list (the program writes
//    "find results painted" on stderr right after that paint when
//    MORVANTA_TEST_MARKS lists it). The window is closed and opened again
//    for the next run, as a user comes back to it.
//  - beside it, the yardstick: one SQLite statement with Title LIKE '%word%'
//    over the same rows (a copy of the file: the program holds its own), and
//    for each row whose title does not match its note read through the
//    raw-text reader and searched, in this process.
// Every run takes both sides, the first of them turning from run to run; the
// table printed at the end gives the first run and the median of each and
// their ratio.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

const QString HitWord = QStringLiteral("invoice");
const QString MissWord = QStringLiteral("zebra");
const QByteArray PaintedMark = "find results painted";

std::unique_ptr<QTemporaryDir> workDir;

const char* const Words[] = {"meeting", "project", "budget", "review", "planning", "customer", "report",
                             "schedule", "contract", "quarter", "summary", "team", "follow-up", "agenda"};

// Note streams of a few paragraphs; with `hit` the hit word is in the last one.
QByteArray noteBytes(QRandomGenerator& random, bool hit)
{
    QString text;
    const int paragraphs = 2 + int(random.bounded(4));
    for (int p = 0; p < paragraphs; ++p) {
        if (p > 0) text += u'\n';
        const int words = 20 + int(random.bounded(60));
        for (int w = 0; w < words; ++w) {
            if (w > 0) text += u' ';
            text += QString::fromLatin1(Words[random.bounded(int(std::size(Words)))]);
        }
    }
    if (hit) text += QStringLiteral(" (see the ") + HitWord + QStringLiteral(" of March)");
    QTextDocument document;
    document.setPlainText(text);
    return WriteNoteStream(document);
}

// Fills the calendar a first run of the program made.
void writeCalendarFile(const QString& path, int rows)
{
    Database db = Database::Open(path);
    QRandomGenerator random(39);
    // A few dozen notes of each kind, used over and over: writing a document
    // for every row would take longer than all the searching.
    std::vector<QByteArray> plainNotes, hitNotes;
    for (int i = 0; i < 48; ++i) {
        plainNotes.push_back(noteBytes(random, false));
        hitNotes.push_back(noteBytes(random, true));
    }
    Transaction transaction(db);
    Query insert = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, Repeat, Per_Type, Repeat_Count, Count_Val, Completion, "
        "HasException, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    Query exception = db.Prepare(QStringLiteral(
        "INSERT INTO Calendar (OwnerID, Type, RecurrenceIndex, Repeat, Title, B_Date, End_Date) "
        "VALUES (?1, ?2, ?3, '11', ?4, ?5, ?6)"));
    for (int i = 0; i < rows; ++i) {
        // Of every eight rows: one holds the word in its title, one in its
        // note only; two more have a note without it.
        const int kind = i % 8;
        const bool recurring = i % 10 == 3 || i % 10 == 4; // some of them hits
        const TDateTime start = TDateTime::FromDate(2018, 1, 1)
                                    .AddDays(random.bounded(2500))
                                    .AddMs(qint64(16 + random.bounded(20)) * 30 * TDateTime::MsPerMinute);
        QString title = QStringLiteral("Entry %1: %2 %3").arg(i).arg(QString::fromLatin1(Words[i % 14]),
                                                                     QString::fromLatin1(Words[(i / 14) % 14]));
        if (kind == 0) title += QStringLiteral(" about the ") + HitWord;
        insert.Bind(1, title);
        insert.Bind(2, start).Bind(3, start.AddMs(TDateTime::MsPerHour));
        insert.Bind(4, recurring ? QStringLiteral("11") : QStringLiteral("0"));
        insert.Bind(5, recurring ? QStringLiteral("1") : QStringLiteral("0"));
        insert.Bind(6, recurring ? 10 : 0).Bind(7, recurring ? 1 : 0);
        insert.Bind(8, 0);
        const bool withExceptions = recurring && i % 40 < 10;
        insert.Bind(9, withExceptions ? QStringLiteral("Y") : QStringLiteral("N"));
        if (kind == 1)
            insert.Bind(10, hitNotes[random.bounded(int(hitNotes.size()))]);
        else if (kind == 2 || kind == 5)
            insert.Bind(10, plainNotes[random.bounded(int(plainNotes.size()))]);
        else
            insert.Bind(10, nullptr);
        insert.Exec();
        if (!withExceptions) continue;
        const qint64 owner = db.LastInsertId();
        for (int e = 0; e < 2; ++e) {
            exception.Bind(1, owner).Bind(2, e == 0 ? QStringLiteral("3") : QStringLiteral("4")).Bind(3, e);
            exception.Bind(4, title).Bind(5, start.AddDays(e)).Bind(6, start.AddDays(e).AddMs(TDateTime::MsPerHour));
            exception.Exec();
        }
    }
    transaction.Commit();
}

// One calendar: the program folder of its own (seeded by a first run, its
// calendar then filled), and the copy the yardstick reads.
struct Calendar
{
    QString root;
    Database copy;
};

// Emptied before main returns: the files' locks must go while the lock
// registry they need still exists.
std::map<int, std::unique_ptr<Calendar>> calendars;

Calendar* calendarOf(int rows)
{
    auto& slot = calendars[rows];
    if (slot) return slot.get();
    if (!workDir) workDir = std::make_unique<QTemporaryDir>();
    auto calendar = std::make_unique<Calendar>();
    calendar->root = workDir->filePath(QStringLiteral("calendar-%1").arg(rows));
    benchprogram::UseFolders(calendar->root);
    if (!benchprogram::FirstRun()) return nullptr;
    const QString path = benchprogram::HomePath() + "/calendar.mrv";
    WriteInChild([&] { writeCalendarFile(path, rows); });
    const QString copy = calendar->root + "/copy.mrv";
    if (!QFile::copy(path, copy)) return nullptr;
    calendar->copy = Database::Open(copy);
    slot = std::move(calendar);
    return slot.get();
}

std::string sideName(const char* side, const benchmark::State& state)
{
    return std::string(side) + "/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)) + "%";
}

const QString& wordFor(const benchmark::State& state) { return state.range(1) == 0 ? MissWord : HitWord; }

// The yardstick: the titles matched by SQLite, the notes of the others read
// and searched here. Seconds.
double bareLikeAndNotes(Database& db, const QString& word, int& hits)
{
    QElapsedTimer clock;
    clock.start();
    hits = 0;
    Query rows = db.Prepare(QStringLiteral("SELECT Title LIKE ?1, Description FROM Calendar"));
    rows.Bind(1, QStringLiteral("%") + word + QStringLiteral("%"));
    QString text;
    while (rows.Next()) {
        if (rows.Int64At(0) != 0) {
            ++hits;
            continue;
        }
        const QByteArrayView note = rows.TextAt(1);
        if (!note.isEmpty() && ReadNoteStreamRawText(QByteArray::fromRawData(note.data(), note.size()), text) &&
            text.contains(word, Qt::CaseInsensitive))
            ++hits;
    }
    return clock.nsecsElapsed() / 1e9;
}

using benchprogram::ProgramOnDisplay;

void BM_FindWindow(benchmark::State& state)
{
    Calendar* calendar = calendarOf(int(state.range(0)));
    if (!calendar) {
        state.SkipWithError("the program did not start");
        return;
    }
    benchprogram::UseFolders(calendar->root);
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    QProcessEnvironment added;
    added.insert(QStringLiteral("MORVANTA_TEST_MARKS"), QString::fromLatin1(PaintedMark));
    // A message box is answered at once (and written down) instead of waiting.
    added.insert(QStringLiteral("MORVANTA_TEST_MESSAGE_LOG"), calendar->root + "/messages.log");
    ProgramOnDisplay program(session, QStringLiteral(MORVANTA_BENCH_BINARY), added);
    const QString word = wordFor(state);
    int hits = 0;
    bool typed = false;
    RunInTurns(state, {{sideName("Find window, Enter to the hits painted", state),
                        [&] {
                            const double seconds = benchprogram::TimeFindWindow(program, session, word, !typed, PaintedMark);
                            typed = true;
                            return seconds;
                        }},
                       {sideName("bare LIKE + notes", state),
                        [&] { return bareLikeAndNotes(calendar->copy, word, hits); }}});
    state.counters["hits"] = hits;
}

BENCHMARK(BM_FindWindow)
    ->ArgsProduct({{10'000, 100'000, 300'000}, {0, 25}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The program's windows go to an X display of their own; this process shows none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* rows : {"10000", "100000", "300000"})
        for (const char* hits : {"0%", "25%"}) {
            const std::string size = std::string("/") + rows + "/" + hits;
            pairs.emplace_back("Find window, Enter to the hits painted" + size, "bare LIKE + notes" + size);
        }
    RunLog::Instance().Report(pairs);
    calendars.clear();
    workDir.reset();
    return 0;
}
