// Posterize (effect 11).
#include "effects/colour/FxPosterize.h"

#include "effects/colour/TFxPosterizeDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

// One integer entry, read back as value 0 in takeParamBlock.
EffectParamBlock theBlock({{BlockEntryKind::Int, 2, 256, 3, 49677}});

} // namespace

FxPosterize::FxPosterize()
{
    panel_ = new TFxPosterizeDlg(nullptr, this);
    initDefaults();
}

GString FxPosterize::displayName() const
{
    return LoadRStrG(49913);
}

std::array<uint8_t, 256> FxPosterize::levelTable(int levels)
{
    levels = std::clamp(levels, 2, 256);
    const int32_t step = 255 / (levels - 1);
    // k stretches 0..255 over 0..step + 255 in 16.16 fixed point, so the top input reaches a whole
    // multiple of step. For 3 levels, step is 127 and k is 98175: inputs 0, 128 and 255 give c 0,
    // 191 and 381, so 0, 127 and 255 after the hold.
    const int32_t k = ((step + 255) * 65536) / 255;
    std::array<uint8_t, 256> t{};
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t c = (k * i) >> 16;
        const int32_t q = c - c % step;
        t[size_t(i)] = uint8_t(q > 255 ? 255 : q);
    }
    return t;
}

bool FxPosterize::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    // The level count is read once, so the cache key and the table built for it come from the same
    // value.
    const int n = levels;
    const auto held = tables_.get(n, [n] {
        ChannelTables made;
        made.red = made.green = made.blue = levelTable(n);
        return made;
    });
    const ChannelTables& t = *held;
    return applyChannelTables(this, rect, destination, source, mask, t);
}

uint8_t* FxPosterize::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxPosterize::takeParamBlock()
{
    levels.setFromOutside(theBlock.value(0));
}

void FxPosterize::setPreset(int n)
{
    if (n == 0)
        levels = 3;
}
