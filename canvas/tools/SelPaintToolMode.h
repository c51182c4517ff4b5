// SelPaintToolMode: paints the selection with the brush.
#pragma once
#include "canvas/tools/BrushToolMode.h"

class SelPaintToolMode : public BrushToolMode {
public:
    ToolModeID id() const override { return tmSelPaint; }
    uint8_t group() const override { return 4; }
    GString name() const override { return "SelPaint"; }
};
