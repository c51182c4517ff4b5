// The projective deformation of a layer by four corner points, and rendering through it.
#include "model/pixels/LayerDeformation.h"

#include "libs/GCL/GParallel.h"
#include "libs/GCL/GStream.h"
#include "libs/GCL/GStreamIO.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void LayerDeformation::setFromRect(const GRect& rect)
{
    // Width and height are computed as doubles. update later truncates them for the source
    // rectangle.
    width_ = double(rect.right) - double(rect.left);
    height_ = double(rect.bottom) - double(rect.top);
    // Corner order is top-left, top-right, bottom-right, bottom-left. update's convexity test
    // relies on this walk around the edge.
    corners_[0] = P2D(rect.left, rect.top);
    corners_[1] = P2D(rect.right, rect.top);
    corners_[2] = P2D(rect.right, rect.bottom);
    corners_[3] = P2D(rect.left, rect.bottom);
    update();
}

void LayerDeformation::setCorner(int i, const P2D& p)
{
    corners_[wrap(i)] = p;
    update();
}

void LayerDeformation::setEdge(int i, const P2D& p, const P2D& q)
{
    corners_[wrap(i)] = p;
    corners_[wrap(i + 1)] = q;
    update();
}

void LayerDeformation::setThreeCorners(int i, const P2D& p, const P2D& q, const P2D& r)
{
    corners_[wrap(i)] = p;
    corners_[wrap(i + 1)] = q;
    corners_[wrap(i + 2)] = r;
    update();
}

void LayerDeformation::setCorners(int i, const P2D& p, const P2D& q, const P2D& r, const P2D& s)
{
    corners_[wrap(i)] = p;
    corners_[wrap(i + 1)] = q;
    corners_[wrap(i + 2)] = r;
    corners_[wrap(i + 3)] = s;
    update();
}

void LayerDeformation::translate(double dx, double dy)
{
    for (P2D& c : corners_)
        c = P2D(c.x + dx, c.y + dy);
    update();
}

namespace {

// Mirrors one coordinate of the corners about the middle of their extent along it.
void mirrorCorners(P2D (&corners)[4], double P2D::*axis)
{
    double lo = corners[0].*axis, hi = lo;
    for (const P2D& c : corners) {
        lo = std::min(lo, c.*axis);
        hi = std::max(hi, c.*axis);
    }
    // For x extents 10..30 the middle is 20, so a corner at 10 moves to 30. The extent itself is
    // unchanged.
    const double middle = lo + (hi - lo) * 0.5;
    for (P2D& c : corners)
        c.*axis = 2 * middle - c.*axis;
}

} // namespace

void LayerDeformation::mirrorHorizontal()
{
    mirrorCorners(corners_, &P2D::x);
    update();
}

void LayerDeformation::mirrorVertical()
{
    mirrorCorners(corners_, &P2D::y);
    update();
}

void LayerDeformation::rotateAbout(double angle, const P2D& centre)
{
    // The rotation is composed onto the current forward matrix, not onto the rectangle, so
    // repeated calls accumulate.
    forward_.translate(-centre.x, -centre.y);
    forward_.rotate(angle);
    forward_.translate(centre.x, centre.y);
    inverse_ = forward_;
    (void)inverse_.invert();
    // The corners are recomputed through the matrix and update is not called. Validity and the
    // matrices therefore stay exactly as composed here.
    corners_[0] = forward_.transform(P2D(0, 0));
    corners_[1] = forward_.transform(P2D(width_, 0));
    corners_[2] = forward_.transform(P2D(width_, height_));
    corners_[3] = forward_.transform(P2D(0, height_));
}

GRect LayerDeformation::boundingRect() const
{
    // The corners are where the forward transform takes the rectangle's corners, held exactly:
    // pushed through the matrix an integer corner can come out a hair below itself (29.999...),
    // and truncated that would put the box a pixel off.
    double minX = corners_[0].x, maxX = minX, minY = corners_[0].y, maxY = minY;
    for (const P2D& p : corners_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Corners found by intersecting lines (a corner dragged with the frame's sides following)
    // miss their whole pixel by a rounding error: 99.99999 means 100, and truncated it would
    // put the box a pixel off.
    const auto whole = [](double v) {
        // Only values within 1e-6 of an integer are snapped: 99.9999999 becomes 100, while 100.4
        // stays and is truncated by GRect.
        const double nearest = std::nearbyint(v);
        return std::fabs(v - nearest) < 1e-6 ? nearest : v;
    };
    return GRect(P2D(whole(minX), whole(minY)), P2D(whole(maxX), whole(maxY)));
}

bool LayerDeformation::equals(const LayerDeformation& other) const
{
    // Comparisons are exact, so a corner that differs by one rounding error counts as a change.
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    for (int i = 0; i < 4; ++i)
        if (corners_[i].x != other.corners_[i].x || corners_[i].y != other.corners_[i].y)
            return false;
    return true;
}

void LayerDeformation::update()
{
    double first = 0.0;
    uint8_t valid = 1;
    for (int i = 0; i < 4; ++i) {
        // Consecutive edge vectors are crossed at each corner. For the square (0,0), (10,0),
        // (10,10), (0,10), corner 1 gives (-10,0) x (0,-10) = 100.
        const P2D a = corners_[i] - corners_[wrap(i + 1)];
        const P2D b = corners_[wrap(i + 1)] - corners_[wrap(i + 2)];
        const double cross = a.x * b.y - a.y * b.x;
        // A zero cross means three collinear corners. A sign that differs from corner 0's means a
        // concave or self-crossing quadrilateral. Either case leaves the old matrices in place.
        if (cross == 0.0 || (i > 0 && (cross > 0.0) != (first > 0.0))) {
            valid = 0;
            break;
        }
        if (i == 0)
            first = cross;
    }
    valid_ = valid;
    if (!valid_)
        return;
    const GRect rect(0, 0, int(width_), int(height_));
    // The quad corners are passed as top-left, top-right, bottom-left, bottom-right, which is not
    // the order they are stored in.
    forward_.setRectToQuad(rect, corners_[0], corners_[1], corners_[3], corners_[2]);
    inverse_ = forward_;
    (void)inverse_.invert();
}

bool LayerDeformation::write(GStream& stream) const
{
    bool ok = writeRaw(stream, width_);
    // The write call sits left of && so that every field is still written after a failure, while
    // ok remembers the failure.
    ok = writeRaw(stream, height_) && ok;
    for (const P2D& c : corners_)
        ok = c.write(stream) && ok;
    ok = forward_.write(stream) && ok;
    ok = inverse_.write(stream) && ok;
    ok = writeRaw(stream, valid_) && ok;
    return ok;
}

bool LayerDeformation::read(GStream& stream)
{
    // Fields are read into a scratch object and copied only when all arrived. The && short-circuit
    // stops at the first short read.
    LayerDeformation stored;
    bool ok = readRaw(stream, stored.width_);
    ok = ok && readRaw(stream, stored.height_);
    for (P2D& c : stored.corners_)
        ok = ok && c.read(stream);
    ok = ok && stored.forward_.read(stream);
    ok = ok && stored.inverse_.read(stream);
    ok = ok && readRaw(stream, stored.valid_);
    if (ok)
        *this = stored;
    return ok;
}

void LayerDeformation::render(PixMapARGB32& target, const PixMapARGB32& source, int type) const
{
    if (!valid_) {
        target.fill(0u);
        return;
    }
    if (type != 0 && type != 1)
        return;
    const GRect bounds = boundingRect();
    const double* m = inverse_.m;
    const int sw = source.width(), sh = source.height();
    const uint32_t* src = source.data();
    // Each call gets its own range of rows and writes only those rows of target, so the calls
    // share nothing they write.
    GParallel::forRows(target.height(), int64_t(target.width()) * target.height(), [&](int firstRow, int endRow) {
        for (int i = firstRow; i < endRow; ++i) {
            uint32_t* out = target.row(i);
            // Target pixel (j, i) stands for document position (bounds.left + j, bounds.top + i),
            // which the inverse takes back into source coordinates.
            const double py = double(bounds.top) + i;
            for (int j = 0; j < target.width(); ++j) {
                const double px = double(bounds.left) + j;
                // The inverse transform, term by term as GMatrix3::transform computes it.
                const double w = m[6] * px + m[7] * py + m[8];
                // A zero w, which lies on the transform's vanishing line, is treated as 1 instead
                // of dividing by zero.
                const double f = w != 0.0 ? 1.0 / w : 1.0;
                const double sx = f * (m[0] * px + m[1] * py + m[2]);
                const double sy = f * (m[3] * px + m[4] * py + m[5]);
                if (type == 0) {
                    const double rx = std::nearbyint(sx), ry = std::nearbyint(sy);
                    out[j] = rx >= 0 && ry >= 0 && rx < sw && ry < sh ? src[size_t(ry) * size_t(sw) + size_t(rx)] : 0u;
                    continue;
                }
                const double fx0 = std::floor(sx), fy0 = std::floor(sy);
                // Far outside the source nothing contributes; this also keeps the casts in range.
                if (!(fx0 >= -1 && fy0 >= -1 && fx0 < sw && fy0 < sh)) {
                    out[j] = 0u;
                    continue;
                }
                const int x0 = int(fx0), y0 = int(fy0);
                const double fx = sx - fx0, fy = sy - fy0;
                const bool inX0 = x0 >= 0, inX1 = x0 + 1 < sw, inY0 = y0 >= 0, inY1 = y0 + 1 < sh;
                // A neighbour outside the source counts as transparent 0, so edges fade over one
                // pixel instead of being clamped.
                const uint32_t tl = inX0 && inY0 ? src[size_t(y0) * size_t(sw) + size_t(x0)] : 0u;
                const uint32_t tr = inX1 && inY0 ? src[size_t(y0) * size_t(sw) + size_t(x0 + 1)] : 0u;
                const uint32_t bl = inX0 && inY1 ? src[size_t(y0 + 1) * size_t(sw) + size_t(x0)] : 0u;
                const uint32_t br = inX1 && inY1 ? src[size_t(y0 + 1) * size_t(sw) + size_t(x0 + 1)] : 0u;
                uint32_t pixel = 0;
                for (int k = 0; k < 32; k += 8) {
                    const double a = double((tl >> k) & 0xFF), b = double((tr >> k) & 0xFF);
                    const double c = double((bl >> k) & 0xFF), d = double((br >> k) & 0xFF);
                    // Each 8-bit channel, alpha included, is blended independently and then
                    // truncated. For a = 0, b = 255, fx = 0.5 and fy = 0, v is 127.5 and the
                    // channel becomes 127.
                    const double v = (a + (b - a) * fx) * (1 - fy) + fy * (c + fx * (d - c));
                    pixel |= uint32_t(int(v)) << k;
                }
                out[j] = pixel;
            }
        }
    });
}
