// DeformationToolMode: the mover, which moves and transforms the current object.
#pragma once
#include "canvas/tools/DeformToolMode.h"

class DeformationToolMode : public DeformToolMode {
public:
    ToolModeID id() const override { return tmMover; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Mover"; }
    // A click that only picks an object must not nudge it.
    bool usesDragThreshold() const override { return true; }
};
