// Deterministic photo-like content for the pixel benchmarks: smooth gradients with a little noise,
// alpha varying where asked, so that every benchmark program measures on the same kind of picture.
#pragma once
#include "model/pixels/PixMapARGB32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline void paint(PixMapARGB32& map, uint32_t seed, bool varyAlpha)
{
    uint32_t state = seed;
    for (int y = 0; y < map.height(); ++y) {
        uint32_t* row = map.row(y);
        for (int x = 0; x < map.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = (state >> 24) & 15;
            const uint32_t r = (uint32_t(x) * 255 / uint32_t(map.width()) + noise) & 0xFF;
            const uint32_t g = (uint32_t(y) * 255 / uint32_t(map.height()) + noise) & 0xFF;
            const uint32_t b = (uint32_t(x + y) / 28 + noise) & 0xFF;
            const uint32_t a = varyAlpha ? 128 + ((uint32_t(x) / 16) & 127) : 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

// A width x height picture as packed words, blue, green, red and an opaque alpha: smooth gradients
// with a little noise, as a photo from a camera.
inline std::vector<uint32_t> photoWords(int width, int height)
{
    std::vector<uint32_t> p(std::size_t(width) * height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 30);
            const int b = (x * 255 / width + n) & 0xFF, g = (y * 255 / height + n) & 0xFF,
                      r = ((x + y) * 255 / (width + height)) & 0xFF;
            p[std::size_t(y) * width + x] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | 0xFF000000u;
        }
    return p;
}
