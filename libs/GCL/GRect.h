// Integer rectangle with exclusive right and bottom, its set operations and big-endian stream form.
#pragma once
#include <cstdint>

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/P2D.h"

class GStream;

// left, top, right, bottom; right and bottom are exclusive. Empty when left == right or
// top == bottom; a rectangle with right < left is not empty until normalized.
struct GRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr GRect() = default;
    constexpr GRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // (x, y, x + width, y + height)
    constexpr GRect(const GPoint& topLeft, const GSize& size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.width), bottom(topLeft.y + size.height) {}
    // (0, 0, width, height)
    constexpr explicit GRect(const GSize& size) : right(size.width), bottom(size.height) {}
    // The empty rectangle at the point.
    constexpr explicit GRect(const GPoint& p) : left(p.x), top(p.y), right(p.x), bottom(p.y) {}
    // Not normalised: the points are taken as they come.
    constexpr GRect(const GPoint& topLeft, const GPoint& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}
    // Each coordinate truncated toward zero (clamped to the 32-bit range; NaN gives 0).
    GRect(const P2D& topLeft, const P2D& bottomRight);

    friend constexpr bool operator==(const GRect&, const GRect&) = default;

    constexpr GSize size() const { return {right - left, bottom - top}; }
    constexpr bool isEmpty() const { return left == right || top == bottom; }

    void normalize();
    GRect normalized() const;

    GRect operator+(const GPoint& offset) const;
    GRect operator-(const GPoint& offset) const;
    GRect operator+=(const GPoint& offset);
    GRect operator-=(const GPoint& offset);

    // The smallest rectangle holding both. An empty other leaves this one as it is, while this
    // one takes part even when empty; an axis whose low side is not below its high side becomes 0, 0.
    GRect unite(const GRect& other) const;
    // The common part: (0, 0, 0, 0) when other is empty; otherwise each axis that does not overlap
    // becomes 0, 0 on its own, so rectangles overlapping on one axis keep that axis.
    GRect intersect(const GRect& other) const;

    void inflate(int32_t n);
    GRect inflated(int32_t n) const;

    // left <= x < right and top <= y < bottom
    constexpr bool contains(const GPoint& p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    // intersect(rect) == rect
    bool contains(const GRect& rect) const;

    void setBottomRight(const GPoint& p) {
        right = p.x;
        bottom = p.y;
    }
    // (left, top, left, bottom) and (left, top, right, top)
    constexpr GRect leftEdge() const { return {left, top, left, bottom}; }
    constexpr GRect topEdge() const { return {left, top, right, top}; }

    // The four coordinates, 4 bytes each, most significant byte first. True only when all 16
    // bytes were written or read and the stream is still good; a failed read leaves the
    // rectangle unchanged.
    [[nodiscard]] bool writeBigEndian(GStream& stream) const;
    [[nodiscard]] bool readBigEndian(GStream& stream);
};
