// Zoom blur (effect 17).
#include "effects/blur/FxZoomBlur.h"
#include "effects/blur/PathMean.h"

#include "effects/blur/TFxZoomBlurDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Amount 1..100 (default 20) and mode 0..2 (default 0), read back in this order by takeParamBlock.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 20, 50049},
    {BlockEntryKind::Int, 0, 2, 0, 49766},
});

constexpr double kPi = 3.141592653589793;

} // namespace

FxZoomBlur::FxZoomBlur()
{
    panel_ = new TFxZoomBlurDlg(nullptr, this);
    initDefaults();
}

GString FxZoomBlur::displayName() const
{
    return LoadRStrG(49619);
}

bool FxZoomBlur::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int w = destination.width(), h = destination.height();
    const int cx = w / 2, cy = h / 2;
    const int rmax = int(std::trunc(std::sqrt(double(cx) * cx + double(cy) * cy)));
    const int dist = std::clamp(int(distance), 1, 100);
    const int md = std::clamp(int(mode), 0, 2);
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int y) {
        pathMeanRow(source, destination, mask, y, left, right, [&](int x, auto&& add) {
            // The direction from the centre, 0 .. 2 pi from +x toward +y.
            const int dx = x - cx, dy = y - cy;
            // atan alone gives only -pi/2..pi/2, so the quadrant is fixed up below: dx -1, dy -1
            // gives pi/4 + pi = 5pi/4; dx 1, dy -1 gives -pi/4 + 2pi = 7pi/4; dx 0 with dy below 0
            // gives 3pi/2.
            double t = dx != 0 ? std::atan(double(dy) / double(dx)) : kPi / 2;
            if (dy < 0 && dx > 0)
                t += 2 * kPi;
            if (dy < 0 && dx == 0)
                t += kPi;
            if (dx < 0)
                t += kPi;
            const float angle = float(t);
            const int radius = std::min(int(std::trunc(std::sqrt(double(dx) * dx + double(dy) * dy))), rmax);
            // The samples to each side grow in step with the radius up to the amount at rmax:
            // amount 20 at radius 200 with rmax 400 gives 10. A 1 x 1 map has rmax 0 and takes m
            // 1.
            const int m = rmax != 0 ? dist * radius / rmax : 1;
            // Positive k runs away from the centre, so mode 1 keeps k -m..0 and mode 2 keeps 0..m.
            const int k0 = md == 2 ? 0 : -m, k1 = md == 1 ? 0 : m;
            // Cosine and sine in 16.16 fixed point; the shift floors each offset, so k 10 at pi/4
            // (c 46340) steps 7 pixels.
            const int32_t c = int32_t(std::trunc(std::cos(double(angle)) * 65536));
            const int32_t sn = int32_t(std::trunc(std::sin(double(angle)) * 65536));
            for (int k = k0; k <= k1; ++k)
                add(x + ((c * k) >> 16), y + ((sn * k) >> 16));
        });
    });
    return true;
}

uint8_t* FxZoomBlur::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxZoomBlur::takeParamBlock()
{
    distance.setFromOutside(theBlock.value(0));
    mode.setFromOutside(theBlock.value(1));
}
