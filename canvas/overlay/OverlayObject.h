// Figures that tools draw over the picture by inverting the pixels of the render block.
#pragma once
#include "canvas/view/BlockContext.h"

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"

#include <vector>

class PictureWindow;

namespace PM {
class Brush;
}

// Drawing twice restores the pixels, so an overlay needs no saved background: moving or hiding
// one only marks the area it covered and the area it covers now for the next repaint.
class OverlayObject {
public:
    OverlayObject() = default;
    OverlayObject(const OverlayObject&) = delete;
    OverlayObject& operator=(const OverlayObject&) = delete;
    virtual ~OverlayObject();

    // The window rectangle the overlay covers now.
    virtual GRect windowRect() const = 0;
    // Draws into the block buffer, coordinates relative to the block origin.
    virtual void draw(const BlockContext& block) = 0;

    // The window the overlay belongs to, else the main window's active picture window, else null.
    PictureWindow* frame() const;
    void setFrame(PictureWindow* frame) { frame_ = frame; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // Shows the overlay and repaints the union of its last and current rectangles; nothing when
    // skipIfUnmoved and it is visible where it was.
    void update(bool skipIfUnmoved);
    // Called by the renderer for a visible overlay that meets the block.
    void render(const BlockContext& block);
    GRect lastRect() const { return lastRect_; }

private:
    bool visible_ = false;
    PictureWindow* frame_ = nullptr;
    GRect lastRect_;
};

// An overlay positioned at a picture point, which may lie between pixels.
class PictureAlignedOvOb : public OverlayObject {
public:
    void setPosition(double x, double y);
    double x() const { return x_; }
    double y() const { return y_; }

private:
    double x_ = 0;
    double y_ = 0;
};

class IconOvOb : public PictureAlignedOvOb {
public:
    IconOvOb(int width, int height, int hotX, int hotY) : w_(width), h_(height), hotX_(hotX), hotY_(hotY) {}
    GRect windowRect() const override;

private:
    int w_;
    int h_;
    int hotX_;
    int hotY_;
};

// The cross that marks the clone source.
class CloneSrcOvOb : public IconOvOb {
public:
    CloneSrcOvOb() : IconOvOb(19, 19, 10, 10) {}
    void draw(const BlockContext& block) override;
};

// The outline of a brush tip under the pointer at the window's zoom.
class BrushOutlineOvOb : public PictureAlignedOvOb {
public:
    void setBrush(PM::Brush* brush) { brush_ = brush; }
    GRect windowRect() const override;
    void draw(const BlockContext& block) override;

private:
    PM::Brush* brush_ = nullptr;
};

class LineOvOb : public OverlayObject {
public:
    void setSegment(const GPoint& start, const GPoint& end);
    void setEnd(const GPoint& end);
    GRect windowRect() const override;
    void draw(const BlockContext& block) override;

private:
    GPoint start_;
    GPoint end_;
};

// A rectangle frame or, for ellipses, the ellipse about (left, top) reaching to (right, bottom).
class RectOvOb : public OverlayObject {
public:
    void setRect(const GRect& rect);
    // Takes effect with the next setRect.
    void setEllipse(bool ellipse) { ellipse_ = ellipse; }
    GRect windowRect() const override;
    void draw(const BlockContext& block) override;

private:
    GRect rect_;
    bool ellipse_ = false;
};

// An open polyline; every change repaints.
class PolygonOvOb : public OverlayObject {
public:
    void append(const GPoint& p);
    void appendPoints(const GPoint* first, const GPoint* last);
    void truncate(int position);
    void clear();
    void setLast(const GPoint& p);
    void assign(const std::vector<GPoint>& points);
    int count() const { return int(points_.size()); }
    GPoint first() const { return points_.front(); }
    GPoint last() const { return points_.back(); }
    const std::vector<GPoint>& points() const { return points_; }
    GRect windowRect() const override;
    void draw(const BlockContext& block) override;

private:
    std::vector<GPoint> points_;
};

// Whether the overlay's window rectangle meets the block's rectangle.
bool overlayMeetsBlock(const OverlayObject& overlay, const BlockContext& block);
