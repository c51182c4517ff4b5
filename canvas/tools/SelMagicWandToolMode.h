// SelMagicWandToolMode: selects the area of like colour under the click.
#pragma once
#include "canvas/tools/ToolMode.h"

// Selects the area of like colour under the click.
class SelMagicWandToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmMagicWand; }
    uint8_t group() const override { return 4; }
    GString name() const override { return "MagicWand"; }
};
