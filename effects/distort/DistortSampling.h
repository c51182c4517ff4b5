// Shared pieces of the distortion filters: the cell of a real sample position and the bilinear
// blend of its four corners, both in single precision with truncation toward zero.
#pragma once
#include "model/pixels/PixMapARGB32.h"

#include <cmath>
#include <cstdint>

namespace distort {

// Holds a float position far outside any picture before it becomes an int, so that truncation
// never overflows; such positions are outside either way.
inline float holdPosition(float v)
{
    if (!(v > -1.0e9f))
        return -1.0e9f;
    return v < 1.0e9f ? v : 1.0e9f;
}

// The four corners around a real position: columns c and c + 1, rows e and e + 1, and the
// fractions toward the second ones. Positions are truncated, not floored; a negative fraction
// gets 1 added, so a position between -1 and 0 lies between columns 0 and 1.
struct Cell {
    int c = 0;
    int e = 0;
    int d = 0;
    int f = 0;
    float fx = 0;
    float fy = 0;
};

inline Cell cellAt(float sx, float sy)
{
    Cell k;
    k.c = int(sx);
    k.e = int(sy);
    k.d = k.c + 1;
    k.f = k.e + 1;
    k.fx = sx - float(k.c);
    k.fy = sy - float(k.e);
    if (k.fx < 0)
        k.fx += 1;
    if (k.fy < 0)
        k.fy += 1;
    return k;
}

// B, G and R of the corners (c00 at (c, e), c10 at (d, e), c01 at (c, f), c11 at (d, f)) blended
// by the fractions, each channel truncated; answers 0x00RRGGBB.
inline uint32_t blendCorners(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, float fx, float fy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = float((c00 >> shift) & 0xFF), b = float((c10 >> shift) & 0xFF);
        const float c = float((c01 >> shift) & 0xFF), d = float((c11 >> shift) & 0xFF);
        const float top = a + (b - a) * fx;
        const float bottom = c + (d - c) * fx;
        out |= uint32_t(int(top + (bottom - top) * fy)) << shift;
    }
    return out;
}

// Column or row i when it lies in 0..n-1, otherwise own (the pixel's own column or row).
inline int inRangeOr(int i, int n, int own)
{
    return i >= 0 && i < n ? i : own;
}

// Wraps i into 0..n-1 as adding n until it is not negative and then taking it modulo n does.
inline int wrapInto(int i, int n)
{
    const int m = i % n;
    return m < 0 ? m + n : m;
}


// B, G and R blended bilinearly at (sx, sy) of the source; a corner column outside the map is
// replaced by ownX, a corner row outside by ownY. Answers 0x00RRGGBB.
inline uint32_t blendOrOwn(const PixMapARGB32& source, float sx, float sy, int ownX, int ownY)
{
    const int W = source.width(), H = source.height();
    const Cell k = cellAt(sx, sy);
    const int c = inRangeOr(k.c, W, ownX), d = inRangeOr(k.d, W, ownX);
    const int e = inRangeOr(k.e, H, ownY), f = inRangeOr(k.f, H, ownY);
    return blendCorners(source.row(e)[c], source.row(e)[d], source.row(f)[c], source.row(f)[d], k.fx, k.fy);
}

} // namespace distort
