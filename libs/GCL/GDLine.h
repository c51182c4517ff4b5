// A line of doubles through two points: normal, intersection, closest point and distance.
#pragma once
#include "libs/GCL/P2D.h"

// The infinite line through first and second, or the segment between them.
struct GDLine {
    P2D first;
    P2D second;

    constexpr GDLine() = default;
    constexpr GDLine(const P2D& p1, const P2D& p2) : first(p1), second(p2) {}

    // (-(p2.y - p1.y), p2.x - p1.x)
    P2D normal() const;
    // Intersection of the two infinite lines: 1 when they are parallel (out untouched),
    // 0 with the point in out otherwise.
    [[nodiscard]] int intersect(const GDLine& other, P2D& out) const;
    // Foot of the perpendicular from the point onto the infinite line. A line whose two points
    // coincide is that one point, so it answers first.
    P2D closestPoint(const P2D& point) const;
    // Distance from the point to closestPoint(point).
    double distanceTo(const P2D& point) const;
    // |p2 - p1|
    double length() const;
    // (p2 - p1) / length; (0, 0) when the two points coincide.
    P2D direction() const;
};
