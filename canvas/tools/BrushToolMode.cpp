// BrushToolMode: base of the tools that work with a brush.
#include "canvas/tools/BrushToolMode.h"

BrushToolMode::BrushToolMode()
{
    ownOverlays().push_back(&outline_);
}

BrushToolMode::~BrushToolMode() = default;
