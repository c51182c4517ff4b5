// Gamma correction (effect 9).
#include "effects/colour/FxGamma.h"

#include "effects/colour/FxBrightContrast.h"
#include "effects/colour/TFxGammaDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

namespace {

// Percent.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 700, 100, 49961},
    {BlockEntryKind::Int, 0, 700, 100, 49551},
    {BlockEntryKind::Int, 0, 700, 100, 49339},
});

// Each entry of the gamma table is narrowed to one byte.
std::array<uint8_t, 256> bytes(const std::array<int32_t, 256>& table)
{
    std::array<uint8_t, 256> out{};
    for (size_t i = 0; i < 256; ++i)
        out[i] = uint8_t(table[i]);
    return out;
}

} // namespace

FxGamma::FxGamma()
{
    panel_ = new TFxGammaDlg(nullptr, this);
    initDefaults();
}

GString FxGamma::displayName() const
{
    return LoadRStrG(49526);
}

bool FxGamma::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    // The parameters are read once, so the cache key and the tables built from it agree.
    const float r = red, g = green, b = blue;
    // The tables are keyed by the three gammas and are made from them only through this factory.
    const auto held = tables_.get({r, g, b}, [&] {
        ChannelTables made;
        made.red = bytes(FxBrightContrast::gammaTable(r));
        made.green = bytes(FxBrightContrast::gammaTable(g));
        made.blue = bytes(FxBrightContrast::gammaTable(b));
        return made;
    });
    const ChannelTables& t = *held;
    return applyChannelTables(this, rect, destination, source, mask, t);
}

uint8_t* FxGamma::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxGamma::takeParamBlock()
{
    // The block holds percentages, so 250 becomes a gamma of 2.5 and 100 becomes 1.
    red.setFromOutside(theBlock.value(0) * 0.01);
    green.setFromOutside(theBlock.value(1) * 0.01);
    blue.setFromOutside(theBlock.value(2) * 0.01);
}

bool FxGamma::isIdentity() const
{
    // The test is exact, so a gamma of 1.0001 already counts as a change.
    return red == 1.0f && green == 1.0f && blue == 1.0f;
}

void FxGamma::setPreset(int n)
{
    // Only preset 0 changes anything; it sets all three gammas and binds them.
    if (n == 0) {
        red = 2.8f;
        green = 2.8f;
        blue = 2.8f;
        bind = true;
    }
}
