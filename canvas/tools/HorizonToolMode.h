// HorizonToolMode: straightens the picture along a dragged horizon line.
#pragma once
#include "canvas/tools/ToolMode.h"

// Straightens the picture along a dragged horizon line.
class HorizonToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmHorizon; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Horizon"; }
};
