// Conversions between red-green-blue, hue-saturation-value and packed colour words.
#include "model/pixels/ColorConversion.h"

// Value is the largest channel and saturation its spread over it; hue comes out in degrees, and a
// grey (saturation 0) gets hue 0. Example: (1, 0.5, 0) gives delta 1, saturation 1, hue 0.5 x 60 =
// 30.
void rgbToHsv(float r, float g, float b, float& hue, float& saturation, float& value)
{
    float max = r > g ? r : g;
    max = max > b ? max : b;
    float min = r < g ? r : g;
    min = min < b ? min : b;
    const float delta = max - min;
    value = max;
    saturation = max != 0.0f ? delta / max : 0.0f;
    if (saturation == 0.0f) {
        hue = 0.0f;
        return;
    }
    // On ties, red is tested before green, so (1, 1, 0) takes the red branch and gets hue 60.
    if (r == max)
        hue = (g - b) * 60.0f / delta;
    else if (g == max)
        hue = (b - r) * 60.0f / delta + 120.0f;
    else
        hue = (r - g) * 60.0f / delta + 240.0f;
    // Only the red branch can go negative: (1, 0, 0.5) gives -30, moved to 330.
    if (hue < 0.0f)
        hue += 360.0f;
    if (hue > 360.0f)
        hue -= 360.0f;
}

void hsvToRgb(float hue, float saturation, float value, float& r, float& g, float& b)
{
    if (saturation == 0.0f) {
        r = g = b = value;
        return;
    }
    // 360 is folded to 0 so the sector i stays within 0..5.
    if (hue == 360.0f)
        hue = 0.0f;
    const float h = hue == 0.0f ? 0.0f : hue / 60.0f;
    const int i = int(h);
    const float f = h - float(i);
    const float p = (1.0f - saturation) * value;
    const float q = (1.0f - saturation * f) * value;
    const float t = (1.0f - (1.0f - f) * saturation) * value;
    switch (i) {
    case 0: r = value; g = t; b = p; break;
    case 1: r = q; g = value; b = p; break;
    case 2: r = p; g = value; b = t; break;
    case 3: r = p; g = q; b = value; break;
    case 4: r = t; g = p; b = value; break;
    default: r = value; g = p; b = q; break;
    }
}

// The hue is scaled by 255, so 91800 = 360 x 255 is one full turn. After dividing by 60, x lies in
// 0..1529, giving sector 0..5 and fraction f 0..254. Example: hue 90 gives 22950, then x 382,
// sector 1, f 127.
uint32_t hsvToRgbPacked(float hue, float saturation, float value)
{
    // Truncates rather than rounds, unlike packRgb.
    const int v = int(value * 255.0f);
    const int s = int(saturation * 255.0f);
    const int h = int(hue * 255.0f);
    auto pack = [](int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; };
    if (s == 0)
        return pack(v, v, v);
    int x = h % 91800;
    if (x < 0)
        x += 91800;
    x /= 60;
    const int sector = x / 255;
    const int f = x % 255;
    const int p = (255 - s) * v / 255;
    const int q = v * (255 - s * f / 255) / 255;
    const int t = v * (255 - s * (255 - f) / 255) / 255;
    switch (sector) {
    case 0: return pack(v, t, p);
    case 1: return pack(q, v, p);
    case 2: return pack(p, v, t);
    case 3: return pack(p, q, v);
    case 4: return pack(t, p, v);
    default: return pack(v, p, q);
    }
}

uint32_t packRgb(float r, float g, float b)
{
    // Rounds to the nearest step and keeps the low byte; red goes in bits 0..7 and blue in bits
    // 16..23.
    auto byte = [](float c) { return uint32_t(int(c * 255.0f + 0.5f)) & 0xFF; };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// Reads the layout packRgb writes; the top byte is ignored.
void unpackRgb(uint32_t word, float& r, float& g, float& b)
{
    r = float(word & 0xFF) / 255.0f;
    g = float((word >> 8) & 0xFF) / 255.0f;
    b = float((word >> 16) & 0xFF) / 255.0f;
}
