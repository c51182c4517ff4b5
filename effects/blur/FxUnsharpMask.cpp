// Unsharp mask (effect 12).
#include "effects/blur/FxUnsharpMask.h"

#include "effects/blur/GaussKernel.h"
#include "effects/blur/TFxUnsharpMaskDlg.h"
#include "effects/framework/EffectParamBlock.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 30, 2, 49921},
    {BlockEntryKind::Int, 0, 255, 0, 49541},
});

// Where sharpenedByte holds the threshold: beyond it, a threshold gives what the end gives (above
// 255 every difference is within it, below -766 every result is clamped to 0 or 255 either way),
// and held there every sum fits in 16 bits.
constexpr int kThresholdHeld = 1024;

// FxUnsharpMask::sharpened for a threshold held to +-kThresholdHeld, without a branch, so that a
// run of bytes vectorises.
inline uint8_t sharpenedByte(int s, int b, int t)
{
    const int d = b - s;
    const int v = std::clamp(2 * s - b + (d > 0 ? t : -t), 0, 255);
    return uint8_t(std::abs(d) <= t ? s : v);
}

// Row of count pixels: s the source, bgr the blurred B, G, R triples, d the destination (which may
// be s), m the mask or null, t the threshold held as sharpenedByte needs. The bytes of a stretch
// are sharpened in one loop over B, G, R triples laid side by side; the destination keeps its alpha
// and a gated-out pixel its source colour.
void sharpenRow(const uint32_t* s, const uint8_t* bgr, uint32_t* d, const uint8_t* m, int count, int t)
{
    constexpr int kStretch = 256;
    uint8_t in[kStretch * 3], out[kStretch * 3];
    for (int x0 = 0; x0 < count; x0 += kStretch) {
        const int n = std::min(kStretch, count - x0);
        for (int i = 0; i < n; ++i) {
            const uint32_t p = s[x0 + i];
            in[3 * i] = uint8_t(p);
            in[3 * i + 1] = uint8_t(p >> 8);
            in[3 * i + 2] = uint8_t(p >> 16);
        }
        const uint8_t* b = bgr + size_t(x0) * 3;
        for (int j = 0; j < 3 * n; ++j)
            out[j] = sharpenedByte(in[j], b[j], t);
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const uint32_t colour = m && m[x] == 0 ? s[x] & 0x00FFFFFFu
                                                   : uint32_t(out[3 * i]) | uint32_t(out[3 * i + 1]) << 8 |
                                                         uint32_t(out[3 * i + 2]) << 16;
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    }
}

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
    return sharpenedByte(s, b, std::clamp(threshold, -kThresholdHeld, kThresholdHeld));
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
        sharpenRow(source.row(y) + r.left, blurred, destination.row(y) + r.left,
                   mask ? mask->row(y) + r.left : nullptr, r.right - r.left,
                   std::clamp(t, -kThresholdHeld, kThresholdHeld));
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
