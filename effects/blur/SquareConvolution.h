// The square-kernel convolution of the user filter and the sharpen filter: an n x n integer
// kernel over the source, divided, shifted by a bias and held to 0..255 per channel.
#pragma once
#include "model/picture/Effect.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include <cstdint>

// kernel holds n x n weights row by row; entry r * n + c weights the source pixel c - n / 2
// columns right and r - n / 2 rows down (not mirrored), edge pixels repeated beyond the map.
// Each channel is sum / divisor, truncated toward zero, plus bias, held to 0..255; a divisor of 0
// counts as 1. Pixels whose mask byte is 0 take the source's B, G, R; alpha is never written.
// progress, when given, hears one step per row on rectangles of more than 160000 pixels.
bool convolveSquare(PM::Effect* progress, int n, const int32_t* kernel, int32_t divisor, int32_t bias,
                    const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask);
