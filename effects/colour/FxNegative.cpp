// Negative (effect 0).
#include "effects/colour/FxNegative.h"

#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

namespace {
// An empty entry list: the effect has no settings to hand out or take back.
EffectParamBlock theBlock({});
}

GString FxNegative::displayName() const
{
    return LoadRStrG(49784);
}

bool FxNegative::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // The mask drops the top byte, so it comes out 0: 0x80102030 gives 0x00EFDFCF.
    return applyPointOp(nullptr, rect, destination, source, mask, [](uint32_t in) { return ~in & 0x00FFFFFFu; });
}

uint8_t* FxNegative::paramBlock()
{
    return theBlock.fill(effectId());
}
