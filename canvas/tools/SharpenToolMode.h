// SharpenToolMode: sharpens the picture under the brush.
#pragma once
#include "canvas/tools/PaintToolMode.h"
#include "libs/GCL/GStringTable.h"

// A brush tool with id tmSharpen in group 3 that reports effect id 13, starts from brush template
// 0 and takes its session caption from the string table.
class SharpenToolMode : public PaintToolMode {
public:
    SharpenToolMode() { takeStartTemplate(0); }
    ToolModeID id() const override { return tmSharpen; }
    uint8_t group() const override { return 3; }
    GString name() const override { return "Sharpen"; }
    int effectId() const override { return 13; }
    GString sessionCaption() const override { return LoadRStrG(49976); }
};
