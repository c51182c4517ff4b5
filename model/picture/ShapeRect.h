// Shapes that the picture view draws over a picture (caret and selection boxes).
#pragma once

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"

// A position in picture coordinates; lists of shapes are deleted through this base.
class Shape
{
public:
    Shape() = default;
    explicit Shape(GPoint position) : position(position) {}
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;
    virtual ~Shape() = default;

    GPoint position{0, 0};
};

// A rectangle made from a position and a size, in picture coordinates.
class ShapeRect : public Shape
{
public:
    ShapeRect(GPoint position, GSize size) : Shape(position), size(size) {}

    // (x, y, x + width, y + height), right and bottom exclusive.
    GRect rect() const { return GRect(position, size); }

    GSize size;
};

// Owns its rectangles.
struct ShapeRectVector : public GPtrOwnerVector<ShapeRect>
{
};
