// Barrel/Pincushion Correction (effect 55).
#include "effects/distort/FxBarrelPin.h"

#include "effects/distort/SampleBilinear.h"
#include "effects/distort/TFxBarrelPinDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, -100, 100, 0, 50195},
    {BlockEntryKind::Switch, 0, 0, 0, 49632},
});

} // namespace

FxBarrelPin::FxBarrelPin()
{
    panel_ = new TFxBarrelPinDlg(nullptr, this);
    initDefaults();
}

GString FxBarrelPin::displayName() const
{
    return LoadRStrG(50086);
}

bool FxBarrelPin::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    const double f = value * (1.0 / 750);
    const double hx = W * 0.5, hy = H * 0.5;
    const double diagonal = std::sqrt(hx * hx + hy * hy), shorter = std::min(W, H) * 0.5;
    double R = avoidBorders ? (f > 0 ? diagonal : shorter) : (f < 0 ? diagonal : shorter);
    if (R == 0)
        R = 1;
    const uint32_t background = uint32_t(int32_t(color)) | 0xFF000000u;
    const uint32_t* pixels = source.data();

    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            // The mask only selects: any byte but 0 corrects fully.
            if (m && m[x] == 0) {
                d[x] = s[x];
                continue;
            }
            const double dx = hx - x, dy = hy - y;
            const double dist = std::sqrt(dx * dx + dy * dy);
            double ux = 1.0, uy = 1.0;
            if (dist != 0) {
                ux = (x - hx) / dist;
                uy = (y - hy) / dist;
            }
            if (f == 0) {
                // No distortion samples the pixel's own place exactly; the way round through the
                // radius could land a rounding error off it.
                d[x] = sampleBilinear(x, y, W, H, pixels, background);
                continue;
            }
            const double q = dist / R;
            const double rs = R * ((f * q * q + (1 - f)) * q);
            d[x] = sampleBilinear(hx + rs * ux, hy + rs * uy, W, H, pixels, background);
        }
    });
    return true;
}

uint8_t* FxBarrelPin::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxBarrelPin::takeParamBlock()
{
    value.setFromOutside(theBlock.value(0));
    avoidBorders.setFromOutside(theBlock.value(1) != 0);
    color = 0xFFFFFF;
}
