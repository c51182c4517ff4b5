// Find edges (effect 29).
#include "effects/stylize/FxEdges.h"

#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/stylize/TFxEdgesDlg.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Four entries, read back by index in takeParamBlock: 0 into x, 1 into y, 2 into intensity and 3
// into contour. The ints carry their range and default.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 7, 1, 49582},
    {BlockEntryKind::Int, 0, 7, 1, 50144},
    {BlockEntryKind::Int, 0, 100, 50, 49608},
    {BlockEntryKind::Switch, 0, 0, 0, 49646},
});

} // namespace

FxEdges::FxEdges()
{
    panel_ = new TFxEdgesDlg(nullptr, this);
    initDefaults();
}

GString FxEdges::displayName() const
{
    return LoadRStrG(49626);
}

bool FxEdges::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = source.width(), H = source.height();
    // The half-sizes index colMin and clamp the window, so values set in code that bypass the
    // range are held to 0..7 here.
    const int rx = std::clamp(int(x), 0, 7), ry = std::clamp(int(y), 0, 7);
    // The curve is made again only when the intensity or the contour switch change.
    const int curveKey = std::clamp(int(intensity), 0, 100) * 2 + (contour ? 1 : 0);
    if (curveFor_ != curveKey) {
        // The exponent runs from 2 at intensity 0, through 1 at 50, to 1/1.5 at 100. At exponent
        // 2, i = 128 gives (128/255)² × 255 = 64.25, stored as 64.
        const double e = 1.0 / (1.5 - (100 - std::clamp(int(intensity), 0, 100)) * 0.01);
        for (int i = 0; i < 256; ++i) {
            const int v = int(std::trunc(std::pow(i / 255.0, e) * 255));
            curve_[size_t(i)] = uint8_t(contour ? 255 - v : v);
        }
        curveFor_ = curveKey;
    }
    const std::array<uint8_t, 256>& curve = curve_;
    // The column minima are needed rx columns beyond each side of the rectangle, but only inside
    // the picture.
    const int x0 = std::max(r.left - rx, 0), x1 = std::min(r.right + rx, W);

    // A taller window costs more per pixel, so smaller rectangles report progress already.
    const int rows = r.bottom - r.top;
    const int64_t area = int64_t(rows) * int64_t(r.right - r.left);
    if (rows <= 0 || area <= 0)
        return true;
    // The pixel threshold shrinks as the window grows taller. With ry = 3 it is 160000 / 1; with
    // ry = 7 it is 160000 / 2 = 80000.
    const bool reports = 160000 / ((ry + 1) / 5 + 1) < area;
    auto body = [&](int row) {
        const int top = std::max(row - ry, 0), bottom = std::min(row + ry, H - 1);
        // Per column the smallest B, G and R over the window's rows, separately per channel.
        std::vector<uint32_t> colMin(size_t(x1 - x0));
        for (int c = x0; c < x1; ++c) {
            uint32_t b = 255, g = 255, rr = 255;
            for (int j = top; j <= bottom; ++j) {
                const uint32_t p = source.row(j)[c];
                b = std::min(b, p & 255);
                g = std::min(g, (p >> 8) & 255);
                rr = std::min(rr, (p >> 16) & 255);
            }
            colMin[size_t(c - x0)] = rr << 16 | g << 8 | b;
        }
        const uint32_t* s = source.row(row);
        uint32_t* d = destination.row(row);
        const uint8_t* m = mask ? mask->row(row) : nullptr;
        for (int c = r.left; c < r.right; ++c) {
            const uint32_t p = s[c];
            // Unselected pixels take the source colour and keep the destination's alpha.
            if (m && m[c] == 0) {
                d[c] = (d[c] & 0xFF000000u) | (p & 0x00FFFFFFu);
                continue;
            }
            uint32_t b = 255, g = 255, rr = 255;
            const int first = std::max(c - rx, 0), last = std::min(c + rx, W - 1);
            for (int k = first; k <= last; ++k) {
                const uint32_t q = colMin[size_t(k - x0)];
                b = std::min(b, q & 255);
                g = std::min(g, (q >> 8) & 255);
                rr = std::min(rr, (q >> 16) & 255);
            }
            // The window always contains the pixel itself, so each difference lies in 0..255. For
            // example, a channel of 200 with a window minimum of 120 reads curve[80].
            const uint32_t outB = curve[(p & 255) - b], outG = curve[((p >> 8) & 255) - g],
                           outR = curve[((p >> 16) & 255) - rr];
            d[c] = (d[c] & 0xFF000000u) | outR << 16 | outG << 8 | outB;
        }
    };
    forEffectRows(this, r, area, {reports, rows}, body);
    return true;
}

uint8_t* FxEdges::paramBlock()
{
    return theBlock.fill(effectId());
}

// The values go through setFromOutside, and contour is on for any nonzero switch value.
void FxEdges::takeParamBlock()
{
    x.setFromOutside(theBlock.value(0));
    y.setFromOutside(theBlock.value(1));
    intensity.setFromOutside(theBlock.value(2));
    contour = theBlock.value(3) != 0;
}
