// Diffuse (effect 24).
#include "effects/blur/FxRandomize.h"

#include "effects/blur/TFxRandomizeDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GRandom.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 100, 5, 49582},
    {BlockEntryKind::Int, 0, 100, 5, 50144},
});

// Because the seed is fixed and values are looked up by pixel index, the displacement pattern is
// the same each time the effect is applied with the same parameters.
constexpr uint32_t kSeed = 587733363;

// Mirrored at the borders; a displacement larger than the map falls back to the pixel's own.
int mirrored(int at, int offset, int size)
{
    // In a map of size 10: at 2 with offset -5 reaches -3 and mirrors to 3; at 8 with offset 4
    // reaches 12 and mirrors to 20 - 12 - 1 = 7.
    int s = at + offset;
    if (s < 0)
        s = -s;
    if (s >= size)
        s = 2 * size - s - 1;
    // At 1 with offset -30: -29 mirrors to 29, then 20 - 29 - 1 = -10, which is still off the map,
    // so the pixel keeps its own position.
    return s < 0 ? at : s;
}

} // namespace

FxRandomize::FxRandomize()
{
    panel_ = new TFxRandomizeDlg(nullptr, this);
    initDefaults();
}

GString FxRandomize::displayName() const
{
    return LoadRStrG(50215);
}

void FxRandomize::setPreset(int n)
{
    if (n == 0) {
        x = 8;
        y = 8;
    }
}

bool FxRandomize::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const GRandom random(kSeed);
    // Subtracting r from a value in 0..2r centres the range on the pixel: X = 5 gives offsets -5
    // to 5.
    const int rx = std::clamp(int(x), 0, 100), ry = std::clamp(int(y), 0, 100);
    const int w = destination.width(), h = destination.height();
    const int left = r.left, right = r.right;
    forEffectRows(this, r, [&](int yy) {
        uint32_t* d = destination.row(yy);
        const uint8_t* m = mask ? mask->row(yy) : nullptr;
        for (int xx = left; xx < right; ++xx) {
            if (m && m[xx] == 0) {
                // Masked-out pixels are copied from the source whole, alpha included.
                d[xx] = source.row(yy)[xx];
                continue;
            }
            // One index for both offsets: with X = Y the pixel moves along the diagonal.
            const int32_t p = int32_t(int64_t(yy) * w + xx);
            const int dx = int(random.valueAt(uint32_t(2 * rx + 1), p)) - rx;
            const int dy = int(random.valueAt(uint32_t(2 * ry + 1), p)) - ry;
            // The whole source pixel is copied, alpha included, unlike the other effects here that
            // keep the destination's alpha.
            d[xx] = source.row(mirrored(yy, dy, h))[mirrored(xx, dx, w)];
        }
    });
    return true;
}

uint8_t* FxRandomize::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxRandomize::takeParamBlock()
{
    x.setFromOutside(theBlock.value(0));
    // X and Y are read from the block separately, though both offsets of a pixel are drawn from
    // the same index.
    y.setFromOutside(theBlock.value(1));
}
