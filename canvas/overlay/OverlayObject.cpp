// Figures that tools draw over the picture by inverting the pixels of the render block.
#include "canvas/overlay/OverlayObject.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/brush/Brush.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cmath>

namespace {

double zoomOf(const PictureWindow* w)
{
    // Without a window, zoom 1 and picture coordinates serve as window coordinates.
    return w ? w->zoom() : 1.0;
}

GPoint toWindow(const PictureWindow* w, const GPoint& p)
{
    return w ? w->pictureToView(p) : p;
}

GPoint toWindowDouble(const PictureWindow* w, double x, double y)
{
    return w ? w->pictureToViewDouble(x, y) : GPoint(int(x), int(y));
}

// The outline form of a picture rectangle in window coordinates: grown by 1 at the left and top
// and 2 at the right and bottom, so that a rectangle of one picture point still frames 3 x 3 pixels.
GRect outlineRect(const PictureWindow* w, const GRect& r)
{
    const GPoint a = toWindow(w, GPoint(r.left, r.top));
    const GPoint b = toWindow(w, GPoint(r.right, r.bottom));
    return GRect(a.x - 1, a.y - 1, b.x + 2, b.y + 2);
}

bool meets(const GRect& a, const GRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

OverlayObject::~OverlayObject() = default;

PictureWindow* OverlayObject::frame() const
{
    // With no window of its own, the shell's active window is used.
    return frame_ ? frame_ : Shell::activeWindow();
}

void OverlayObject::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    // Showing and hiding both repaint the figure's area, drawing or erasing it.
    if (PictureWindow* w = frame())
        w->invalidateRect(windowRect());
}

void OverlayObject::update(bool skipIfUnmoved)
{
    const GRect now = windowRect();
    // A visible figure whose window rectangle did not change needs no repaint.
    if (visible_ && skipIfUnmoved && now == lastRect_)
        return;
    visible_ = true;
    if (PictureWindow* w = frame()) {
        // The union of two rectangles where either may be empty.
        GRect u = now;
        if (!lastRect_.isEmpty())
            u = now.isEmpty() ? lastRect_
                              : GRect(std::min(now.left, lastRect_.left), std::min(now.top, lastRect_.top),
                                      std::max(now.right, lastRect_.right), std::max(now.bottom, lastRect_.bottom));
        w->invalidateRect(u);
    }
    lastRect_ = now;
}

void OverlayObject::render(const BlockContext& block)
{
    draw(block);
    // Keeps the rectangle actually drawn, so the next update also erases it.
    lastRect_ = windowRect();
}

void PictureAlignedOvOb::setPosition(double x, double y)
{
    x_ = x;
    y_ = y;
    // update(true): a move that lands on the same window rectangle repaints nothing.
    update(true);
}

GRect IconOvOb::windowRect() const
{
    const GPoint p = toWindowDouble(frame(), x(), y());
    // The hot spot offset puts the icon's hot pixel on the position.
    return GRect(p.x - hotX_, p.y - hotY_, p.x - hotX_ + w_, p.y - hotY_ + h_);
}

void CloneSrcOvOb::draw(const BlockContext& block)
{
    const GRect r = windowRect() - GPoint(block.originX, block.originY);
    block.buffer->drawLine(r.left, r.top + 9, r.right, r.top + 9);
    block.buffer->drawLine(r.left + 9, r.top, r.left + 9, r.bottom);
}

namespace {

int brushSide(const PM::Brush* brush)
{
    return brush ? brush->workSize() : 1;
}

} // namespace

GRect BrushOutlineOvOb::windowRect() const
{
    const PictureWindow* w = frame();
    const int a = brushSide(brush_);
    // The outline side is zoom times (size + 1), or 3 for a one-pixel brush, rounded up. Example:
    // zoom 2, size 5 gives 12; size 1 gives 6.
    const int s = int(std::ceil(zoomOf(w) * (a == 1 ? 3 : a + 1)));
    const GPoint c = toWindowDouble(w, x(), y());
    return GRect(c.x - s / 2, c.y - s / 2, c.x - s / 2 + s, c.y - s / 2 + s);
}

void BrushOutlineOvOb::draw(const BlockContext& block)
{
    if (!brush_)
        return;
    const PictureWindow* w = frame();
    const double z = zoomOf(w);
    const int a = brush_->workSize();
    const uint8_t* mask = brush_->workingTip();
    // Truncated size in window pixels; at small zoom it can be 0 and nothing is drawn.
    const int side = int(a * z);
    if (side <= 0)
        return;
    const GPoint c = toWindowDouble(w, x(), y());
    // Uses the even part of the size. Example: size 5 at zoom 2 gives 4 * 2 / 2 = 4.
    const int half = int((a & ~1) * z / 2);
    const int left = c.x - half - block.originX;
    const int top = c.y - half - block.originY;
    // One window pixel in brush pixels, 16.16 fixed point. Example: zoom 2 gives 32768, so column
    // 3 maps to (3 * 32768) >> 16 = 1.
    const int64_t step = int64_t(65536 / z);
    auto inside = [&](int64_t col, int64_t row) {
        // Negative indices count as outside, which the neighbour tests at column or row 0 need.
        if (col < 0 || row < 0)
            return false;
        const int64_t mx = (col * step) >> 16;
        const int64_t my = (row * step) >> 16;
        return mx < a && my < a && mask[size_t(my) * a + size_t(mx)] != 0;
    };
    PixMapARGB32& buf = *block.buffer;
    for (int row = 0; row < side; ++row) {
        const int by = top + row;
        if (by < 0 || by >= buf.height())
            continue;
        for (int col = 0; col < side; ++col) {
            const int bx = left + col;
            if (bx < 0 || bx >= buf.width() || !inside(col, row))
                continue;
            // Only edge pixels are inverted: tip pixels with a neighbour outside the tip in any of
            // four directions, or in the last row or column.
            const bool edge = row == side - 1 || col == side - 1 || !inside(col - 1, row) || !inside(col + 1, row) ||
                              !inside(col, row - 1) || !inside(col, row + 1);
            if (edge)
                buf.xorPixel(bx, by);
        }
    }
}

void LineOvOb::setSegment(const GPoint& start, const GPoint& end)
{
    start_ = start;
    end_ = end;
    update(true);
}

void LineOvOb::setEnd(const GPoint& end)
{
    end_ = end;
    update(true);
}

GRect LineOvOb::windowRect() const
{
    return outlineRect(frame(), GRect(start_, end_).normalized());
}

void LineOvOb::draw(const BlockContext& block)
{
    const PictureWindow* w = frame();
    const GPoint a = toWindow(w, start_);
    const GPoint b = toWindow(w, end_);
    block.buffer->drawLine(a.x - block.originX, a.y - block.originY, b.x - block.originX, b.y - block.originY);
}

void RectOvOb::setRect(const GRect& rect)
{
    rect_ = rect;
    update(true);
}

GRect RectOvOb::windowRect() const
{
    GRect r = rect_;
    // For an ellipse, left and top act as the centre and right and bottom as a corner; the
    // rectangle is mirrored about the centre. Example: left 10, right 15 gives 5 to 15.
    if (ellipse_)
        r = GRect(2 * rect_.left - rect_.right, 2 * rect_.top - rect_.bottom, rect_.right, rect_.bottom);
    return outlineRect(frame(), r.normalized());
}

void RectOvOb::draw(const BlockContext& block)
{
    const GRect r = windowRect() - GPoint(block.originX, block.originY);
    if (ellipse_)
        block.buffer->drawEllipse(r);
    else
        block.buffer->drawRectOutline(r);
}

void PolygonOvOb::append(const GPoint& p)
{
    points_.push_back(p);
    update(false);
}

void PolygonOvOb::appendPoints(const GPoint* first, const GPoint* last)
{
    points_.insert(points_.end(), first, last);
    update(false);
}

void PolygonOvOb::truncate(int position)
{
    // A position out of range keeps every point, but the figure still repaints.
    if (position >= 0 && position < count())
        points_.resize(size_t(position));
    update(false);
}

void PolygonOvOb::clear()
{
    points_.clear();
    update(false);
}

void PolygonOvOb::setLast(const GPoint& p)
{
    if (points_.empty())
        points_.push_back(p);
    else
        points_.back() = p;
    update(false);
}

void PolygonOvOb::assign(const std::vector<GPoint>& points)
{
    points_ = points;
    update(false);
}

GRect PolygonOvOb::windowRect() const
{
    if (points_.empty())
        return GRect();
    GRect box(points_.front(), points_.front());
    for (const GPoint& p : points_)
        box = GRect(std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                    std::max(box.bottom, p.y));
    return outlineRect(frame(), box);
}

void PolygonOvOb::draw(const BlockContext& block)
{
    const PictureWindow* w = frame();
    // Consecutive points are joined and the polygon is left open; a single point draws nothing.
    for (size_t i = 1; i < points_.size(); ++i) {
        const GPoint a = toWindow(w, points_[i - 1]);
        const GPoint b = toWindow(w, points_[i]);
        block.buffer->drawLine(a.x - block.originX, a.y - block.originY, b.x - block.originX, b.y - block.originY);
    }
}

bool overlayMeetsBlock(const OverlayObject& o, const BlockContext& block)
{
    // Overlap is strict, so rectangles that only touch do not meet, and an empty rectangle meets
    // nothing.
    return meets(o.windowRect() - GPoint(block.originX, block.originY), block.blockRect);
}
