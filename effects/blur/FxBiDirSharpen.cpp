// Two-way sharpen (effect 57).
#include "effects/blur/FxBiDirSharpen.h"

#include "effects/blur/TFxBiDirSharpenDlg.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The panel is built before initDefaults runs.
FxBiDirSharpen::FxBiDirSharpen()
{
    panel_ = new TFxBiDirSharpenDlg(nullptr, this);
    initDefaults();
}

GString FxBiDirSharpen::displayName() const
{
    return LoadRStrG(StrId::kBidirectionalSharpen);
}

// Preset numbers other than 0 leave the strength unchanged.
void FxBiDirSharpen::setPreset(int n)
{
    if (n == 0)
        sharp = 0;
}

// Traced cases: strength 16384 gives N 3, f 0.5, ring -0.5 and centre 5, so the weights sum to 1.
// Strength -4096 gives N 3, f 0.5, d 5, centre 0.2 and ring 0.1. Strength -16384 gives N 5, f 0,
// so the eight inner cells and the centre each get 1/9 and the ring 0. Strength 0 gives N 3 with
// centre 1 and everything else 0.
std::vector<float> FxBiDirSharpen::kernel(int strength, int& side)
{
    const int64_t s = std::clamp(strength, -32768, 32767);
    const int h = s > 0 ? 0 : 3;
    const int n = int(2 * (std::llabs(s * h) / 32768) + 3);
    // a counts the inner cells apart from the centre and b the outer ring, so for negative
    // strengths centre + a·w + b·e = (1 + a + b·f) / d = 1.
    const float a = float((n - 2) * (n - 2) - 1);
    const float b = float(4 * n - 4);
    float f = float(std::llabs(s)) * float(h + 1) * 0.000030517578125f;
    f = f - std::floor(f);
    float c, w, e;
    if (s > 0) {
        w = -1;
        e = -f;
        c = 1 - a * w - b * e;
    } else {
        const float d = a + 1 + b * f;
        c = w = 1 / d;
        e = f / d;
    }
    std::vector<float> k(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const bool ring = i == 0 || j == 0 || i == n - 1 || j == n - 1;
            // Cells on the outer ring take e, the centre takes c, and every other cell takes w;
            // with N 3 there are no other cells, so w is unused.
            k[size_t(i * n + j)] = i == n / 2 && j == n / 2 ? c : (ring ? e : w);
        }
    side = n;
    return k;
}

bool FxBiDirSharpen::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // A failed clip returns false; the destination is not touched.
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    int n = 3;
    const std::vector<float> k = kernel(sharp, n);
    const int reach = n / 2;
    const int w = source.width(), h = source.height();
    const int rows = r.bottom - r.top;
    if (rows <= 0 || r.right <= r.left)
        return true;
    // Only the rows the kernel reads are copied, so that destination and source may be one map.
    const int firstRow = std::max(r.top - reach, 0), lastRow = std::min(r.bottom - 1 + reach, h - 1);
    std::vector<uint32_t> copy(size_t(lastRow - firstRow + 1) * size_t(w));
    for (int y = firstRow; y <= lastRow; ++y)
        std::copy(source.row(y), source.row(y) + w, copy.begin() + ptrdiff_t(y - firstRow) * w);
    auto at = [&](int x, int y) { return copy[size_t(y - firstRow) * size_t(w) + size_t(x)]; };

    const int left = r.left, right = r.right, top = r.top;
    auto row = [&](int y) {
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = left; x < right; ++x) {
            // The colour starts as the source's RGB, so a pixel the mask shuts out takes the
            // source colour unchanged.
            uint32_t colour = at(x, y) & 0x00FFFFFFu;
            if (!m || m[x] != 0) {
                // Cells outside the map are dropped, not renormalised.
                float sb = 0, sg = 0, sr = 0;
                for (int i = 0; i < n; ++i) {
                    const int sy = y + i - reach;
                    if (sy < 0 || sy >= h)
                        continue;
                    for (int j = 0; j < n; ++j) {
                        const int sx = x + j - reach;
                        if (sx < 0 || sx >= w)
                            continue;
                        const float wt = k[size_t(i * n + j)];
                        const uint32_t p = at(sx, sy);
                        sb += wt * float(p & 0xFF);
                        sg += wt * float((p >> 8) & 0xFF);
                        sr += wt * float((p >> 16) & 0xFF);
                    }
                }
                // Each sum is cut toward zero and then held in 0 .. 255; a negative sum from
                // sharpening becomes 0.
                auto byte = [](float v) { return uint32_t(std::clamp(std::trunc(v), 0.0f, 255.0f)); };
                colour = byte(sb) | byte(sg) << 8 | byte(sr) << 16;
            }
            // The destination keeps its own alpha; only the three colour bytes are replaced.
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    };
    // Progress counts the map's rows, not the rectangle's.
    const bool reports = int64_t(w) * h > kProgressPixels;
    // For example, 100 rows of 200 pixels with a 9-tap kernel count 100 · 200 · 81 = 1,620,000
    // units of work.
    const int64_t work = int64_t(rows) * (r.right - r.left) * n * n;
    forEffectRows(this, r, work, {reports, h - 1, top}, row);
    return true;
}
