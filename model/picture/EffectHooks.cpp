// What layers and sessions need from above the document model to work with effects.
#include "model/picture/EffectHooks.h"

#include <algorithm>

namespace PM {

namespace {
EffectHooks* theHooks = nullptr;
}

EffectHooks::~EffectHooks() = default;
StrokeBrush::~StrokeBrush() = default;

ClipRect strokeSegmentBounds(const StrokeBrush& brush, GPoint from, GPoint to, int margin)
{
    // A dab covers [point - size / 2, point - size / 2 + size) on each axis.
    const int w = brush.width();
    const int h = brush.height();
    const int grow = std::max(0, brush.spread()) + 1 + std::max(0, margin);
    const int left = std::min(from.x, to.x) - w / 2;
    const int top = std::min(from.y, to.y) - h / 2;
    const int right = std::max(from.x, to.x) - w / 2 + w;
    const int bottom = std::max(from.y, to.y) - h / 2 + h;
    return ClipRect(left - grow, top - grow, right + grow, bottom + grow);
}

void setEffectHooks(EffectHooks* hooks)
{
    theHooks = hooks;
}

EffectHooks* effectHooks()
{
    return theHooks;
}

PaintSourceHooks& paintSourceHooks()
{
    static PaintSourceHooks hooks;
    return hooks;
}

GColor currentPaintColor()
{
    const PaintSourceHooks& h = paintSourceHooks();
    return h.paintColor ? h.paintColor() : GColor(0, 0, 0, 255);
}

bool sampleCurrentGradient(uint32_t* table, int count)
{
    const PaintSourceHooks& h = paintSourceHooks();
    return table && count > 0 && h.sampleGradient && h.sampleGradient(table, count);
}

} // namespace PM
