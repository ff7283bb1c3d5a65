// The backup writes the whole database into a cabinet while the user waits.
// Compares our writer (the full backup: exclusive name, cabinet, flush, rename)
// with the gcab command-line tool ("gcab -c -z", run in the database's folder)
// on the same 50 MB SQLite database. Both run in every iteration, taking turns
// at going first; the tool is a process of its own every time. The table at
// the end gives each side's first run and median and the ratio of the medians.
#include "BenchSupport.h"
#include "platform/cabinet/BackupFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 DatabaseSize = 50ll * 1024 * 1024;

std::unique_ptr<QTemporaryDir> workDir;

bool runSqlite(const QString& database, const QByteArray& script)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {database});
    if (!sqlite.waitForStarted()) return false;
    sqlite.write(script);
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(-1) && sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
}

// A calendar-like SQLite file: rows of short and long text, dates, an index,
// and a picture blob on every eighth row. Made once per run.
QString database()
{
    static QString path;
    if (!path.isEmpty()) return path;
    workDir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(workDir->path() + "/db");
    const QString file = workDir->path() + "/db/calendar.mrv";
    const QByteArray schema =
        "PRAGMA page_size=4096; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;\n"
        "CREATE TABLE Calendar(ID INTEGER PRIMARY KEY, Subject TEXT, Location TEXT, Description TEXT,"
        " Start TEXT, Finish TEXT, Label INTEGER, Picture BLOB);\n"
        "CREATE INDEX CalendarStart ON Calendar(Start);\n";
    if (!runSqlite(file, schema)) {
        std::fprintf(stderr, "cannot run sqlite3 to make the test database\n");
        std::exit(1);
    }
    for (int batch = 0; QFileInfo(file).size() < DatabaseSize; ++batch) {
        const QByteArray insert = QByteArray(
            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;\n"
            "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 + 9999)\n"
            "INSERT INTO Calendar SELECT i,"
            " 'Meeting ' || i || ' with ' || CASE i % 5 WHEN 0 THEN 'the team' WHEN 1 THEN 'Ann'"
            "   WHEN 2 THEN 'the dentist' WHEN 3 THEN 'Bob and Carol' ELSE 'the board' END,"
            " 'Room ' || (i % 40),"
            " substr('Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor"
            " incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud"
            " exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.', 1 + i % 50, 60 + i % 150)"
            "   || ' ' || hex(randomblob(8)),"
            " strftime('%Y-%m-%d %H:%M:%S.000', '2020-01-01', '+' || (i * 37) || ' minutes'),"
            " strftime('%Y-%m-%d %H:%M:%S.000', '2020-01-01', '+' || (i * 37 + 60) || ' minutes'),"
            " i % 10,"
            " CASE WHEN i % 8 = 0 THEN randomblob(1500 + i % 2000) END"
            " FROM n;\n").replace("%1", QByteArray::number(batch * 10000 + 1));
        if (!runSqlite(file, insert)) {
            std::fprintf(stderr, "sqlite3 failed while filling the test database\n");
            std::exit(1);
        }
    }
    path = file;
    std::fprintf(stderr, "test database: %lld bytes\n", static_cast<long long>(QFileInfo(file).size()));
    return path;
}

qint64 oursSize = 0, gcabSize = 0;

// Our backup of the database into `folder`; seconds, or -1.
double oursOnce(const QString& folder)
{
    QString written;
    QElapsedTimer timer;
    timer.start();
    const Cabinet::CabinetStatus status = Cabinet::WriteBackupCabinet(database(), folder, QDate(2024, 3, 5), &written);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!status) {
        std::fprintf(stderr, "our backup failed: %s\n", qPrintable(status.error));
        return -1;
    }
    oursSize = QFileInfo(written).size();
    QFile::remove(written); // the next run gets the plain name again
    return seconds;
}

// gcab writing the database into gcab.cab one folder up; seconds, or -1.
double gcabOnce()
{
    const QString db = database();
    const QString cabinet = QDir::cleanPath(QFileInfo(db).absolutePath() + "/../gcab.cab");
    QProcess gcab;
    gcab.setWorkingDirectory(QFileInfo(db).absolutePath());
    QElapsedTimer timer;
    timer.start();
    gcab.start("gcab", {"-c", "-z", cabinet, QFileInfo(db).fileName()});
    const bool ok = gcab.waitForFinished(-1) && gcab.exitStatus() == QProcess::NormalExit && gcab.exitCode() == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    gcabSize = QFileInfo(cabinet).size();
    QFile::remove(cabinet);
    return ok ? seconds : -1;
}

void BM_OurBackupAgainstGcab(benchmark::State& state)
{
    const QString folder = QFileInfo(database()).absolutePath() + "/../ours";
    QDir().mkpath(folder);
    benchsupport::RunInTurns(state, {{"our backup", [folder] { return oursOnce(folder); }}, {"gcab -c -z", gcabOnce}});
    state.SetBytesProcessed(state.iterations() * QFileInfo(database()).size());
}
BENCHMARK(BM_OurBackupAgainstGcab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // QProcess wants one
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::printf("\nbackup of %.1f MB (cabinet: ours %.1f MB, gcab %.1f MB); wall-clock seconds shown as ms\n",
                QFileInfo(database()).size() / 1048576.0, oursSize / 1048576.0, gcabSize / 1048576.0);
    benchsupport::RunLog::Instance().Report({{"our backup", "gcab -c -z"}});
    workDir.reset();
    return 0;
}
