// Integer point of the 2-D geometry that every subsystem passes around.
#pragma once
#include <cstdint>

class GStream;
class GString;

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

    // Stream form: x then y, each 4 bytes little-endian. True only when both values moved 4 bytes.
    [[nodiscard]] bool write(GStream& stream) const;
    [[nodiscard]] bool read(GStream& stream);
    // "(x, y)"
    GString toString() const;
};
