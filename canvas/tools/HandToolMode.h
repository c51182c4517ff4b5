// HandToolMode: scrolls the picture by dragging; also the temporary mode while the space bar is held.
#pragma once
#include "canvas/tools/ToolMode.h"

// Scrolls the picture by dragging; also the temporary mode while the space bar is held.
class HandToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmHand; }
    uint8_t group() const override { return 0; }
    GString name() const override { return GString(); }
};
