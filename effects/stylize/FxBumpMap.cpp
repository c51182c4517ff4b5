// Bump map (effect 44).
#include "effects/stylize/FxBumpMap.h"

#include "effects/framework/PointOp.h"
#include "effects/stylize/TFxBumpMapDlg.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

FxBumpMap::FxBumpMap()
{
    panel_ = new TFxBumpMapDlg(nullptr, this);
    initDefaults();
}

GString FxBumpMap::displayName() const
{
    return LoadRStrG(49348);
}

namespace {

// The relief height: per channel the pixel and its four edge neighbours over 5 (a neighbour
// outside the picture counts 0), the largest of the three.
int reliefAt(const PixMapARGB32& src, int x, int y)
{
    const int W = src.width(), H = src.height();
    int sum[3] = {};
    auto add = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= W || py >= H)
            return;
        const uint32_t p = src.row(py)[px];
        sum[0] += int(p & 255);
        sum[1] += int((p >> 8) & 255);
        sum[2] += int((p >> 16) & 255);
    };
    add(x, y);
    add(x - 1, y);
    add(x + 1, y);
    add(x, y - 1);
    add(x, y + 1);
    return std::max({sum[0] / 5, sum[1] / 5, sum[2] / 5});
}

} // namespace

bool FxBumpMap::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = source.width(), H = source.height();
    const int lx = int(int64_t(int(horzPos)) * W / 100), ly = int(int64_t(int(vertPos)) * H / 100);
    const float fx = float(101 - int(lightWidth)) * 0.01f, fy = float(101 - int(lightHeight)) * 0.01f;
    const float rough = float(int(roughness)) * 0.05f, q = float(int(intensity)) * 0.1f;
    const int cR = (int(color) >> 16) & 255, cG = (int(color) >> 8) & 255, cB = int(color) & 255;
    const bool metal = metallic;

    forEffectRows(this, r, [&](int y) {
        // Heights of this row and the one above, columns left - 1 .. right - 1.
        const int n = r.right - r.left + 1;
        std::vector<int> here(static_cast<size_t>(n)), above(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int x = r.left - 1 + i;
            here[size_t(i)] = x >= 0 ? reliefAt(source, x, y) : 0;
            above[size_t(i)] = (x >= 0 && y >= 1) ? reliefAt(source, x, y - 1) : 0;
        }
        const uint32_t* s = source.row(y);
        const uint32_t* up = y >= 1 ? source.row(y - 1) : nullptr;
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = s[x];
            if (m && m[x] == 0) {
                d[x] = (d[x] & 0xFF000000u) | (p & 0x00FFFFFFu);
                continue;
            }
            const int i = x - r.left + 1;
            const int h0 = here[size_t(i)];
            const int dx = x >= 1 ? here[size_t(i - 1)] - h0 : 0;
            const int dy = y >= 1 ? above[size_t(i)] - h0 : 0;
            const int gx = int(std::trunc(float(dx) * rough)), gy = int(std::trunc(float(dy) * rough));
            const int vx = int(std::trunc(float(gx) + float(lx - x) * fx));
            const int vy = int(std::trunc(float(gy) + float(ly - y) * fy));
            const double dist = std::sqrt(double(vx) * vx + double(vy) * vy);
            int c = int(std::max(std::trunc(255 - dist * q), -1.0));
            if (c <= 0)
                c = 0;
            int B, G, R;
            if (metal) {
                // The sheen: how much brighter the pixel above is than the one to the right.
                int sheen = 0;
                if (up) {
                    const uint32_t a = up[x], right = x + 1 < W ? s[x + 1] : 0;
                    for (int shift : {0, 8, 16})
                        sheen = std::max(sheen, int((a >> shift) & 255) - int((right >> shift) & 255));
                }
                const int light = std::min(c * (255 + sheen) / 255, 255);
                R = cR * light / 255;
                G = cG * light / 255;
                B = cB * light / 255;
            } else {
                R = std::min(255, int((p >> 16) & 255) * c / 128);
                G = std::min(255, int((p >> 8) & 255) * c / 128);
                B = std::min(255, int(p & 255) * c / 128);
            }
            d[x] = (d[x] & 0xFF000000u) | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
        }
    });
    return true;
}
