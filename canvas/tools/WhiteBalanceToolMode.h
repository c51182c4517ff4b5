// WhiteBalanceToolMode: the pipette that sets the white point of the running effect.
#pragma once
#include "canvas/tools/PipetteToolMode.h"

class WhiteBalanceToolMode : public PipetteToolMode {
public:
    ToolModeID id() const override { return tmWhiteBalance; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "WhiteBalance"; }
};
