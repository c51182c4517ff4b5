// Point of doubles: rotation, length and the direction angle.
#include "libs/GCL/P2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "libs/GCL/GStreamIO.h"

P2D P2D::rotated(double angle) const {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {x * c + y * s, -x * s + y * c};
}

double P2D::length() const { return std::sqrt(x * x + y * y); }

double directionAngle(const P2D& from, const P2D& to) {
    const P2D d = to - from;
    const double len = d.length();
    if (len == 0.0)
        return 0.0;
    // Rounding can push the cosine a hair outside [-1, 1], where acos has no answer.
    const double a = std::acos(std::clamp(-d.y / len, -1.0, 1.0));
    return d.x < 0 ? 2 * std::numbers::pi - a : a;
}

bool P2D::write(GStream& stream) const { return writeRawPair(stream, x, y); }

bool P2D::read(GStream& stream) { return readRawPair(stream, x, y); }
