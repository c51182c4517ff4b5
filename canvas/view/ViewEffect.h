// A display effect that a tool lays over the rendered picture without changing it.
#pragma once
#include "libs/GCL/GRect.h"

class PixMapARGB32;

class ViewEffect {
public:
    virtual ~ViewEffect();
    // The picture rectangle the effect covers.
    virtual GRect pictureRect() const = 0;
    // Processes the block's pixels inside rect (relative to the block, already clipped to it).
    virtual void process(PixMapARGB32& block, const GRect& rect) = 0;
};
