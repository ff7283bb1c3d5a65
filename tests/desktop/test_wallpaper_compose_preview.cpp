// The options preview: its layout in the proportions of the monitor that
// carries the calendar, the calendar area kept inside it (and saved only when
// it moved), and its picture for each page: the calendar, the yellow tint of
// the "Desktop" page, the real-size sample.
#include "WallpaperTestSupport.h"
#include "options/OptionSettings.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/MonthRenderer.h"

#include <limits>

using namespace wallpapertest;

namespace {

class Preview : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        WallpaperFixture::SetUp();
        monitors = {Monitor(QRect(0, 0, 1920, 1200), true)};
        OptionsPreview().PanelWidth = 400;
    }
    TAreaBox& area() { return values().CalendarAreaPB; }
    static int savedArea(const char* name) { return savedInt(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(Preview, DefaultPlaceOfTheCalendarArea)
{
    area().SetBounds(5, 5, 169, 193);
    LayoutOptionsPreview(true);
    const TOptionsPreview& p = OptionsPreview();
    EXPECT_EQ(p.PreviewWidth, 384);
    EXPECT_EQ(p.FrameWidth, 388);
    EXPECT_EQ(p.FrameLeft, 6);
    EXPECT_EQ(p.AreaMaxWidth, 384);
    EXPECT_EQ(p.AreaMaxHeight, 240);
    EXPECT_EQ(area().Top, 23);
    EXPECT_EQ(area().Left, 180);
    EXPECT_EQ(area().Width, 169);
    EXPECT_EQ(area().Height, 193);
    EXPECT_EQ(savedArea("CalendarLeft"), 180);
    EXPECT_EQ(savedArea("CalendarTop"), 23);
    EXPECT_EQ(values().CalendarSettings.CalendarLeft, 180);
}

TEST_F(Preview, AreaIsKeptInsideAndSavedOnlyWhenMoved)
{
    struct Case
    {
        const char* name;
        QRect before, after;
    };
    const Case cases[] = {
        {"Inside", QRect(100, 20, 169, 193), QRect(100, 20, 169, 193)},
        {"LeftAndAbove", QRect(-30, -4, 169, 193), QRect(0, 0, 169, 193)},
        {"PastTheRightAndBottom", QRect(300, 100, 169, 193), QRect(215, 47, 169, 193)},
        {"WiderAndHigherThanThePreview", QRect(10, 10, 500, 300), QRect(0, 0, 384, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area().SetBounds(c.before.left(), c.before.top(), c.before.width(), c.before.height());
        values().CacheOptionValues();
        ASSERT_TRUE(SaveCalendarArea(values()));
        // A marker that only a save overwrites.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        reg.WriteInteger("CalendarWidth", -1);
        LayoutOptionsPreview(false);
        EXPECT_EQ(QRect(area().Left, area().Top, area().Width, area().Height), c.after);
        EXPECT_EQ(savedArea("CalendarWidth"), c.before == c.after ? -1 : c.after.width());
    }
}

// Sides read from the settings can be anything; the area ends on the
// monitor and only such an area is written back.
TEST_F(Preview, HugeStoredSidesEndOnTheMonitor)
{
    constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    struct Case
    {
        const char* name;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"LargestLeftAndTop", Max, Max, 169, 193},
        {"SmallestLeftAndTop", Min, Min, 169, 193},
        {"LargestEverything", Max, Max, Max, Max},
        {"JustPastTheEnd", Max - 100, Max - 100, 169, 193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area().SetBounds(c.left, c.top, c.width, c.height);
        // Before the preview is laid out the renderer scales the stored sides as they are.
        const QRect scaled = ScaleCalendarArea(area(), 1920, 384);
        EXPECT_GT(qint64(scaled.left()) + scaled.width(), std::numeric_limits<int>::min() / 2);
        LayoutOptionsPreview(false);
        EXPECT_GE(area().Left, 0);
        EXPECT_GE(area().Top, 0);
        EXPECT_LE(qint64(area().Left) + area().Width, 384);
        EXPECT_LE(qint64(area().Top) + area().Height, 240);
        EXPECT_EQ(savedArea("CalendarLeft"), area().Left);
        EXPECT_EQ(savedArea("CalendarTop"), area().Top);
        EXPECT_EQ(savedArea("CalendarWidth"), area().Width);
        EXPECT_EQ(savedArea("CalendarHeight"), area().Height);
    }
}

TEST_F(Preview, ProportionsOfTheMonitorChosenInTheDialog)
{
    monitors = {Monitor(QRect(0, 0, 1920, 1080), true), Monitor(QRect(1920, 0, 1280, 1024), false)};
    values().ChooseMonitor(true);
    LayoutOptionsPreview(false);
    EXPECT_EQ(OptionsPreview().PreviewWidth, 426);
    values().ChooseMonitor(false);
    LayoutOptionsPreview(false);
    EXPECT_EQ(OptionsPreview().PreviewWidth, 300);
    // The other monitor counts only with exactly two.
    monitors.append(Monitor(QRect(-800, 0, 800, 600), false));
    LayoutOptionsPreview(false);
    EXPECT_EQ(OptionsPreview().PreviewWidth, 426);
}

TEST(PreviewTint, EveryPixelIsMixedWithYellow)
{
    QImage preview(3, 2, QImage::Format_RGB32);
    preview.fill(QColor(10, 20, 30));
    preview.setPixel(2, 1, qRgb(255, 255, 255));
    const QImage tint = TintCalendarArea(preview);
    EXPECT_EQ(tint.format(), QImage::Format_RGB888);
    EXPECT_EQ(tint.size(), preview.size());
    // (200 x channel + 55 x 255) >> 8 for red and green, (200 x channel) >> 8 for blue.
    EXPECT_EQ(Pixel(tint, 0, 0), QColor(62, 70, 23));
    EXPECT_EQ(Pixel(tint, 2, 1), QColor(254, 254, 199));
}

TEST_F(Preview, PicturesOfThePages)
{
    values().BackgroundColor = 0x202020;
    LayoutOptionsPreview(false);
    const QColor bg(0x20, 0x20, 0x20);
    auto differing = [&bg](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += Pixel(image, x, y) != bg;
        return n;
    };

    RenderOptionsPreview(QString(), TOptionsPage::Desktop);
    const TOptionsPreview& p = OptionsPreview();
    ASSERT_EQ(p.PreviewImage.size(), QSize(384, 240));
    EXPECT_EQ(differing(p.PreviewImage), 0); // the background alone
    ASSERT_EQ(p.CalendarAreaTintBitmap.size(), QSize(384, 240));
    EXPECT_EQ(Pixel(p.CalendarAreaTintBitmap, 100, 100), QColor(79, 79, 25));

    RenderOptionsPreview(QString(), TOptionsPage::General);
    const int calendar = differing(p.PreviewImage);
    EXPECT_GT(calendar, 2000);
    // Drawn inside the calendar area only (edges of the smooth scaling aside).
    EXPECT_EQ(Pixel(p.PreviewImage, 20, 120), bg);

    RenderOptionsPreview(QString(), TOptionsPage::Calendar);
    const QImage sample = p.PreviewImage;
    EXPECT_GT(differing(sample), 2000);
    EXPECT_NE(sample, QImage());
    RenderOptionsPreview(QString(), TOptionsPage::Fonts);
    EXPECT_EQ(p.PreviewImage, sample);
    // The sample's heading and cell texts are the dialog's, in its language.
    form->SampleCaptionText = QString::fromUtf8("Образец ячеек");
    form->SampleCellText = QString::fromUtf8("Текст ячейки");
    RenderOptionsPreview(QString(), TOptionsPage::Calendar);
    EXPECT_NE(p.PreviewImage, sample);
    form->SampleCaptionText = QStringLiteral("Sample Cells");
    form->SampleCellText = QStringLiteral("Cell text");
    RenderOptionsPreview(QString(), TOptionsPage::Calendar);
    EXPECT_EQ(p.PreviewImage, sample);

    // The dialog's secondary monitor: its proportions and its picture.
    monitors = {Monitor(QRect(0, 0, 1920, 1200), true), Monitor(QRect(1920, 0, 1280, 1024), false)};
    values().ChooseMonitor(false);
    LayoutOptionsPreview(false);
    RenderOptionsPreview(QString(), TOptionsPage::Desktop);
    EXPECT_EQ(p.PreviewImage.size(), QSize(300, 240));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
