// The wallpaper's month calendar at monitor sizes: a month whose every day
// holds 40 entries (so each cell overflows), drawn over a background picture
// scaled to the monitor, against the plain fill-and-scale of that background
// alone. The ratio of the two is printed at the end.
#include "desktop/MonthRenderer.h"
#include "options/OptionValues.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QFontDatabase>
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

TSchedulerStorage& fullMonth()
{
    static TSchedulerStorage* storage = [] {
        auto* s = new TSchedulerStorage(Qt::Monday);
        const QDate first(2024, 6, 24); // the first cell of July 2024, Monday first
        for (int day = 0; day < 42; ++day)
            for (int i = 0; i < 40; ++i) {
                auto event = s->CreateEvent();
                event->SetCaption(QString("Entry number %1 of a busy day").arg(40 - i));
                const TDateTime start = TDateTime::FromQDate(first.addDays(day)).AddMs((8 * 60 + 15 * (40 - i)) * TDateTime::MsPerMinute);
                event->SetStart(start);
                event->SetFinish(start.AddMs(10 * TDateTime::MsPerMinute));
                event->SetCustomField(TCustomField::Completion, i % 7 == 0 ? 100 : 0);
                s->Post(event);
            }
        return s;
    }();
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
    // The default calendar area of a preview 240 pixels high.
    const int previewWidth = int(240 * (float(size.width()) / float(size.height())));
    in.Area = ScaleCalendarArea(TAreaBox{}, size.width(), previewWidth);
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

// Prints as usual and keeps each run's real time, for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times; // name -> real time per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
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
