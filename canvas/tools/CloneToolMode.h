// CloneToolMode: paints pixels copied from a source point.
#pragma once
#include "canvas/tools/PaintToolMode.h"
#include "libs/GCL/GStringTable.h"

class CloneToolMode : public PaintToolMode {
public:
    ToolModeID id() const override { return tmClone; }
    uint8_t group() const override { return 3; }
    GString name() const override { return "Clone"; }
    int effectId() const override { return 34; }
    GString sessionCaption() const override { return LoadRStrG(49639); }
};
