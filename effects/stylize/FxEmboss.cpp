// Emboss (effect 46).
#include "effects/stylize/FxEmboss.h"

#include "effects/framework/PointOp.h"
#include "effects/stylize/LightModel.h"
#include "effects/stylize/TFxEmbossDlg.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <vector>

FxEmboss::FxEmboss()
{
    panel_ = new TFxEmbossDlg(nullptr, this);
    initDefaults();
}

GString FxEmboss::displayName() const
{
    return LoadRStrG(49914);
}

namespace {

// The largest of the three channels is used as the height of the relief.
inline int valueOf(uint32_t p)
{
    return std::max({int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)});
}

} // namespace

bool FxEmboss::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                     const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = source.width(), H = source.height();
    // Values set in code bypass the declared ranges: the loops divide by both.
    const int dep = std::clamp(int(depth), 1, 100), env = std::clamp(int(envLight), 1, 100);
    stylize::LightModel& light = light_;
    // The direction is turned around, so 9000 hundredths becomes 360 - 90 = 270 degrees.
    light.setup(360 - float(int(direction)) * 0.01f, 0.0025f, dep, inclination, glanz, metal, 1);
    // The smoothing weight is scaled to 0..255: 100 gives 255 and 50 gives 127.
    const int s = std::clamp(int(smooth), 0, 100) * 255 / 100;
    // Lower environment light gives a larger t. EnvLight 1 gives 382, 50 gives 257 and 100 gives
    // 130.
    const int t = (101 - env + 50) * 255 / 100;
    const int cR = (int(color) >> 16) & 255, cG = (int(color) >> 8) & 255, cB = int(color) & 255;
    // The model's shade is halved and then moved down by 128, so it can lighten or darken the
    // colour.
    auto shadeOf = [&](int d) { return light.shade(d, t, true) / 2 - 128; };
    // The shades of the lights 0..255 that slopes give, once an apply instead of a division a pixel.
    int shades[256];
    for (int d = 0; d < 256; ++d)
        shades[d] = shadeOf(d);

    forEffectRows(this, r, [&](int y) {
        // Heights of rows y and y + 1 over the columns left .. right (the right neighbour of the last).
        const int x0 = r.left, x1 = std::min(r.right + 1, W);
        const int n = x1 - x0;
        std::vector<int> heights(size_t(n) * 2);
        // Column sums of the values of three rows around each row, columns x0 - 1 .. x1.
        std::vector<int> value(size_t(n + 2)), colSum(size_t(n + 2));
        for (int band = 0; band < 2; ++band) {
            // Band 1 is the row below. On the picture's last row it repeats that row, so the
            // vertical slope there is 0.
            const int hy = std::min(y + band, H - 1);
            const uint32_t* rows[3] = {source.row(std::max(hy - 1, 0)), source.row(hy), source.row(std::min(hy + 1, H - 1))};
            for (int i = 0; i < n + 2; ++i) {
                // Columns outside the picture repeat the nearest edge column, so the sums need no
                // bounds checks.
                const int cx = std::clamp(x0 - 1 + i, 0, W - 1);
                value[size_t(i)] = valueOf(rows[1][cx]);
                colSum[size_t(i)] = valueOf(rows[0][cx]) + value[size_t(i)] + valueOf(rows[2][cx]);
            }
            int* out = heights.data() + size_t(band) * size_t(n);
            for (int i = 0; i < n; ++i) {
                const int sum = colSum[size_t(i)] + colSum[size_t(i) + 1] + colSum[size_t(i) + 2];
                // The height mixes the pixel's value with the window sum over 25, weighted by s.
                // When s is 0 only the value counts; when s is 255 only the window term counts.
                out[i] = (value[size_t(i) + 1] * (255 - s) + (sum / 25) * s) / 255;
            }
        }
        const uint32_t* src = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = src[x];
            if (m && m[x] == 0) {
                d[x] = (d[x] & 0xFF000000u) | (p & 0x00FFFFFFu);
                continue;
            }
            const int i = x - x0;
            const int h0 = heights[size_t(i)];
            const int hx = heights[size_t(std::min(i + 1, n - 1))];
            const int hy = heights[size_t(n + i)];
            // The two slopes are the height differences to the right and lower neighbours.
            const int lit = light.diffuse(hx - h0, hy - h0);
            const int shade = unsigned(lit) <= 255u ? shades[lit] : shadeOf(lit);
            // The colour, the shade and the pixel are summed, less 255. With a white colour the
            // pixel just gains the shade: 255 − 28 + 100 − 255 = 72.
            const int R = std::clamp(cR + shade + int((p >> 16) & 255) - 255, 0, 255);
            const int G = std::clamp(cG + shade + int((p >> 8) & 255) - 255, 0, 255);
            const int B = std::clamp(cB + shade + int(p & 255) - 255, 0, 255);
            d[x] = (d[x] & 0xFF000000u) | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
        }
    });
    return true;
}
