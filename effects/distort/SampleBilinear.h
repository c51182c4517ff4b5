// The bilinear sampler of the lens and perspective corrections: a real position in a 32-bit map,
// every corner outside the map reading as the background word.
#pragma once
#include <cstdint>

// Pixel (i, j) sits at position (i, j). All four bytes are blended in double precision and
// truncated toward zero.
uint32_t sampleBilinear(double sx, double sy, int W, int H, const uint32_t* pixels, uint32_t background);
