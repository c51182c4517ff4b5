// The row loop of the blurs that average the pixels along a path about each pixel: a line, a ray
// from the centre, an arc.
#pragma once
#include "effects/framework/PointOp.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include <cstdint>

// Row y, columns [left, right): for every pixel whose mask byte is not 0, samples(x, add) calls
// add(sx, sy) for each point of its path, and the pixel becomes the truncated mean colour of the
// points inside the map (its own colour when none is). Masked-off pixels keep the source colour;
// the destination keeps its own alpha.
template <class Samples>
void pathMeanRow(const PixMapARGB32& source, PixMapARGB32& destination, const PixChannel* mask, int y, int left,
                 int right, Samples&& samples)
{
    const int w = source.width(), h = source.height();
    gatedRow(source, destination, mask, y, left, right, [&](int x, uint32_t in) {
        uint32_t sb = 0, sg = 0, sr = 0, count = 0;
        samples(x, [&](int sx, int sy) {
            // Points outside the map are left out of the mean.
            if (sx < 0 || sx >= w || sy < 0 || sy >= h)
                return;
            const uint32_t p = source.row(sy)[sx];
            sb += p & 0xFF;
            sg += (p >> 8) & 0xFF;
            sr += (p >> 16) & 0xFF;
            ++count;
        });
        return count != 0 ? sb / count | (sg / count) << 8 | (sr / count) << 16 : in & 0x00FFFFFFu;
    });
}
