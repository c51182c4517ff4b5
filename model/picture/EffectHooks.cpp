// What layers and sessions need from above the document model to work with effects.
#include "model/picture/EffectHooks.h"

namespace PM {

namespace {
EffectHooks* theHooks = nullptr;
}

EffectHooks::~EffectHooks() = default;
StrokeBrush::~StrokeBrush() = default;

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
