#include "ui/controls/PreviewRender.h"

#include "model/pixels/PixMapARGB32.h"

#include <algorithm>

int previewZoomStep(int p)
{
    return p >= 15 ? (p - 14) * 65536 : 65536 / (16 - p);
}

double previewZoomFactor(int p)
{
    return p >= 15 ? double(p - 14) : 1.0 / double(16 - p);
}

namespace {

// a = A x 256 / 255 for every alpha A.
struct AlphaScale {
    int a[256];
    constexpr AlphaScale() : a()
    {
        for (int v = 0; v < 256; ++v)
            a[v] = v * 256 / 255;
    }
};
constexpr AlphaScale kAlphaScale;

// The checker grey of a pixel by its column's and row's square indices: the top-left 16 x 16
// square is the darker one.
inline uint32_t checkerGrey(int columnChecker, int rowChecker)
{
    return (columnChecker + rowChecker) & 1 ? 255u : 204u;
}

// Blue, green and red into the low three bytes of the view word; its fourth byte is kept.
inline void put(uint32_t& d, uint32_t b, uint32_t g, uint32_t r)
{
    d = (d & 0xFF000000u) | r << 16 | g << 8 | b;
}

} // namespace

void renderPreviewRow(const PreviewViewGeometry& g, const uint8_t* gamma, const PixMapARGB32* map, int i, uint32_t* out)
{
    const int64_t y = g.pictureRow(i);
    const int64_t x0 = g.baseX();
    const int w = map ? map->width() : 0, h = map ? map->height() : 0;
    const bool rowInside = map && y >= 0 && y < h;
    const uint32_t* src = rowInside ? map->row(int(y)) : nullptr;
    const uint8_t* gr = gamma;
    const uint8_t* gg = gamma + 256;
    const uint8_t* gb = gamma + 512;
    const int rowChecker = g.checkerIndex(i);
    const int width = g.deviceWidth();
    const int step = g.deviceStep();
    auto checker = [&](int from, int to) {
        for (int j = from; j < to; ++j) {
            const uint32_t c = checkerGrey(g.checkerIndex(j), rowChecker);
            put(out[j], c, c, c);
        }
    };
    if (!src || width <= 0) {
        checker(0, std::max(0, width));
        return;
    }
    // The picture column of device column j is ((j * step) >> 16) + x0, which grows with j: the
    // columns left of the picture, on it and right of it are three runs, and only the middle one
    // reads pixels.
    auto column = [&](int j) { return ((int64_t(j) * step) >> 16) + x0; };
    int first = 0;
    while (first < width && column(first) < 0)
        ++first;
    int last = first;
    {
        // the first device column whose picture column is w or more, by bisection
        int lo = first, hi = width;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (column(mid) < w)
                lo = mid + 1;
            else
                hi = mid;
        }
        last = lo;
    }
    checker(0, first);
    int64_t fixedX = int64_t(first) * step;
    for (int j = first; j < last; ++j, fixedX += step) {
        const uint32_t px = src[(fixedX >> 16) + x0];
        const uint32_t alpha = px >> 24;
        const uint32_t b = gb[px & 0xFF], gn = gg[(px >> 8) & 0xFF], r = gr[(px >> 16) & 0xFF];
        if (alpha == 255) {   // a = 256: the gamma-mapped colour itself
            put(out[j], b, gn, r);
            continue;
        }
        const int a = kAlphaScale.a[alpha];
        const int c = int(checkerGrey(g.checkerIndex(j), rowChecker));
        put(out[j], uint8_t(c + (((int(b) - c) * a) >> 8)), uint8_t(c + (((int(gn) - c) * a) >> 8)),
            uint8_t(c + (((int(r) - c) * a) >> 8)));
    }
    checker(last, width);
}
