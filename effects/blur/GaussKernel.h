// The Gaussian kernel of the blur and unsharp-mask filters and their row routine: a bell of 2R + 1
// taps sampled at the centres of equal bins (so the kernel is symmetric and a blur never moves the
// picture), a vertical pass over blocks of rows and a horizontal pass per row, summed in a fixed
// order so that every run gives the same bytes.
#pragma once
#include "effects/framework/PointOp.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class GaussKernel {
public:
    // The largest radius the filters accept: 201 taps.
    static constexpr int kMaxRadius = 100;
    // Rows blurred together by blurRows: their column sums share one read of the source rows.
    static constexpr int kBlockRows = 16;

    // Radius trunc(sigma + 0.001), held to 0..kMaxRadius (callers keep sigma at 1 or more).
    explicit GaussKernel(float sigma);

    int radius() const { return radius_; }
    // The bell at the centres of 2R + 1 equal bins over -3.3 .. +3.3 standard deviations; tap i and
    // tap 2R - i are equal.
    const std::vector<double>& taps() const { return taps_; }
    // The square of the tap sum: the exact blurred value is the double sum divided by it.
    double norm() const { return norm_; }

    // Blurred B, G, R bytes of the pixels left .. right - 1 of the rows top .. bottom - 1
    // (taken kBlockRows at a time), rounded to the nearest, into blurred as B, G, R triples, row y
    // at blurred + (y - top) x rowStride. Every sum reads the source with the map's edge pixels
    // repeated, pixels outside the effect rectangle included. Each byte is within 1 of the exact
    // sum in double precision, and the same whatever the block or the processor.
    void blurRows(const PixMapARGB32& source, int top, int bottom, int left, int right, uint8_t* blurred,
                  size_t rowStride) const;

    // The blurred rows of the rectangle r, in bands on the worker pool with progress reported to
    // the effect: row(y, bgr) gets the B, G, R triples of the pixels r.left .. r.right - 1 of row y.
    template <class RowFn>
    void forBlurredRows(PM::Effect* progress, const PixMapARGB32& source, const GRect& r, RowFn&& row) const
    {
        const size_t stride = size_t(std::max(0, r.right - r.left)) * 3;
        forEffectBands(progress, r, [&](int first, int last) {
            thread_local std::vector<uint8_t> blurred;
            blurred.resize(stride * kBlockRows);
            for (int y0 = first; y0 < last; y0 += kBlockRows) {
                const int y1 = std::min(last, y0 + kBlockRows);
                blurRows(source, y0, y1, r.left, r.right, blurred.data(), stride);
                for (int y = y0; y < y1; ++y)
                    row(y, blurred.data() + size_t(y - y0) * stride);
            }
        });
    }

private:
    int radius_;
    std::vector<double> taps_;
    double norm_;
    // taps_ / sum: one pass of the two multiplies by the normalised weights.
    std::vector<float> weights_;
};
