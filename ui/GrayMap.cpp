// Scaled reading of a square 8-bit map.
#include "ui/GrayMap.h"

#include <algorithm>

uint8_t sampleGrayMap(int x, int y, double scale, const uint8_t* map, int side)
{
    if (scale == 1.0)
        return map[size_t(y) * side + x];
    // Above 1 the output pixel maps back to a fractional source point, and its four neighbours are
    // mixed, clamped at the last row and column; at scale 2, x 3 gives sx 1.5, so columns 1 and 2
    // get half each.
    if (scale > 1.0) {
        const double sx = x / scale;
        const double sy = y / scale;
        const int x0 = int(sx);
        const int y0 = int(sy);
        const int x1 = std::min(x0 + 1, side - 1);
        const int y1 = std::min(y0 + 1, side - 1);
        const double fx = sx - x0;
        const double fy = sy - y0;
        // The weights are in 256ths and truncated, so they total at most 256 and sum >> 8 stays
        // within 0..255.
        const unsigned w00 = unsigned((1 - fx) * (1 - fy) * 256);
        const unsigned w10 = unsigned(fx * (1 - fy) * 256);
        const unsigned w01 = unsigned((1 - fx) * fy * 256);
        const unsigned w11 = unsigned(fx * fy * 256);
        const unsigned sum = w00 * map[size_t(y0) * side + x0] + w10 * map[size_t(y0) * side + x1] +
                             w01 * map[size_t(y1) * side + x0] + w11 * map[size_t(y1) * side + x1];
        return uint8_t(sum >> 8);
    }
    // Below 1 the box is the rounded source span, cut at the map's edge; at scale 0.5, x 1 covers
    // columns 2 and 3.
    const int xa = int(x / scale + 0.5);
    const int xb = std::min(int((x + 1) / scale + 0.5), side);
    const int ya = int(y / scale + 0.5);
    const int yb = std::min(int((y + 1) / scale + 0.5), side);
    unsigned sum = 0;
    unsigned count = 0;
    for (int j = ya; j < yb; ++j) {
        for (int i = xa; i < xb; ++i) {
            sum += map[size_t(j) * side + i];
            ++count;
        }
    }
    // A box that holds no pixel gives 0.
    return count ? uint8_t(sum / count) : 0;
}
