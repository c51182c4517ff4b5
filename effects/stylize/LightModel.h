// The light model of the emboss and highlight effects: one directional light over a height field,
// a shine curve for the bright end, and the shade that follows from a surface slope.
#pragma once
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace stylize {

// v truncated toward zero, as a plain conversion of a long double to int gives it on x86, where
// NaN and values outside int's range give INT_MIN (the processor's "integer indefinite"). Without
// SSE3 the plain conversion switches the x87 rounding mode to truncate and back around every call,
// which stalls the floating-point unit on some processors; this route rounds to double in the
// current mode and corrects toward zero, and gives the same int for every value.
inline int truncToInt(long double v)
{
    if (!(v > -2147483649.0L && v < 2147483648.0L))
        return INT_MIN;
    // Every integer of int's range is a double, so rounding to double moves v at most onto the
    // next integer away from zero, never past it; the truncating conversion of a double needs no
    // mode switch.
    long long n = (long long)(double)v;
    if (v >= 0 ? (long double)n > v : (long double)n < v)
        n += v >= 0 ? -1 : 1;
    return int(n);
}

struct LightModel {
    // k, lx and ly are set by setup, and the lights kept for them (below) follow only a setup.
    // The slope scale ((141 - Depth) times the effect's factor); never 0 for Depth in 1..100.
    float k = 1;
    // The light's part of the surface normal.
    float lx = 0;
    float ly = 0;
    // The shine curve: 0..255 along a half sine (further with metal), flattened by shine.
    uint8_t shine[256] = {};
    // The shine and metal the table was made for; a setup with the same ones keeps it.
    int shineFor[2] = {-1, -1};

    // directionDegrees turns the light, sign -1 turns its vertical part over (the highlight's light
    // comes from the opposite side of the emboss light for the same direction).
    void setup(float directionDegrees, float kScale, int depth, int inclination, int glanz, int metal, float sign);

    // The light on a surface with height steps dxh to the right and dyh downwards: 0..255. Safe
    // to call from several threads at once between two setups.
    int diffuse(int dxh, int dyh) const;

    // The shade of light value d over divisor t: d * 255 / t (times two when doubled); above 255
    // the shine curve takes over, up to 510.
    int shade(int d, int t, bool doubled) const;

    // Height steps of 0..255 heights lie in -kSteps..kSteps each way.
    static constexpr int kSteps = 255;

private:
    // The light worked out from the surface normal, in extended precision.
    int light(int dxh, int dyh) const;

    // The lights of the steps met since the light last changed, by (dyh, dxh), -1 where not yet
    // worked out: a picture meets few of the steps, each many times, and working one out takes a
    // square root and a division in extended precision. Rows on several threads fill it; an entry
    // only ever goes from -1 to its one light, so a relaxed store suffices. Made by the first setup.
    mutable std::unique_ptr<std::atomic<int16_t>[]> lights_;
    // The k, lx and ly the lights are for.
    float lightsFor_[3] = {};
};

inline int LightModel::diffuse(int dxh, int dyh) const
{
    if (!lights_ || dxh < -kSteps || dxh > kSteps || dyh < -kSteps || dyh > kSteps)
        return light(dxh, dyh);
    std::atomic<int16_t>& known = lights_[size_t(dyh + kSteps) * (2 * kSteps + 1) + size_t(dxh + kSteps)];
    int d = known.load(std::memory_order_relaxed);
    if (d < 0) {
        d = light(dxh, dyh);
        // A light outside int16_t (only from a slope scale that is not positive) is not kept.
        if (d >= 0 && d <= INT16_MAX)
            known.store(int16_t(d), std::memory_order_relaxed);
    }
    return d;
}

} // namespace stylize
