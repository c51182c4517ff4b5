// Point of doubles and the direction angle between two of them.
#pragma once

class GStream;

// A point (or vector) of two doubles; 16 bytes, the point type of deformation data.
struct P2D {
    double x = 0.0;
    double y = 0.0;

    constexpr P2D() = default;
    constexpr P2D(double px, double py) : x(px), y(py) {}

    friend constexpr bool operator==(const P2D&, const P2D&) = default;
    constexpr P2D operator+(const P2D& o) const { return {x + o.x, y + o.y}; }
    constexpr P2D operator-(const P2D& o) const { return {x - o.x, y - o.y}; }
    constexpr P2D operator*(double f) const { return {x * f, y * f}; }

    // Turned by the angle in radians: (x cos a + y sin a, -x sin a + y cos a).
    P2D rotated(double angle) const;
    // sqrt(x² + y²)
    double length() const;

    // x then y, each an 8-byte IEEE double in machine order. True only when both moved 8 bytes.
    [[nodiscard]] bool write(GStream& stream) const;
    [[nodiscard]] bool read(GStream& stream);
};

// The callers' other name for the same point of doubles.
using GDPoint = P2D;

// The angle in radians, 0 up to 2π, of the direction from one point to another, measured from
// straight up (0, -1) and growing clockwise on a screen whose y grows downward: right π/2,
// down π, left 3π/2. Coincident points give 0.
double directionAngle(const P2D& from, const P2D& to);
