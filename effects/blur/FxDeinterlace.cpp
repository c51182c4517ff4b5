// Deinterlace (effect 30).
#include "effects/blur/FxDeinterlace.h"

#include "effects/blur/TFxDeinterlaceDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Switch, 0, 0, 0, 50110},
    {BlockEntryKind::Switch, 0, 0, 1, 49684},
});

// The per-channel mean of two pixels, truncated; alpha is left 0.
uint32_t mean(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
        out |= ((((a >> (8 * c)) & 0xFF) + ((b >> (8 * c)) & 0xFF)) >> 1) << (8 * c);
    return out;
}

} // namespace

FxDeinterlace::FxDeinterlace()
{
    panel_ = new TFxDeinterlaceDlg(nullptr, this);
    initDefaults();
}

GString FxDeinterlace::displayName() const
{
    return LoadRStrG(49367);
}

bool FxDeinterlace::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int h = source.height();
    // Any nonzero Odd picks the odd rows, but only Interp equal to exactly 1 averages.
    const bool oddRows = odd != 0, interpolate = interp == 1;
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        // The rows the new row comes from: none when it keeps its own.
        const uint32_t* from = nullptr;
        const uint32_t* with = nullptr;
        // Odd row y always has a row y - 1 above it, so it always has a source; the last row, with
        // nothing below it, copies the row above even when averaging.
        if (oddRows && y % 2 == 1) {
            from = source.row(y - 1);
            if (interpolate && y < h - 1)
                with = source.row(y + 1);
        } else if (!oddRows && y % 2 == 0 && y < h - 1) {
            from = source.row(y + 1);
            if (interpolate && y > 0)
                with = source.row(y - 1);
        }
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = left; x < right; ++x) {
            uint32_t colour = s[x] & 0x00FFFFFFu;
            // Pixels whose mask byte is 0, and rows with no source, keep their own B, G, R.
            if (from && (!m || m[x] != 0))
                colour = with ? mean(from[x], with[x]) : from[x] & 0x00FFFFFFu;
            // Alpha comes from the destination, not the source.
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    });
    return true;
}

uint8_t* FxDeinterlace::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxDeinterlace::takeParamBlock()
{
    odd = theBlock.value(0);
    interp = theBlock.value(1);
}
