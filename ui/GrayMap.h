// Scaled reading of a square 8-bit map, shared by the brush tip and the brush dialog's previews.
#pragma once
#include <cstdint>

// The value at output pixel (x, y) of a copy of the side x side map (rows top first) scaled by
// scale: the pixel itself at scale 1, a bilinear sample above 1, the mean of the covered box below.
uint8_t sampleGrayMap(int x, int y, double scale, const uint8_t* map, int side);
