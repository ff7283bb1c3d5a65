// Date conversions sit in every occurrence calculation and every row load.
#include "platform/core/TDateTime.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The former reading of database date text, through QString splitting,
// toInt and QDate, kept as the yardstick for FromDbText.
std::optional<TDateTime> fromDbTextThroughQDate(const QString& text)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith('-')) { negative = true; s.remove(0, 1); }
    const QStringList parts = s.split(' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2) return std::nullopt;
    const QStringList ymd = parts[0].split('-');
    if (ymd.size() != 3) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    int y = ymd[0].toInt(&ok1), m = ymd[1].toInt(&ok2), d = ymd[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return std::nullopt;
    if (negative) y = -y;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    int64_t timeMs = 0;
    if (parts.size() == 2) {
        QString timeText = parts[1];
        int msec = 0;
        const int dot = int(timeText.indexOf('.'));
        if (dot >= 0) {
            QString frac = timeText.mid(dot + 1);
            timeText.truncate(dot);
            if (frac.isEmpty() || frac.size() > 9) return std::nullopt;
            bool ok = false;
            frac = (frac + "00").left(3);
            msec = frac.toInt(&ok);
            if (!ok) return std::nullopt;
        }
        const QStringList hms = timeText.split(':');
        if (hms.size() < 2 || hms.size() > 3) return std::nullopt;
        bool okh = false, okm = false, oks = true;
        const int h = hms[0].toInt(&okh), mi = hms[1].toInt(&okm), sec = hms.size() == 3 ? hms[2].toInt(&oks) : 0;
        if (!okh || !okm || !oks || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return std::nullopt;
        timeMs = h * TDateTime::MsPerHour + mi * TDateTime::MsPerMinute + sec * TDateTime::MsPerSecond + msec;
    }
    return TDateTime::FromQDate(date).AddMs(timeMs);
}

// 4096 stored texts a few hours apart, as the rows of a calendar hold them.
const std::vector<QString>& storedTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        TDateTime t = TDateTime::FromDateTime(2019, 3, 1, 8, 0);
        for (int i = 0; i < 4096; ++i, t = t.AddMs(7 * TDateTime::MsPerHour + 61'001)) out.push_back(t.ToDbText());
        return out;
    }();
    return texts;
}

template <class Parse> void parseStored(benchmark::State& state, Parse parse)
{
    const std::vector<QString>& texts = storedTexts();
    size_t i = 0;
    for (auto _ : state) {
        auto parsed = parse(texts[i++ & 4095]);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Reading the date columns of loaded rows: the hand parser against the former one.
static void BM_FromDbText(benchmark::State& state)
{
    parseStored(state, [](const QString& text) { return TDateTime::FromDbText(text); });
}
BENCHMARK(BM_FromDbText);

static void BM_FromDbTextThroughQDate(benchmark::State& state) { parseStored(state, fromDbTextThroughQDate); }
BENCHMARK(BM_FromDbTextThroughQDate);

static void BM_ToDbText(benchmark::State& state)
{
    TDateTime t = TDateTime::FromDateTime(2026, 12, 14, 13, 45, 12, 345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.ToDbText());
        t = t.AddMs(61'001);
    }
}
BENCHMARK(BM_ToDbText);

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
