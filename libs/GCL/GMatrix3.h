// 3x3 matrix of doubles for projective transforms, including the rectangle-to-quadrilateral map.
#pragma once
#include "libs/GCL/GRect.h"
#include "libs/GCL/P2D.h"

class GStream;

// Nine doubles row by row (m0 m1 m2 / m3 m4 m5 / m6 m7 m8); maps (x, y, 1) as a column vector.
// The default matrix is the identity.
struct GMatrix3 {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    void setIdentity();
    double determinant() const;
    // Replaces the matrix by its inverse; false and unchanged when the determinant is 0.
    [[nodiscard]] bool invert();
    // Projective map: w = m6 x + m7 y + m8, divided out unless it is 0.
    P2D transform(const P2D& p) const;

    // Each of these multiplies from the left, so the new step happens after what the matrix did.
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double angle);
    // this = this × other: other applies first.
    void multiply(const GMatrix3& other);

    // The projective transform that maps the rectangle onto the quadrilateral whose corners are
    // a (image of the top-left corner), b (top-right), c (bottom-left) and d (bottom-right). A
    // rectangle side that is not positive is taken as 1.
    void setRectToQuad(const GRect& rect, const P2D& a, const P2D& b, const P2D& c, const P2D& d);

    // The nine doubles row by row, 8 bytes each in machine order (72 bytes). All nine are
    // attempted; true only when all nine transfers were complete.
    [[nodiscard]] bool write(GStream& stream) const;
    [[nodiscard]] bool read(GStream& stream);
};
