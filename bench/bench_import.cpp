// The text import of a 100,000-row CSV as the import wizard runs it (the file
// read and decoded, its fields cut into the preview table, every row turned
// into an entry through the field mapping and written to table Calendar of a
// calendar database), against the sqlite3 command-line tool importing the same
// file with ".import" into a table of the same columns. Both sides run in one
// program; the medians of five runs each are compared.
#include "platform/core/ProgramFolder.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportText.h"
#include "transfer/ImportText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int RowCount = 100'000;

std::unique_ptr<QTemporaryDir> workDir;
std::vector<double> oursRuns, cliRuns;
QString csvPath, emptyCalendar;

const char* const Words[] = {"meeting", "call", "Anna", "quarterly", "report", "budget", "review", "dentist",
                             "train", "tickets", "birthday", "project", "deadline", "agenda", "lunch", "Zürich",
                             "invoice", "garden", "insurance", "school", "parents", "\"quoted\"", "a, b"};

// The CSV the export writes (windows-1252, US dates), a tenth of the rows
// with a note of a few lines.
void makeCsv()
{
    std::vector<TExportRow> rows;
    rows.reserve(RowCount);
    for (int n = 0; n < RowCount; ++n) {
        const TDateTime start = TDateTime::FromDateTime(2024, 1 + n % 12, 1 + n % 28, 7 + n % 12, (n * 7) % 60);
        const bool allDay = n % 9 == 0;
        TExportRow row;
        row.ID = n + 1;
        row.Title = QStringLiteral("%1 %2").arg(QString::fromUtf8(Words[n % std::size(Words)])).arg(n);
        row.BeginDate = allDay ? start.DateOnly() : start;
        row.EndDate = allDay ? start.DateOnly().AddDays(1) : start.AddMs(TDateTime::MsPerHour);
        row.Completion = n % 3 == 0 ? 100 : 0;
        row.Repeat = QStringLiteral("One time");
        if (n % 10 == 0) {
            QString note;
            for (int p = 0; p < 1 + n % 4; ++p) note += QString::fromUtf8(Words[(n + p) % std::size(Words)]) + "\r\n";
            row.Description = note;
        }
        rows.push_back(std::move(row));
    }
    const QStringList columns{"ID", "Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description"};
    const QByteArray bytes = EncodeToCodePage(BuildCsvText(columns, rows), "windows-1252");
    QFile file(csvPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the CSV file\n");
        std::exit(1);
    }
}

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    workDir = std::make_unique<QTemporaryDir>();
    csvPath = workDir->path() + "/entries.csv";
    emptyCalendar = ProgramFolder::ShareDir() + "/calendar.mrv";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    makeCsv();
}

// A fresh copy of the shipped empty calendar; not timed.
QString freshCalendar()
{
    const QString path = workDir->path() + "/calendar.mrv";
    QFile::remove(path);
    if (!QFile::copy(emptyCalendar, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(emptyCalendar));
        std::exit(1);
    }
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void BM_ImportCsv(benchmark::State& state)
{
    setUp();
    const TImportMapping mapping{QStringList{"Title"}, QStringList{"BeginDate"}, QStringList{"EndDate"},
                                 QStringList{"Completion"}, QStringList{"Description"}};
    for (auto _ : state) {
        const QString path = freshCalendar();
        QElapsedTimer timer;
        timer.start();
        Database db = Database::Open(path);
        const TCsvTable table = ReadCsvFile(csvPath, u',', "windows-1252");
        const TImportOutcome outcome = ImportTextRows(db, table, mapping, TImportTexts{});
        db.Close();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (outcome.Error || outcome.Imported != RowCount) {
            state.SkipWithError("the import did not write every row");
            break;
        }
        state.SetIterationTime(seconds);
        oursRuns.push_back(seconds);
    }
}
BENCHMARK(BM_ImportCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sqlite3Import(benchmark::State& state)
{
    setUp();
    const QString path = workDir->path() + "/cli.db";
    for (auto _ : state) {
        QFile::remove(path);
        {
            Database db = Database::Create(path);
            db.Exec("CREATE TABLE CalendarImp (ID INTEGER, Title TEXT, BeginDate TEXT, EndDate TEXT,"
                    " Completion INTEGER, Repeat TEXT, Description TEXT)");
        }
        QElapsedTimer timer;
        timer.start();
        QProcess sqlite;
        sqlite.start("sqlite3", {path, QStringLiteral(".import --csv --skip 1 %1 CalendarImp").arg(csvPath)});
        if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        cliRuns.push_back(seconds);
    }
}
BENCHMARK(BM_Sqlite3Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // notes are built as text documents
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (!oursRuns.empty() && !cliRuns.empty()) {
        const double ours = median(oursRuns), cli = median(cliRuns);
        std::printf("CSV of %d rows: import %.0f ms, sqlite3 .import %.0f ms (medians of %zu and %zu runs), "
                    "ratio ours/sqlite3 %.2f\n",
                    RowCount, ours * 1000, cli * 1000, oursRuns.size(), cliRuns.size(), ours / cli);
    }
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
