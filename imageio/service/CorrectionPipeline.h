// The pixel corrections of a processing sidecar, as plain functions over a 24-bit working bitmap.
#pragma once

#include <array>
#include <cstdint>

class Bitmap24;

namespace Correction {

// A 256-entry byte lookup table.
using Table = std::array<uint8_t, 256>;

Table identityTable();

// Maps every byte of every pixel through one table.
void applyCommon(Bitmap24 &bitmap, const Table &table);
// Maps blue, green and red each through their own table.
void applyChannels(Bitmap24 &bitmap, const Table &blue, const Table &green, const Table &red);

// Red-eye removal inside {left, top, right, bottom} (picture coordinates, right and bottom
// exclusive). A rectangle outside the bitmap or of zero radius changes nothing.
void removeRedEye(Bitmap24 &bitmap, int left, int top, int right, int bottom);

// (v, v, v) with v = (29 B + 150 G + 77 R) >> 8.
void toGreyscale(Bitmap24 &bitmap);

// The sepia gradient: 768 entries of (blue, green, red), from nearly white to dark brown.
const uint8_t *sepiaGradient();
// Every pixel takes the gradient entry 767 - (87 B + 450 G + 231 R) / 256.
void toSepia(Bitmap24 &bitmap);

// The levels table of an input range: 0 below min, a linear ramp up to max, 255 from max on.
// The identity when min >= max.
Table levelsTable(int min, int max);

// White-balance tables for the colour that is to become neutral (blue in bits 16-23, green 8-15,
// red 0-7).
void whiteBalanceTables(uint32_t target, Table &blue, Table &green, Table &red);

// Blur (p <= 0) or sharpen (p > 0) by a square kernel whose size and weights follow from p.
void blurSharpen(Bitmap24 &bitmap, int p);

// Tone tables of the 16-bit signed steps of a sidecar (v / 32768 is the scale).
Table gammaTable(int v);
Table contrastTable(int v);
Table brightnessTable(int v);

// The amounts of red, green and blue that the colour correction gives to the gamma quadratic, for
// the strength and the hue angle (in 1/21845 of a colour sector: 0 red, 21845 blue, -21845 green).
struct ColourAmounts {
    int red = 0;
    int green = 0;
    int blue = 0;
};
ColourAmounts colourCorrectionAmounts(int strength, int angle);

} // namespace Correction
