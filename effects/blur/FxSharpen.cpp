// Sharpen (effect 13).
#include "effects/blur/FxSharpen.h"

#include "effects/blur/SquareConvolution.h"
#include "effects/blur/TFxSharpenDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

// One entry, the strength 0..2, read back into sharp by takeParamBlock.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 2, 0, 49978},
});

// Each kernel sums to its divisor, so flat areas stay as they are.
constexpr int32_t kKernels[3][9] = {
    {0, -1, 0, -1, 8, -1, 0, -1, 0},
    {0, -1, 0, -1, 6, -1, 0, -1, 0},
    {0, -1, 0, -1, 5, -1, 0, -1, 0},
};
// Each neighbour weighs minus 1/4, 1/2 and 1 of the centre's share in turn, so index 2 sharpens
// most: a pixel of 100 beside four neighbours of 0 gives 200, 300 and 500.
constexpr int32_t kDivisors[3] = {4, 2, 1};

} // namespace

FxSharpen::FxSharpen()
{
    panel_ = new TFxSharpenDlg(nullptr, this);
    initDefaults();
}

GString FxSharpen::displayName() const
{
    return LoadRStrG(49976);
}

void FxSharpen::setPreset(int n)
{
    // Other preset numbers leave the strength unchanged.
    if (n == 0)
        sharp = 0;
}

bool FxSharpen::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    // Clamped again so that the index lies within both tables.
    const int s = std::clamp(int(sharp), 0, 2);
    return convolveSquare(this, 3, kKernels[s], kDivisors[s], 0, rect, destination, source, mask);
}

uint8_t* FxSharpen::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxSharpen::takeParamBlock()
{
    sharp.setFromOutside(theBlock.value(0));
}
