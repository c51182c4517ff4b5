// Gaussian blur (effect 33).
#include "effects/blur/FxGaussBlur.h"

#include "effects/blur/GaussKernel.h"
#include "effects/blur/TFxGaussBlurDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 2, 49921},
});

} // namespace

FxGaussBlur::FxGaussBlur()
{
    panel_ = new TFxGaussBlurDlg(nullptr, this);
    initDefaults();
}

GString FxGaussBlur::displayName() const
{
    return LoadRStrG(49530);
}

bool FxGaussBlur::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // The kernel is built once per call from Sigma; forBlurredRows then calls back once per row of
    // r with that row already blurred.
    const GaussKernel kernel(sigma);
    kernel.forBlurredRows(this, source, r, [&](int y, const uint8_t* blurred) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            // The blurred row starts at r.left and holds three bytes per pixel in B, G, R order,
            // so pixel r.left + 2 starts at byte 6.
            const uint8_t* b = blurred + size_t(x - r.left) * 3;
            // Pixels whose mask byte is 0 keep their source colour; in every case the
            // destination's alpha bits are kept.
            const uint32_t colour = m && m[x] == 0 ? s[x] & 0x00FFFFFFu
                                                   : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    });
    return true;
}

uint8_t* FxGaussBlur::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxGaussBlur::takeParamBlock()
{
    sigma.setFromOutside(theBlock.value(0));
}
