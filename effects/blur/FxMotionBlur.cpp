// Motion blur (effect 16).
#include "effects/blur/FxMotionBlur.h"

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
    if (n == 0) {
        degree = 270;
        distance = 27;
    }
}

std::vector<std::pair<int, int>> FxMotionBlur::offsets(int deg, int dist)
{
    const float a = float(float(deg) * 3.141592653589793 * (1.0 / 180.0));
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
    const std::vector<std::pair<int, int>> steps = offsets(degree, distance);
    const int w = source.width(), h = source.height();
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = left; x < right; ++x) {
            uint32_t colour = s[x] & 0x00FFFFFFu;
            if (!m || m[x] != 0) {
                uint32_t sb = 0, sg = 0, sr = 0, count = 0;
                // Samples outside the map are skipped.
                for (auto [dx, dy] : steps) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sx >= w || sy < 0 || sy >= h)
                        continue;
                    const uint32_t p = source.row(sy)[sx];
                    sb += p & 0xFF;
                    sg += (p >> 8) & 0xFF;
                    sr += (p >> 16) & 0xFF;
                    ++count;
                }
                if (count != 0)
                    colour = sb / count | (sg / count) << 8 | (sr / count) << 16;
            }
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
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
