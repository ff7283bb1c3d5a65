// The find dialog over calendars of 10,000, 100,000 and 300,000 entries (one
// in ten recurring, some of those with deleted and changed occurrences, a
// third with a note of a few paragraphs), searching titles and notes for a
// word that no entry holds (0 hits) and for one that a quarter of the entries
// hold, half of them in the title and half only in the note (25% hits).
//
//  - BM_FindDialog: the dialog's Find, from the click to the filled list
//    (with the check of every recurring hit against the storage), the dialog
//    shown on the offscreen screen.
//  - BM_BareLikeAndNotes: the yardstick, one SQLite statement with
//    Title LIKE '%word%' over the same rows, and for each row whose title does
//    not match its note read through the raw-text reader and searched.
// The runs of the two take turns (random interleaving); the table printed at
// the end gives the first run and the median of each and their ratio.
#include "BenchSupport.h"
#include "app/settings/DialogSettings.h"
#include "entries/FindForm.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/schema/CalendarSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

const QString HitWord = QStringLiteral("invoice");
const QString MissWord = QStringLiteral("zebra");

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

void writeCalendarFile(const QString& path, int rows)
{
    Database db = Database::Create(path);
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        db.Exec(statement);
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

// One calendar: its file, open, loaded into a storage, with a find dialog over it.
struct Calendar
{
    Database db;
    TSchedulerStorage storage;
    TSearchSettings search;
    TFindFrm* dialog = nullptr;
};

// Emptied before main returns: the files' locks and the dialogs must go while
// the lock registry and the application they need still exist.
std::map<int, std::unique_ptr<Calendar>> calendars;

Calendar& calendarOf(int rows)
{
    auto& slot = calendars[rows];
    if (slot) return *slot;
    if (!workDir) workDir = std::make_unique<QTemporaryDir>();
    const QString path = workDir->filePath(QStringLiteral("calendar-%1.mrv").arg(rows));
    WriteInChild([&] { writeCalendarFile(path, rows); });
    slot = std::make_unique<Calendar>();
    slot->db = Database::Open(path);
    if (!LoadEntriesIntoStorage(slot->db, slot->storage).SkippedRowIds.isEmpty()) {
        std::fprintf(stderr, "rows were skipped\n");
        std::exit(1);
    }
    return *slot;
}

std::string sideName(const char* side, const benchmark::State& state)
{
    return std::string(side) + "/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)) + "%";
}

const QString& wordFor(const benchmark::State& state) { return state.range(1) == 0 ? MissWord : HitWord; }

void BM_FindDialog(benchmark::State& state)
{
    Calendar& calendar = calendarOf(int(state.range(0)));
    SetEntryStorage(&calendar.storage);
    auto* dialog = new TFindFrm(calendar.search, true);
    dialog->Connection = &calendar.db;
    dialog->show();
    dialog->findTextCombo->setEditText(wordFor(state));
    QApplication::processEvents();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        dialog->findEntries();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        RunLog::Instance().Add(sideName("find dialog", state), seconds);
    }
    state.counters["hits"] = dialog->ResultCount();
    delete dialog;
    SetEntryStorage(nullptr);
}

void BM_BareLikeAndNotes(benchmark::State& state)
{
    Calendar& calendar = calendarOf(int(state.range(0)));
    const QString& word = wordFor(state);
    int hits = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        hits = 0;
        Query rows = calendar.db.Prepare(QStringLiteral("SELECT Title LIKE ?1, Description FROM Calendar"));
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
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        RunLog::Instance().Add(sideName("bare LIKE + notes", state), seconds);
    }
    state.counters["hits"] = hits;
}

#define CASES ArgsProduct({{10'000, 100'000, 300'000}, {0, 25}})
BENCHMARK(BM_FindDialog)->CASES->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLikeAndNotes)->CASES->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The dialog saves its history in the settings: kept in a folder of the run's own.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    QApplication app(argc, argv);
    if (!RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* rows : {"10000", "100000", "300000"})
        for (const char* hits : {"0%", "25%"}) {
            const std::string size = std::string("/") + rows + "/" + hits;
            pairs.emplace_back("find dialog" + size, "bare LIKE + notes" + size);
        }
    RunLog::Instance().Report(pairs);
    calendars.clear();
    workDir.reset();
    return 0;
}
