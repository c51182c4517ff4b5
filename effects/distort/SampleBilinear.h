// The bilinear sampler of the lens and perspective corrections: a real position in a 32-bit map,
// every corner outside the map reading as the background word. Inline, since the corrections call
// it for every pixel.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sample_bilinear_detail {

// The corner column or row below the position and the fraction toward the next one. Positions
// far outside any map are held before the conversion, so it cannot overflow.
inline void lowerCorner(double s, int& i0, double& f)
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

} // namespace sample_bilinear_detail

// Pixel (i, j) sits at position (i, j). All four bytes are blended in double precision and
// truncated toward zero.
inline uint32_t sampleBilinear(double sx, double sy, int W, int H, const uint32_t* pixels, uint32_t background)
{
    int x0 = 0, y0 = 0;
    double fx = 0, fy = 0;
    sample_bilinear_detail::lowerCorner(sx, x0, fx);
    sample_bilinear_detail::lowerCorner(sy, y0, fy);
    uint32_t c00, c10, c01, c11;
    if (x0 >= 0 && x0 + 1 < W && y0 >= 0 && y0 + 1 < H) {
        // All four inside: the common case, read without a test per corner.
        const uint32_t* top = pixels + size_t(y0) * size_t(W) + size_t(x0);
        c00 = top[0];
        c10 = top[1];
        c01 = top[W];
        c11 = top[W + 1];
    } else {
        auto at = [&](int x, int y) {
            return x >= 0 && x < W && y >= 0 && y < H ? pixels[size_t(y) * size_t(W) + size_t(x)] : background;
        };
        c00 = at(x0, y0);
        c10 = at(x0 + 1, y0);
        c01 = at(x0, y0 + 1);
        c11 = at(x0 + 1, y0 + 1);
    }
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
