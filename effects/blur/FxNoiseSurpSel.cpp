// Selective noise reduction (effect 54).
#include "effects/blur/FxNoiseSurpSel.h"

#include "effects/blur/TFxNoiseSurpSelDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstdlib>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 60, 50195},
    {BlockEntryKind::Switch, 0, 0, 0, 50002},
});

} // namespace

FxNoiseSurpSel::FxNoiseSurpSel()
{
    panel_ = new TFxNoiseSurpSelDlg(nullptr, this);
    initDefaults();
}

GString FxNoiseSurpSel::displayName() const
{
    return LoadRStrG(49938);
}

void FxNoiseSurpSel::setPreset(int n)
{
    if (n == 0) {
        amount = 88;
        hq = true;
    }
}

bool FxNoiseSurpSel::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // HQ widens the window to 5 x 5, the 25 entries each list holds.
    const int reach = hq ? 2 : 1;
    // Amount 60 gives 76 and amount 100 gives 128; the product is formed in 64 bits.
    const int64_t tolerance = int64_t(int(amount)) * 128 / 100;
    const int w = source.width(), h = source.height();
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int y) {
        gatedRow(source, destination, mask, y, left, right, [&](int x, uint32_t centre) {
            uint8_t list[3][25];
            int count[3] = {0, 0, 0};
            for (int j = -reach; j <= reach; ++j) {
                // Positions off the map are clamped to the edge, so an edge pixel that passes is
                // listed once for each clamped position.
                const uint32_t* row = source.row(std::clamp(y + j, 0, h - 1));
                for (int i = -reach; i <= reach; ++i) {
                    const uint32_t p = row[std::clamp(x + i, 0, w - 1)];
                    for (int c = 0; c < 3; ++c) {
                        const int cv = int((centre >> (8 * c)) & 0xFF), nv = int((p >> (8 * c)) & 0xFF);
                        // Each channel keeps its own list and count, so a neighbour can join the
                        // green list and be left out of the red one.
                        if (std::abs(cv - nv) <= tolerance)
                            list[c][count[c]++] = uint8_t(nv);
                    }
                }
            }
            uint32_t colour = 0;
            for (int c = 0; c < 3; ++c) {
                // One above the middle for an odd count, the upper middle for an even one.
                const int k = count[c], at = k > 1 ? (k + 1) / 2 : 0;
                // nth_element only orders the first k entries; the rest of the list is never read.
                std::nth_element(list[c], list[c] + at, list[c] + k);
                colour |= uint32_t(list[c][at]) << (8 * c);
            }
            return colour;
        });
    });
    return true;
}

uint8_t* FxNoiseSurpSel::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxNoiseSurpSel::takeParamBlock()
{
    amount.setFromOutside(theBlock.value(0));
    // Any nonzero switch value turns HQ on.
    hq = theBlock.value(1) != 0;
}
