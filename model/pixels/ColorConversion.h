// Conversions between red-green-blue, hue-saturation-value and packed colour words.
#pragma once

#include <cstdint>

// Float colours are in 0..1; hue is in degrees 0..360. Packed words are 0x00BBGGRR (red in the
// low byte). Single precision throughout, so that blended pixels come out the same everywhere.

void rgbToHsv(float r, float g, float b, float& hue, float& saturation, float& value);
// Hues outside 0..360 are not supported (they give some colour of the right value, never a fault).
void hsvToRgb(float hue, float saturation, float value, float& r, float& g, float& b);
// The same in integer arithmetic: 0x00BBGGRR.
uint32_t hsvToRgbPacked(float hue, float saturation, float value);
// Each channel truncation of (channel x 255 + 0.5), packed 0x00BBGGRR.
uint32_t packRgb(float r, float g, float b);
// Each byte / 255.
void unpackRgb(uint32_t word, float& r, float& g, float& b);
