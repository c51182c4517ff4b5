// The Gaussian kernel shared by the blur and unsharp-mask filters.
#include "effects/blur/GaussKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

GaussKernel::GaussKernel(float sigma)
{
    const double r = std::trunc(double(sigma) + 0.001);
    radius_ = r >= kMaxRadius ? kMaxRadius : (r > 0 ? int(r) : 0);
    const int n = 2 * radius_ + 1;
    taps_.resize(size_t(n));
    // The normal density at the centre of each of n equal bins over -3.3 .. +3.3 standard
    // deviations. The right half mirrors the left, so that rounding cannot make the kernel lean.
    for (int i = 0; i <= radius_; ++i) {
        const double x = (double(i) + 0.5) / double(n) * 6.6 - 3.3;
        const double t = std::exp(-(x * x) * 0.5) * 0.15915494309189535;
        taps_[size_t(i)] = t;
        taps_[size_t(n - 1 - i)] = t;
    }
    double sum = 0;
    for (double t : taps_)
        sum += t;
    norm_ = sum * sum;
    weights_.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        weights_[size_t(i)] = float(taps_[size_t(i)] / sum);
}

namespace {

// What the passes of one block of rows share.
struct GaussBlock {
    const PixMapARGB32& source;
    int radius;
    const float* weights; // 2 x radius + 1, summing to 1
    int top, bottom, left, right;
    uint8_t* out;
    size_t outStride;
};

// Per thread, so that bands of rows on the worker pool keep their own sums; grown once.
thread_local std::vector<float> tWindow, tSums;

// One block of rows in strips of L x N neighbouring columns: N vectors of L floats per channel,
// enough independent sums to keep the processor's adders busy. Each lane is computed by the same
// operations in the same order as a lone float, so the bytes never depend on L or N.
template <int L, int N>
struct GaussPasses {
    typedef float V __attribute__((vector_size(4 * L)));
    static constexpr int kStrip = L * N;

    // Row m of the window: kStrip source pixels from column c0 on, as B, G, R floats.
    [[gnu::always_inline]] static inline void toFloats(const uint32_t* row, int width, int c0, float* b)
    {
        float* g = b + kStrip;
        float* r = g + kStrip;
        if (c0 >= 0 && c0 + kStrip <= width) {
            const uint32_t* p = row + c0;
            for (int i = 0; i < kStrip; ++i) {
                const uint32_t q = p[i];
                b[i] = float(q & 0xFF);
                g[i] = float((q >> 8) & 0xFF);
                r[i] = float((q >> 16) & 0xFF);
            }
            return;
        }
        // A strip over the map's edge repeats the edge pixel.
        for (int i = 0; i < kStrip; ++i) {
            const uint32_t q = row[std::clamp(c0 + i, 0, width - 1)];
            b[i] = float(q & 0xFF);
            g[i] = float((q >> 8) & 0xFF);
            r[i] = float((q >> 16) & 0xFF);
        }
    }

    [[gnu::always_inline]] static inline uint8_t byte(float v)
    {
        // The weights are positive and sum to 1: v lies in 0 .. 255 but for rounding.
        return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : uint8_t(int(v + 0.5f)));
    }

    [[gnu::always_inline]] static inline void run(const GaussBlock& k)
    {
        const int r = k.radius, n = 2 * r + 1;
        const int width = k.source.width(), height = k.source.height();
        const int rows = k.bottom - k.top, count = k.right - k.left;
        const int columns = count + 2 * r; // left - r .. right - 1 + r
        const int strips = (columns + kStrip - 1) / kStrip;
        // Each channel's column sums of a row, with room for the horizontal pass's last strip.
        const size_t sumStride = size_t(strips + 1) * kStrip;
        const int windowRows = rows + 2 * r;
        tWindow.resize(std::max(tWindow.size(), size_t(windowRows) * 3 * kStrip));
        tSums.resize(std::max(tSums.size(), size_t(rows) * 3 * sumStride));
        float* window = tWindow.data();
        float* sums = tSums.data();

        // Vertical: the column sums of each strip, from its rows top - r .. bottom - 1 + r (the
        // edge rows repeated), read from the source once for the whole block.
        for (int s = 0; s < strips; ++s) {
            const int c0 = k.left - r + s * kStrip;
            for (int m = 0; m < windowRows; ++m)
                toFloats(k.source.row(std::clamp(k.top - r + m, 0, height - 1)), width, c0,
                         window + size_t(m) * 3 * kStrip);
            for (int y = 0; y < rows; ++y) {
                V acc[3][N] = {};
                const float* q = window + size_t(y) * 3 * kStrip;
                for (int j = 0; j < n; ++j, q += 3 * kStrip) {
                    const float w = k.weights[j];
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < N; ++i) {
                            V v;
                            std::memcpy(&v, q + c * kStrip + i * L, sizeof v);
                            acc[c][i] += w * v;
                        }
                }
                float* o = sums + size_t(y) * 3 * sumStride + size_t(s) * kStrip;
                for (int c = 0; c < 3; ++c)
                    std::memcpy(o + size_t(c) * sumStride, acc[c], sizeof acc[c]);
            }
        }

        // Horizontal: pixel x sums the column sums of x - r .. x + r, from the left tap on.
        for (int y = 0; y < rows; ++y) {
            const float* cs = sums + size_t(y) * 3 * sumStride;
            uint8_t* out = k.out + size_t(y) * k.outStride;
            for (int x = 0; x < count; x += kStrip) {
                V acc[3][N] = {};
                for (int i = 0; i < n; ++i) {
                    const float w = k.weights[i];
                    for (int c = 0; c < 3; ++c)
                        for (int j = 0; j < N; ++j) {
                            V v;
                            std::memcpy(&v, cs + size_t(c) * sumStride + size_t(x + i + j * L), sizeof v);
                            acc[c][j] += w * v;
                        }
                }
                float values[3][kStrip];
                std::memcpy(values, acc, sizeof values);
                const int m = std::min(kStrip, count - x);
                for (int i = 0; i < m; ++i)
                    for (int c = 0; c < 3; ++c)
                        out[3 * (x + i) + c] = byte(values[c][i]);
            }
        }
    }
};

// One build per vector width the processor may have; both give the same bytes.
__attribute__((target("avx2"))) void gaussBlockAvx2(const GaussBlock& k)
{
    GaussPasses<8, 4>::run(k);
}
void gaussBlockBaseline(const GaussBlock& k)
{
    GaussPasses<4, 8>::run(k);
}

using GaussBlockFunction = void (*)(const GaussBlock&);
GaussBlockFunction gaussBlockForThisProcessor()
{
    static const GaussBlockFunction chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &gaussBlockAvx2 : &gaussBlockBaseline;
    }();
    return chosen;
}

} // namespace

void GaussKernel::blurRows(const PixMapARGB32& source, int top, int bottom, int left, int right,
                           uint8_t* blurred, size_t rowStride) const
{
    if (right <= left || bottom <= top || source.width() <= 0 || source.height() <= 0)
        return;
    for (int y = top; y < bottom; y += kBlockRows) {
        const GaussBlock block{source, radius_, weights_.data(), y, std::min(bottom, y + kBlockRows),
                               left, right, blurred + size_t(y - top) * rowStride, rowStride};
        gaussBlockForThisProcessor()(block);
    }
}
