// Unsharp mask (effect 12).
#include "effects/blur/FxUnsharpMask.h"

#include "effects/blur/GaussKernel.h"
#include "effects/blur/TFxUnsharpMaskDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

#include <cstdlib>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 30, 2, 49921},
    {BlockEntryKind::Int, 0, 255, 0, 49541},
});

} // namespace

FxUnsharpMask::FxUnsharpMask()
{
    panel_ = new TFxUnsharpMaskDlg(nullptr, this);
    initDefaults();
}

GString FxUnsharpMask::displayName() const
{
    return LoadRStrG(50115);
}

uint8_t FxUnsharpMask::sharpened(int s, int b, int threshold)
{
    const int d = int(int16_t(b - s));
    if (std::abs(d) <= threshold)
        return uint8_t(s);
    // Wide enough for any threshold a parameter set brings.
    const int64_t v = d > 0 ? int64_t(s) - d + threshold : int64_t(s) - d - threshold;
    return v <= 0 ? 0 : (v >= 255 ? 255 : uint8_t(v));
}

bool FxUnsharpMask::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const GaussKernel kernel(sigma);
    const int t = threshold;
    kernel.forBlurredRows(this, source, r, [&](int y, const uint8_t* blurred) {
        gatedRow(source, destination, mask, y, r.left, r.right, [&](int x, uint32_t in) {
            const uint8_t* b = blurred + size_t(x - r.left) * 3;
            return uint32_t(sharpened(int(in & 0xFF), b[0], t)) |
                   uint32_t(sharpened(int((in >> 8) & 0xFF), b[1], t)) << 8 |
                   uint32_t(sharpened(int((in >> 16) & 0xFF), b[2], t)) << 16;
        });
    });
    return true;
}

uint8_t* FxUnsharpMask::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxUnsharpMask::takeParamBlock()
{
    sigma.setFromOutside(theBlock.value(0));
    threshold.setFromOutside(theBlock.value(1));
}
