// Colour conversions, HSB and linear blends.
#include "libs/GCL/GColor.h"

namespace {

// Takes the high byte of a 16-bit channel, e.g. 0xABCD gives 0xAB.
uint32_t hi(uint16_t channel) { return channel >> 8; }
// Puts a byte into the high byte with a zero low byte, e.g. 0xAB gives 0xAB00. The mask drops the
// packed value's other bytes after the caller's shift.
uint16_t widen(uint32_t byte) { return static_cast<uint16_t>((byte & 0xFF) << 8); }

} // namespace

// For example, red 0xFF00, green 0x8000 and blue 0 give 0x000080FF.
uint32_t GColor::toColorRef() const { return hi(red) | (hi(green) << 8) | (hi(blue) << 16); }

uint32_t GColor::toABGR() const { return toColorRef() | (hi(alpha) << 24); }

uint32_t GColor::toRGB() const { return (hi(red) << 16) | (hi(green) << 8) | hi(blue); }

uint32_t GColor::toARGB() const { return toRGB() | (hi(alpha) << 24); }

void GColor::setARGB(uint32_t argb) {
    alpha = widen(argb >> 24);
    red = widen(argb >> 16);
    green = widen(argb >> 8);
    blue = widen(argb);
}

void GColor::setABGR(uint32_t abgr) {
    alpha = widen(abgr >> 24);
    blue = widen(abgr >> 16);
    green = widen(abgr >> 8);
    red = widen(abgr);
}

HSB::HSB(const GColor& color) {
    const double r = color.red / 65536.0;
    const double g = color.green / 65536.0;
    const double b = color.blue / 65536.0;
    double max = r, min = r;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    const double delta = max - min;
    brightness = max;
    // Black has max 0, so it gets saturation 0 and hue 0 instead of a division by zero.
    saturation = max != 0.0 ? delta / max : 0.0;
    if (saturation == 0.0) {
        hue = 0.0;
        return;
    }
    // Ties at the maximum go to red, then green.
    if (max == r)
        hue = (g - b) / (6 * delta);
    else if (max == g)
        hue = (b - r) / (6 * delta) + 1.0 / 3;
    else
        hue = (r - g) / (6 * delta) + 2.0 / 3;
    // A red maximum with blue above green gives a negative hue, which is wrapped into 0..1. For r
    // 0.5, g 0 and b 0.25: delta is 0.5 and hue is -1/12, which becomes 11/12.
    if (hue < 0)
        hue += 1;
    else if (hue >= 1)
        hue -= 1;
}

GColor interpolateColor(const GColor& first, const GColor& second, const int range[2], int position) {
    const int64_t span = int64_t(range[1]) - range[0];
    // A zero span would divide by zero below.
    if (span == 0)
        return GColor();
    // 64-bit products: far positions extrapolate (and wrap to 16 bits) without overflowing.
    const int64_t t = int64_t(position) - range[0];
    const auto blend = [&](uint16_t a, uint16_t b) {
        // For a 0 and b 0xFFFF with range {0, 10} and position 5, the result is 65535 * 5 / 10 =
        // 32767.
        return static_cast<uint16_t>(a + (int64_t(b) - a) * t / span);
    };
    GColor c;
    c.setRGBA16(blend(first.red, second.red), blend(first.green, second.green), blend(first.blue, second.blue), 0xFFFF);
    return c;
}
