// Red/Green/Blue (effect 7).
#include "effects/colour/FxRGB.h"

#include "effects/colour/TFxRGBDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

// Three integer entries, values 0, 1 and 2 in takeParamBlock: red, green and blue.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, -255, 255, 0, 49960},
    {BlockEntryKind::Int, -255, 255, 0, 49549},
    {BlockEntryKind::Int, -255, 255, 0, 49338},
});

} // namespace

FxRGB::FxRGB()
{
    panel_ = new TFxRGBDlg(nullptr, this);
    initDefaults();
}

GString FxRGB::displayName() const
{
    return LoadRStrG(49965);
}

std::array<uint8_t, 256> FxRGB::offsetTable(int offset)
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(std::clamp<int64_t>(int64_t(i) + offset, 0, 255));
    return table;
}

bool FxRGB::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    // Read once, so the cache key and the tables built for it agree.
    const int r = red, g = green, b = blue;
    const auto held = tables_.get({r, g, b}, [&] {
        return ChannelTables{offsetTable(b), offsetTable(g), offsetTable(r)};
    });
    const ChannelTables& t = *held;
    return applyChannelTables(this, rect, destination, source, mask, t);
}

uint8_t* FxRGB::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxRGB::takeParamBlock()
{
    red.setFromOutside(theBlock.value(0));
    green.setFromOutside(theBlock.value(1));
    blue.setFromOutside(theBlock.value(2));
}

bool FxRGB::isIdentity() const
{
    // With all three at 0, each table maps every byte to itself.
    return red == 0 && green == 0 && blue == 0;
}

void FxRGB::setPreset(int n)
{
    // Other preset numbers change nothing.
    if (n == 0) {
        red = 77;
        green = 10;
        blue = -148;
    }
}
