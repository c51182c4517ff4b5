// ZoomToolMode: zooms in and out around the clicked point.
#pragma once
#include "canvas/tools/ToolMode.h"

// Zooms in and out around the clicked point.
class ZoomToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmZoom; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Zoom"; }
};
