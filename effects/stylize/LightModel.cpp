// The light model of the emboss and highlight effects.
#include "effects/stylize/LightModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace stylize {

void LightModel::setup(float directionDegrees, float kScale, int depth, int inclination, int glanz, int metal,
                       float sign)
{
    // k is the slope scale that every light divides by; for example Depth 41 with a factor of 1
    // gives k = 141 - 41 = 100. It is worked out first because lx and ly below are scaled by it.
    k = float(141 - depth) * kScale;
    // This maps the inclination of 0..90 degrees onto 0..255 with integer division: 45 gives 127
    // and 90 gives 255. At 255, the factor 255 - inc below makes both lx and ly 0.
    const int inc = inclination * 255 / 90;
    const float a = directionDegrees * float(std::numbers::pi / 180);
    lx = std::sin(a) * k * float(255 - inc);
    // A sign of -1 flips only the vertical part. With k = 100, inclination 0 and direction 90, lx
    // = 1 * 100 * 255 = 25500 and ly is about 0.
    ly = sign * std::cos(a) * k * float(255 - inc);

    // These are the three values the cached lights depend on. The bytes of the three floats are
    // compared, so the cache survives only a setup that gives the same bits for all three.
    const float lightsFor[3] = {k, lx, ly};
    if (!lights_ || std::memcmp(lightsFor, lightsFor_, sizeof lightsFor) != 0) {
        constexpr size_t kEntries = size_t(2 * kSteps + 1) * size_t(2 * kSteps + 1);
        if (!lights_)
            lights_ = std::make_unique<std::atomic<int16_t>[]>(kEntries);
        // Every entry is reset to -1, meaning not yet worked out. diffuse then fills each entry on
        // first use.
        for (size_t i = 0; i < kEntries; ++i)
            lights_[i].store(-1, std::memory_order_relaxed);
        std::memcpy(lightsFor_, lightsFor, sizeof lightsFor);
    }

    // The shine table depends only on shine and metal, so a setup with an unchanged pair skips
    // rebuilding it.
    if (shineFor[0] == glanz && shineFor[1] == metal)
        return;
    shineFor[0] = glanz;
    shineFor[1] = metal;
    // g runs from 0.1 to 3.1 for shine 0..300. m runs from 1 to about 2.99 for metal 0..255, since
    // 0.0078125 is 1/128.
    const float g = float(glanz + 10) * 0.01f;
    const float m = 1 + float(metal) * 0.0078125f;
    const double exponent = 1.0 / double(g);
    for (int i = 0; i < 256; ++i) {
        // The half sine is shifted down by a quarter turn and lifted into 0..1. With m = 1, i = 0
        // gives 0 and i = 255 gives 1. With m above 1 it passes its peak before i = 255 and falls
        // again.
        const float b = float((std::sin(double(i) * std::numbers::pi / 255 * double(m) - double(1.5707964f)) + 1) * 0.5);
        // The value is raised to 1/g, so g below 1 darkens the curve and g above 1 brightens it.
        // For example b = 0.5 and g = 0.5 give 0.25, so the entry is 63.
        shine[i] = uint8_t(std::clamp(int(std::trunc(255 * std::pow(double(b), exponent))), 0, 255));
    }
}

int LightModel::light(int dxh, int dyh) const
{
    // These are the normal's components: the height step over k plus the light's part. With k =
    // 100 and lx = 25500, dxh = 0 gives nx = 25500, len about 25500, and v = 255 - 25500 * 0.525 /
    // 100 ≈ 121.1, so the light is 121.
    const float nx = float(dxh) / k + lx, ny = float(dyh) / k + ly;
    const long double len = std::sqrt((long double)nx * nx + (long double)ny * ny);
    // The light is v truncated, 0 where that is not positive, which is where v < 1; NaN passes on
    // to the conversion, as through the truncation.
    const long double v = 255 - len * 0.525 / k;
    return v < 1 ? 0 : truncToInt(v);
}

int LightModel::shade(int d, int t, bool doubled) const
{
    // For example d = 200 and t = 100 give e = 510 when doubled. That indexes shine[254] and
    // returns shine[254] + 255. With d = t and no doubling, e is 255 and is returned as it is.
    int e = d * 255 / t;
    if (doubled)
        e *= 2;
    if (e > 255)
        e = shine[std::min(e, 511) - 256] + 255;
    return e;
}

} // namespace stylize
