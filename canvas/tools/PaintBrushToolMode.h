// PaintBrushToolMode: paints colour with the brush.
#pragma once
#include "canvas/tools/PaintToolMode.h"

// Has the same effectId as the pen tool and differs in its start template, identity and name, so
// its undo caption is the non-pen one.
class PaintBrushToolMode : public PaintToolMode {
public:
    PaintBrushToolMode() { takeStartTemplate(0); }
    ToolModeID id() const override { return tmPaint; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "Paint"; }
    int effectId() const override { return 36; }
};
