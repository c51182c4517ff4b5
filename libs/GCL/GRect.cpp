// Integer rectangle: construction from doubles, set operations and moves.
#include "libs/GCL/GRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "libs/GCL/GStreamIO.h"

namespace {

// Truncation toward zero that stays defined for values outside the 32-bit range.
int32_t truncToInt32(double v) {
    // NaN is tested first because every comparison with it is false and converting it to int32_t
    // is undefined. Out-of-range values are clamped for the same reason, so 3e9 gives 2147483647,
    // while -2.7 truncates to -2.
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

} // namespace

GRect::GRect(const P2D& topLeft, const P2D& bottomRight)
    : left(truncToInt32(topLeft.x)), top(truncToInt32(topLeft.y)), right(truncToInt32(bottomRight.x)),
      bottom(truncToInt32(bottomRight.y)) {}

void GRect::normalize() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

GRect GRect::normalized() const {
    GRect r = *this;
    r.normalize();
    return r;
}

GRect GRect::operator+(const GPoint& offset) const {
    return {left + offset.x, top + offset.y, right + offset.x, bottom + offset.y};
}

GRect GRect::operator-(const GPoint& offset) const {
    return {left - offset.x, top - offset.y, right - offset.x, bottom - offset.y};
}

GRect GRect::operator+=(const GPoint& offset) {
    *this = *this + offset;
    return *this;
}

GRect GRect::operator-=(const GPoint& offset) {
    *this = *this - offset;
    return *this;
}

GRect GRect::unite(const GRect& other) const {
    // Only other is tested: uniting (5, 5, 5, 5) with (0, 0, 2, 2) gives (0, 0, 5, 5), because the
    // empty rectangle still widens the result.
    if (other.isEmpty())
        return *this;
    GRect r(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom));
    if (r.left >= r.right)
        r.left = r.right = 0;
    if (r.top >= r.bottom)
        r.top = r.bottom = 0;
    return r;
}

GRect GRect::intersect(const GRect& other) const {
    if (other.isEmpty())
        return {};
    // For example, (0, 0, 4, 4) and (6, 1, 8, 3) give left 6 and right 4 on x, which becomes 0, 0,
    // while y keeps 1, 3, so the result is (0, 1, 0, 3).
    GRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom));
    if (r.left >= r.right)
        r.left = r.right = 0;
    if (r.top >= r.bottom)
        r.top = r.bottom = 0;
    return r;
}

void GRect::inflate(int32_t n) {
    left -= n;
    top -= n;
    right += n;
    bottom += n;
}

GRect GRect::inflated(int32_t n) const {
    GRect r = *this;
    r.inflate(n);
    return r;
}

// An empty rect makes intersect return (0, 0, 0, 0), so among empty rectangles only that exact one
// counts as contained.
bool GRect::contains(const GRect& rect) const { return intersect(rect) == rect; }

// Like the size forms, these answer whether all 16 bytes moved, not only the stream's state.
bool GRect::writeBigEndian(GStream& stream) const {
    bool ok = true;
    // The call stands before && ok, so each of the four values is still written after an earlier
    // one fails.
    for (int32_t v : {left, top, right, bottom})
        ok = writeInt32BE(stream, v) && ok;
    return ok && stream.isGood();
}

bool GRect::readBigEndian(GStream& stream) {
    // Reading into a local array and assigning only after every check is how the rectangle stays
    // unchanged on failure.
    int32_t v[4] = {};
    bool ok = true;
    for (int32_t& x : v)
        ok = readInt32BE(stream, x) && ok;
    if (!ok || !stream.isGood())
        return false;
    *this = GRect(v[0], v[1], v[2], v[3]);
    return true;
}
