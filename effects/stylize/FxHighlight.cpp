// Highlight (effect 45).
#include "effects/stylize/FxHighlight.h"

#include "effects/framework/PointOp.h"
#include "effects/stylize/BevelPresets.h"
#include "effects/stylize/LightModel.h"
#include "effects/stylize/TFxHighlightDlg.h"
#include "model/text/BevelProfiles.h"

#include "libs/GCL/GParallel.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

FxHighlight::FxHighlight()
{
    panel_ = new TFxHighlightDlg(nullptr, this);
    initDefaults();
}

GString FxHighlight::displayName() const
{
    return LoadRStrG(49561);
}

void FxHighlight::putBevel(BevelPreset& p) const
{
    // The two flags are stored as 1 or 0.
    p.direction = direction;
    p.bevelW = bevelW;
    p.depth = depth;
    p.envLight = envLight;
    p.smooth = smooth;
    p.glanz = glanz;
    p.inclination = inclination;
    p.metal = metal;
    p.color = color;
    p.bevelNr = bevelNr;
    p.edge = edge ? 1 : 0;
    p.user = userDefined ? 1 : 0;
}

void FxHighlight::takeBevel(const BevelPreset& p)
{
    // Each value goes through setFromOutside, so a record's values are held in range. A flag is on
    // for any nonzero value.
    direction.setFromOutside(p.direction);
    bevelW.setFromOutside(p.bevelW);
    depth.setFromOutside(p.depth);
    envLight.setFromOutside(p.envLight);
    smooth.setFromOutside(p.smooth);
    glanz.setFromOutside(p.glanz);
    inclination.setFromOutside(p.inclination);
    metal.setFromOutside(p.metal);
    color.setFromOutside(p.color);
    bevelNr.setFromOutside(p.bevelNr);
    edge = p.edge != 0;
    userDefined = p.user != 0;
}

bool FxHighlight::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // An empty rectangle leaves the destination untouched and counts as success.
    if (w <= 0 || h <= 0)
        return true;
    const int W = source.width(), H = source.height();
    // Values set in code bypass the declared ranges; the loops index and divide with these.
    const int B = std::clamp(int(bevelW), 1, 32);
    const int profileNr = std::clamp(int(bevelNr), 0, 6);
    const int env = std::clamp(int(envLight), 1, 100);
    const int s = std::clamp(int(smooth), 0, 100) * 255 / 100;
    const bool edged = edge;
    // Columns beyond the picture count as distance 0 when the border is an edge, and as 255 (no
    // edge near) when it is not.
    const int outside = edged ? 0 : 255;

    int profile[256];
    const int* tp = PM::kProfiles[profileNr];
    // The profile's 32 heights are stretched to 256 entries by linear interpolation in eighths.
    // For example, i = 12 takes half of entry 1 and half of entry 2, and i = 255 takes entry 31
    // alone.
    for (int i = 0; i < 256; ++i) {
        const float f = float(i) * 0.125f;
        const int i0 = int(f), i1 = std::min(int(f + 1), 31);
        const float fr = f - float(i0);
        profile[i] = int(float(tp[i0]) * (1 - fr) + float(tp[i1]) * fr);
    }
    stylize::LightModel& light = light_;
    light.setup(float(int(direction)) * 0.01f, 0.005f, std::clamp(int(depth), 1, 100), inclination, glanz, metal, -1);
    // EnvLight 50 gives t = 101 × 128 / 100 = 129.
    const int t = (101 - env + 50) * 128 / 100;
    const int cR = (int(color) >> 16) & 255, cG = (int(color) >> 8) & 255, cB = int(color) & 255;

    // The distance field depends on the selection and the rectangle's columns only. A frame
    // rendered one row per call (as the preview does, top to bottom) computes the field of the
    // whole frame below its first row once and keeps it while the rows follow one another;
    // any other call starts afresh. The rows come out as one apply over the frame gives them.
    const std::vector<intptr_t> key = {intptr_t(mask), W, H, r.left, r.right, B, s, edged ? 1 : 0};
    const bool rowCall = h == 1;
    const bool reuse = rowCall && rowField_.nextRow == r.top && rowField_.key == key;
    // The reuse mark is cleared before any work. An apply that fails or returns early therefore
    // never leaves a stale field marked for reuse.
    rowField_.nextRow = -1;
    const int fieldTop = reuse ? rowField_.top : r.top;
    // A row call builds the field down to the picture's last row, so the following rows find it
    // ready. A reused field builds nothing.
    const int fh = reuse ? 0 : rowCall ? H - r.top : h;
    // The field has two extra cells on each side for the 5 × 5 average. Its first cell is row
    // fieldTop − 2, column r.left − 2. Pass C also reads one cell right and one cell below.
    const int cw = w + 6, ch = fh + 6;
    const size_t cells = size_t(cw) * size_t(ch);

    const int64_t area = int64_t(w) * h;
    const bool reports = area > kProgressPixels;
    if (reports)
        startProgress(4 * h);
    // Each pass reports at the rows whose percentage of the pass is a multiple of 5.
    auto reporter = [&](int rows, int limit, int base, int factor) {
        return [&, rows, limit, base, factor](int first, int last) {
            for (int row = first; row < last && row < limit; ++row) {
                // Progress is stepped at every row whose percentage is a multiple of 5. For 200
                // rows that means rows 0, 1, 10, 11, 20 and so on.
                if (row * 100 / rows % 5 == 0)
                    stepProgress(base + factor * row);
            }
        };
    };

    if (!reuse) {
        // The buffer is zero-filled and allocated without throwing, so a lack of memory makes
        // apply return false.
        std::unique_ptr<uint8_t[]> dist(new (std::nothrow) uint8_t[cells]());
        if (!dist)
            return false;
        // Without a mask every pixel is inside; with a mask a pixel is inside from 128 up.
        auto inside = [&](int x, int y) { return !mask || mask->row(y)[x] >= 128; };
        // Pass A: the scaled distance of every cell to the nearest edge.
        auto columnDistance = [&](int n, int y) {
            if (n < 0 || n >= W)
                return outside;
            if (!inside(n, std::clamp(y, 0, H - 1)))
                return 0;
            int up = 255, down = 255;
            for (int j = y - 1; j >= y - B; --j) {
                if (j < 0 || j >= H) {
                    if (edged)
                        up = j < 0 ? std::abs(y + 1) : std::abs(y - H - 1);
                    break;
                }
                if (!inside(n, j)) {
                    up = y - j;
                    break;
                }
            }
            for (int j = y + 1; j <= y + B; ++j) {
                if (j < 0 || j >= H) {
                    if (edged)
                        down = j < 0 ? std::abs(y) : std::abs(y - H - 1);
                    break;
                }
                if (!inside(n, j)) {
                    down = j - y;
                    break;
                }
            }
            return std::min(up, down);
        };
        auto passA = [&](int first, int last) {
            // Column n0 lies B columns left of the field's first column, so each cell sees the B
            // columns on both sides.
            const int n0 = r.left - 2 - B;
            std::vector<int> column(size_t(cw + 2 * B));
            for (int v = first; v < last; ++v) {
                const int y = fieldTop + v - 2;
                for (size_t i = 0; i < column.size(); ++i)
                    column[i] = columnDistance(n0 + int(i), y);
                uint8_t* out = dist.get() + size_t(v) * size_t(cw);
                // The squared Euclidean distance is the smallest dn² + vn² over the 2B + 1
                // columns. It is scaled so that B maps to 255; anything beyond B is 255. With B =
                // 10 and best = 25: trunc(5 × 255) = 1275, and 1275 / 10 = 127.
                for (int u = 0; u < cw; ++u) {
                    int best = 65535;
                    for (int k = 0; k <= 2 * B; ++k) {
                        const int dn = k - B, vn = column[size_t(u + k)];
                        best = std::min(best, dn * dn + vn * vn);
                    }
                    out[u] = best > B * B ? 255 : uint8_t(int(std::trunc(std::sqrt(double(best)) * 255)) / B);
                }
            }
        };
        if (reports)
            GParallel::forRows(ch, int64_t(cells) * (4 * B + 1), passA, reporter(h, h, 0, 2));
        else
            GParallel::forRows(ch, int64_t(cells) * (4 * B + 1), passA);

        // Pass B: the 5 x 5 average mixed in by the smoothing weight.
        std::vector<uint8_t>& smoothed = rowField_.cells;
        try {
            smoothed.assign(cells, 0);
        } catch (const std::bad_alloc&) {
            rowField_.cells = {};
            return false;
        }
        auto passB = [&](int first, int last) {
            for (int v = first; v < last; ++v) {
                for (int u = 0; u < cw; ++u) {
                    int sum = 0;
                    for (int j = std::max(v - 2, 0); j <= std::min(v + 2, ch - 1); ++j)
                        for (int i = std::max(u - 2, 0); i <= std::min(u + 2, cw - 1); ++i)
                            sum += dist[size_t(j) * size_t(cw) + size_t(i)];
                    const int old = dist[size_t(v) * size_t(cw) + size_t(u)];
                    // s = 0 keeps the raw distance, and s = 255 takes only the neighbourhood sum
                    // over 25.
                    smoothed[size_t(v) * size_t(cw) + size_t(u)] = uint8_t((sum / 25 * s + (255 - s) * old) / 255);
                }
            }
        };
        if (reports)
            GParallel::forRows(ch, int64_t(cells) * 25, passB, reporter(ch, ch, 2 * ch, 1));
        else
            GParallel::forRows(ch, int64_t(cells) * 25, passB);
        // The key and first row are recorded only once both passes have succeeded.
        rowField_.key = key;
        rowField_.top = fieldTop;
    }
    const uint8_t* field = rowField_.cells.data();

    // Pass C: the profile heights lit and the light added to the picture.
    auto passC = [&](int first, int last) {
        for (int v = first; v < last; ++v) {
            const int y = r.top + v;
            const uint32_t* src = source.row(y);
            uint32_t* d = destination.row(y);
            const uint8_t* m = mask ? mask->row(y) : nullptr;
            // The cell row moves down as y moves away from fieldTop. This is what lets later row
            // calls index a field that was built at an earlier row.
            const uint8_t* cellRow = field + size_t(y - fieldTop + 2) * size_t(cw) + 2;
            for (int u = 0; u < w; ++u) {
                const int x = r.left + u;
                const uint32_t p = src[x];
                if (m && m[x] == 0) {
                    d[x] = (d[x] & 0xFF000000u) | (p & 0x00FFFFFFu);
                    continue;
                }
                const int p0 = profile[cellRow[u]], px = profile[cellRow[u + 1]], py = profile[cellRow[u + cw]];
                // The heights of the pixel and of its right and lower neighbours give the two
                // slopes for the light.
                const int e = light.shade(light.diffuse(px - p0, py - p0), t, false);
                // The light colour is scaled by the shade, added to the pixel and reduced by 255.
                // With a white light and e = 128, a channel of 200 becomes 128 + 200 − 255 = 73.
                const int R = std::clamp(cR * e / 255 + int((p >> 16) & 255) - 255, 0, 255);
                const int G = std::clamp(cG * e / 255 + int((p >> 8) & 255) - 255, 0, 255);
                const int Bl = std::clamp(cB * e / 255 + int(p & 255) - 255, 0, 255);
                d[x] = (d[x] & 0xFF000000u) | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(Bl);
            }
        }
    };
    if (reports)
        GParallel::forRows(h, area, passC, reporter(h, h, 3 * h, 1));
    else
        GParallel::forRows(h, area, passC);
    // After a row call, only the row directly below may reuse the field. Any other apply frees it.
    if (rowCall)
        rowField_.nextRow = r.top + 1;
    else
        rowField_.cells = {};
    return true;
}
