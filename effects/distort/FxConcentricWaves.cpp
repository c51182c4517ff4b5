// Concentric waves (effect 27).
#include "effects/distort/FxConcentricWaves.h"

#include "effects/distort/DistortSampling.h"
#include "effects/distort/TFxConcentricWavesDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 20, 50179},
    {BlockEntryKind::Int, 1, 100, 10, 49224},
    {BlockEntryKind::Switch, 0, 0, 1, 49577},
});

} // namespace

FxConcentricWaves::FxConcentricWaves()
{
    panel_ = new TFxConcentricWavesDlg(nullptr, this);
    initDefaults();
}

GString FxConcentricWaves::displayName() const
{
    return LoadRStrG(49653);
}

bool FxConcentricWaves::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                              const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    const float quarter = float(wave) * 0.25f;
    const float amp = float(amplitude);
    // Distances are measured from the integer centre, the moved point is placed from the real one.
    const int cx = W / 2, cy = H / 2;
    const float hx = float(W) * 0.5f, hy = float(H) * 0.5f;
    const bool quality = hq;

    // Along a row the distance, the sine and the ray depend on the column only through its
    // distance from the centre column (the ray's x part changes sign across it), so each of those
    // is worked out once per row and distance, in the same operations as per pixel.
    if (r.right <= r.left || r.bottom <= r.top)
        return true;
    const int maxDx = std::max(std::abs(cx - r.left), std::abs(cx - (r.right - 1)));
    const int minDx =
        cx >= r.left && cx < r.right ? 0 : std::min(std::abs(cx - r.left), std::abs(cx - (r.right - 1)));
    const size_t entries = size_t(maxDx - minDx + 1);
    forEffectBands(this, r, [&](int firstRow, int lastRow) {
        std::vector<double> distances(entries);
        std::vector<float> sines(entries), rayX(entries), rayY(entries);
        for (int y = firstRow; y < lastRow; ++y) {
            const double dy = std::abs(cy - y);
            for (size_t k = 0; k < entries; ++k) {
                const double dx = double(minDx + int(k));
                const double dist = std::sqrt(dx * dx + dy * dy);
                distances[k] = dist;
                sines[k] = float(std::sin(dist / quarter) * amp);
                rayX[k] = dist != 0 ? float(dx / dist) : 1.0f;
                rayY[k] = dist != 0 ? float(double(y - cy) / dist) : 1.0f;
            }
            const uint32_t* s = source.row(y);
            uint32_t* d = destination.row(y);
            const uint8_t* m = mask ? mask->row(y) : nullptr;
            for (int x = r.left; x < r.right; ++x) {
                const int t = m ? m[x] : 255;
                if (t == 0) {
                    d[x] = s[x];
                    continue;
                }
                const size_t k = size_t(std::abs(cx - x) - minDx);
                const double dist = distances[k];
                // x - cx is minus the distance left of the centre: the quotient only changes sign.
                const float ux = x < cx ? -rayX[k] : rayX[k], uy = rayY[k];
                const float shift = float(t) * sines[k] / 255.0f;
                const float r2 = float(dist + shift);
                const float sx = distort::holdPosition(r2 * ux + hx);
                const float sy = distort::holdPosition(r2 * uy + hy);
                if (!quality) {
                    const int A = int(sx), B = int(sy);
                    d[x] = A >= 0 && A < W && B >= 0 && B < H ? source.row(B)[A] : s[x];
                    continue;
                }
                d[x] = (d[x] & 0xFF000000u) | distort::blendOrOwn(source, sx, sy, x, y);
            }
        }
    });
    return true;
}

uint8_t* FxConcentricWaves::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxConcentricWaves::takeParamBlock()
{
    wave.setFromOutside(theBlock.value(0));
    amplitude.setFromOutside(theBlock.value(1));
    hq.setFromOutside(theBlock.value(2) != 0);
}
