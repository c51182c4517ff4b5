// ColorVCL: a GColor handed to the VCL as a TColor, and the linear blend the widgets paint with.
#pragma once
#include "libs/GCL/GColor.h"

class ColorVCL : public GColor {
public:
    ColorVCL() = default;
    ColorVCL(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : GColor(r, g, b, a) {}
    ColorVCL(const GColor& other) : GColor(other) {}

    // 0x00BBGGRR with the alpha byte cleared: what a VCL colour property takes.
    int32_t toTColor() const { return int32_t(toColorRef()); }

    // The colour between from (at range[0]) and to (at range[1]) for the position, per channel
    // on the 16-bit values, truncating; equal ends of the range give black. Stored in out too.
    static ColorVCL blend(ColorVCL& out, const GColor& from, const GColor& to, const int range[2], int position);
};
