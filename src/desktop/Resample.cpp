#include "desktop/Resample.h"

#include "app/language/RowTexts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

// The source pixels one output pixel is made of: a run of indexes from First,
// with one weight each (weights sum to 1).
struct Contribution
{
    int First = 0;
    std::vector<float> Weights;
};

double sinc(double x)
{
    if (x == 0.0) return 1.0;
    const double a = std::numbers::pi * x;
    return std::sin(a) / a;
}

// The contributions of every output index of a line of srcLen pixels scaled
// to dstLen pixels. Pixel centres line up: output i sits at source position
// (i + 0.5) / scale - 0.5.
std::vector<Contribution> contributions(int srcLen, int dstLen, TResampleFilter filter, double fwidth)
{
    const double scale = double(dstLen) / double(srcLen);
    // Shrinking widens the kernel so every source pixel is taken into account.
    const double fscale = scale < 1.0 ? 1.0 / scale : 1.0;
    const double width = fwidth * fscale;
    std::vector<Contribution> result(static_cast<size_t>(dstLen));
    for (int i = 0; i < dstLen; ++i) {
        const double center = (i + 0.5) / scale - 0.5;
        const int left = int(std::floor(center - width));
        const int right = int(std::ceil(center + width));
        const int first = std::clamp(left, 0, srcLen - 1);
        const int last = std::clamp(right, 0, srcLen - 1);
        Contribution& c = result[size_t(i)];
        c.First = first;
        c.Weights.assign(size_t(last - first + 1), 0.0f);
        double sum = 0.0;
        std::vector<double> w(size_t(last - first + 1), 0.0);
        for (int j = left; j <= right; ++j) {
            const double v = ResampleFilterValue(filter, (center - j) / fscale);
            if (v == 0.0) continue;
            w[size_t(std::clamp(j, 0, srcLen - 1) - first)] += v;
            sum += v;
        }
        if (sum == 0.0) {
            // Cannot happen with these kernels (their centre is never 0), but
            // a nearest-pixel copy is the sound answer if it ever did.
            w.assign(w.size(), 0.0);
            w[size_t(std::clamp(int(std::lround(center)), first, last) - first)] = 1.0;
            sum = 1.0;
        }
        for (size_t k = 0; k < w.size(); ++k) c.Weights[k] = float(w[k] / sum);
    }
    return result;
}

} // namespace

double ResampleFilterSupport(TResampleFilter filter)
{
    return filter == TResampleFilter::BSpline ? 2.0 : 3.0;
}

double ResampleFilterValue(TResampleFilter filter, double x)
{
    const double t = std::fabs(x);
    switch (filter) {
    case TResampleFilter::BSpline:
        if (t < 1.0) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
        if (t < 2.0) {
            const double u = 2.0 - t;
            return u * u * u / 6.0;
        }
        return 0.0;
    case TResampleFilter::Lanczos3:
        return t < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
    }
    return 0.0;
}

void Strecth(const QImage& src, QImage& dst, TResampleFilter filter, double fwidth)
{
    if (src.isNull() || src.width() <= 0 || src.height() <= 0)
        throw std::invalid_argument("The picture to scale is empty.");
    if (dst.width() <= 0 || dst.height() <= 0) throw std::invalid_argument("The target picture is empty.");
    if (!(fwidth > 0.0)) throw std::invalid_argument("The filter width must be positive.");

    const bool alpha = src.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    const QImage in = src.format() == format ? src : src.convertToFormat(format);
    const int nc = alpha ? 4 : 3; // bytes per pixel; every byte is one channel
    const int sw = in.width(), sh = in.height();
    const int dw = dst.width(), dh = dst.height();

    const std::vector<Contribution> cx = contributions(sw, dw, filter, fwidth);
    const std::vector<Contribution> cy = contributions(sh, dh, filter, fwidth);

    // Rows first: sh rows of dw pixels, kept in floating point.
    const size_t rowLen = size_t(dw) * size_t(nc);
    std::vector<float> tmp(size_t(sh) * rowLen);
    for (int y = 0; y < sh; ++y) {
        const uchar* line = in.constScanLine(y);
        float* out = tmp.data() + size_t(y) * rowLen;
        for (int x = 0; x < dw; ++x) {
            const Contribution& c = cx[size_t(x)];
            float acc[4] = {0, 0, 0, 0};
            const uchar* p = line + size_t(c.First) * size_t(nc);
            for (float w : c.Weights) {
                for (int k = 0; k < nc; ++k) acc[k] += w * float(p[k]);
                p += nc;
            }
            for (int k = 0; k < nc; ++k) out[size_t(x) * size_t(nc) + size_t(k)] = acc[k];
        }
    }

    QImage result(dw, dh, format);
    if (result.isNull()) throw std::runtime_error(TPlatformMessage(RowTexts::NoMemoryToScale).Text().toStdString());
    std::vector<float> acc(rowLen);
    for (int y = 0; y < dh; ++y) {
        const Contribution& c = cy[size_t(y)];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (size_t k = 0; k < c.Weights.size(); ++k) {
            const float w = c.Weights[k];
            const float* row = tmp.data() + (size_t(c.First) + k) * rowLen;
            for (size_t i = 0; i < rowLen; ++i) acc[i] += w * row[i];
        }
        uchar* out = result.scanLine(y);
        for (size_t i = 0; i < rowLen; ++i) out[i] = uchar(std::clamp(std::lround(acc[i]), 0L, 255L));
    }
    dst = result;
}

QImage Strecth(const QImage& src, QSize size, TResampleFilter filter, double fwidth)
{
    QImage dst(size, QImage::Format_RGB888);
    Strecth(src, dst, filter, fwidth);
    return dst;
}
