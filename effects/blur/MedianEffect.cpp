// Window rank filters: median, maximum, minimum and remove spots.
#include "effects/blur/MedianEffect.h"

#include "effects/blur/TFxMinMaxMedDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

// Entries 0 and 1 are the two window radii, each 0..63 with default 2.
EffectParamBlock theRadiiBlock({
    {BlockEntryKind::Int, 0, 63, 2, 49582},
    {BlockEntryKind::Int, 0, 63, 2, 50144},
});

// The remove-spots entries: radius 1..63 (default 16) and threshold 0..255 (default 10).
EffectParamBlock theSpotsBlock({
    {BlockEntryKind::Int, 1, 63, 16, 49921},
    {BlockEntryKind::Int, 0, 255, 10, 49541},
});

} // namespace

void MedianEffect::finish(bool radiusAndThreshold)
{
    panel_ = new TFxMinMaxMedDlg(nullptr, this, radiusAndThreshold);
    initDefaults();
}

uint8_t* MedianEffect::paramBlock()
{
    // Effect 22 takes the spots block and every other id the radii block; takeParamBlock chooses
    // the same way, so the values go back to the block they came from.
    return (effectId() == 22 ? theSpotsBlock : theRadiiBlock).fill(effectId());
}

void MedianEffect::takeParamBlock()
{
    const EffectParamBlock& block = effectId() == 22 ? theSpotsBlock : theRadiiBlock;
    first().setFromOutside(block.value(0));
    second().setFromOutside(block.value(1));
}

bool MedianEffect::applyWindow(Statistic kind, int rx, int ry, int threshold, const GRect& rect,
                               PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // Held to the blocks' 0..63, which also keeps a full window of 127 x 127 = 16129 pixels within
    // the 16-bit histogram counts.
    rx = std::clamp(rx, 0, 63);
    ry = std::clamp(ry, 0, 63);
    const int w = destination.width(), h = destination.height();
    const int left = r.left, right = r.right;
    const bool extremum = kind == Statistic::Maximum || kind == Statistic::Minimum;
    forEffectRows(this, r, [&](int y) {
        // Window rows are clipped to the map rather than repeated, so near the top and bottom the
        // window holds fewer pixels.
        const int y0 = std::max(y - ry, 0), y1 = std::min(y + ry, h - 1);
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        if (extremum) {
            // Each window column reduced to its extremum, then the pixel's over its columns.
            const bool most = kind == Statistic::Maximum;
            // Every column that any pixel of the rectangle's row can reach, clipped to the map.
            const int c0 = std::max(left - rx, 0), c1 = std::min(right - 1 + rx, w - 1);
            thread_local std::vector<uint32_t> columns;
            // Start values that pick leaves unchanged: 0 for the maximum, 0x00FFFFFF for the
            // minimum. pick builds only B, G and R, so alpha never enters.
            columns.assign(size_t(c1 - c0 + 1), most ? 0u : 0x00FFFFFFu);
            // Channels are taken independently, so the result may mix pixels: the maximum of
            // 0x102030 and 0x302010 is 0x302030.
            auto pick = [most](uint32_t a, uint32_t b) {
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t va = (a >> (8 * c)) & 0xFF, vb = (b >> (8 * c)) & 0xFF;
                    out |= (most ? std::max(va, vb) : std::min(va, vb)) << (8 * c);
                }
                return out;
            };
            // The columns are reduced once per row, so each pixel then reads only 2 rx + 1 column
            // values instead of the whole window.
            for (int ry2 = y0; ry2 <= y1; ++ry2) {
                const uint32_t* row = source.row(ry2);
                for (int c = c0; c <= c1; ++c)
                    columns[size_t(c - c0)] = pick(columns[size_t(c - c0)], row[c]);
            }
            for (int x = left; x < right; ++x) {
                uint32_t colour = s[x] & 0x00FFFFFFu;
                if (!m || m[x] != 0) {
                    colour = most ? 0u : 0x00FFFFFFu;
                    for (int c = std::max(x - rx, 0); c <= std::min(x + rx, w - 1); ++c)
                        colour = pick(colour, columns[size_t(c - c0)]);
                }
                // The destination keeps its alpha; a pixel the mask gates out takes its source
                // colour.
                d[x] = (d[x] & 0xFF000000u) | colour;
            }
            return;
        }
        // Running histograms along the row; the entering column stops at the map's last one,
        // which so counts once per missing column near the right border.
        std::array<std::array<uint16_t, 256>, 3> hist{};
        int n = 0;
        auto column = [&](int c, int sign) {
            for (int ry2 = y0; ry2 <= y1; ++ry2) {
                const uint32_t p = source.row(ry2)[c];
                for (int k = 0; k < 3; ++k)
                    hist[size_t(k)][(p >> (8 * k)) & 0xFF] = uint16_t(hist[size_t(k)][(p >> (8 * k)) & 0xFF] + sign);
                n += sign;
            }
        };
        for (int x = left; x < right; ++x) {
            // The leaving column is removed only once the window has moved and only if it lay
            // inside the map; the first pixel builds its window whole below.
            if (x - rx > 0 && x != left)
                column(x - rx - 1, -1);
            const int xe = std::min(x + rx, w - 1);
            if (x == left) {
                for (int c = std::max(x - rx, 0); c <= xe; ++c)
                    column(c, 1);
            } else {
                column(xe, 1);
            }
            uint32_t colour = s[x] & 0x00FFFFFFu;
            if (!m || m[x] != 0) {
                // n counts the window's pixels; a 3 x 3 window has n 9 and rank 4, the fourth
                // smallest value.
                const int rank = std::max(n / 2, 1);
                uint32_t out = 0;
                for (int k = 0; k < 3; ++k) {
                    int v = 0, seen = 0;
                    // Stops at 255 without reading its count, so a rank not reached below it
                    // yields 255.
                    for (; v < 255; ++v) {
                        seen += hist[size_t(k)][size_t(v)];
                        if (seen >= rank)
                            break;
                    }
                    const int own = int((s[x] >> (8 * k)) & 0xFF);
                    // Remove spots keeps a channel within the threshold of the median: own 100,
                    // median 95, threshold 10 keeps 100; own 200 becomes 95.
                    const int value = kind == Statistic::RemoveSpots && std::abs(own - v) <= threshold ? own : v;
                    out |= uint32_t(value) << (8 * k);
                }
                colour = out;
            }
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    });
    return true;
}

void WindowRadiiEffect::setPreset(int n)
{
    if (n == 0) {
        // Both radii take presetRadius_; other preset numbers change nothing.
        radiusX = presetRadius_;
        radiusY = presetRadius_;
    }
}

bool WindowRadiiEffect::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                              const PixChannel* mask)
{
    // Threshold 0 goes unused here, since only remove spots consults it.
    return applyWindow(kind_, radiusX, radiusY, 0, rect, destination, source, mask);
}

GString FxMedian::displayName() const
{
    return LoadRStrG(49743);
}

GString FxMaximum::displayName() const
{
    return LoadRStrG(49741);
}

GString FxMinimum::displayName() const
{
    return LoadRStrG(49749);
}

GString FxRemoveSpots::displayName() const
{
    return LoadRStrG(49507);
}

bool FxRemoveSpots::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Held to the spots block's 1..63 and used for both axes.
    const int rad = std::clamp(int(radius), 1, 63);
    return applyWindow(Statistic::RemoveSpots, rad, rad, threshold, rect, destination, source, mask);
}
