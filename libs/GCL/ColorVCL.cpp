// ColorVCL: a GColor handed to the VCL as a TColor, and the linear blend the widgets paint with.
#include "libs/GCL/ColorVCL.h"

ColorVCL ColorVCL::blend(ColorVCL& out, const GColor& from, const GColor& to, const int range[2], int position)
{
    out = ColorVCL(interpolateColor(from, to, range, position));
    return out;
}
