// The square-kernel convolution.
#include "effects/blur/SquareConvolution.h"

#include "effects/framework/PointOp.h"

#include <algorithm>
#include <vector>

bool convolveSquare(PM::Effect* progress, int n, const int32_t* kernel, int32_t divisor, int32_t bias,
                    const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    GRect r;
    if (n <= 0 || !clipApplyRect(rect, destination, source, mask, r))
        return false;
    // Only the weights that are not 0, with their offsets.
    struct Tap {
        int dx, dy;
        int32_t k;
    };
    std::vector<Tap> taps;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (const int32_t k = kernel[i * n + j])
                taps.push_back({j - n / 2, i - n / 2, k});
    const int32_t div = divisor == 0 ? 1 : divisor;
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
