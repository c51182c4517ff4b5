// SelFormToolMode: selects a dragged rectangle or ellipse.
#pragma once
#include "canvas/tools/ToolMode.h"

class SelFormToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmSelForm; }
    uint8_t group() const override { return 4; }
    // The variant keys the tool button's glyph.
    GString name() const override { return shape_ == 0 ? "SelRect" : "SelEllipse"; }

    // 0 rectangle, 1 ellipse.
    int shape() const { return shape_; }
    void setShape(int shape) { shape_ = shape; }

private:
    int shape_ = 0;
};
