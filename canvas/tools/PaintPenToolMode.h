// PaintPenToolMode: paints colour with a hard crayon.
#pragma once
#include "canvas/tools/PaintToolMode.h"

// Has the same effectId as the brush tool; its tmPen identity makes sessionCaption pick the pen's
// own undo caption.
class PaintPenToolMode : public PaintToolMode {
public:
    PaintPenToolMode() { takeStartTemplate(23); }
    ToolModeID id() const override { return tmPen; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "Pen"; }
    int effectId() const override { return 36; }
};
