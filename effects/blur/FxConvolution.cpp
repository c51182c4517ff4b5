// The user filter (effect 35).
#include "effects/blur/FxConvolution.h"

#include "effects/blur/SquareConvolution.h"
#include "effects/blur/TFxConvolutionDlg.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>

// resetParams runs before the panel is made, so the panel is built over an identity kernel rather
// than an empty one.
FxConvolution::FxConvolution()
{
    resetParams();
    panel_ = new TFxConvolutionDlg(nullptr, this);
    initDefaults();
}

GString FxConvolution::displayName() const
{
    return LoadRStrG(49281);
}

bool FxConvolution::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // The weights, divisor and bias are passed on as they stand; only loadParams clamps weights.
    return convolveSquare(this, kSize, kernel, divisor, bias, rect, destination, source, mask);
}

void FxConvolution::storeParams(GParamSet& set) const
{
    InternEffect::storeParams(set);
    set.setIntArray("Kernel", kernel, kEntries);
}

void FxConvolution::loadParams(const GParamSet& set)
{
    InternEffect::loadParams(set);
    int32_t loaded[kEntries];
    // A set without a "Kernel" array, or one getIntArray turns down, keeps the current weights;
    // each loaded weight is clamped, so 300 becomes 255 and -400 becomes -255.
    if (set.getIntArray("Kernel", loaded, kEntries))
        for (int i = 0; i < kEntries; ++i)
            kernel[i] = std::clamp(loaded[i], int32_t(kWeightMin), int32_t(kWeightMax));
}

void FxConvolution::resetParams()
{
    InternEffect::resetParams();
    std::fill(std::begin(kernel), std::end(kernel), 0);
    // Entry 12 = 25 / 2 is row 2, column 2 of the 5 x 5 grid, its centre.
    kernel[kEntries / 2] = 1;
}
