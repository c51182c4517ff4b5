// The light model of the emboss and highlight effects: one directional light over a height field,
// a shine curve for the bright end, and the shade that follows from a surface slope.
#pragma once
#include <climits>
#include <cstdint>

namespace stylize {

// v truncated toward zero, as a plain conversion of a long double to int gives it on x86, where
// NaN and values outside int's range give INT_MIN (the processor's "integer indefinite"). The
// plain conversion switches the x87 rounding mode to truncate and back, once per call, which costs
// more than the light model's other arithmetic per pixel; this route rounds to double and corrects
// towards zero in the current mode instead, and gives the same int for every value.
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

    // The light on a surface with height steps dxh to the right and dyh downwards: 0..255.
    int diffuse(int dxh, int dyh) const;

    // The shade of light value d over divisor t: d * 255 / t (times two when doubled); above 255
    // the shine curve takes over, up to 510.
    int shade(int d, int t, bool doubled) const;
};

} // namespace stylize
