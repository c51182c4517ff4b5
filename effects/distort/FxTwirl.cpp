// Warp (effect 26).
#include "effects/distort/FxTwirl.h"

#include "effects/distort/DistortSampling.h"
#include "effects/distort/TFxTwirlDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The block's value is 0, not the default of the parameter.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, -500, 500, 0, 49392},
});

} // namespace

FxTwirl::FxTwirl()
{
    panel_ = new TFxTwirlDlg(nullptr, this);
    initDefaults();
}

GString FxTwirl::displayName() const
{
    return LoadRStrG(50194);
}

bool FxTwirl::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    const float k = float(int(factor));
    const int cx = W / 2, cy = H / 2;
    const float rmax = float(std::min(cx, cy));
    // The angle below is sqrt(dist) / e × 10, that is -factor × sqrt(dist) / 250 radians: factor
    // -20 at 100 pixels from the centre gives 0.8. The 100000 for a factor of 0 is not reached,
    // since still then skips the arithmetic.
    const float e = k != 0 ? -2500.0f / k : 100000.0f;
    const float halfPi = float(std::numbers::pi / 2), pi = float(std::numbers::pi);
    // A factor of 0 means no twist: the angle arithmetic would still turn large pictures slightly.
    const bool still = k == 0;

    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const int t = m ? m[x] : 255;
            if (t == 0 || still) {
                // Colour comes from the source and alpha stays the destination's, the same split
                // as the twisted pixels below.
                d[x] = (d[x] & 0xFF000000u) | (s[x] & 0x00FFFFFFu);
                continue;
            }
            const double ddx = double(cx - x), ddy = double(cy - y);
            const float dist = float(std::sqrt(ddx * ddx + ddy * ddy));
            float a = std::sqrt(dist) / e * 10.0f;
            // Inside the circle the angle fades by cos², from full at the centre to 0 at the edge,
            // and is scaled by the mask value. A picture under 2 pixels wide or high has rmax 0
            // and skips this.
            if (dist <= rmax && rmax > 0) {
                const float c = float(std::cos(dist / rmax * halfPi));
                a = c * c * a;
                a = float(t) * a / 255.0f;
            }
            // theta is the pixel's angle about the centre. atan gives it only up to a multiple of
            // π, so π is added for pixels left of the centre, and the centre column takes ±π/2
            // directly instead of dividing by zero.
            float theta;
            if (x != cx)
                theta = float(std::atan(double(cy - y) / double(cx - x)));
            else
                theta = y > cy ? halfPi : -halfPi;
            a = theta + a;
            if (cx - x > 0)
                a = a + pi;
            const int A = int(distort::holdPosition(float(cx) + float(std::cos(a) * dist)));
            const int B = int(distort::holdPosition(float(cy) + float(std::sin(a) * dist)));
            // Only positions inside the circle and the map are read; every pixel at or beyond rmax
            // keeps its own colour.
            const uint32_t from = dist < rmax && A >= 0 && A < W && B >= 0 && B < H ? source.row(B)[A] : s[x];
            d[x] = (d[x] & 0xFF000000u) | (from & 0x00FFFFFFu);
        }
    });
    return true;
}

uint8_t* FxTwirl::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxTwirl::takeParamBlock()
{
    factor.setFromOutside(theBlock.value(0));
}
