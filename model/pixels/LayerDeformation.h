// The projective deformation of a layer by four corner points, and rendering through it.
#pragma once

#include "libs/GCL/GMatrix3.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/P2D.h"

#include <cstdint>

class GStream;
class PixMapARGB32;

// Where the undeformed rectangle of a layer's pixels goes: corner 0 takes its top-left, 1 its
// top-right, 2 its bottom-right, 3 its bottom-left. Holds the transform to the quadrilateral and
// back; valid while the corners form a convex quadrilateral. A plain value, copied whole.
// Corner indices wrap: -1 is corner 3, 5 is corner 1.
class LayerDeformation {
public:
    // The size of the stream form.
    static constexpr int kStreamSize = 225;

    LayerDeformation() = default;

    void setFromRect(const GRect& rect);
    P2D corner(int i) const { return corners_[wrap(i)]; }
    void setCorner(int i, const P2D& p);
    // Corners i and i + 1.
    void setEdge(int i, const P2D& p, const P2D& q);
    // Corners i, i + 1, i + 2.
    void setThreeCorners(int i, const P2D& p, const P2D& q, const P2D& r);
    // Corners i to i + 3.
    void setCorners(int i, const P2D& p, const P2D& q, const P2D& r, const P2D& s);
    void translate(double dx, double dy);
    // Mirror the corners about the middle of their x (or y) extent.
    void mirrorHorizontal();
    void mirrorVertical();
    // Turns the transform by the angle (radians) about the centre and takes the corners from it;
    // validity is kept as it was.
    void rotateAbout(double angle, const P2D& centre);
    // The box around the four corners (where the forward transform takes the undeformed
    // rectangle's corners), each side truncated.
    GRect boundingRect() const;

    // Corners, width and height exactly equal; the matrices are not compared.
    bool equals(const LayerDeformation& other) const;
    bool differs(const LayerDeformation& other) const { return !equals(other); }

    // Width, height, the corners, both matrices (doubles in machine order) and the flag: 225 bytes.
    [[nodiscard]] bool write(GStream& stream) const;
    // All or nothing: a short stream leaves the deformation as it was.
    [[nodiscard]] bool read(GStream& stream);

    // Fills target (the size of boundingRect) from the undeformed source: type 0 nearest pixel,
    // type 1 bilinear, other types write nothing. Invalid corners give a transparent target.
    void render(PixMapARGB32& target, const PixMapARGB32& source, int type) const;

    double width() const { return width_; }
    double height() const { return height_; }
    const GMatrix3& forward() const { return forward_; }
    const GMatrix3& inverse() const { return inverse_; }
    bool isValid() const { return valid_ != 0; }

private:
    static int wrap(int i) { return ((i % 4) + 4) % 4; }
    // Checks convexity and, when convex, makes both matrices current.
    void update();

    double width_ = 0.0;
    double height_ = 0.0;
    P2D corners_[4];
    GMatrix3 forward_;
    GMatrix3 inverse_;
    uint8_t valid_ = 0;
};
