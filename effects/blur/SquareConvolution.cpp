// The square-kernel convolution.
#include "effects/blur/SquareConvolution.h"

#include "effects/framework/PointOp.h"
#include "libs/GCL/GPathChoice.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

struct Tap {
    int dx, dy;
    int32_t k;
};

// Columns a stretch of a row sums at once: its three sums stay in the first-level cache.
constexpr int kStretch = 256;

// The weighted channels of count pixels from p added to the three sums.
__attribute__((always_inline)) inline void addTap(int32_t* sb, int32_t* sg, int32_t* sr, const uint32_t* p,
                                                  int count, int32_t k)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t v = p[i];
        sb[i] += k * int32_t(v & 0xFF);
        sg[i] += k * int32_t((v >> 8) & 0xFF);
        sr[i] += k * int32_t((v >> 16) & 0xFF);
    }
}

// Sums of the columns x0 .. x0 + count - 1 of row y, in 32 bits: each tap adds a run of source
// pixels, the columns left and right of the map reading its edge pixel.
__attribute__((always_inline)) inline void stretchSums(const PixMapARGB32& source, const std::vector<Tap>& taps,
                                                       int y, int x0, int count, int32_t* sb, int32_t* sg,
                                                       int32_t* sr)
{
    const int w = source.width(), h = source.height();
    std::fill(sb, sb + count, 0);
    std::fill(sg, sg + count, 0);
    std::fill(sr, sr + count, 0);
    for (const Tap& t : taps) {
        const uint32_t* row = source.row(std::clamp(y + t.dy, 0, h - 1));
        // Columns whose source x0 + i + dx lies inside the map.
        const int in0 = std::clamp(-t.dx - x0, 0, count), in1 = std::clamp(w - t.dx - x0, in0, count);
        for (int i = 0; i < in0; ++i)
            addTap(sb + i, sg + i, sr + i, row, 1, t.k);
        if (in1 > in0)
            addTap(sb + in0, sg + in0, sr + in0, row + x0 + in0 + t.dx, in1 - in0, t.k);
        for (int i = in1; i < count; ++i)
            addTap(sb + i, sg + i, sr + i, row + w - 1, 1, t.k);
    }
}

// Each sum / divisor, truncated toward zero, plus bias, held to 0..255, into out. A sum fits in 32
// bits and the divisor is at most 2^20 in size, so the quotient in double precision is never within
// half a unit in the last place of the next integer and truncates as the integer division does.
__attribute__((always_inline)) inline void heldQuotients(const int32_t* sums, int count, double divisor, int32_t bias,
                                                         uint8_t* out)
{
    for (int i = 0; i < count; ++i) {
        const int64_t v = int64_t(double(sums[i]) / divisor) + bias;
        out[i] = uint8_t(std::clamp<int64_t>(v, 0, 255));
    }
}

struct FastRow {
    const PixMapARGB32& source;
    const std::vector<Tap>& taps;
    double divisor;
    int32_t bias;
};

// The new colours of count pixels from column x0 of row y.
__attribute__((always_inline)) inline void fastColours(const FastRow& k, int y, int x0, int count, uint32_t* colours)
{
    alignas(32) int32_t sb[kStretch], sg[kStretch], sr[kStretch];
    alignas(32) uint8_t b[kStretch], g[kStretch], r[kStretch];
    stretchSums(k.source, k.taps, y, x0, count, sb, sg, sr);
    heldQuotients(sb, count, k.divisor, k.bias, b);
    heldQuotients(sg, count, k.divisor, k.bias, g);
    heldQuotients(sr, count, k.divisor, k.bias, r);
    for (int i = 0; i < count; ++i)
        colours[i] = uint32_t(b[i]) | uint32_t(g[i]) << 8 | uint32_t(r[i]) << 16;
}

void fastColoursBase(const FastRow& k, int y, int x0, int count, uint32_t* colours)
{
    fastColours(k, y, x0, count, colours);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void fastColoursAvx2(const FastRow& k, int y, int x0, int count, uint32_t* colours)
{
    fastColours(k, y, x0, count, colours);
}
#endif

} // namespace

bool convolveSquare(PM::Effect* progress, int n, const int32_t* kernel, int32_t divisor, int32_t bias,
                    const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    GRect r;
    if (n <= 0 || !clipApplyRect(rect, destination, source, mask, r))
        return false;
    // Only the weights that are not 0, with their offsets.
    std::vector<Tap> taps;
    int64_t reach = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (const int32_t k = kernel[i * n + j]) {
                taps.push_back({j - n / 2, i - n / 2, k});
                reach += std::abs(int64_t(k));
            }
    const int32_t div = divisor == 0 ? 1 : divisor;
    // Kernels whose sums fit in 32 bits and whose divisor is small enough for a quotient in double
    // precision (the sharpen kernels and all but extreme user kernels) take stretches of rows in
    // vector loops.
    if (reach * 255 <= std::numeric_limits<int32_t>::max() && std::abs(int64_t(div)) <= (int64_t(1) << 20)) {
        const FastRow k{source, taps, double(div), bias};
        auto colours = &fastColoursBase;
#if defined(__x86_64__) || defined(__i386__)
        if (gcpuHasAvx2())
            colours = &fastColoursAvx2;
#endif
        return applyPointRuns(progress, r, destination, source, mask,
                              [&](int y, int x0, int n, const uint32_t*, uint32_t* out) {
                                  for (int i = 0; i < n; i += kStretch)
                                      colours(k, y, x0 + i, std::min(kStretch, n - i), out + i);
                              });
    }
    const int w = source.width(), h = source.height();
    const int left = r.left, right = r.right;
    auto held = [div, bias](int64_t sum) {
        const int64_t v = sum / div + bias;
        return uint32_t(std::clamp<int64_t>(v, 0, 255));
    };
    forEffectRows(progress, r, [&](int y) {
        gatedRow(source, destination, mask, y, left, right, [&](int x, uint32_t) {
            int64_t sb = 0, sg = 0, sr = 0;
            for (const Tap& t : taps) {
                const uint32_t p = source.row(std::clamp(y + t.dy, 0, h - 1))[std::clamp(x + t.dx, 0, w - 1)];
                sb += int64_t(t.k) * int64_t(p & 0xFF);
                sg += int64_t(t.k) * int64_t((p >> 8) & 0xFF);
                sr += int64_t(t.k) * int64_t((p >> 16) & 0xFF);
            }
            return held(sb) | held(sg) << 8 | held(sr) << 16;
        });
    });
    return true;
}
