// Add noise (effect 23).
#include "effects/colour/FxAddNoise.h"

#include "effects/colour/TFxAddNoiseDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GRandom.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 50, 50049},
    {BlockEntryKind::Int, 1, 100, 80, 49378},
    {BlockEntryKind::Switch, 0, 0, 1, 49479},
});

inline uint32_t darkened(uint32_t byte, uint32_t noise)
{
    const int v = int(byte) - int(noise >> 1);
    return uint32_t(std::max(v, 0));
}

} // namespace

FxAddNoise::FxAddNoise()
{
    panel_ = new TFxAddNoiseDlg(nullptr, this);
    initDefaults();
}

GString FxAddNoise::displayName() const
{
    return LoadRStrG(49936);
}

bool FxAddNoise::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const uint32_t a = uint32_t(std::clamp(int32_t(amount), 1, 100) * 255 / 100);
    const int32_t share = density;
    const bool inColour = colour;
    const GRandom random(kSeed);
    const int width = destination.width();
    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t in = s[x];
            uint32_t out = in & 0x00FFFFFFu;
            // The generator's index is the position in the whole map, whatever the rectangle.
            const int32_t p = int32_t(x + int64_t(y) * width);
            if ((!m || m[x] != 0) && int64_t(random.valueAt(100, p) % 100) <= int64_t(share) - 1) {
                uint32_t nB, nG, nR;
                if (inColour) {
                    const uint32_t v = random.valueAt(1u << 24, p);
                    nB = (v >> 16) % a;
                    nG = (v >> 8) % a;
                    nR = v % a;
                } else {
                    nB = nG = nR = random.valueAt(a, p);
                }
                out = darkened((in >> 16) & 0xFF, nR) << 16 | darkened((in >> 8) & 0xFF, nG) << 8 |
                      darkened(in & 0xFF, nB);
            }
            d[x] = (d[x] & 0xFF000000u) | out;
        }
    });
    return true;
}

uint8_t* FxAddNoise::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxAddNoise::takeParamBlock()
{
    amount.setFromOutside(theBlock.value(0));
    density.setFromOutside(theBlock.value(1));
    colour = theBlock.value(2) != 0;
}

// Colour is the block's value, whether or not a block was asked for before.
void FxAddNoise::setPreset(int n)
{
    if (n == 0) {
        amount = 40;
        density = 42;
        colour = true;
    }
}
