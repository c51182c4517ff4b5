// Line of doubles through two points.
#include "libs/GCL/GDLine.h"

// The direction turned a quarter turn, with the same length as the segment; it is (0, 0) when the
// points coincide.
P2D GDLine::normal() const { return {-(second.y - first.y), second.x - first.x}; }

int GDLine::intersect(const GDLine& other, P2D& out) const {
    const P2D& p1 = first;
    const P2D& p2 = second;
    const P2D& q1 = other.first;
    const P2D& q2 = other.second;
    // The cross product of the two directions; it is zero for parallel lines and whenever either
    // line's points coincide.
    const double den = (q2.y - q1.y) * (p2.x - p1.x) - (q2.x - q1.x) * (p2.y - p1.y);
    if (den == 0.0)
        return 1;
    // t is the parameter along other, so the point is q1 plus t times its direction.
    const double t = ((p2.x - p1.x) * (p1.y - q1.y) + (p2.y - p1.y) * (q1.x - p1.x)) / den;
    out = q1 + (q2 - q1) * t;
    return 0;
}

P2D GDLine::closestPoint(const P2D& point) const {
    P2D foot = first;
    // Coincident points have no direction: every perpendicular is parallel, the line is first.
    (void)intersect(GDLine(point, point + normal()), foot);
    return foot;
}

double GDLine::distanceTo(const P2D& point) const { return (closestPoint(point) - point).length(); }

double GDLine::length() const { return (second - first).length(); }

P2D GDLine::direction() const {
    const double len = length();
    // A zero length would divide by zero.
    if (len == 0.0)
        return {};
    const P2D d = second - first;
    return {d.x / len, d.y / len};
}
