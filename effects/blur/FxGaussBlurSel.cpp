// Smart Gaussian blur (effect 14).
#include "effects/blur/FxGaussBlurSel.h"

#include "effects/blur/TFxGaussBlurSelDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 20, 4, 49921},
    {BlockEntryKind::Int, 1, 255, 40, 49541},
});

constexpr int kMaxRadius = 20;

} // namespace

FxGaussBlurSel::FxGaussBlurSel()
{
    panel_ = new TFxGaussBlurSelDlg(nullptr, this);
    initDefaults();
}

GString FxGaussBlurSel::displayName() const
{
    return LoadRStrG(49531);
}

bool FxGaussBlurSel::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int rows = r.bottom - r.top, cols = r.right - r.left;
    // An empty rectangle counts as done, not as a failure.
    if (rows <= 0 || cols <= 0)
        return true;
    // The 0.001 lifts a Sigma stored just below a whole number: 3.9999 gives radius 4, not 3; the
    // clamp keeps every weight index inside the 20 x 20 table.
    const int radius = std::clamp(int(std::trunc(double(float(sigma)) + 0.001)), 0, kMaxRadius);
    const int t = threshold;

    // The bell over the window; its constant factor cancels in the mean.
    const float s = float(radius * 0.30303030303030304);
    // s grows with the radius: radius 4 gives s ≈ 1.21 and q ≈ -2.94.
    const float f = float(1.0 / std::sqrt(6.283185307179586 * double(s)));
    const float q = float(double(s * s) * -2.0);
    double weight[kMaxRadius][kMaxRadius] = {};
    // Only indices below the radius are filled, which covers the window's reach of radius - 1; the
    // table is symmetric, so each pair is computed once. Radius 4: weight[1][2] = f · exp(5 /
    // -2.94) ≈ 0.18 f.
    for (int a = 0; a < radius; ++a)
        for (int b = a; b < radius; ++b)
            weight[a][b] = weight[b][a] = double(f) * std::exp(double(a * a + b * b) / double(q));

    const int w = source.width(), h = source.height(), reach = radius - 1;
    const int left = r.left;
    auto row = [&](int y) {
        gatedRow(source, destination, mask, y, left, left + cols, [&](int x, uint32_t c) {
            const int cb = int(c & 0xFF), cg = int((c >> 8) & 0xFF), cr = int((c >> 16) & 0xFF);
            double wb = 0, wg = 0, wr = 0, sb = 0, sg = 0, sr = 0;
            // Neighbours outside the map are left out, not repeated.
            for (int dx = std::max(-reach, -x); dx <= std::min(reach, w - 1 - x); ++dx) {
                const double* wcol = weight[std::abs(dx)];
                for (int dy = std::max(-reach, -y); dy <= std::min(reach, h - 1 - y); ++dy) {
                    const uint32_t n = source.row(y + dy)[x + dx];
                    const double wt = wcol[std::abs(dy)];
                    const int nb = int(n & 0xFF), ng = int((n >> 8) & 0xFF), nr = int((n >> 16) & 0xFF);
                    // Each channel is tested on its own, so a neighbour can count towards the blue
                    // mean but not the red one.
                    if (std::abs(cb - nb) <= t) {
                        wb += wt;
                        sb += wt * nb;
                    }
                    if (std::abs(cg - ng) <= t) {
                        wg += wt;
                        sg += wt * ng;
                    }
                    if (std::abs(cr - nr) <= t) {
                        wr += wt;
                        sr += wt * nr;
                    }
                }
            }
            // A channel with nothing summed, as with an empty window, keeps its own value;
            // otherwise the weighted mean is truncated and held to 0..255.
            auto mean = [](double sum, double weights, int centre) {
                return weights != 0 ? uint32_t(std::clamp(std::trunc(sum / weights), 0.0, 255.0)) : uint32_t(centre);
            };
            return mean(sb, wb, cb) | mean(sg, wg, cg) << 8 | mean(sr, wr, cr) << 16;
        });
    };
    // The window grows with the square of the radius, so progress starts on smaller areas.
    const int64_t pixels = int64_t(rows) * cols;
    // Radius 4 gives 5 / 5 + 1 = 2, so progress is reported above half of kProgressPixels; radius
    // 20 gives 21 / 5 + 1 = 5, a fifth.
    const bool reports = pixels > kProgressPixels / ((radius + 1) / 5 + 1);
    // The work is the pixel count times the window area, for example 7 x 7 = 49 per pixel at
    // radius 4.
    const int64_t work = pixels * int64_t(2 * radius - 1) * int64_t(2 * radius - 1);
    forEffectRows(this, r, work, {reports, rows}, row);
    return true;
}

uint8_t* FxGaussBlurSel::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxGaussBlurSel::takeParamBlock()
{
    sigma.setFromOutside(theBlock.value(0));
    threshold.setFromOutside(theBlock.value(1));
}
