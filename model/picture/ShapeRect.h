// Rectangle shapes that the picture view draws over a picture (caret and selection boxes).
#pragma once

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"

// A rectangle made from a position and a size, in picture coordinates.
class ShapeRect
{
public:
    ShapeRect(GPoint position, GSize size) : position(position), size(size) {}

    // (x, y, x + width, y + height), right and bottom exclusive.
    GRect rect() const { return GRect(position, size); }

    GPoint position;
    GSize size;
};

// Owns its rectangles.
struct ShapeRectVector : public GPtrOwnerVector<ShapeRect>
{
};
