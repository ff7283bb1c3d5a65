// The whole backup path of the database module: the open calendar database is
// closed, written into a dated MSZIP cabinet, the scratch folder emptied and
// the database reopened and checked. Compared with the gcab command-line tool
// compressing the same 50 MB calendar file.
#include "BenchSupport.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "store/Databases.h"
#include "store/schema/CalendarSchema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 DatabaseSize = 50ll * 1024 * 1024;

std::unique_ptr<QTemporaryDir> workDir;
benchsupport::CabinetRuns oursRuns, gcabRuns;

const char* const Words[] = {"meeting", "call", "Anna", "quarterly", "report", "budget", "review", "dentist",
                             "train", "tickets", "birthday", "project", "deadline", "agenda", "lunch", "Zürich",
                             "invoice", "Москва", "презентация", "garden", "insurance", "school", "parents"};

// A note as the editor stores it: formatted text with paragraphs and now and
// then a table or a picture (photo data hardly compresses).
QByteArray noteFor(QRandomGenerator& random)
{
    QByteArray note = "MNOTE\x01\x02";
    const int paragraphs = 1 + static_cast<int>(random.bounded(12));
    for (int p = 0; p < paragraphs; ++p) {
        note += "{\\par\\fs" + QByteArray::number(16 + 2 * random.bounded(6)) + " ";
        const int words = 5 + static_cast<int>(random.bounded(80));
        for (int w = 0; w < words; ++w) {
            note += Words[random.bounded(static_cast<int>(std::size(Words)))];
            note += random.bounded(9) == 0 ? ", " : " ";
        }
        note += "}";
        if (random.bounded(15) == 0) note += "{\\table\\row{cell}{cell}{cell}\\row{1}{2}{3}}";
    }
    if (random.bounded(12) == 0) {
        QByteArray picture(8 * 1024 + static_cast<int>(random.bounded(150 * 1024)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        note += "\xff\xd8\xff\xe0" + picture;
    }
    return note;
}

// calendar.mrv in its real shape: table Calendar with master rows, some
// recurring with exception rows, categories, reminders and notes.
void makeCalendar(const QString& path)
{
    QRandomGenerator random(20240305);
    Database db = Database::Create(path);
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        db.Exec(statement);
    db.SetUserVersion(CalendarSchema::CalendarFileVersion);
    Query insert = db.Prepare(
        "INSERT INTO Calendar (OwnerID, Type, Title, B_Date, End_Date, All_Day, Repeat, Count_Val, Week_Days,"
        " HasException, Remind_Check, Remind, Priority, Completion, Category, Description, Modified)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    int n = 0;
    while (QFileInfo(path).size() < DatabaseSize) {
        Transaction transaction(db);
        for (int i = 0; i < 500; ++i, ++n) {
            const TDateTime start = TDateTime::FromDateTime(2015 + n % 10, 1 + n % 12, 1 + n % 28, 8 + n % 10, 0);
            const bool recurring = n % 9 == 0;
            const bool exception = n % 37 == 1;
            QString title = QStringLiteral("%1 %2").arg(QString::fromUtf8(Words[n % std::size(Words)])).arg(n);
            insert.Bind(1, exception ? n - 1 : 0)
                .Bind(2, exception ? "4" : recurring ? "1" : "0")
                .Bind(3, title)
                .Bind(4, start)
                .Bind(5, start.AddMs(TDateTime::MsPerHour * (1 + n % 3)))
                .Bind(6, n % 5 == 0 ? "Y" : "N")
                .Bind(7, recurring ? "2" : "0")
                .Bind(8, recurring ? 1 : 0)
                .Bind(9, recurring ? "0101010" : "")
                .Bind(10, recurring && n % 2 ? "Y" : "N")
                .Bind(11, n % 4 == 0 ? "Y" : "N")
                .Bind(12, start.AddMs(-15 * TDateTime::MsPerMinute))
                .Bind(13, static_cast<int>(n % 5))
                .Bind(14, n % 3 == 0 ? 100 : 0)
                .Bind(15, n % 6 == 0 ? "Work;Family;" : "")
                .Bind(16, n % 7 == 0 ? QByteArray() : noteFor(random))
                .Bind(17, start)
                .Exec();
        }
        transaction.Commit();
    }
}

QString database()
{
    static QString path;
    if (!path.isEmpty()) return path;
    workDir = std::make_unique<QTemporaryDir>();
    qputenv("MORVANTA_HOME", QFile::encodeName(workDir->path() + "/home"));
    QDir().mkpath(workDir->path() + "/home/TmpFiles");
    QDir().mkpath(workDir->path() + "/backups");
    path = workDir->path() + "/home/calendar.mrv";
    try {
        makeCalendar(path);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "cannot make the test database: %s\n", e.what());
        std::exit(1);
    }
    std::fprintf(stderr, "test database: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    return path;
}

void BM_BackupDatabase(benchmark::State& state)
{
    const QString db = database();
    const QString folder = workDir->path() + "/backups";
    TDatabasesDM* dm = CreateDatabasesDM();
    dm->OpenDatabase(db);
    if (!dm->ADOConnection1().IsOpen()) {
        state.SkipWithError("cannot open the calendar database");
        return;
    }
    ScopedClock clock(TDateTime::FromDate(2024, 3, 5));
    const QString written = folder + "/calendar2024-03-05.mrv.copy";
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = dm->BackupDatabase(db, folder);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok || !dm->ADOConnection1().IsOpen()) {
            state.SkipWithError("the backup failed");
            break;
        }
        oursRuns.Record(state, seconds, written);
    }
    FreeDatabasesDM();
    oursRuns.Report(state, db);
}
BENCHMARK(BM_BackupDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

benchmark::internal::Benchmark* const gcabTool = benchsupport::RegisterGcabTool(&database, gcabRuns);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the module's message boxes need one
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (oursRuns.runs > 0 && gcabRuns.runs > 0) {
        const double ours = oursRuns.MeanSeconds(), gcab = gcabRuns.MeanSeconds();
        std::printf("backup of %.1f MB: BackupDatabase %.0f ms (cabinet %.1f MB), gcab -c -z %.0f ms (cabinet %.1f MB),"
                    " ratio ours/gcab %.2f\n",
                    QFileInfo(database()).size() / (1024.0 * 1024.0), ours * 1000,
                    oursRuns.cabinetSize / (1024.0 * 1024.0), gcab * 1000,
                    gcabRuns.cabinetSize / (1024.0 * 1024.0), ours / gcab);
    }
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
