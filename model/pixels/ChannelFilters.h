// Pixel maths of 8-bit channels: the channel Gaussian, growing and shrinking, polygon filling.
#pragma once

#include <cstdint>
#include <vector>

class MemSrv;

// The largest radii the filters take: the Gaussian's window of 2r + 1 columns and the grow
// window of 2n + 1 columns must fit the column rings of 256 and 200 entries they were sized for.
// Larger radii are cut to these.
constexpr int kMaxFeatherRadius = 127;
constexpr int kMaxGrowRadius = 99;

// The Gaussian kernel of a radius: 2r + 1 weights sampled from a table of the normal density.
struct GaussianKernel {
    int radius = 0;
    std::vector<double> weights;
    double sum = 0.0;        // S
    double sumSquared = 0.0; // S x S, the divisor of the two passes
};
// r = truncation of radius + 0.001, cut to kMaxFeatherRadius.
GaussianKernel makeGaussianKernel(int radius);

// Blurs a plane of bytes in place with the channel Gaussian (positions outside count as 0). step is
// the distance between pixels in bytes (1 for a channel, 4 for a lane of a 32-bit map), stride
// the distance between rows. False, plane unchanged, when the work buffer cannot be had.
[[nodiscard]] bool featherPlane(uint8_t* data, int width, int height, int step, int stride, int radius,
                                bool showProgress, MemSrv& memory);

// Grows (n > 0) or shrinks (n < 0) the non-zero area of a packed plane with a square window of
// side 2|n| + 1; shrinking also clears every pixel whose window reaches past an edge. False, plane
// unchanged, when the work buffer cannot be had.
[[nodiscard]] bool growPlane(uint8_t* data, int width, int height, int n, MemSrv& memory);

// Adds (subtract false, ceiling 255) or subtracts (floor 0) the feathered image of a shape to a
// packed plane, over the work area [areaLeft, areaRight] x [areaTop, areaBottom] (inclusive).
// inside(c, m) answers whether the pixel lies in the shape; positions outside the plane are moved
// to the nearest edge pixel before asking. Reports progress per row of the work area.
template <typename Inside>
void featherShape(uint8_t* data, int width, int height, int areaLeft, int areaTop, int areaRight, int areaBottom,
                  const GaussianKernel& kernel, bool subtract, Inside&& inside);

struct PolygonPoint {
    int32_t x, y;
};
// Fills the closed polygon with value by the even-odd rule: the pixel at an entering edge is
// written, the pixel at a leaving edge is not. Parts outside the plane are ignored.
void fillPolygon(uint8_t* data, int width, int height, const PolygonPoint* points, int count, uint8_t value);

// Progress of the channel operations: the percentage of a row when it is a multiple of 5.
void reportRowProgress(int64_t row, int64_t rows);

#include "model/pixels/ChannelFilters.inl"
