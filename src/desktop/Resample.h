#pragma once
// Smooth picture scaling with the classic resampling filters: a separable
// resampler (rows first, then columns) whose kernel widens with the shrink
// factor, so shrinking averages every source pixel and enlarging interpolates.
// Weights are normalised per output pixel, so a flat picture stays flat; the
// intermediate stays in floating point and each channel is rounded and held
// within 0 to 255 only at the end. Source pixels beyond an edge repeat the
// edge pixel.
#include <QImage>
#include <QSize>

enum class TResampleFilter {
    BSpline,  // cubic B-spline, support 2.0: smooth, never overshoots
    Lanczos3, // windowed sinc, support 3.0: sharp, rings near hard edges
};

// The filter's own support (2.0 for the B-spline, 3.0 for Lanczos3) and its
// value at distance x from the centre (0 outside the support).
double ResampleFilterSupport(TResampleFilter filter);
double ResampleFilterValue(TResampleFilter filter, double x);

// Scales src into dst, whose size is kept: the whole source is fitted onto
// the whole target. fwidth is the filter's support as the callers name it.
// dst becomes Format_RGB888, or Format_ARGB32 when src has an alpha channel
// (then the alpha is resampled like the colours, straight, not premultiplied).
// Throws std::invalid_argument for an empty source or target and a support
// that is not positive.
void Strecth(const QImage& src, QImage& dst, TResampleFilter filter, double fwidth);

// The same into a new image of the given size.
QImage Strecth(const QImage& src, QSize size, TResampleFilter filter, double fwidth);
