// PipetteToolMode: picks the drawing colour from the picture.
#pragma once
#include "canvas/tools/ToolMode.h"

// Picks the drawing colour from the picture.
class PipetteToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmPipette; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Pipette"; }
};
