// The start of the program on a damaged calendar as the user waits for it,
// against "sqlite3 <file> 'PRAGMA integrity_check'" on the same file:
//  - the calendar is 1, 16 or 64 MB: entries whose notes run onto an overflow
//    page each, and one entry whose note runs over half the file; every
//    entry's overflow page number was then pointed at the first page of that
//    long note (the damage that had the start read the long chain once per
//    entry), and a leaf page of the entries was overwritten;
//  - start: the program itself (the morvanta binary) started as a user starts
//    it, on an X display of the benchmark's own (Xvfb with openbox), until
//    its main window is shown, mapped and viewable (the file is checked,
//    found damaged, opened read-only and its entries read from its pages;
//    the message saying so is answered at once and written down), the
//    program ended again untimed;
//  - the yardstick: the sqlite3 shell checking the whole file, a process of
//    its own every time.
// Every iteration runs all six sides, each iteration starting with the next.
//
//   bench_damaged_start
// prints each side's first run and median and the ratio of the medians.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "platform/database/Database.h"
#include "store/schema/CalendarSchema.h"
#include "support/LeafCells.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using benchsupport::RunLog;
using Clock = std::chrono::steady_clock;
constexpr int Runs = 5;
constexpr int Sizes[] = {1, 16, 64}; // MB

std::unique_ptr<QTemporaryDir> workDir;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The damaged calendar of about `megabytes` MB, written once.
QString damagedCalendar(int megabytes)
{
    const QString path = workDir->filePath(QStringLiteral("damaged-%1.mrv").arg(megabytes));
    if (QFile::exists(path)) return path;
    constexpr qint64 PageSize = 4096;
    const qint64 bytes = qint64(megabytes) << 20;
    {
        Database db = Database::Create(path);
        for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
            db.Exec(statement);
        Transaction t(db);
        Query insert = db.Prepare("INSERT INTO Calendar (Title, B_Date, End_Date, Description) VALUES (?, ?, ?, ?)");
        insert.Bind(1, QStringLiteral("The long note")).Bind(2, QStringLiteral("2024-01-01 10:00:00.000"));
        insert.Bind(3, QStringLiteral("2024-01-01 11:00:00.000")).Bind(4, QByteArray(bytes / 2, 'L')).Exec();
        // A note of 4,200 bytes keeps some 500 on the leaf and runs onto one overflow page.
        const int entries = int(bytes / 2 / 4600);
        for (int i = 0; i < entries; ++i) {
            insert.Bind(1, QStringLiteral("Entry %1").arg(i));
            insert.Bind(2, QStringLiteral("2024-%1-%2 09:00:00.000").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            insert.Bind(3, QStringLiteral("2024-%1-%2 10:00:00.000").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            insert.Bind(4, QByteArray(4200, char('a' + i % 26))).Exec();
        }
        t.Commit();
    }
    QList<qint64> leaves;
    {
        Database db = Database::Open(path, {.readOnly = true});
        Query q = db.Prepare("SELECT pageno FROM dbstat WHERE name = 'Calendar' AND pagetype = 'leaf' ORDER BY path");
        while (q.Next()) leaves << q.Int64At(0);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) std::exit(1);
    QByteArray b = file.readAll();
    // Every cell's first overflow page number pointed at the long note's first page.
    const QMap<qint64, leafcells::TLeafCell> cells = leafcells::CellsOf(b, leaves, PageSize);
    const quint32 longChain = leafcells::BigEndianAt(b, cells[1].overflowAt);
    int pointers = 0;
    for (auto c = cells.begin(); c != cells.end(); ++c)
        if (c.key() != 1 && c->overflowAt >= 0) leafcells::SetBigEndian(b, c->overflowAt, longChain), ++pointers;
    // Ordinary damage: a leaf in the middle overwritten.
    const qint64 leaf = leaves[leaves.size() / 2];
    b.replace((leaf - 1) * PageSize, PageSize, QByteArray(PageSize, '\x5a'));
    file.seek(0);
    file.write(b);
    file.close();
    std::printf("%d MB calendar: %lld bytes, %lld cells point into a chain of about %lld pages\n", megabytes,
                static_cast<long long>(b.size()), static_cast<long long>(pointers),
                static_cast<long long>(bytes / 2 / (PageSize - 4)));
    return path;
}

std::string startName(int mb) { return "start, " + std::to_string(mb) + " MB damaged calendar"; }
std::string checkName(int mb) { return "sqlite3 integrity_check, " + std::to_string(mb) + " MB"; }

// The program started on the damaged file until its main window is shown.
double startOn(int megabytes, const benchprogram::X11Session& session)
{
    const QString calendar = benchprogram::HomePath() + QStringLiteral("/calendar.mrv");
    QFile::remove(calendar);
    if (!QFile::copy(damagedCalendar(megabytes), calendar)) return -1;
    const QString messages = workDir->filePath(QStringLiteral("messages.log"));
    QFile::remove(messages);
    QProcessEnvironment added;
    added.insert(QStringLiteral("MORVANTA_TEST_MESSAGE_LOG"), messages);
    const double seconds =
        benchprogram::TimeProgramUntilShown(QStringLiteral(MORVANTA_BENCH_BINARY), added, session, "Morvanta");
    const bool toldDamaged = QFileInfo(messages).size() > 0;
    if (seconds < 0 || !toldDamaged) {
        std::fprintf(stderr, "the start on the %d MB calendar: window shown %d, told damaged %d\n", megabytes,
                     seconds >= 0, toldDamaged);
        return -1;
    }
    return seconds;
}

double integrityCheck(int megabytes)
{
    const QString path = damagedCalendar(megabytes);
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    const auto started = Clock::now();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, QStringLiteral("PRAGMA integrity_check")});
    if (!shell.waitForFinished(600'000)) return -1;
    const double seconds = secondsSince(started);
    shell.readAll();
    return shell.exitStatus() == QProcess::NormalExit ? seconds : -1;
}

void BM_StartOnDamagedCalendar(benchmark::State& state)
{
    benchprogram::X11Session session;
    if (!session.Ok()) {
        state.SkipWithError("no X display (Xvfb and openbox)");
        return;
    }
    std::vector<benchsupport::Side> sides;
    for (const int mb : Sizes) {
        sides.push_back({startName(mb), [mb, &session] { return startOn(mb, session); }});
        sides.push_back({checkName(mb), [mb] { return integrityCheck(mb); }});
    }
    benchsupport::RunInTurns(state, sides);
}
BENCHMARK(BM_StartOnDamagedCalendar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs);

} // namespace

int main(int argc, char** argv)
{
    // The first run that seeds the program folder runs here, untimed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    benchprogram::UseFolders(workDir->path());
    if (!benchprogram::FirstRun()) {
        std::fprintf(stderr, "the first start failed\n");
        return 1;
    }
    for (const int mb : Sizes) damagedCalendar(mb);
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const int mb : Sizes) pairs.push_back({startName(mb), checkName(mb)});
    RunLog::Instance().Report(pairs);
    workDir.reset();
    return 0;
}
