// GColor, the system's colour value with 16-bit channels, its packed 32-bit forms, HSB and blends.
#pragma once
#include <cstdint>

// Red, green, blue and alpha as unsigned 16-bit channels. An 8-bit value v is stored as v * 256;
// the packed 8-bit forms take each channel's high byte.
class GColor {
public:
    // Black, fully transparent.
    GColor() = default;
    // From 0xAABBGGRR (a Windows colour reference with alpha in the top byte).
    explicit GColor(uint32_t abgr) { setABGR(abgr); }
    // Four 8-bit values.
    GColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : red(uint16_t(r << 8)), green(uint16_t(g << 8)), blue(uint16_t(b << 8)), alpha(uint16_t(a << 8)) {}
    GColor(const GColor&) = default;
    GColor& operator=(const GColor&) = default;
    GColor& assign(const GColor& other) { return *this = other; }
    virtual ~GColor() = default;

    // 0x00BBGGRR
    virtual uint32_t toColorRef() const;
    // 0xAABBGGRR
    virtual uint32_t toABGR() const;
    // 0x00RRGGBB
    uint32_t toRGB() const;
    // 0xAARRGGBB
    uint32_t toARGB() const;

    void setARGB(uint32_t argb);
    void setABGR(uint32_t abgr);
    void setRGBA16(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        red = r;
        green = g;
        blue = b;
        alpha = a;
    }

    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t alpha = 0;
};

// Hue, saturation and brightness of a colour, each 0..1; hue in turns (red 0, green 1/3,
// blue 2/3). Channels are divided by 65536, so an 8-bit 255 gives 0.99609375, not 1.
struct HSB {
    explicit HSB(const GColor& color);

    double hue = 0.0;
    double saturation = 0.0;
    double brightness = 0.0;
};

// The colour at position in the integer range (range[0] minimum, range[1] maximum) between first
// and second, per red, green and blue channel: first + (second - first) * (position - minimum) /
// span, truncated toward zero and kept to 16 bits; positions outside the range extrapolate.
// Alpha is opaque. An empty span gives the default colour (all channels 0).
GColor interpolateColor(const GColor& first, const GColor& second, const int range[2], int position);
