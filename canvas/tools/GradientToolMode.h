// GradientToolMode: fills with a gradient along a dragged line.
#pragma once
#include "canvas/tools/ToolMode.h"

// Fills with a gradient along a dragged line.
class GradientToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmGradient; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "Gradient"; }
};
