// SmoothToolMode: softens the picture under the brush.
#pragma once
#include "canvas/tools/PaintToolMode.h"
#include "libs/GCL/GStringTable.h"

// A brush tool with id tmSmooth in group 3 that reports effect id 15, starts from brush template 0
// and takes its session caption from the string table.
class SmoothToolMode : public PaintToolMode {
public:
    SmoothToolMode() { takeStartTemplate(0); }
    ToolModeID id() const override { return tmSmooth; }
    uint8_t group() const override { return 3; }
    GString name() const override { return "Smooth"; }
    int effectId() const override { return 15; }
    GString sessionCaption() const override { return LoadRStrG(50176); }
};
