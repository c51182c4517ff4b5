// CropToolMode: crops the picture to a dragged rectangle.
#pragma once
#include "canvas/tools/DeformToolMode.h"

class CropToolMode : public DeformToolMode {
public:
    ToolModeID id() const override { return tmCrop; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Crop"; }
};
