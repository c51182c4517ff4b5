// The transform frame: a quadrilateral with grab zones at its corners, along its edges, inside,
// outside and (while rotating) at a reference point.
#include "canvas/overlay/DeformationOvOb.h"

#include "canvas/PictureWindow.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Colour of the filled handles at the corners and edge middles.
constexpr uint32_t kOrange = 0xFFFF8000u;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Bit of the shift argument asking for proportional scaling: a corner then moves only along its
// diagonal, and an edge scales the whole frame about the middle of the opposite edge.
constexpr uint8_t proportionalBit = 1;

// A line through a point along a direction.
struct Line {
    P2D p;
    P2D d;
    // The direction is b - a, so the parameter is 0 at a and 1 at b.
    static Line through(const P2D& a, const P2D& b) { return {a, b - a}; }
};

double cross(const P2D& a, const P2D& b)
{
    return a.x * b.y - a.y * b.x;
}

double dot(const P2D& a, const P2D& b)
{
    return a.x * b.x + a.y * b.y;
}

// Nothing for parallel (or degenerate) lines.
std::optional<P2D> intersect(const Line& a, const Line& b)
{
    // Solves a.p + a.d*t = b.p + b.d*s with 2D cross products. Example: a from (0,0) along (1,0),
    // b from (2,-1) along (0,1): den = 1, t = cross((2,-1),(0,1)) = 2, giving (2,0).
    const double den = cross(a.d, b.d);
    if (den == 0.0)
        return std::nullopt;
    const double t = cross(b.p - a.p, b.d) / den;
    return a.p + a.d * t;
}

// The foot of the perpendicular; the line's point for a degenerate line.
P2D closestPoint(const Line& l, const P2D& q)
{
    const double len2 = dot(l.d, l.d);
    if (len2 == 0.0)
        return l.p;
    // Projection parameter dot(q - p, d) / |d|². Example: line from (0,0) along (2,0), q = (1,3):
    // t = 2/4 = 0.5, giving (1,0).
    return l.p + l.d * (dot(q - l.p, l.d) / len2);
}

double distanceTo(const Line& l, const P2D& q)
{
    return (q - closestPoint(l, q)).length();
}

// Left <= x < right, top <= y < bottom of the square grown by n around c.
bool grownContains(const GPoint& c, int n, const GPoint& p)
{
    // Half-open, so n = 10 around (50,50) covers x and y from 40 to 59, a 20 x 20 square.
    return p.x >= c.x - n && p.x < c.x + n && p.y >= c.y - n && p.y < c.y + n;
}

GRect grown(const GPoint& c, int n)
{
    return GRect(c.x - n, c.y - n, c.x + n, c.y + n);
}

// Degrees of a direction, 0 to 180 (a direction and its opposite give the same).
double foldedDegrees(double dx, double dy)
{
    // atan2 gives -180..180; adding 360 to negatives gives 0..360, then halves above 180 are
    // folded down. Example: (-1,-1) gives -135, then 225, then 45.
    double a = std::atan2(dy, dx) * kDegrees;
    if (a < 0)
        a += 360.0;
    if (a > 180.0)
        a -= 180.0;
    return a;
}

P2D asP2D(const GPoint& p)
{
    return P2D(p.x, p.y);
}

void invertPixel(const BlockContext& block, int x, int y)
{
    // Points outside the buffer are dropped, so a figure crossing the block edge draws only its
    // part inside.
    PixMapARGB32& b = *block.buffer;
    if (x >= 0 && y >= 0 && x < b.width() && y < b.height())
        b.xorPixel(x, y);
}

} // namespace

// ---- GripperZone ----------------------------------------------------------------------------------

void GripperZone::drawHandle(const BlockContext& block, const GPoint& windowPoint, uint32_t argb)
{
    PixMapARGB32& b = *block.buffer;
    // Block-relative centre; the loops clamp to the buffer, so a 7 x 7 handle at the block edge is
    // drawn in part.
    const int cx = windowPoint.x - block.originX, cy = windowPoint.y - block.originY;
    for (int y = std::max(cy - 3, 0); y <= std::min(cy + 3, b.height() - 1); ++y) {
        uint32_t* row = b.row(y);
        for (int x = std::max(cx - 3, 0); x <= std::min(cx + 3, b.width() - 1); ++x)
            row[x] = argb;
    }
}

uint8_t GripperZone::resizeCodeForAngle(double degrees)
{
    // Near-horizontal gives 0, around 45 degrees 2, near-vertical 1, around 135 degrees 3.
    // Example: 100 degrees is below 112.5, so 1.
    if (degrees < 22.5 || degrees >= 157.5)
        return 0;
    if (degrees < 67.5)
        return 2;
    if (degrees < 112.5)
        return 1;
    return 3;
}

// ---- CornerGZ -------------------------------------------------------------------------------------

bool CornerGZ::hitTest(const DeformationOvOb& frame, const GPoint& p) const
{
    // 20 x 20 pixel square around the corner; corner zones come before edge zones in the hit
    // order, so they win at an edge's ends.
    return grownContains(frame.cornerWindow(index_), 10, p);
}

uint8_t CornerGZ::cursorCode(const DeformationOvOb& frame) const
{
    const LayerDeformation& d = frame.deformation();
    switch (frame.transformMode()) {
    case 0: {
        // Scale: the cursor follows the bisector of the unit vectors towards both neighbours.
        // Example: neighbours right (1,0) and down (0,1) give b = (0.5,0.5), 45 degrees, code 2. A
        // zero-length side stays a zero vector.
        const P2D c = d.corner(index_);
        P2D u1 = d.corner(index_ + 1) - c, u2 = d.corner(index_ - 1) - c;
        const double l1 = u1.length(), l2 = u2.length();
        if (l1 > 0)
            u1 = u1 * (1.0 / l1);
        if (l2 > 0)
            u2 = u2 * (1.0 / l2);
        const P2D b = (u1 + u2) * 0.5;
        return resizeCodeForAngle(foldedDegrees(b.x, b.y));
    }
    case 1: {
        // Rotate: adding 22.5 before dividing by 45 picks the nearest of eight sectors; % 8 folds
        // the last one back to the first. Example: 100 degrees gives int(122.5/45) = 2, code
        // rotateN + 2.
        const double deg = directionAngle(frame.refPoint(), d.corner(index_)) * kDegrees;
        return uint8_t(ZoneCursor::rotateN + int((deg + 22.5) / 45.0) % 8);
    }
    default:
        return ZoneCursor::handle;
    }
}

GRect CornerGZ::boundingRect(const DeformationOvOb& frame) const
{
    // Half-open 8 x 8 bounds from c-4 to c+4, covering the 7 x 7 handle from c-3 to c+3.
    return grown(frame.cornerWindow(index_), 4);
}

void CornerGZ::draw(const DeformationOvOb& frame, const BlockContext& block) const
{
    drawHandle(block, frame.cornerWindow(index_), kOrange);
}

void CornerGZ::beginDrag(const DeformationOvOb& frame, const P2D& point)
{
    // The press point and its window angle around the reference point; rotating subtracts this
    // angle, so the frame does not jump at the press.
    press_ = point;
    pressAngle_ = directionAngle(asP2D(frame.toWindow(frame.refPoint())), asP2D(frame.toWindow(point)));
}

void CornerGZ::drag(const DeformationOvOb& frame, LayerDeformation& result, const LayerDeformation& start,
                    const P2D& point, uint8_t shift)
{
    const int i = index_;
    // cp and cn are the corners before and after this one; start.corner(i + 2) is the one
    // opposite.
    const P2D cp = start.corner(i - 1), ci = start.corner(i), cn = start.corner(i + 1);
    switch (frame.transformMode()) {
    case 0: {
        // Proportional: the grab point is projected onto the diagonal through the opposite corner,
        // so the corner slides only along it.
        const P2D g = (shift & proportionalBit) ? closestPoint(Line::through(ci, start.corner(i + 2)), point) : point;
        // Lines through the new corner parallel to its two original sides meet the far sides,
        // which keep their place; this keeps every side's direction.
        const auto prev = intersect(Line{g, cp - ci}, Line::through(cp, start.corner(i - 2)));
        const auto next = intersect(Line{g, cn - ci}, Line::through(cn, start.corner(i + 2)));
        // Parallel lines: result keeps its last value, so the frame stays as it was.
        if (!prev || !next)
            return;
        LayerDeformation d = start;
        d.setThreeCorners(i - 1, *prev, g, *next);
        result = d;
        return;
    }
    case 1: {
        // The reference point comes from start, not from the result, so a reference point on a
        // corner does not move while the frame turns.
        const P2D ref = frame.refPointFor(frame.refPointKind(), start);
        const double angle =
            directionAngle(asP2D(frame.toWindow(ref)), asP2D(frame.toWindow(point))) - pressAngle_;
        LayerDeformation d = start;
        d.rotateAbout(angle, ref);
        result = d;
        return;
    }
    case 2:
    case 4: {
        // Skew: the pointer picks the side it is nearer to. delta is the pointer's motion
        // projected onto that side, so the corner moves only along it.
        const Line before = Line::through(cp, ci), after = Line::through(ci, cn);
        const bool alongAfter = distanceTo(after, point) <= distanceTo(before, point);
        const Line& l = alongAfter ? after : before;
        const P2D delta = closestPoint(l, point) - closestPoint(l, press_);
        const bool perspective = frame.transformMode() == 4;
        LayerDeformation d = start;
        // Skew moves both ends of the side by delta. Perspective moves the far end by -delta.
        // Example: delta (5,0) moves ci by +5 and cn by +5 for skew, or ci by +5 and cn by -5 for
        // perspective.
        if (alongAfter)
            d.setEdge(i, ci + delta, perspective ? cn - delta : cn + delta);
        else
            d.setEdge(i - 1, perspective ? cp - delta : cp + delta, ci + delta);
        result = d;
        return;
    }
    case 3: {
        LayerDeformation d = start;
        // Free distortion: the corner goes exactly to the pointer.
        d.setCorner(i, point);
        result = d;
        return;
    }
    default:
        return;
    }
}

// ---- BorderGZ -------------------------------------------------------------------------------------

bool BorderGZ::hitTest(const DeformationOvOb& frame, const GPoint& p) const
{
    // Rotation has no edge zones, so the pointer falls through to the inside or outside zones.
    if (frame.transformMode() == 1)
        return false;
    const P2D p0 = asP2D(frame.cornerWindow(index_)), p1 = asP2D(frame.cornerWindow(index_ + 1));
    const P2D m = (p0 + p1) * 0.5;
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    // A vertical edge takes 90 degrees directly instead of dividing by zero.
    const double a = dx == 0.0 ? std::numbers::pi / 2 : std::atan(dy / dx);
    // The first corner and the pointer are turned by the edge's angle around the edge's middle m;
    // h is the first corner's x there. normalized() orders the band whatever h's sign, giving a
    // band the edge's length long and 20 pixels across.
    const int h = int((p0 - m).rotated(a).x);
    const P2D q = (asP2D(p) - m).rotated(a);
    const GRect band = GRect(-h, -10, h, 10).normalized();
    const int qx = int(q.x), qy = int(q.y);
    return qx >= band.left && qx < band.right && qy >= band.top && qy < band.bottom;
}

uint8_t BorderGZ::cursorCode(const DeformationOvOb& frame) const
{
    const GPoint p0 = frame.cornerWindow(index_), p1 = frame.cornerWindow(index_ + 1);
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    switch (frame.transformMode()) {
    case 0:
        // Scale: (-dy, dx) is the edge turned by 90 degrees, so the cursor is across the edge.
        // Example: dx = 10, dy = 0 gives 90 degrees, code 1.
        return resizeCodeForAngle(foldedDegrees(-dy, dx));
    case 1:
        return ZoneCursor::resizeNS;
    case 2:
        // Skew: the cursor runs along the edge.
        return resizeCodeForAngle(foldedDegrees(dx, dy));
    default:
        return ZoneCursor::handle;
    }
}

void BorderGZ::draw(const DeformationOvOb& frame, const BlockContext& block) const
{
    const GPoint p0 = frame.cornerWindow(index_), p1 = frame.cornerWindow(index_ + 1);
    block.buffer->drawLine(p0.x - block.originX, p0.y - block.originY, p1.x - block.originX, p1.y - block.originY);
    const TransformMode mode = frame.transformMode();
    // Middle handles only for scale, skew and distortion; rotation and perspective draw the line
    // alone.
    if (mode == 0 || mode == 2 || mode == 3)
        drawHandle(block, GPoint(int((p0.x + p1.x) / 2.0), int((p0.y + p1.y) / 2.0)), kOrange);
}

void BorderGZ::drag(const DeformationOvOb& frame, LayerDeformation& result, const LayerDeformation& start,
                    const P2D& point, uint8_t shift)
{
    const int i = index_;
    const P2D ci = start.corner(i), cn = start.corner(i + 1);
    LayerDeformation d = start;
    switch (frame.transformMode()) {
    case 0:
        if (shift & proportionalBit) {
            // m1 is the middle of this edge and m2 the middle of the opposite one. q is where a
            // line through the pointer parallel to the edge crosses the axis m2 to m1.
            const P2D m1 = (ci + cn) * 0.5, m2 = (start.corner(i + 2) + start.corner(i + 3)) * 0.5;
            const auto q = intersect(Line::through(m1, m2), Line{point, cn - ci});
            const double span = (m1 - m2).length();
            if (!q || span == 0.0)
                return;
            // f is the signed ratio of |q - m2| to |m1 - m2|, negative when q lies past m2. All
            // four corners are scaled about m2 by f. Example: m2 (0,0), m1 (0,10), pointer at y 15
            // gives f = 1.5; pointer at y -5 gives f = -0.5, flipping the frame.
            double f = (*q - m2).length() / span;
            if (!((q->x - m2.x) * (m1.x - m2.x) >= 0 && (q->y - m2.y) * (m1.y - m2.y) >= 0))
                f = -f;
            auto scaled = [&](int k) { return m2 + (start.corner(k) - m2) * f; };
            d.setCorners(i, scaled(i), scaled(i + 1), scaled(i + 2), scaled(i + 3));
        } else {
            // The edge slides to a line through the pointer parallel to itself, ending where that
            // line meets the two neighbouring sides; the opposite edge stays.
            const auto a = intersect(Line{point, cn - ci}, Line::through(ci, start.corner(i - 1)));
            const auto b = intersect(Line{point, cn - ci}, Line::through(cn, start.corner(i + 2)));
            if (!a || !b)
                return;
            d.setEdge(i, *a, *b);
        }
        break;
    case 2:
    case 4: {
        const Line l = Line::through(ci, cn);
        // Skew and perspective alike shift the edge along its own direction by the pointer's
        // projected motion.
        const P2D delta = closestPoint(l, point) - closestPoint(l, press_);
        d.setEdge(i, ci + delta, cn + delta);
        break;
    }
    case 3: {
        // Distortion: the edge moves by the full pointer motion.
        const P2D delta = point - press_;
        d.setEdge(i, ci + delta, cn + delta);
        break;
    }
    default:
        return;
    }
    // Reached only by the cases that computed a frame; the others returned with result untouched.
    result = d;
}

// ---- InsideGZ -------------------------------------------------------------------------------------

bool InsideGZ::hitTest(const DeformationOvOb& frame, const GPoint& p) const
{
    const double px = p.x, py = p.y;
    int crossings = 0;
    // Ray casting to the right: an odd number of crossings means inside, which also holds for a
    // non-convex quadrilateral.
    for (int k = 0; k < 4; ++k) {
        const GPoint a = frame.cornerWindow(k), b = frame.cornerWindow(k + 1);
        // Half-open test: a corner on the ray counts once, and horizontal sides are skipped, which
        // keeps the division below from dividing by zero.
        if ((a.y > py) != (b.y > py)) {
            const double x = a.x + (py - a.y) / double(b.y - a.y) * (b.x - a.x);
            if (x >= px)
                ++crossings;
        }
    }
    return crossings % 2 == 1;
}

void InsideGZ::drag(const DeformationOvOb&, LayerDeformation& result, const LayerDeformation& start,
                    const P2D& point, uint8_t)
{
    LayerDeformation d = start;
    // The offset is from the press point and applied to start, so successive drag steps do not add
    // up.
    d.translate(point.x - press_.x, point.y - press_.y);
    result = d;
}

// ---- RefPointGZ -----------------------------------------------------------------------------------

bool RefPointGZ::hitTest(const DeformationOvOb& frame, const GPoint& p) const
{
    return grownContains(frame.toWindow(frame.refPoint()), 10, p);
}

GRect RefPointGZ::boundingRect(const DeformationOvOb& frame) const
{
    // 18 x 18 bounds, from c-9 to c+9, covering the arms that reach 8 pixels out.
    return grown(frame.toWindow(frame.refPoint()), 9);
}

void RefPointGZ::draw(const DeformationOvOb& frame, const BlockContext& block) const
{
    const GPoint c = frame.toWindow(frame.refPoint());
    const int x = c.x - block.originX, y = c.y - block.originY;
    // The arms start at k = 1 and the ring points have both offsets non-zero, so no pixel is
    // inverted twice, which would cancel it.
    invertPixel(block, x, y);
    for (int k = 1; k <= 8; ++k) {
        invertPixel(block, x - k, y);
        invertPixel(block, x + k, y);
        invertPixel(block, x, y - k);
        invertPixel(block, x, y + k);
    }
    static constexpr int ring[5][2] = {{1, 4}, {2, 4}, {3, 3}, {4, 2}, {4, 1}};
    for (const auto& r : ring)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                invertPixel(block, x + sx * r[0], y + sy * r[1]);
}

void RefPointGZ::drag(const DeformationOvOb& frame, LayerDeformation&, const LayerDeformation&, const P2D& point,
                      uint8_t)
{
    // Starts as a free point at the pointer; any named position within 10 window pixels replaces
    // it.
    kind = 0;
    freePosition = point;
    const GPoint pointer = frame.toWindow(point);
    // The later candidates win: the centre beats an edge middle, which beats a corner.
    for (RefPointKind k : {2, 4, 6, 8, 3, 5, 7, 9, 1})
        if (grownContains(frame.toWindow(frame.refPointFor(k, frame.deformation())), 10, pointer))
            kind = k;
}

// ---- DeformationOvOb ------------------------------------------------------------------------------

DeformationOvOb::DeformationOvOb()
{
    // Zone order is hit priority: corners, then edges, inside, and outside last, whose hit test
    // always succeeds.
    for (auto& c : cornerZones_)
        zones_.push_back(&c);
    for (auto& b : borderZones_)
        zones_.push_back(&b);
    zones_.push_back(&insideZone_);
    zones_.push_back(&outsideZone_);
    active_ = &outsideZone_;
}

DeformationOvOb::~DeformationOvOb() = default;

GPoint DeformationOvOb::toWindow(const P2D& p) const
{
    // Without a window, picture coordinates are truncated into window pixels.
    if (const PictureWindow* w = frame())
        return w->pictureToViewDouble(p.x, p.y);
    return GPoint(int(p.x), int(p.y));
}

P2D DeformationOvOb::toPicture(const GPoint& windowPoint) const
{
    const PictureWindow* w = frame();
    return asP2D(w ? w->viewToPicture(windowPoint) : windowPoint);
}

GRect DeformationOvOb::windowRect() const
{
    // Union of the non-empty bounds. Edge, inside and outside zones report none; their drawing
    // lies within the box spanned by the corner handles.
    GRect u;
    for (const GripperZone* z : zones_) {
        const GRect r = z->boundingRect(*this);
        if (r.isEmpty())
            continue;
        u = u.isEmpty() ? r
                        : GRect(std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                                std::max(u.bottom, r.bottom));
    }
    return u;
}

void DeformationOvOb::draw(const BlockContext& block)
{
    // Reverse order, so the zones that win hit tests are drawn last, on top.
    for (auto it = zones_.rbegin(); it != zones_.rend(); ++it)
        (*it)->draw(*this, block);
}

void DeformationOvOb::setTransformMode(TransformMode mode)
{
    if (mode == mode_)
        return;
    // Only entering or leaving rotation changes the zone list.
    const bool refChanges = mode_ == 1 || mode == 1;
    mode_ = mode;
    if (!refChanges)
        return;
    // Removing first keeps the reference zone from entering the list twice; in rotation it goes
    // first, ahead of the corners.
    zones_.erase(std::remove(zones_.begin(), zones_.end(), static_cast<GripperZone*>(&refZone_)), zones_.end());
    if (mode == 1)
        zones_.insert(zones_.begin(), &refZone_);
    // Keeps active_ from pointing at a zone that is no longer in the list.
    if (active_ == &refZone_ && mode != 1)
        active_ = &outsideZone_;
    // update() would make a hidden frame visible, so it runs only when already shown.
    if (isVisible())
        update(false);
}

void DeformationOvOb::setDeformation(const LayerDeformation& deformation)
{
    current_ = deformation;
    update(false);
}

GripperZone* DeformationOvOb::zoneAt(const GPoint& windowPoint) const
{
    for (GripperZone* z : zones_)
        if (z->hitTest(*this, windowPoint))
            return z;
    return const_cast<OutsideGZ*>(&outsideZone_);
}

uint8_t DeformationOvOb::beginDrag(const GPoint& windowPoint, bool forceInside)
{
    // Every drag step works from this copy, so the steps do not compound.
    start_ = current_;
    active_ = forceInside ? &insideZone_ : zoneAt(windowPoint);
    active_->beginDrag(*this, toPicture(windowPoint));
    const uint8_t code = active_->cursorCode(*this);
    // Reference zone gives 1, inside gives 0, any other zone, outside included, gives 2.
    dragKind_ = code == ZoneCursor::refPoint ? 1 : code == ZoneCursor::inside ? 0 : 2;
    return code;
}

uint8_t DeformationOvOb::dragTo(const GPoint& windowPoint, bool pressed, uint8_t shift, LayerDeformation& out)
{
    if (pressed) {
        // A zone that fails leaves current_ as it was, so out repeats the last good frame.
        active_->drag(*this, current_, start_, toPicture(windowPoint), shift);
        out = current_;
        update(false);
    } else {
        // Hovering only changes the active zone, so the returned cursor follows the pointer.
        active_ = zoneAt(windowPoint);
    }
    return current_.isValid() ? active_->cursorCode(*this) : ZoneCursor::invalid;
}

void DeformationOvOb::revertIfInvalid()
{
    if (!current_.isValid())
        current_ = start_;
}

void DeformationOvOb::setRefPoint(RefPointKind kind, const P2D& freePosition)
{
    refZone_.kind = kind;
    refZone_.freePosition = freePosition;
    if (isVisible())
        update(false);
}

P2D DeformationOvOb::refPointFor(RefPointKind kind, const LayerDeformation& d) const
{
    switch (kind) {
    case 0:
        return refZone_.freePosition;
    case 2:
    case 4:
    case 6:
    case 8:
        // Kinds 2, 4, 6, 8 give corners 0 to 3. Example: kind 6 gives (6 - 2) / 2 = 2.
        return d.corner((kind - 2) / 2);
    case 3:
    case 5:
    case 7:
    case 9: {
        // Kinds 3, 5, 7, 9 give the middles of corners k and k + 1. Example: kind 9 gives k = 3,
        // the middle of corners 3 and 0.
        const int k = (kind - 3) / 2;
        return (d.corner(k) + d.corner(k + 1)) * 0.5;
    }
    default:
        // Kind 1 and any unknown kind give the mean of the four corners.
        return (d.corner(0) + d.corner(1) + d.corner(2) + d.corner(3)) * 0.25;
    }
}

ClipRect DeformationOvOb::deformationBounds() const
{
    const GRect r = current_.boundingRect();
    return ClipRect(r.left, r.top, r.right, r.bottom);
}
