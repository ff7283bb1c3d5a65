// The wallpaper's month calendar at monitor sizes: a month whose every day
// holds 40 entries (so each cell overflows), drawn over a background picture
// scaled to the monitor, against the plain fill-and-scale of that background
// alone, the two taking turns at going first in every run. Then the first
// wallpaper of a start: this program started anew for every run, drawing a
// month whose every entry has a title of its own (the background's fill
// included, nothing in the font or glyph caches), beside a fresh process that
// only fills and scales the background. Last, long titles: one title fitted
// with "..." into a cell's width, and a month whose entries have
// 10,000-character titles. The table at the end gives each side's first run
// and median and the ratio of the medians.
#include "BenchSupport.h"
#include "app/look/CustomPainting.h"
#include "desktop/CalendarTextLine.h"
#include "desktop/MonthRenderer.h"
#include "options/OptionValues.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QElapsedTimer>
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

using benchsupport::RunLog;

// Set in the environment of a fresh process: the size to draw, "WxH" and "plain" or "month".
constexpr const char* FreshRunVariable = "MORVANTA_BENCH_DESKTOP_FRESH_RUN";

std::string sizeName(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

const QSize MonitorSizes[] = {{1920, 1080}, {3840, 2160}};

// Both sizes, the month and the plain background taking turns at going first.
void BM_MonthAndPlainInTurn(benchmark::State& state)
{
    bool monthFirst = true;
    for (auto _ : state) {
        double total = 0;
        for (const QSize size : MonitorSizes) {
            const TMonthRenderInput in = monthInput(size);
            const auto month = [&] {
                QImage bitmap = plainBackground(size);
                RenderMonthCalendar(bitmap, in);
                benchmark::DoNotOptimize(bitmap.constBits());
            };
            const auto plain = [&] {
                QImage bitmap = plainBackground(size);
                benchmark::DoNotOptimize(bitmap.constBits());
            };
            double monthSeconds = 0, plainSeconds = 0;
            if (monthFirst) {
                monthSeconds = secondsOf(month);
                plainSeconds = secondsOf(plain);
            } else {
                plainSeconds = secondsOf(plain);
                monthSeconds = secondsOf(month);
            }
            RunLog::Instance().Add("month/" + sizeName(size), monthSeconds);
            RunLog::Instance().Add("plain background/" + sizeName(size), plainSeconds);
            total += monthSeconds;
        }
        monthFirst = !monthFirst;
        state.SetIterationTime(total);
    }
}
BENCHMARK(BM_MonthAndPlainInTurn)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// The first wallpaper in a fresh process, beside a fresh process that only
// fills and scales the background, taking turns at going first.
void BM_FirstRenderInFreshProcess(benchmark::State& state)
{
    const QSize size(3840, 2160);
    const QString sizeText = QString("%1x%2").arg(size.width()).arg(size.height());
    bool monthFirst = true;
    for (auto _ : state) {
        benchsupport::FreshRun month, plain;
        if (monthFirst) {
            month = benchsupport::RunFreshProcess(FreshRunVariable, sizeText + " month");
            plain = benchsupport::RunFreshProcess(FreshRunVariable, sizeText + " plain");
        } else {
            plain = benchsupport::RunFreshProcess(FreshRunVariable, sizeText + " plain");
            month = benchsupport::RunFreshProcess(FreshRunVariable, sizeText + " month");
        }
        monthFirst = !monthFirst;
        if (!month.ok || !plain.ok) {
            state.SkipWithError("a fresh process failed");
            break;
        }
        state.SetIterationTime(month.seconds);
        RunLog::Instance().Add("first month, fresh process/" + sizeName(size), month.seconds);
        RunLog::Instance().Add("first plain background, fresh process/" + sizeName(size), plain.seconds);
    }
}
BENCHMARK(BM_FirstRenderInFreshProcess)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// A fresh process: the month's entries (each with a title of its own) and the
// picture are made first, as the start-up load and the options have them;
// then the one timed drawing.
int freshProcessMain()
{
    const QStringList what = qEnvironmentVariable(FreshRunVariable).split(' ');
    const QStringList wh = what.value(0).split('x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    if (what.size() != 2 || size.isEmpty()) return 1;
    TMonthRenderInput in = monthInput(size);
    in.Storage = makeMonth(40, 0, true);
    backgroundPicture();
    const double cpu = benchsupport::ProcessCpuSeconds();
    const double seconds = secondsOf([&] {
        QImage bitmap = plainBackground(size);
        if (what[1] == "month") RenderMonthCalendar(bitmap, in);
        benchmark::DoNotOptimize(bitmap.constBits());
    });
    benchsupport::PrintFreshRun(seconds, benchsupport::ProcessCpuSeconds() - cpu);
    delete in.Storage;
    return 0;
}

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty(FreshRunVariable)) return freshProcessMain();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The shared picture, font and month are made before any timing.
    backgroundPicture();
    fontFamily();
    fullMonth();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nwall-clock seconds shown as ms\n");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const QSize size : MonitorSizes) pairs.emplace_back("month/" + sizeName(size), "plain background/" + sizeName(size));
    pairs.emplace_back("first month, fresh process/3840x2160", "first plain background, fresh process/3840x2160");
    RunLog::Instance().Report(pairs);
    benchmark::Shutdown();
    return 0;
}
