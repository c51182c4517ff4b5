// Even waves (effect 28).
#include "effects/distort/FxPlanarWaves.h"

#include "effects/distort/DistortSampling.h"
#include "effects/distort/TFxPlanarWavesDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The eight values in the order takeParamBlock reads them: the row wave count, amplitude and
// offset, the same three for the columns, the quality switch and the border.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 100, 30, 49593},
    {BlockEntryKind::Int, 0, 100, 2, 49594},
    {BlockEntryKind::Int, 0, 100, 0, 49595},
    {BlockEntryKind::Int, 0, 100, 30, 50141},
    {BlockEntryKind::Int, 0, 100, 2, 50142},
    {BlockEntryKind::Int, 0, 100, 0, 50143},
    {BlockEntryKind::Switch, 0, 0, 1, 49577},
    {BlockEntryKind::Int, 0, 2, 0, 49763},
});

} // namespace

FxPlanarWaves::FxPlanarWaves()
{
    panel_ = new TFxPlanarWavesDlg(nullptr, this);
    initDefaults();
}

GString FxPlanarWaves::displayName() const
{
    return LoadRStrG(49415);
}

bool FxPlanarWaves::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    // An empty area after clipping changes nothing but still counts as applied, and it leaves the
    // sine cache as it was.
    if (r.right <= r.left || r.bottom <= r.top)
        return true;
    constexpr long double kPi = std::numbers::pi_v<long double>;
    // The shift peaks at the amplitude divided by π/2, since the sine is divided by q below. For
    // example, ha = 2 on a picture 500 wide gives ampX = 10 and a largest shift of about 6.4
    // pixels.
    const float ampX = float(ha) * 0.01f * float(W);
    const float ampY = float(va) * 0.01f * float(H);
    // Degrees per row: over the whole height the phase runs through hwl × 90 degrees, so hwl = 30
    // gives 2700 degrees, or seven and a half waves. The row wave uses the horizontal parameters
    // and shifts x.
    const float stepY = float(hwl * 90) / float(H);
    const float stepX = float(vwl * 90) / float(W);
    const float twoPi = float(2 * std::numbers::pi);
    // An offset is a percentage of one full cycle: 25 starts the wave a quarter turn (π/2) further
    // on.
    const float phaseX = float(hOffset) * 0.01f * twoPi;
    const float phaseY = float(vOffset) * 0.01f * twoPi;
    const float q = float(std::numbers::pi / 2);
    const int mode = border;
    const bool quality = hq;
    // The column sines depend on the column alone: made once per width and setting, kept between
    // calls (a preview renders one row per call).
    const std::array<float, 3> sineKey = {float(W), stepX, phaseY};
    // The key leaves out the amplitude, which is applied per pixel, so changing va or the mask
    // keeps the cached sines.
    if (colSineFor_ != sineKey) {
        colSine_.resize(size_t(W));
        for (int x = 0; x < W; ++x)
            colSine_[size_t(x)] = std::sin(double((long double)x * stepX * kPi / 180 + phaseY));
        colSineFor_ = sineKey;
    }
    const long double* colSines = colSine_.data();

    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        // The row's sine is the same for every pixel of the row.
        const long double rowSine = std::sin(double((long double)y * stepY * kPi / 180 + phaseX));
        for (int x = r.left; x < r.right; ++x) {
            // Without a mask every pixel is shifted fully; a mask value scales the shift by t /
            // 255, and 0 copies the source pixel.
            const int t = m ? m[x] : 255;
            if (t == 0) {
                d[x] = s[x];
                continue;
            }
            const long double w = t / 255.0L;
            const long double colSine = colSines[x];
            const float sx = distort::holdPosition(float(rowSine / q * ampX * w + x));
            const float sy = distort::holdPosition(float(colSine / q * ampY * w + y));
            // The fast path truncates the position toward zero and copies the whole word, alpha
            // included. Maintain falls to the last branch and keeps the pixel's own source word.
            if (!quality) {
                int A = int(sx), B = int(sy);
                if (A >= 0 && A < W && B >= 0 && B < H) {
                    d[x] = source.row(B)[A];
                } else if (mode == Black) {
                    d[x] = 0;
                } else if (mode == Modulo) {
                    A = distort::wrapInto(A, W);
                    B = distort::wrapInto(B, H);
                    d[x] = source.row(B)[A];
                } else {
                    d[x] = s[x];
                }
                continue;
            }
            // The quality paths keep the destination's alpha byte and combine it with the sample
            // word.
            if (mode == Maintain) {
                d[x] = (d[x] & 0xFF000000u) | distort::blendOrOwn(source, sx, sy, x, y);
                continue;
            }
            distort::Cell k = distort::cellAt(sx, sy);
            uint32_t corner[4];
            if (mode == Black) {
                // Corner i takes column i & 1 and row i >> 1, so 0 and 1 are the upper pair and 2
                // and 3 the lower. Any corner outside the map reads as 0.
                const int cols[2] = {k.c, k.d}, rows[2] = {k.e, k.f};
                for (int i = 0; i < 4; ++i) {
                    const int cx = cols[i & 1], cy = rows[i >> 1];
                    corner[i] = cx >= 0 && cx < W && cy >= 0 && cy < H ? source.row(cy)[cx] : 0;
                }
            } else {
                // Maintain is handled above and the border is held to 0..2, so this branch is
                // Modulo: each corner index is wrapped into the map on its own.
                k.c = distort::wrapInto(k.c, W);
                k.d = distort::wrapInto(k.d, W);
                k.e = distort::wrapInto(k.e, H);
                k.f = distort::wrapInto(k.f, H);
                corner[0] = source.row(k.e)[k.c];
                corner[1] = source.row(k.e)[k.d];
                corner[2] = source.row(k.f)[k.c];
                corner[3] = source.row(k.f)[k.d];
            }
            d[x] = (d[x] & 0xFF000000u) | distort::blendCorners(corner[0], corner[1], corner[2], corner[3], k.fx, k.fy);
        }
    });
    return true;
}

uint8_t* FxPlanarWaves::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxPlanarWaves::takeParamBlock()
{
    // Block entry 6 is a switch; any non-zero value turns hq on.
    hwl.setFromOutside(theBlock.value(0));
    ha.setFromOutside(theBlock.value(1));
    hOffset.setFromOutside(theBlock.value(2));
    vwl.setFromOutside(theBlock.value(3));
    va.setFromOutside(theBlock.value(4));
    vOffset.setFromOutside(theBlock.value(5));
    hq.setFromOutside(theBlock.value(6) != 0);
    border.setFromOutside(theBlock.value(7));
}
