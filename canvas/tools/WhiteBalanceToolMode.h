// WhiteBalanceToolMode: the pipette that sets the white point of the running effect.
#pragma once
#include "canvas/tools/PipetteToolMode.h"

class WhiteBalanceToolMode : public PipetteToolMode {
public:
    // A white point is read from a 3 x 3 average, so one odd pixel does not set it.
    WhiteBalanceToolMode() { panel().setSampleIndex(2); }

    ToolModeID id() const override { return tmWhiteBalance; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "WhiteBalance"; }
};
