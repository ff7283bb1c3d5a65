// The wallpaper's month calendar at monitor sizes: a month whose every day
// holds 40 entries (so each cell overflows), drawn over a background picture
// scaled to the monitor, against the plain fill-and-scale of that background
// alone; the ratio of the two is printed at the end (of the medians when run
// with --benchmark_repetitions). Then a month whose every entry has a title
// of its own, drawn with nothing kept from an earlier rendering, and long
// titles: one title fitted with "..." into a cell's width, and a month whose
// entries have 10,000-character titles.
#include "app/look/CustomPainting.h"
#include "desktop/CalendarTextLine.h"
#include "desktop/MonthRenderer.h"
#include "options/OptionValues.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

QString fontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        return id < 0 ? QString("Sans") : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

// A picture with detail everywhere, so scaling has real work to do.
const QImage& backgroundPicture()
{
    static const QImage picture = [] {
        QImage image(1600, 1000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256));
        return image;
    }();
    return picture;
}

QImage plainBackground(QSize size)
{
    QImage bitmap(size, QImage::Format_RGB888);
    QPainter canvas(&bitmap);
    canvas.fillRect(bitmap.rect(), QColor(40, 60, 90));
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(bitmap.rect(), backgroundPicture());
    return bitmap;
}

// A title of the given length: words of ordinary text.
QString longTitle(int length)
{
    QString title;
    title.reserve(length);
    while (title.size() < length) title += QStringLiteral("Entry with a very long title ");
    title.truncate(length);
    return title;
}

// A month whose every day holds count entries; titleLength 0: short titles,
// the same on every day unless each entry is to have its own.
TSchedulerStorage* makeMonth(int count, int titleLength, bool ownTitles = false)
{
    auto* s = new TSchedulerStorage(Qt::Monday);
    const QString title = longTitle(titleLength);
    const QDate first(2024, 6, 24); // the first cell of July 2024, Monday first
    for (int day = 0; day < 42; ++day)
        for (int i = 0; i < count; ++i) {
            auto event = s->CreateEvent();
            if (titleLength > 0)
                event->SetCaption(title);
            else if (ownTitles)
                event->SetCaption(QString("Entry %1 of busy day %2").arg(count - i).arg(day + 1));
            else
                event->SetCaption(QString("Entry number %1 of a busy day").arg(count - i));
            const TDateTime start =
                TDateTime::FromQDate(first.addDays(day)).AddMs((8 * 60 + 15 * (count - i)) * TDateTime::MsPerMinute);
            event->SetStart(start);
            event->SetFinish(start.AddMs(10 * TDateTime::MsPerMinute));
            event->SetCustomField(TCustomField::Completion, i % 7 == 0 ? 100 : 0);
            s->Post(event);
        }
    return s;
}

TSchedulerStorage& fullMonth()
{
    static TSchedulerStorage* storage = makeMonth(40, 0);
    return *storage;
}

TMonthRenderInput monthInput(QSize size)
{
    TMonthRenderInput in;
    in.Mode = TMonthRenderMode::Desktop;
    TMonthLook& look = in.Look;
    look.CellColor = 0x999999;
    look.ShowWeekNumbers = true;
    look.CellSpacing = 1;
    look.CellBorder = 1;
    look.CellWeight = SavedTransparencyWeight(64);
    look.BorderWeight = SavedTransparencyWeight(50);
    look.DrawShadows = true;
    look.ShadowHorOffset = look.ShadowVertOffset = 8;
    look.ShadowWeight = SavedTransparencyWeight(80);
    look.CaptionFont.Name = look.RecordFont.Name = fontFamily();
    look.CaptionFont.Size = look.RecordFont.Size = 10;
    look.CaptionFont.Bold = true;
    look.CaptionFont.Color = 0x00FAFA;
    look.RecordFont.Color = 0xFFFFFF;
    look.CaptionShadowed = look.RecordShadowed = true;
    look.WorkDays = "0111110";
    // The first-run calendar area (110, 21) 169 x 193 of a preview 240
    // pixels high, written out so the month drawn stays the same size.
    TAreaBox area;
    area.Left = 110, area.Top = 21, area.Width = 169, area.Height = 193;
    const int previewWidth = int(240 * (float(size.width()) / float(size.height())));
    in.Area = ScaleCalendarArea(area, size.width(), previewWidth);
    in.ShownMonth = QDate(2024, 7, 1);
    in.HeaderText = "July, 2024";
    in.Today = QDate(2024, 7, 17);
    in.WeekStartsOnSunday = false;
    in.DayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    in.Storage = &fullMonth();
    return in;
}

QSize sizeOf(const benchmark::State& state) { return QSize(int(state.range(0)), int(state.range(1))); }

void BM_PlainFillAndScale(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    for (auto _ : state) {
        QImage bitmap = plainBackground(size);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_PlainFillAndScale)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_RenderMonth(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    const TMonthRenderInput in = monthInput(size);
    for (auto _ : state) {
        QImage bitmap = plainBackground(size);
        RenderMonthCalendar(bitmap, in);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_RenderMonth)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The same month without entries: what the cells, shadows and captions cost.
void BM_RenderMonthWithoutEntries(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    TMonthRenderInput in = monthInput(size);
    in.Storage = nullptr;
    for (auto _ : state) {
        QImage bitmap = plainBackground(size);
        RenderMonthCalendar(bitmap, in);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_RenderMonthWithoutEntries)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The same month with a title of its own for every entry, drawn with nothing
// kept from an earlier rendering: what the first rendering after a start costs
// (the titles of a month usually repeat, on every day an entry recurs and in
// every later rendering).
void BM_RenderMonthDistinctTitlesFirstTime(benchmark::State& state)
{
    static TSchedulerStorage* storage = makeMonth(40, 0, true);
    const QSize size = sizeOf(state);
    TMonthRenderInput in = monthInput(size);
    in.Storage = storage;
    for (auto _ : state) {
        state.PauseTiming();
        ClearCalendarTextCache();
        QImage bitmap = plainBackground(size);
        state.ResumeTiming();
        RenderMonthCalendar(bitmap, in);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_RenderMonthDistinctTitlesFirstTime)->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// A month whose every day holds three entries with 10,000-character titles.
void BM_RenderMonthLongTitles(benchmark::State& state)
{
    static TSchedulerStorage* storage = makeMonth(3, 10000);
    const QSize size = sizeOf(state);
    TMonthRenderInput in = monthInput(size);
    in.Storage = storage;
    for (auto _ : state) {
        QImage bitmap = plainBackground(size);
        RenderMonthCalendar(bitmap, in);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_RenderMonthLongTitles)->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// One title of range(0) characters fitted into 200 pixels, a wide cell's
// width, in the entries' font.
void BM_FitLongTitle(benchmark::State& state)
{
    const QString title = longTitle(int(state.range(0)));
    QFont font(fontFamily());
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    for (auto _ : state) {
        const QString fitted = FitTextWithEllipsis(title, metrics, 200);
        benchmark::DoNotOptimize(fitted.constData());
    }
}
BENCHMARK(BM_FitLongTitle)->Arg(30)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's real time (the median of the
// repetitions when there are several), for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times; // name -> real time per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.str()))
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The shared picture, font and month are made before any timing.
    backgroundPicture();
    fontFamily();
    fullMonth();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1920/1080", "3840/2160"}) {
        const auto plain = reporter.times.find(std::string("BM_PlainFillAndScale/") + size);
        const auto month = reporter.times.find(std::string("BM_RenderMonth/") + size);
        if (plain != reporter.times.end() && month != reporter.times.end() && plain->second > 0)
            std::printf("month over plain background at %s: %.2f\n", size, month->second / plain->second);
    }
    benchmark::Shutdown();
    return 0;
}
