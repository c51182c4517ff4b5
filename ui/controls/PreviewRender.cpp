#include "ui/controls/PreviewRender.h"

#include "model/pixels/PixMapARGB32.h"

int previewZoomStep(int p)
{
    return p >= 15 ? (p - 14) * 65536 : 65536 / (16 - p);
}

double previewZoomFactor(int p)
{
    return p >= 15 ? double(p - 14) : 1.0 / double(16 - p);
}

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
    const int rowChecker = i >> 4;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    // The picture column of view column j is ((j * step) >> 16) + x0; it is stepped along rather
    // than multiplied out for every pixel.
    int64_t fixedX = 0;
    for (int j = 0; j < g.width; ++j, fixedX += g.step) {
        // the top-left 16 x 16 square is the darker one
        const int c = ((j >> 4) + rowChecker) & 1 ? 255 : 204;
        uint8_t* d = bytes + 4 * j;
        const int64_t x = (fixedX >> 16) + x0;
        if (!src || x < 0 || x >= w) {
            d[0] = d[1] = d[2] = uint8_t(c);
            continue;
        }
        const uint32_t px = src[x];
        const int alpha = int(px >> 24);
        if (alpha == 255) {   // a = 256: the gamma-mapped colour itself
            d[0] = gb[px & 0xFF];
            d[1] = gg[(px >> 8) & 0xFF];
            d[2] = gr[(px >> 16) & 0xFF];
            continue;
        }
        const int a = alpha * 256 / 255;
        d[0] = uint8_t(c + (((gb[px & 0xFF] - c) * a) >> 8));
        d[1] = uint8_t(c + (((gg[(px >> 8) & 0xFF] - c) * a) >> 8));
        d[2] = uint8_t(c + (((gr[(px >> 16) & 0xFF] - c) * a) >> 8));
    }
}
