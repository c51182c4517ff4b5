// DeformToolMode: base of the tools that work on an object's or the picture's geometry through
// a transform frame.
#pragma once
#include "canvas/overlay/DeformationOvOb.h"
#include "canvas/tools/ToolMode.h"

#include <cstdint>

using GMouseCursorIcon = std::int8_t;

class DeformToolMode : public ToolMode {
public:
    // The frame starts hidden, in transform mode 0, among the tool's overlays.
    DeformToolMode();
    ~DeformToolMode() override;

    DeformationOvOb* transformFrame() const { return frame_; }
    // The window cursor of a zone cursor code; unknown codes give the cross.
    static GMouseCursorIcon cursorIcon(uint8_t zoneCursorCode);

private:
    DeformationOvOb* frame_;
};
