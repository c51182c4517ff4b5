// Remove red eyes (effect 38).
#include "effects/colour/FxRedEyesRemoval.h"

#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

GString FxRedEyesRemoval::displayName() const
{
    return LoadRStrG(49968);
}

bool FxRedEyesRemoval::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                             const PixChannel* mask)
{
    GRect r;
    // When clipApplyRect returns false, nothing is written and false goes back.
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    forEffectRows(nullptr, r, [&](int y) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(source.row(y));
        uint8_t* d = reinterpret_cast<uint8_t*>(destination.row(y));
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const uint8_t* p = s + size_t(x) * 4;
            // Each pixel is four bytes: blue at 0, green at 1, red at 2.
            const uint8_t b = p[0], g = p[1], red = p[2];
            // Only byte 2 is written, and the destination's other three bytes are left as they
            // are. Blue 40, green 60 and red 200 give red 60; a red of 50 stays 50.
            d[size_t(x) * 4 + 2] = (!m || m[x]) && red > g && red > b ? std::max(g, b) : red;
        }
    });
    return true;
}
