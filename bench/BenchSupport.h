#pragma once
// What the backup benchmarks share: the running totals of one side of the
// comparison and the gcab command-line tool, the yardstick both compare our
// cabinet writer with.
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace benchsupport {

// The runs of one way of writing the cabinet.
struct CabinetRuns
{
    double seconds = 0;
    qint64 runs = 0;
    qint64 cabinetSize = 0; // of the last cabinet written

    // Counts one timed iteration that wrote `cabinet`, then removes the file
    // so the next run starts alike (and gets the plain name again).
    void Record(benchmark::State& state, double runSeconds, const QString& cabinet);
    // After the loop: the bytes of `database` per iteration and the cabinet size.
    void Report(benchmark::State& state, const QString& database) const;
    double MeanSeconds() const { return runs > 0 ? seconds / runs : 0; }
};

// Registers BM_GcabTool, timed like the benchmarks of our writer: run in the
// folder of the file `database()` returns, `gcab -c -z` writes that file into
// gcab.cab one folder up. Called at namespace scope below the file's own
// BENCHMARK lines, it runs after them.
benchmark::internal::Benchmark* RegisterGcabTool(QString (*database)(), CabinetRuns& totals);

} // namespace benchsupport
