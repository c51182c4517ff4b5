// The nineteen blend modes and the pixel and row routines that composite with them.
#pragma once

#include <cstdint>

// Mode codes 0..18, stored with layers and effect mixes; any other code acts as Normal (0).
enum BlendMode : int {
    BlendNormal = 0, BlendAddition, BlendSubtraction, BlendMultiplication, BlendDivision, BlendDifference,
    BlendIfBrighter, BlendIfDarker, BlendColor, BlendColorShade, BlendSaturation, BlendBrightness,
    BlendInvert, BlendLogicalAnd, BlendLogicalOr, BlendLogicalExor, BlendRed, BlendGreen, BlendBlue,
    BlendModeCount
};

// Pixels are 0xAARRGGBB words. transparency is a percentage: 0 shows the blend fully, 100 leaves
// the base. The overlay's alpha weighs the blend in.

// The blended colour as 0x00RRGGBB (alpha byte 0).
uint32_t blendPixel(uint32_t base, uint32_t overlay, int mode, int transparency);
// The same colour with the combined alpha of both pixels.
uint32_t blendPixelWithAlpha(uint32_t base, uint32_t overlay, int mode, int transparency);

// Blends a row of overlay pixels onto a row of the target in place (blendPixelWithAlpha each).
void blendRowWithAlpha(uint32_t* target, const uint32_t* overlay, int count, int mode, int transparency);

// Whether mixRows without a mask writes the overlay's pixels unchanged: Normal (or a code acting as
// it) at a transparency that leaves nothing of the base.
bool mixGivesOverlay(int transparency, int mode);

// Mixes rows of two maps into a third: for each pixel the mode's result over the base, moved back
// toward the base where the mask is below 255, then weighed with the base by the transparency.
// mask may be null (255 everywhere). All four may share no memory except out == base or
// out == overlay. Allocates nothing and keeps no state: safe on a render thread.
void mixRows(uint32_t* out, int outStride, const uint32_t* base, int baseStride, const uint32_t* overlay,
             int overlayStride, const uint8_t* mask, int maskStride, int width, int height, int transparency,
             int mode);
