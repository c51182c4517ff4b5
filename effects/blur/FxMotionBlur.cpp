// Motion blur (effect 16).
#include "effects/blur/FxMotionBlur.h"
#include "effects/blur/PathMean.h"

#include "effects/blur/TFxMotionBlurDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 359, 0, 49958},
    {BlockEntryKind::Int, 1, 63, 4, 49466},
});

} // namespace

FxMotionBlur::FxMotionBlur()
{
    panel_ = new TFxMotionBlurDlg(nullptr, this);
    initDefaults();
}

GString FxMotionBlur::displayName() const
{
    return LoadRStrG(49294);
}

void FxMotionBlur::setPreset(int n)
{
    // Any other preset number leaves the parameters as they are.
    if (n == 0) {
        degree = 270;
        distance = 27;
    }
}

std::vector<std::pair<int, int>> FxMotionBlur::offsets(int deg, int dist)
{
    // Degrees to radians, kept as a float.
    const float a = float(float(deg) * 3.141592653589793 * (1.0 / 180.0));
    // cos and sin scaled to 16.16 and truncated toward zero: 0 degrees gives cx = 65536, sy = 0;
    // 45 degrees gives 46340 for both.
    const int32_t cx = int32_t(std::trunc(std::cos(double(a)) * 65536));
    const int32_t sy = int32_t(std::trunc(std::sin(double(a)) * 65536));
    // One more sample on the negative side when the count is even.
    const int k0 = -(dist / 2), k1 = dist / 2 + (dist % 2 != 0 ? 1 : 0);
    std::vector<std::pair<int, int>> out;
    for (int k = k0; k < k1; ++k)
        out.emplace_back((cx * k) >> 16, (sy * k) >> 16); // floored
    return out;
}

bool FxMotionBlur::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                         const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // The offsets depend only on the parameters, so they are computed once per call, not per
    // pixel.
    const std::vector<std::pair<int, int>> steps = offsets(degree, distance);
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int y) {
        // For each pixel x, one sample is added at each offset from it, in the order offsets
        // returns them.
        pathMeanRow(source, destination, mask, y, left, right, [&](int x, auto&& add) {
            for (auto [dx, dy] : steps)
                add(x + dx, y + dy);
        });
    });
    return true;
}

uint8_t* FxMotionBlur::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxMotionBlur::takeParamBlock()
{
    degree.setFromOutside(theBlock.value(0));
    distance.setFromOutside(theBlock.value(1));
}
