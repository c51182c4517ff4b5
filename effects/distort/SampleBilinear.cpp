// The bilinear sampler with a background word.
#include "effects/distort/SampleBilinear.h"

#include <cmath>

namespace {

// The corner column or row below the position and the fraction toward the next one. Positions
// far outside any map are held before the conversion, so it cannot overflow.
void lowerCorner(double s, int& i0, double& f)
{
    if (!(s > -1.0e9))
        s = -1.0e9;
    else if (s > 1.0e9)
        s = 1.0e9;
    i0 = int(s);
    if (s < 0) {
        f = s - i0 + 1;
        i0 -= 1;
    } else {
        f = s - i0;
    }
}

} // namespace

uint32_t sampleBilinear(double sx, double sy, int W, int H, const uint32_t* pixels, uint32_t background)
{
    int x0 = 0, y0 = 0;
    double fx = 0, fy = 0;
    lowerCorner(sx, x0, fx);
    lowerCorner(sy, y0, fy);
    auto at = [&](int x, int y) {
        return x >= 0 && x < W && y >= 0 && y < H ? pixels[size_t(y) * size_t(W) + size_t(x)] : background;
    };
    const uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (c00 >> shift) & 0xFF, b = (c10 >> shift) & 0xFF;
        const double c = (c01 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
        const double top = a + (b - a) * fx;
        const double bottom = c + (d - c) * fx;
        out |= uint32_t(int(top + (bottom - top) * fy)) << shift;
    }
    return out;
}
