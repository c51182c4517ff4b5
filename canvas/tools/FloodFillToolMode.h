// FloodFillToolMode: fills the area of like colour under the click.
#pragma once
#include "canvas/tools/ToolMode.h"

// Fills the area of like colour under the click.
class FloodFillToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmFloodFill; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "FloodFill"; }
};
