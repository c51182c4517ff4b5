// Mosaic (effect 32).
#include "effects/stylize/FxPixelize.h"

#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/stylize/TFxPixelizeDlg.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 200, 5, 50030},
    {BlockEntryKind::Int, 1, 200, 5, 50209},
});

} // namespace

FxPixelize::FxPixelize()
{
    panel_ = new TFxPixelizeDlg(nullptr, this);
    initDefaults();
}

GString FxPixelize::displayName() const
{
    return LoadRStrG(49770);
}

void FxPixelize::setPreset(int n)
{
    if (n == 0) {
        x = 10;
        y = 10;
    }
}

bool FxPixelize::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // Values set in code bypass the parameter's range; a cell is at least one pixel, and one as
    // large as the picture covers all of it.
    const int cw = std::clamp(int(x), 1, std::max(destination.width(), 1));
    const int ch = std::clamp(int(y), 1, std::max(destination.height(), 1));
    forEffectRows(this, r, [&](int row) {
        const uint32_t* s = source.row(row);
        const uint32_t* cellRow = source.row(row - row % ch);
        uint32_t* d = destination.row(row);
        const uint8_t* m = mask ? mask->row(row) : nullptr;
        // One cell after the other: its colour over the cell's columns inside the rectangle.
        for (int cell = r.left - r.left % cw; cell < r.right; cell += cw) {
            const uint32_t colour = cellRow[cell] & 0x00FFFFFFu;
            const int first = std::max(cell, r.left), last = std::min(cell + cw, r.right);
            if (!m) {
                for (int col = first; col < last; ++col)
                    d[col] = (d[col] & 0xFF000000u) | colour;
                continue;
            }
            for (int col = first; col < last; ++col)
                d[col] = (d[col] & 0xFF000000u) | (m[col] ? colour : s[col] & 0x00FFFFFFu);
        }
    });
    return true;
}

uint8_t* FxPixelize::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxPixelize::takeParamBlock()
{
    x.setFromOutside(theBlock.value(0));
    y.setFromOutside(theBlock.value(1));
}
