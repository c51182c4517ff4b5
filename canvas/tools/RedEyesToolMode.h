// RedEyesToolMode: removes red eyes under the brush.
#pragma once
#include "canvas/tools/PaintToolMode.h"
#include "libs/GCL/GStringTable.h"

// A brush tool with id tmRedEyes in group 3 that reports effect id 38, starts from brush template
// 0 and takes its session caption from the string table.
class RedEyesToolMode : public PaintToolMode {
public:
    RedEyesToolMode() { takeStartTemplate(0); }
    ToolModeID id() const override { return tmRedEyes; }
    uint8_t group() const override { return 3; }
    GString name() const override { return "RedEyes"; }
    int effectId() const override { return 38; }
    GString sessionCaption() const override { return LoadRStrG(49968); }
};
