// The resampler: its two kernels, flat pictures staying flat, shrinking that
// averages instead of picking pixels, and the ringing of Lanczos3 at a hard
// edge that the B-spline never shows.
#include "desktop/DesktopTestSupport.h"
#include "desktop/Resample.h"

#include <QColor>
#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace desktoptest;

namespace {

// A one-row picture: four pixels of 50, then four of 200 (grey).
QImage stepImage()
{
    QImage image(8, 1, QImage::Format_RGB888);
    for (int x = 0; x < 8; ++x) {
        const int v = x < 4 ? 50 : 200;
        image.setPixelColor(x, 0, QColor(v, v, v));
    }
    return image;
}

std::vector<int> row(const QImage& image)
{
    std::vector<int> values;
    for (int x = 0; x < image.width(); ++x) values.push_back(qRed(image.pixel(x, 0)));
    return values;
}

double lanczos3(double x)
{
    auto sinc = [](double t) { return t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t); };
    return std::fabs(x) < 3 ? sinc(x) * sinc(x / 3) : 0.0;
}

} // namespace

TEST(Resample, KernelsHaveTheirShapeAndSupport)
{
    struct Case
    {
        TResampleFilter filter;
        double x, value;
    };
    const Case cases[] = {
        {TResampleFilter::BSpline, 0.0, 2.0 / 3.0}, {TResampleFilter::BSpline, 1.0, 1.0 / 6.0},
        {TResampleFilter::BSpline, -1.0, 1.0 / 6.0}, {TResampleFilter::BSpline, 2.0, 0.0},
        {TResampleFilter::BSpline, 1.5, 0.125 / 6.0}, {TResampleFilter::Lanczos3, 0.0, 1.0},
        {TResampleFilter::Lanczos3, 1.0, 0.0},      {TResampleFilter::Lanczos3, 2.0, 0.0},
        {TResampleFilter::Lanczos3, 3.0, 0.0},      {TResampleFilter::Lanczos3, 1.5, lanczos3(1.5)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ResampleFilterValue(c.filter, c.x), c.value, 1e-12) << int(c.filter) << " at " << c.x;
    EXPECT_LT(ResampleFilterValue(TResampleFilter::Lanczos3, 1.5), 0.0); // the negative lobe
    EXPECT_EQ(ResampleFilterSupport(TResampleFilter::BSpline), 2.0);
    EXPECT_EQ(ResampleFilterSupport(TResampleFilter::Lanczos3), 3.0);
}

TEST(Resample, FlatPictureStaysFlatAtEverySize)
{
    const QSize sizes[] = {{1, 1}, {3, 2}, {17, 5}, {40, 40}, {7, 31}};
    for (TResampleFilter filter : {TResampleFilter::BSpline, TResampleFilter::Lanczos3}) {
        QImage src(9, 6, QImage::Format_RGB32);
        src.fill(QColor(10, 128, 251));
        for (QSize size : sizes) {
            const QImage dst = Strecth(src, size, filter, ResampleFilterSupport(filter));
            ASSERT_EQ(dst.size(), size);
            EXPECT_EQ(dst.format(), QImage::Format_RGB888);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(dst.pixel(x, y), qRgb(10, 128, 251)) << int(filter) << " " << x << "," << y;
        }
    }
}

TEST(Resample, AlphaIsResampledAndKept)
{
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(qRgba(200, 100, 50, 77));
    QImage dst(9, 3, QImage::Format_RGB888);
    Strecth(src, dst, TResampleFilter::Lanczos3, 3.0);
    EXPECT_EQ(dst.format(), QImage::Format_ARGB32);
    EXPECT_EQ(dst.size(), QSize(9, 3));
    EXPECT_EQ(dst.pixel(4, 1), qRgba(200, 100, 50, 77));
}

TEST(Resample, ShrinkingAveragesEverySourcePixel)
{
    // A checkerboard of single pixels: picking pixels would give black or
    // white; a kernel that widens with the shrink gives mid-grey everywhere.
    QImage src(16, 16, QImage::Format_RGB888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) src.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
    for (TResampleFilter filter : {TResampleFilter::BSpline, TResampleFilter::Lanczos3}) {
        const QImage dst = Strecth(src, QSize(4, 4), filter, ResampleFilterSupport(filter));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int v = qRed(dst.pixel(x, y));
                EXPECT_GE(v, 112) << int(filter);
                EXPECT_LE(v, 143) << int(filter);
            }
    }
}

TEST(Resample, StepEdgeRingsWithLanczos3Only)
{
    const QImage src = stepImage();
    const std::vector<int> spline = row(Strecth(src, QSize(32, 1), TResampleFilter::BSpline, 2.0));
    const std::vector<int> lanczos = row(Strecth(src, QSize(32, 1), TResampleFilter::Lanczos3, 3.0));

    // B-spline: within the two levels and never falling.
    for (size_t i = 0; i < spline.size(); ++i) {
        EXPECT_GE(spline[i], 50);
        EXPECT_LE(spline[i], 200);
        if (i > 0) {
            EXPECT_GE(spline[i], spline[i - 1]) << i;
        }
    }
    EXPECT_EQ(spline.front(), 50);
    EXPECT_EQ(spline.back(), 200);

    // Lanczos3: undershoot before the edge, overshoot after it, as the
    // normalised windowed sinc gives at those places (output i sits at source
    // position (i + 0.5) / 4 - 0.5; source pixels beyond the ends repeat).
    auto expected = [](int i) {
        const double center = (i + 0.5) / 4.0 - 0.5;
        double sum = 0, weights = 0;
        for (int j = int(std::floor(center - 3)); j <= int(std::ceil(center + 3)); ++j) {
            const double w = lanczos3(center - j);
            sum += w * (std::clamp(j, 0, 7) < 4 ? 50 : 200);
            weights += w;
        }
        return int(std::clamp(std::lround(sum / weights), 0L, 255L));
    };
    for (int i = 0; i < 32; ++i) EXPECT_EQ(lanczos[size_t(i)], expected(i)) << i;
    EXPECT_LT(*std::min_element(lanczos.begin(), lanczos.end()), 50);
    EXPECT_GT(*std::max_element(lanczos.begin(), lanczos.end()), 200);
    const int under = 50 - *std::min_element(lanczos.begin(), lanczos.end());
    const int over = *std::max_element(lanczos.begin(), lanczos.end()) - 200;
    EXPECT_EQ(under, over); // the ringing is symmetric around the edge
}

TEST(Resample, EmptyInputIsRefused)
{
    QImage dst(4, 4, QImage::Format_RGB888);
    EXPECT_THROW(Strecth(QImage(), dst, TResampleFilter::BSpline, 2.0), std::invalid_argument);
    QImage src(4, 4, QImage::Format_RGB888);
    src.fill(Qt::red);
    QImage empty;
    EXPECT_THROW(Strecth(src, empty, TResampleFilter::BSpline, 2.0), std::invalid_argument);
    EXPECT_THROW(Strecth(src, dst, TResampleFilter::Lanczos3, 0.0), std::invalid_argument);
}
