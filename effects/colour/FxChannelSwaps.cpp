// The five channel exchanges (effects 1 to 5).
#include "effects/colour/FxChannelSwaps.h"

#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

namespace {
// The five classes share one block layout; each fills it with its own id.
EffectParamBlock theBlock({});
} // namespace

bool FxChannelSwap::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Each byte index becomes a shift: for FxChannelRGB2GBR, {1, 2, 0} gives shifts 8, 16 and 0,
    // so destination blue takes source green, green takes red and red takes blue.
    const ChannelOrder o = order();
    const unsigned sb = o.blue * 8u, sg = o.green * 8u, sr = o.red * 8u;
    // No progress object is passed, and the lambda's result has zero in its top byte.
    return applyPointOp(nullptr, rect, destination, source, mask, [=](uint32_t in) {
        return ((in >> sb) & 0xFFu) | (((in >> sg) & 0xFFu) << 8) | (((in >> sr) & 0xFFu) << 16);
    });
}

uint8_t* FxChannelSwap::paramBlock()
{
    // Every exchange shares the one empty block and differs only by the id written into it.
    return theBlock.fill(effectId());
}

GString FxChannelRGB2GBR::displayName() const
{
    return LoadRStrG(49955);
}

GString FxChannelRGB2BRG::displayName() const
{
    return LoadRStrG(49954);
}

GString FxChannelG2B::displayName() const
{
    return LoadRStrG(49552);
}

GString FxChannelR2G::displayName() const
{
    return LoadRStrG(49964);
}

GString FxChannelR2B::displayName() const
{
    return LoadRStrG(49963);
}
