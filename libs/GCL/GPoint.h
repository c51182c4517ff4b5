// Integer point of the 2-D geometry that every subsystem passes around.
#pragma once
#include <cstdint>

// An integer point; also the offset type for moving rectangles.
struct GPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr GPoint() = default;
    constexpr GPoint(int32_t px, int32_t py) : x(px), y(py) {}

    friend constexpr bool operator==(const GPoint&, const GPoint&) = default;
    constexpr GPoint operator+(const GPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr GPoint operator-(const GPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr GPoint operator-() const { return {-x, -y}; }
};
