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

// The relief heights of row y at columns first .. first + n - 1, 0 for a column left of the
// picture. Inside the picture's one-pixel border the five pixels are read without bounds checks.
void reliefRow(const PixMapARGB32& src, int y, int first, int n, int* heights)
{
    const int W = src.width(), H = src.height();
    const bool innerRow = y >= 1 && y + 1 < H;
    const uint32_t* above = innerRow ? src.row(y - 1) : nullptr;
    const uint32_t* here = src.row(y);
    const uint32_t* below = innerRow ? src.row(y + 1) : nullptr;
    for (int i = 0; i < n; ++i) {
        const int x = first + i;
        if (x < 0) {
            heights[i] = 0;
        } else if (!innerRow || x < 1 || x + 1 >= W) {
            heights[i] = reliefAt(src, x, y);
        } else {
            int sum[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                sum[c] = int((here[x] >> shift) & 255) + int((here[x - 1] >> shift) & 255) +
                         int((here[x + 1] >> shift) & 255) + int((above[x] >> shift) & 255) +
                         int((below[x] >> shift) & 255);
            }
            heights[i] = std::max({sum[0] / 5, sum[1] / 5, sum[2] / 5});
        }
    }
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

    // One row from its heights and those of the row above (columns left - 1 .. right - 1).
    auto bumpRow = [&](int y, const int* here, const int* above) {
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
            const int h0 = here[i];
            const int dx = x >= 1 ? here[i - 1] - h0 : 0;
            const int dy = y >= 1 ? above[i] - h0 : 0;
            // The conversions truncate as std::trunc would, without its library call.
            const int gx = int(float(dx) * rough), gy = int(float(dy) * rough);
            const int vx = int(float(gx) + float(lx - x) * fx);
            const int vy = int(float(gy) + float(ly - y) * fy);
            const double dist = std::sqrt(double(vx) * vx + double(vy) * vy);
            // Below 1 the light is 0, as truncating and holding at 0 gives.
            const double lit = 255 - dist * q;
            const int c = lit >= 1.0 ? int(lit) : 0;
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
    };

    forEffectBands(this, r, [&](int firstRow, int lastRow) {
        // Heights of this row and the one above, columns left - 1 .. right - 1; each row's
        // heights serve as the next row's above.
        const int n = r.right - r.left + 1;
        std::vector<int> here(static_cast<size_t>(n)), above(static_cast<size_t>(n), 0);
        if (firstRow >= 1)
            reliefRow(source, firstRow - 1, r.left - 1, n, here.data());
        for (int y = firstRow; y < lastRow; ++y) {
            here.swap(above);
            if (y < 1)
                std::fill(above.begin(), above.end(), 0);
            reliefRow(source, y, r.left - 1, n, here.data());
            bumpRow(y, here.data(), above.data());
        }
    });
    return true;
}
