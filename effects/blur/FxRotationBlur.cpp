// Rotation blur (effect 18).
#include "effects/blur/FxRotationBlur.h"
#include "effects/blur/PathMean.h"

#include "effects/blur/TFxRotationBlurDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Entry 0 is the amount (1..100, default 10) and entry 1 the mode (0..2, default 0), read back in
// this order by takeParamBlock.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 10, 49288},
    {BlockEntryKind::Int, 0, 2, 0, 49765},
});

// The arc's half angle per unit of amount: pi / 16 at 100.
float baseAngle(int distance)
{
    // Amount 100 gives about 0.196 radians to each side, amount 10 about 0.0196.
    return float(distance * 0.19634954084936207 * 0.01);
}

} // namespace

FxRotationBlur::FxRotationBlur()
{
    panel_ = new TFxRotationBlurDlg(nullptr, this);
    initDefaults();
}

GString FxRotationBlur::displayName() const
{
    return LoadRStrG(49967);
}

void FxRotationBlur::setPreset(int n)
{
    if (n == 0) {
        distance = 58;
        mode = 0;
    }
}

int FxRotationBlur::arcSteps(int dist, int r)
{
    // The same count apply works out per pixel: amount 10 at radius 300 gives trunc(300 x 0.0196)
    // = 5 samples to each side.
    return int(std::trunc(float(r) * baseAngle(dist)));
}

bool FxRotationBlur::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int rows = r.bottom - r.top, cols = r.right - r.left;
    if (rows <= 0 || cols <= 0)
        return true;
    const int w = destination.width(), h = destination.height();
    const int cx = w / 2, cy = h / 2;
    // The distance from the centre to a corner, which caps every radius: a 640 x 480 map gives cx
    // 320, cy 240 and rmax 400.
    const int rmax = int(std::trunc(std::sqrt(double(cx) * cx + double(cy) * cy)));
    const int dist = std::clamp(int(distance), 1, 100);
    const int md = std::clamp(int(mode), 0, 2);
    const float a0 = baseAngle(dist);
    const int left = r.left;
    auto row = [&](int y) {
        pathMeanRow(source, destination, mask, y, left, left + cols, [&](int x, auto&& add) {
            const int radius =
                std::min(int(std::trunc(std::sqrt(double(cx - x) * (cx - x) + double(cy - y) * (cy - y)))), rmax);
            const int m = int(std::trunc(float(radius) * a0));
            // The m steps end at a0 radians; with m 0 the only sample is the pixel itself, so the
            // step goes unused. Radius 300 at amount 10 gives m 5, a step of about 0.0039 and 11
            // samples in mode 0.
            const float step = m != 0 ? a0 / float(m) : a0;
            // Mode 1 keeps k 0..m and mode 2 keeps -m..0, so each samples one side of the arc
            // only.
            const int k0 = md == 1 ? 0 : -m, k1 = md == 2 ? 0 : m;
            const float u = float(x - cx), v = float(y - cy);
            for (int k = k0; k <= k1; ++k) {
                const float angle = float(k) * step;
                const float c = float(std::cos(double(angle))), sn = float(std::sin(double(angle)));
                // Rotates the pixel's offset from the centre by the angle, truncating each
                // coordinate toward zero before the centre is added back.
                add(int(std::trunc(u * c - v * sn)) + cx, int(std::trunc(u * sn + v * c)) + cy);
            }
        });
    };
    // Many samples per pixel far from the centre: progress starts on smaller areas.
    const int64_t pixels = int64_t(rows) * cols;
    // A 200 x 200 rectangle is exactly 40000 pixels and reports no progress; 201 x 200 reports.
    const bool reports = pixels > 40000;
    forEffectRows(this, r, pixels * 8, {reports, rows - 1}, row);
    return true;
}

uint8_t* FxRotationBlur::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxRotationBlur::takeParamBlock()
{
    distance.setFromOutside(theBlock.value(0));
    mode.setFromOutside(theBlock.value(1));
}
