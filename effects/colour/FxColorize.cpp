// Colorize (effect 51).
#include "effects/colour/FxColorize.h"

#include "effects/colour/TFxColorizeDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

// The three bytes of the dye colour, red first; their defaults are the bytes of kDefaultColour.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 255, 128, 49960},
    {BlockEntryKind::Int, 0, 255, 80, 49549},
    {BlockEntryKind::Int, 0, 255, 60, 49338},
});

} // namespace

FxColorize::FxColorize()
{
    panel_ = new TFxColorizeDlg(nullptr, this);
    initDefaults();
}

GString FxColorize::displayName() const
{
    return LoadRStrG(49435);
}

std::array<uint32_t, 256> FxColorize::ramp(uint32_t colour)
{
    std::array<uint32_t, 256> r{};
    for (int i = 0; i < 256; ++i) {
        uint32_t entry = 0;
        for (int shift : {16, 8, 0}) {
            const int c = int((colour >> shift) & 0xFF);
            // The lower half climbs from black to the dye, and the upper half goes from the dye to
            // white; with c = 128, i = 64 gives 64, i = 128 gives 128, and i = 255 gives 255.
            const int v = i < 128 ? (c * i) >> 7 : (c * (255 - i) + 255 * (i - 128)) / 127;
            entry |= uint32_t(v) << shift;
        }
        r[size_t(i)] = entry;
    }
    return r;
}

bool FxColorize::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    // The top byte is cleared, so colours that differ only there share one ramp.
    const uint32_t c = uint32_t(int32_t(colour)) & 0x00FFFFFFu;
    // The ramp is keyed by the colour, and ramp() makes it only through the factory passed here.
    const auto held = ramp_.get(c, [c] { return ramp(c); });
    const std::array<uint32_t, 256>& t = *held;
    return applyBrightnessTable(this, rect, destination, source, mask, t);
}

uint8_t* FxColorize::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxColorize::takeParamBlock()
{
    // Each entry is one byte of the colour; a value outside 0..255 from a script is held there
    // rather than spilling into the next channel.
    auto byte = [](int n) { return uint32_t(std::clamp(theBlock.value(n), 0, 255)); };
    // Red goes to bits 16..23, green to 8..15 and blue to 0..7.
    colour = int32_t(byte(0) << 16 | byte(1) << 8 | byte(2));
}

void FxColorize::setPreset(int n)
{
    if (n == 0)
        colour = kDefaultColour;
}
