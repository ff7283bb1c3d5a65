// Date conversions sit in every occurrence calculation and every row load.
#include "platform/core/TDateTime.h"

#include <benchmark/benchmark.h>

static void BM_DbTextRoundTrip(benchmark::State& state)
{
    TDateTime t = TDateTime::FromDateTime(2026, 12, 14, 13, 45, 12, 345);
    for (auto _ : state) {
        const QString text = t.ToDbText();
        auto back = TDateTime::FromDbText(text);
        benchmark::DoNotOptimize(back);
        t = t.AddMs(61'001);
    }
}
BENCHMARK(BM_DbTextRoundTrip);

static void BM_OleRoundTrip(benchmark::State& state)
{
    double d = 46000.25;
    for (auto _ : state) {
        const TDateTime t = TDateTime::FromOle(d);
        benchmark::DoNotOptimize(t.ToOle());
        d += 0.001;
    }
}
BENCHMARK(BM_OleRoundTrip);

BENCHMARK_MAIN();
