// The separable resampler: nearest, linear or cubic enlarging and exact area-average reduction.
#pragma once

#include <cstdint>

class GProgressListener;

// Interpolation types for enlarging; reductions always average areas.
enum ResampleType : int { ResampleNearest = 0, ResampleLinear = 1, ResampleCubic = 2 };

// One row of sourceLength pixels of channels interleaved bytes into targetLength x channels floats.
// An unknown type leaves out untouched when enlarging.
void resampleRow(const uint8_t* sourceRow, float* out, int targetLength, int sourceLength, int channels, int type);

// Packed rows of channels bytes a pixel, no padding. listener may be null; it gets begin, a step
// per target row and always end. False when a work buffer cannot be had or a size is not positive.
[[nodiscard]] bool resample(const uint8_t* source, uint8_t* target, int targetWidth, int targetHeight,
                            int sourceWidth, int sourceHeight, int channels, int type,
                            GProgressListener* listener);
