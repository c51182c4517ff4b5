// BrushToolMode: base of the tools that work with a brush, with the tip outline under the pointer.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/ToolMode.h"

class BrushToolMode : public ToolMode {
public:
    BrushToolMode();
    ~BrushToolMode() override;

    bool usesBrush() const override { return true; }
    // Painting near the border must not scroll the picture under the stroke.
    bool autoScroll(bool) const override { return false; }
    void mouseLeaveWindow(PictureWindow*) override { outline_.setVisible(false); }
    void brushChanged() override { outline_.setBrush(brush()); }

    BrushOutlineOvOb& outline() { return outline_; }

private:
    BrushOutlineOvOb outline_;
};
