// Colour values: packed forms, HSB and linear blends.
#include <gtest/gtest.h>

#include "libs/GCL/GColor.h"
#include "libs/GCL/ColorVCL.h"

TEST(GColor, PackedForms) {
    const GColor fromRef(0x80FF0000u); // alpha 128, blue 255, green 0, red 0
    EXPECT_EQ(fromRef.blue, 0xFF00);
    EXPECT_EQ(fromRef.alpha, 0x8000);
    EXPECT_EQ(fromRef.toColorRef(), 0x00FF0000u);
    EXPECT_EQ(fromRef.toRGB(), 0x000000FFu);
    EXPECT_EQ(fromRef.toABGR(), 0x80FF0000u);
    EXPECT_EQ(fromRef.toARGB(), 0x800000FFu);

    const GColor c(1, 2, 3, 4);
    EXPECT_EQ(c.toARGB(), 0x04010203u);
    EXPECT_EQ(c.toABGR(), 0x04030201u);
    EXPECT_EQ(c.toColorRef(), 0x00030201u);
    EXPECT_EQ(c.toRGB(), 0x00010203u);

    GColor s;
    EXPECT_EQ(s.toARGB(), 0u); // black, transparent
    s.setARGB(0x11223344u);
    EXPECT_EQ(s.alpha, 17 * 256);
    EXPECT_EQ(s.red, 34 * 256);
    EXPECT_EQ(s.green, 51 * 256);
    EXPECT_EQ(s.blue, 68 * 256);

    // The low bytes of 16-bit channels do not show in the 8-bit forms.
    s.setRGBA16(0x12FF, 0x3401, 0x5680, 0x78FF);
    EXPECT_EQ(s.toARGB(), 0x78123456u);

    GColor copy;
    copy.assign(s);
    EXPECT_EQ(copy.toARGB(), 0x78123456u);
    EXPECT_EQ(copy.red, 0x12FF);
}

TEST(GColor, Hsb) {
    struct Case {
        GColor color;
        double hue, saturation, brightness;
    };
    const double full = 255.0 * 256 / 65536; // 0.99609375
    const Case cases[] = {
        {GColor(255, 0, 0, 255), 0.0, 1.0, full},
        {GColor(0, 255, 0, 255), 1.0 / 3, 1.0, full},
        {GColor(0, 0, 255, 255), 2.0 / 3, 1.0, full},
        {GColor(128, 128, 128, 255), 0.0, 0.0, 0.5},
        {GColor(255, 0, 255, 255), 5.0 / 6, 1.0, full},
        {GColor(0, 0, 0, 0), 0.0, 0.0, 0.0},
        // Red and green tie at the maximum: red wins, hue (g - b) / 6 delta = 1/6.
        {GColor(255, 255, 0, 255), 1.0 / 6, 1.0, full},
        // Green and blue tie: green wins, (b - r) / 6 delta + 1/3 = 1/2.
        {GColor(0, 255, 255, 255), 0.5, 1.0, full},
        // Red 200, green 100, blue 50: delta 150, hue 50 / 900, saturation 0.75.
        {GColor(200, 100, 50, 255), 50.0 / 900, 0.75, 200.0 / 256},
    };
    for (const Case& c : cases) {
        const HSB h(c.color);
        SCOPED_TRACE(testing::Message() << std::hex << c.color.toRGB());
        EXPECT_NEAR(h.hue, c.hue, 1e-12);
        EXPECT_NEAR(h.saturation, c.saturation, 1e-12);
        EXPECT_NEAR(h.brightness, c.brightness, 1e-12);
    }
}

TEST(GColor, Interpolate) {
    const GColor black(0, 0, 0, 0);
    const GColor white(255, 255, 255, 0);
    const int tenSteps[2] = {0, 10};
    const GColor mid = interpolateColor(black, white, tenSteps, 5);
    EXPECT_EQ(mid.red, 0x7F80);
    EXPECT_EQ(mid.green, 0x7F80);
    EXPECT_EQ(mid.blue, 0x7F80);
    EXPECT_EQ(mid.alpha, 0xFFFF);

    const int empty[2] = {3, 3};
    const GColor none = interpolateColor(black, white, empty, 3);
    EXPECT_EQ(none.toARGB(), 0u);
    EXPECT_EQ(none.alpha, 0);

    // Extrapolated twice as far: 2 * 0xFF00 cut to 16 bits.
    const GColor far = interpolateColor(black, white, tenSteps, 20);
    EXPECT_EQ(far.red, 0xFE00);

    // Falling channels truncate toward zero: 0xFF00 - 0xFF00 * 1 / 3 = 0xAA00.
    const int three[2] = {4, 7};
    const GColor down = interpolateColor(GColor(255, 0, 10, 9), GColor(0, 255, 10, 9), three, 5);
    EXPECT_EQ(down.red, 0xAA00);
    EXPECT_EQ(down.green, 0x5500);
    EXPECT_EQ(down.blue, 0x0A00);

    // A far position does not overflow: 0 + 0xFF00 * 1e9 / 1 wraps to 16 bits as a whole.
    const int unit[2] = {0, 1};
    const GColor huge = interpolateColor(black, white, unit, 1000000000);
    EXPECT_EQ(huge.red, static_cast<uint16_t>(0xFF00LL * 1000000000LL));
}

TEST(ColorVCL, BlendTruncatesPerChannelAndEmptyRangeIsBlack)
{
    const ColorVCL top(168, 172, 189, 255), bottom(245, 245, 245, 255);
    const int range[2] = {2, 18};
    ColorVCL out;
    // Row 2 is the top colour; row 10 halfway on the 16-bit values, truncated.
    EXPECT_EQ(ColorVCL::blend(out, top, bottom, range, 2).toTColor(), 0xBDACA8);
    const ColorVCL mid = ColorVCL::blend(out, top, bottom, range, 10);
    EXPECT_EQ(mid.red, (168 * 256 + (245 - 168) * 256 * 8 / 16));
    EXPECT_EQ(out.red, mid.red);
    const int empty[2] = {5, 5};
    EXPECT_EQ(ColorVCL::blend(out, top, bottom, empty, 5).toTColor(), 0);
    // The alpha byte never reaches the VCL colour.
    EXPECT_EQ(ColorVCL(GColor(1, 2, 3, 200)).toTColor(), 0x030201);
}
