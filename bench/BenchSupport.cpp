#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace benchsupport {

void CabinetRuns::Record(benchmark::State& state, double runSeconds, const QString& cabinet)
{
    state.SetIterationTime(runSeconds);
    seconds += runSeconds;
    ++runs;
    cabinetSize = QFileInfo(cabinet).size();
    QFile::remove(cabinet);
}

void CabinetRuns::Report(benchmark::State& state, const QString& database) const
{
    state.SetBytesProcessed(state.iterations() * QFileInfo(database).size());
    state.counters["cabinet_MB"] = double(cabinetSize) / (1024 * 1024);
}

namespace {

void timeGcabTool(benchmark::State& state, const QString& database, CabinetRuns& totals)
{
    const QString cabinet = QDir::cleanPath(QFileInfo(database).absolutePath() + "/../gcab.cab");
    for (auto _ : state) {
        QProcess gcab;
        gcab.setWorkingDirectory(QFileInfo(database).absolutePath());
        QElapsedTimer timer;
        timer.start();
        gcab.start("gcab", {"-c", "-z", cabinet, QFileInfo(database).fileName()});
        const bool ok = gcab.waitForFinished(-1) && gcab.exitStatus() == QProcess::NormalExit && gcab.exitCode() == 0;
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("gcab failed");
            break;
        }
        totals.Record(state, seconds, cabinet);
    }
    totals.Report(state, database);
}

} // namespace

benchmark::internal::Benchmark* RegisterGcabTool(QString (*database)(), CabinetRuns& totals)
{
    return benchmark::RegisterBenchmark("BM_GcabTool",
                                        [database, &totals](benchmark::State& state) {
                                            timeGcabTool(state, database(), totals);
                                        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

} // namespace benchsupport
