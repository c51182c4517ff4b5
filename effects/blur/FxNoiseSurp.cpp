// Noise reduction (effect 53).
#include "effects/blur/FxNoiseSurp.h"

#include "effects/blur/TFxNoiseSurpDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstdlib>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 80, 50049},
});

} // namespace

FxNoiseSurp::FxNoiseSurp()
{
    panel_ = new TFxNoiseSurpDlg(nullptr, this);
    initDefaults();
}

GString FxNoiseSurp::displayName() const
{
    return LoadRStrG(49937);
}

void FxNoiseSurp::setPreset(int n)
{
    if (n == 0)
        amount = 100;
}

bool FxNoiseSurp::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // Wide enough for any amount a parameter set brings.
    const int64_t t = 101 - int64_t(int(amount));
    const int w = source.width(), h = source.height();
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int y) {
        gatedRow(source, destination, mask, y, left, right, [&](int x, uint32_t in) {
            uint32_t colour = in & 0x00FFFFFFu;
            uint8_t win[3][9];
            int n = 0;
            for (int j = -1; j <= 1; ++j) {
                // Rows and columns outside the map are clamped to the edge, so border pixels count
                // their nearest neighbours more than once.
                const uint32_t* row = source.row(std::clamp(y + j, 0, h - 1));
                for (int i = -1; i <= 1; ++i, ++n) {
                    const uint32_t p = row[std::clamp(x + i, 0, w - 1)];
                    for (int c = 0; c < 3; ++c)
                        win[c][n] = uint8_t(p >> (8 * c));
                }
            }
            // The sixth smallest of nine, not the middle one.
            uint32_t ranked = 0;
            int64_t most = INT64_MIN;
            for (int c = 0; c < 3; ++c) {
                // Each channel is ranked on its own, so the three ranked values can come from
                // different neighbours.
                std::nth_element(win[c], win[c] + 5, win[c] + 9);
                const int v = win[c][5];
                ranked |= uint32_t(v) << (8 * c);
                // most is the largest amount by which a channel differs from its ranked value
                // beyond the tolerance. With t = 21, a channel of 100 against a rank of 125 gives
                // 25 - 21 = 4 > 0.
                most = std::max(most, int64_t(std::abs(int((colour >> (8 * c)) & 0xFF) - v)) - t);
            }
            // One channel past the tolerance replaces all three channels together.
            if (most > 0)
                colour = ranked;
            // Only B, G, R are returned; the alpha bits are 0.
            return colour;
        });
    });
    return true;
}

uint8_t* FxNoiseSurp::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxNoiseSurp::takeParamBlock()
{
    amount.setFromOutside(theBlock.value(0));
}
