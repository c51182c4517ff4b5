// Threshold (effect 10).
#include "effects/colour/FxThreshold.h"

#include "effects/colour/TFxThresholdDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 255, 255, 49741},
    {BlockEntryKind::Int, 0, 255, 0, 49749},
    {BlockEntryKind::Int, 0, 256, 127, 49541},
});

} // namespace

FxThreshold::FxThreshold()
{
    panel_ = new TFxThresholdDlg(nullptr, this);
    initDefaults();
}

GString FxThreshold::displayName() const
{
    return LoadRStrG(49541);
}

bool FxThreshold::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    const uint32_t high = (uint32_t(int32_t(max)) & 0xFF) * 0x010101u;
    const uint32_t low = (uint32_t(int32_t(min)) & 0xFF) * 0x010101u;
    // The mean is below the threshold exactly when the sum is below 3 x threshold (the mean is
    // the truncated third of the sum); the comparison is made in 64 bits for any threshold.
    const int64_t limit = int64_t(int32_t(threshold)) * 3;
    const int32_t sumLimit = int32_t(std::clamp<int64_t>(limit, -1, 766));
    return applyPointOp(this, rect, destination, source, mask, [=](uint32_t in) {
        const int32_t sum = int32_t(in & 0xFF) + int32_t((in >> 8) & 0xFF) + int32_t((in >> 16) & 0xFF);
        return sum < sumLimit ? low : high;
    });
}

uint8_t* FxThreshold::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxThreshold::takeParamBlock()
{
    max.setFromOutside(theBlock.value(0));
    min.setFromOutside(theBlock.value(1));
    threshold.setFromOutside(theBlock.value(2));
}

void FxThreshold::setPreset(int n)
{
    if (n == 0) {
        max = 0;
        min = 255;
        threshold = 187;
    }
}
