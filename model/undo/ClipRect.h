// ClipRect: the dirty and repaint rectangle of the document model (right and bottom exclusive).
#pragma once
#include <algorithm>
#include <cstdint>

// Four signed 32-bit coordinates; right and bottom are exclusive. A rectangle is empty when it has
// no width or no height. A default rectangle is all zeros.
struct ClipRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr ClipRect() = default;
    constexpr ClipRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr bool isEmpty() const { return left == right || top == bottom; }
    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }

    // Grows to the smallest rectangle holding both; an empty argument changes nothing, and an empty
    // rectangle takes the argument whole (so accumulating can start from a default rectangle).
    ClipRect& unite(const ClipRect& other) {
        if (other.isEmpty())
            return *this;
        if (isEmpty()) {
            *this = other;
            return *this;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }

    // The common part; all zeros when the two do not overlap.
    constexpr ClipRect intersected(const ClipRect& other) const {
        ClipRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                   std::min(bottom, other.bottom));
        if (r.left >= r.right || r.top >= r.bottom)
            return ClipRect();
        return r;
    }

    // A copy moved by (dx, dy).
    constexpr ClipRect offset(int32_t dx, int32_t dy) const {
        return ClipRect(left + dx, top + dy, right + dx, bottom + dy);
    }

    constexpr bool operator==(const ClipRect&) const = default;
};
