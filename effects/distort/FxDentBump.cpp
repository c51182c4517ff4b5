// Dent/bump (effect 25).
#include "effects/distort/FxDentBump.h"

#include "effects/distort/DistortSampling.h"
#include "effects/distort/TFxDentBumpDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Entry 0 is faktor (-100..100, default 0) and entry 1 the hq switch (default on); takeParamBlock
// reads them by these indices.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, -100, 100, 0, 49369},
    {BlockEntryKind::Switch, 0, 0, 1, 49577},
});

} // namespace

FxDentBump::FxDentBump()
{
    panel_ = new TFxDentBumpDlg(nullptr, this);
    initDefaults();
}

GString FxDentBump::displayName() const
{
    return LoadRStrG(49369);
}

void FxDentBump::setPreset(int n)
{
    // Only preset 0 exists; any other n leaves the parameters as they are.
    if (n == 0) {
        faktor = -92;
        hq = true;
    }
}

bool FxDentBump::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    float k = float(int(faktor));
    // Positive values scale by 1/160 and negative ones by 1/100: faktor 80 gives k = 0.5, faktor
    // -92 gives k = -0.92.
    k = k > 0 ? k * 0.00625f : k * 0.01f;
    const float hx = float(W) * 0.5f, hy = float(H) * 0.5f;
    // R is half the shorter side, so for W = 300, H = 200 it is 100; distances are re-mapped only
    // up to it.
    const float R = float(std::min(W, H)) * 0.5f;
    const float halfPi = float(std::numbers::pi / 2);
    const bool quality = hq;

    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        const double ddy = double(hy) - y;
        for (int x = r.left; x < r.right; ++x) {
            const int t = m ? m[x] : 255;
            // An unselected pixel is not written at all.
            if (t == 0)
                continue;
            const double ddx = double(hx) - x;
            const float dist = float(std::sqrt(ddx * ddx + ddy * ddy));
            float ux = 1.0f, uy = 1.0f;
            // At the exact centre the direction stays (1, 1), but moved comes out 0 on both
            // branches, so it equals dist and the pixel samples its own place.
            if (dist != 0) {
                ux = (float(x) - hx) / dist;
                uy = (float(y) - hy) / dist;
            }
            float moved = dist;
            if (k > 0) {
                float sc = 0;
                if (dist <= R && R > 0) {
                    const float q = dist / R;
                    // Worked example: dist = R/2 and k = 0.5 give q = 0.5 and sc = cos(pi/4) *
                    // 0.25, about 0.177. With a full mask the factor is 1.177, so the pixel
                    // samples about 0.59 R out. Outside R, sc is 0 and the factor is 1.
                    sc = float(std::cos(halfPi * q)) * (k * q);
                }
                sc = float(t) * sc / 255.0f + 1.0f;
                moved = sc * dist;
            } else {
                const float kk = -k;
                const float q = dist / R;
                if (q <= 1) {
                    // asin in degrees times R/90 maps q in 0..1 onto 0..R. Blended with (1 - kk) *
                    // dist, q = 1 gives R * kk + (1 - kk) * R = R, so the circle's edge stays put.
                    const float v = float(std::asin(q)) * 180.0f * (1.0f / float(std::numbers::pi)) * (R / 90.0f) * kk +
                                    (1.0f - kk) * dist;
                    // A partial mask weight t moves the distance only t/255 of the way toward v.
                    moved = (float(t) * v + float(255 - t) * dist) / 255.0f;
                }
            }
            // An unchanged distance samples the pixel's own place: going round through the unit
            // direction would land a rounding error off it and truncate to the neighbour.
            const bool stays = moved == dist;
            const float sx = stays ? float(x) : distort::holdPosition(moved * ux + hx);
            const float sy = stays ? float(y) : distort::holdPosition(moved * uy + hy);
            if (quality) {
                d[x] = (d[x] & 0xFF000000u) | distort::blendOrOwn(source, sx, sy, x, y);
                continue;
            }
            const int A = int(sx), B = int(sy);
            // Without bilinear sampling, a pixel at or beyond R, or one whose sample falls outside
            // the picture, keeps its source colour but takes the mask value as its alpha.
            if (moved < R && A >= 0 && A < W && B >= 0 && B < H)
                d[x] = source.row(B)[A];
            else
                d[x] = uint32_t(t) << 24 | (s[x] & 0x00FFFFFFu);
        }
    });
    return true;
}

uint8_t* FxDentBump::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxDentBump::takeParamBlock()
{
    faktor.setFromOutside(theBlock.value(0));
    hq.setFromOutside(theBlock.value(1) != 0);
}
