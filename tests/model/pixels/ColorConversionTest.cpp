// Tests of the colour conversions and the octree palette reducer.
#include "model/pixels/ColorConversion.h"
#include "model/pixels/ColorQuantizer.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

TEST(ColorConversion, RgbToHsvAndBack)
{
    const struct {
        float r, g, b, h, s, v;
    } rows[] = {
        {1, 0, 0, 0, 1, 1}, {0, 0, 1, 240, 1, 1}, {1, 0, 1, 300, 1, 1}, {0, 1, 0, 120, 1, 1},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, {0, 0, 0, 0, 0, 0}, {1, 0.5f, 0, 30, 1, 1},
    };
    for (const auto& row : rows) {
        float h, s, v;
        rgbToHsv(row.r, row.g, row.b, h, s, v);
        EXPECT_FLOAT_EQ(h, row.h) << row.r << " " << row.g << " " << row.b;
        EXPECT_FLOAT_EQ(s, row.s);
        EXPECT_FLOAT_EQ(v, row.v);
    }
    float r, g, b;
    hsvToRgb(360, 1, 1, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1.0f, 0.0f, 0.0f));
    hsvToRgb(120, 0.5f, 1, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.5f, 1.0f, 0.5f));

    // Every 8-bit colour on a coarse grid survives the round trip.
    for (int ri = 0; ri < 256; ri += 15)
        for (int gi = 0; gi < 256; gi += 17)
            for (int bi = 0; bi < 256; bi += 51) {
                float h, s, v;
                rgbToHsv(ri / 255.0f, gi / 255.0f, bi / 255.0f, h, s, v);
                hsvToRgb(h, s, v, r, g, b);
                ASSERT_NEAR(r * 255, ri, 1e-3) << ri << " " << gi << " " << bi;
                ASSERT_NEAR(g * 255, gi, 1e-3);
                ASSERT_NEAR(b * 255, bi, 1e-3);
            }
}

TEST(ColorConversion, PackedForms)
{
    EXPECT_EQ(packRgb(1, 0.5f, 0), 0x000080FFu);
    float r, g, b;
    unpackRgb(0x0000FF00, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.0f, 1.0f, 0.0f));
    // H = 120 x 255 = 30600, x = 510: sector 2, f 0: (p, V, t) = (0, 255, 0).
    EXPECT_EQ(hsvToRgbPacked(120, 1, 1), 0x0000FF00u);
    EXPECT_EQ(hsvToRgbPacked(0, 0, 0.5f), 0x007F7F7Fu);
    // Sector 0 with f = 0: (V, t, p); hue 0 saturation 1 is pure red in the low byte.
    EXPECT_EQ(hsvToRgbPacked(0, 1, 1), 0x000000FFu);
    EXPECT_EQ(hsvToRgbPacked(240, 1, 1), 0x00FF0000u);
}

namespace {

// A bottom-up 24-bit bitmap in memory: header, rows padded to 4 bytes, blue green red.
std::vector<uint8_t> dib24(int width, int height, const std::vector<uint32_t>& rgbPixels)
{
    const int rowBytes = (24 * width + 31) / 32 * 4;
    std::vector<uint8_t> dib(40 + size_t(rowBytes) * size_t(height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = rgbPixels[size_t(y) * size_t(width) + size_t(x)];
            uint8_t* at = dib.data() + 40 + size_t(y) * size_t(rowBytes) + size_t(x) * 3;
            at[0] = uint8_t(p);
            at[1] = uint8_t(p >> 8);
            at[2] = uint8_t(p >> 16);
        }
    return dib;
}

std::set<uint32_t> paletteColours(const ColorQuantizer& q, unsigned entries)
{
    std::vector<uint8_t> palette(entries * 4, 0);
    q.setColorTable(palette.data());
    std::set<uint32_t> colours;
    for (unsigned i = 0; i < q.colorCount(); ++i)
        colours.insert(uint32_t(palette[i * 4 + 2]) << 16 | uint32_t(palette[i * 4 + 1]) << 8 | palette[i * 4]);
    return colours;
}

} // namespace

TEST(ColorQuantizer, FewColoursAreKeptExactly)
{
    const std::vector<uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFF0000, 0x00FF00, 0x654321};
    auto dib = dib24(7, 1, pixels);
    ColorQuantizer q(256, 8);
    ASSERT_TRUE(q.processImage(dib.data()));
    EXPECT_EQ(q.leafCount(), 5u);
    EXPECT_EQ(paletteColours(q, 256), (std::set<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x654321}));
}

TEST(ColorQuantizer, ManyColoursReduceToTheRequestedCount)
{
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 1000; ++i)
        pixels.push_back(uint32_t((i * 37) % 256) << 16 | uint32_t((i * 91) % 256) << 8 | uint32_t(i % 256));
    auto dib = dib24(40, 25, pixels);
    ColorQuantizer q(8, 8);
    ASSERT_TRUE(q.processImage(dib.data()));
    // Built with up to 16 leaves, then averaged into 8 entries.
    EXPECT_LE(q.leafCount(), 16u);
    EXPECT_GT(q.leafCount(), 8u);
    EXPECT_EQ(q.colorCount(), 8u);
    std::vector<uint8_t> palette(8 * 4 + 4, 0xEE);
    q.setColorTable(palette.data());
    EXPECT_EQ(palette[32], 0xEE); // nothing past the requested entries

    ColorQuantizer wide(64, 8);
    ASSERT_TRUE(wide.processImage(dib.data()));
    EXPECT_LE(wide.leafCount(), 64u);
    EXPECT_EQ(wide.colorCount(), wide.leafCount());
}

TEST(ColorQuantizer, FourColoursAverageTheirHalvesByPixelCount)
{
    // 16 is the least number of leaves while building, so 4 colours stay leaves; two entries
    // average them in order of the tree: children of black-ish first. Weighted by counts:
    // (0 x 3 + 10 x 1) / 4 = 2 for the first pair.
    const std::vector<uint32_t> pixels = {0x000000, 0x000000, 0x000000, 0x0A0A0A, 0xF0F0F0, 0xFFFFFF};
    auto dib = dib24(6, 1, pixels);
    ColorQuantizer q(2, 8);
    ASSERT_TRUE(q.processImage(dib.data()));
    EXPECT_EQ(q.leafCount(), 4u);
    uint8_t palette[8] = {};
    q.setColorTable(palette);
    EXPECT_EQ(palette[0], 2);
    EXPECT_EQ(palette[2], 2);
    // (240 + 255) / 2 = 247.
    EXPECT_EQ(palette[4], 247);
    EXPECT_EQ(palette[6], 247);
}

TEST(ColorQuantizer, TrueColourBitmapsSkipTheirColourTable)
{
    // A 24-bit bitmap may carry a colour table (colours-used 2 here); its pixels start behind it.
    std::vector<uint8_t> dib(40 + 8 + 8, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 24;
    dib[32] = 2;
    const uint8_t table[] = {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0};
    std::copy(table, table + 8, dib.begin() + 40);
    const uint8_t pixels[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}; // red, then green (blue green red)
    std::copy(pixels, pixels + 6, dib.begin() + 48);
    ColorQuantizer q(256, 8);
    ASSERT_TRUE(q.processImage(dib.data()));
    EXPECT_EQ(paletteColours(q, 256), (std::set<uint32_t>{0xFF0000, 0x00FF00}));
}

TEST(ColorQuantizer, PalettedBitmapsAndUnsupportedDepths)
{
    // A 4-bit bitmap with a two-entry palette used by index (colours-used 2).
    std::vector<uint8_t> dib(40 + 8 + 4, 0);
    dib[0] = 40;
    dib[4] = 3;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 4;
    dib[32] = 2;
    const uint8_t palette[] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    std::copy(palette, palette + 8, dib.begin() + 40);
    dib[48] = 0x01; // pixels 0 and 1
    dib[49] = 0x10; // pixel 2 (index 1), then padding
    ColorQuantizer q(256, 8);
    ASSERT_TRUE(q.processImage(dib.data()));
    EXPECT_EQ(paletteColours(q, 256), (std::set<uint32_t>{0x302010, 0x605040}));

    dib[14] = 32;
    EXPECT_FALSE(q.processImage(dib.data()));
    dib[14] = 16;
    EXPECT_FALSE(q.processImage(dib.data()));
}
