// Date conversions sit in every occurrence calculation and every row load.
// Each conversion is timed beside a yardstick doing the same through Qt's
// own date types: reading the stored text (the former reading through
// QString splitting and QDate), writing it (QDateTime::toString), both ways,
// and the OLE day count (through QDateTime's days and milliseconds). A run
// converts 4,096 values; in every iteration both sides run, taking turns at
// going first, and the table at the end gives each side's first run and
// median per value and the ratio of the medians.
#include "BenchSupport.h"
#include "platform/core/TDateTime.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using benchsupport::RunLog;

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

// The same moments as QDateTime values (local time), for the yardsticks.
const std::vector<TDateTime>& storedTimes()
{
    static const std::vector<TDateTime> times = [] {
        std::vector<TDateTime> out;
        for (const QString& text : storedTexts()) out.push_back(*TDateTime::FromDbText(text));
        return out;
    }();
    return times;
}

const std::vector<QDateTime>& storedQDateTimes()
{
    static const std::vector<QDateTime> times = [] {
        std::vector<QDateTime> out;
        for (const TDateTime& t : storedTimes()) out.push_back(t.ToQDateTime());
        return out;
    }();
    return times;
}

const QString DbFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
constexpr qint64 OleEpochJulianDay = 2415019; // 1899-12-30

// One run: `convert` over every value; seconds per value.
template <class Convert> double perValue(size_t count, Convert convert)
{
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < count; ++i) convert(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(count);
}

template <class Convert> benchsupport::Side side(const std::string& name, Convert convert)
{
    return {name, [convert] { return perValue(storedTexts().size(), convert); }};
}

} // namespace

// Reading the date columns of loaded rows: the hand parser against the former one.
static void BM_FromDbText(benchmark::State& state)
{
    const auto& texts = storedTexts();
    benchsupport::RunInTurns(
        state, {side("FromDbText", [&](size_t i) { benchmark::DoNotOptimize(TDateTime::FromDbText(texts[i])); }),
                side("through QDate (the former reading)",
                     [&](size_t i) { benchmark::DoNotOptimize(fromDbTextThroughQDate(texts[i])); })});
}
BENCHMARK(BM_FromDbText)->UseManualTime()->Iterations(300);

static void BM_ToDbText(benchmark::State& state)
{
    const auto& times = storedTimes();
    const auto& qtimes = storedQDateTimes();
    benchsupport::RunInTurns(
        state, {side("ToDbText", [&](size_t i) { benchmark::DoNotOptimize(times[i].ToDbText()); }),
                side("QDateTime::toString", [&](size_t i) { benchmark::DoNotOptimize(qtimes[i].toString(DbFormat)); })});
}
BENCHMARK(BM_ToDbText)->UseManualTime()->Iterations(300);

static void BM_DbTextRoundTrip(benchmark::State& state)
{
    const auto& times = storedTimes();
    const auto& qtimes = storedQDateTimes();
    benchsupport::RunInTurns(
        state, {side("ToDbText and FromDbText",
                     [&](size_t i) { benchmark::DoNotOptimize(TDateTime::FromDbText(times[i].ToDbText())); }),
                side("QDateTime toString and fromString", [&](size_t i) {
                    benchmark::DoNotOptimize(QDateTime::fromString(qtimes[i].toString(DbFormat), DbFormat));
                })});
}
BENCHMARK(BM_DbTextRoundTrip)->UseManualTime()->Iterations(300);

static void BM_OleRoundTrip(benchmark::State& state)
{
    const auto& times = storedTimes();
    std::vector<double> days;
    for (const TDateTime& t : times) days.push_back(t.ToOle());
    benchsupport::RunInTurns(
        state,
        {side("FromOle and ToOle", [&](size_t i) { benchmark::DoNotOptimize(TDateTime::FromOle(days[i]).ToOle()); }),
         side("through QDate and QTime", [&](size_t i) {
             // The day count's whole days through QDate, the fraction through QTime, and back.
             const double whole = std::floor(days[i]);
             const QDate date = QDate::fromJulianDay(qint64(whole) + OleEpochJulianDay);
             const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::llround((days[i] - whole) * 86'400'000.0)));
             benchmark::DoNotOptimize(double(date.toJulianDay() - OleEpochJulianDay) +
                                      time.msecsSinceStartOfDay() / 86'400'000.0);
         })});
}
BENCHMARK(BM_OleRoundTrip)->UseManualTime()->Iterations(300);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::printf("\nper value converted, in ns\n");
    RunLog::Instance().Report({{"FromDbText", "through QDate (the former reading)"},
                               {"ToDbText", "QDateTime::toString"},
                               {"ToDbText and FromDbText", "QDateTime toString and fromString"},
                               {"FromOle and ToOle", "through QDate and QTime"}},
                              "ns", 1e9);
    return 0;
}
