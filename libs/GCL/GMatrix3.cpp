// 3x3 projective matrix: inverse, transform, composition and the rectangle-to-quadrilateral map.
#include "libs/GCL/GMatrix3.h"

#include <cmath>

#include "libs/GCL/GStreamIO.h"

// Resets all nine entries to the identity of a default-constructed matrix.
void GMatrix3::setIdentity() { *this = GMatrix3(); }

double GMatrix3::determinant() const {
    return (m[4] * m[8] - m[5] * m[7]) * m[0] - (m[1] * m[8] - m[2] * m[7]) * m[3] +
           (m[1] * m[5] - m[2] * m[4]) * m[6];
}

bool GMatrix3::invert() {
    const double det = determinant();
    // Only an exactly zero determinant is refused; a nearly singular matrix still inverts, with
    // very large entries.
    if (det == 0.0)
        return false;
    // The inverse is built in full from the old entries before any of them is overwritten, since
    // every cofactor reads several originals.
    const double* a = m;
    // Adjugate (transposed cofactors) divided by the determinant.
    const double inv[9] = {
        (a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
        (a[5] * a[6] - a[3] * a[8]) / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
        (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det,
    };
    for (int i = 0; i < 9; ++i)
        m[i] = inv[i];
    return true;
}

P2D GMatrix3::transform(const P2D& p) const {
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    // When w is 0 the point is returned undivided rather than divided by zero.
    const double f = w != 0.0 ? 1.0 / w : 1.0;
    return {f * (m[0] * p.x + m[1] * p.y + m[2]), f * (m[3] * p.x + m[4] * p.y + m[5])};
}

void GMatrix3::translate(double dx, double dy) {
    // Left-multiplying by a translation adds dx (or dy) times the bottom row to the top (or
    // middle) row; the bottom row stays. On the identity this gives m2 = dx and m5 = dy.
    m[0] += dx * m[6];
    m[1] += dx * m[7];
    m[2] += dx * m[8];
    m[3] += dy * m[6];
    m[4] += dy * m[7];
    m[5] += dy * m[8];
}

void GMatrix3::scale(double sx, double sy) {
    // Left-multiplying by a scale multiplies the top row by sx and the middle row by sy; the
    // bottom row stays.
    for (int j = 0; j < 3; ++j) {
        m[j] *= sx;
        m[3 + j] *= sy;
    }
}

void GMatrix3::rotate(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        // Both old entries of the column are kept before writing, since each new entry uses both.
        const double r0 = m[j];
        const double r1 = m[3 + j];
        m[j] = c * r0 - s * r1;
        m[3 + j] = s * r0 + c * r1;
    }
}

void GMatrix3::multiply(const GMatrix3& other) {
    // The product goes into a temporary first, so that other may be this matrix itself.
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = m[3 * i] * other.m[j] + m[3 * i + 1] * other.m[3 + j] + m[3 * i + 2] * other.m[6 + j];
    for (int i = 0; i < 9; ++i)
        m[i] = r[i];
}

void GMatrix3::setRectToQuad(const GRect& rect, const P2D& a, const P2D& b, const P2D& c, const P2D& d) {
    // Unit square onto the quadrilateral: (0,0) to a, (1,0) to b, (0,1) to c, (1,1) to d.
    const double dx1 = b.x - d.x, dx2 = c.x - d.x, sx = a.x - b.x + d.x - c.x;
    const double dy1 = b.y - d.y, dy2 = c.y - d.y, sy = a.y - b.y + d.y - c.y;
    // sx and sy both 0 means a parallelogram, which an affine map covers. For a=(0,0), b=(1,0),
    // c=(0,1), d=(1,1), sx = 0-1+1-0 = 0, and the affine branch gives the identity.
    if (sx != 0.0 || sy != 0.0) {
        const double den = dx1 * dy2 - dy1 * dx2;
        // A degenerate quadrilateral with den 0 takes 1 for g and h rather than dividing by zero.
        const double g = den != 0.0 ? (sx * dy2 - sy * dx2) / den : 1.0;
        const double h = den != 0.0 ? (sy * dx1 - sx * dy1) / den : 1.0;
        m[0] = (g + 1) * b.x - a.x;
        m[1] = (h + 1) * c.x - a.x;
        m[2] = a.x;
        m[3] = (g + 1) * b.y - a.y;
        m[4] = (h + 1) * c.y - a.y;
        m[5] = a.y;
        m[6] = g;
        m[7] = h;
    } else {
        m[0] = b.x - a.x;
        m[1] = d.x - b.x;
        m[2] = a.x;
        m[3] = b.y - a.y;
        m[4] = d.y - b.y;
        m[5] = a.y;
        m[6] = 0;
        m[7] = 0;
    }
    m[8] = 1;

    // Rectangle onto the unit square, applied first.
    const GSize size = rect.size();
    GMatrix3 toUnit;
    toUnit.translate(-static_cast<double>(rect.left), -static_cast<double>(rect.top));
    toUnit.scale(size.width > 0 ? 1.0 / size.width : 1.0, size.height > 0 ? 1.0 / size.height : 1.0);
    // Multiplying on the right makes toUnit act first: a point at rect.left + width maps to x = 1
    // of the unit square, then onto the quadrilateral.
    multiply(toUnit);
}

bool GMatrix3::write(GStream& stream) const {
    bool ok = true;
    for (double v : m)
        ok = writeRaw(stream, v) && ok;
    return ok;
}

bool GMatrix3::read(GStream& stream) {
    double v[9];
    bool ok = true;
    for (double& x : v)
        ok = readRaw(stream, x) && ok;
    // The values are read into a temporary, so a short read leaves the matrix unchanged.
    if (!ok)
        return false;
    for (int i = 0; i < 9; ++i)
        m[i] = v[i];
    return true;
}
