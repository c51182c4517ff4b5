// Tests of the blend modes: each mode on a pair of pixels, the weights of transparency and alpha,
// the combined alpha, and the masked mix of whole maps.
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t rgb(int r, int g, int b, int a = 255)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

} // namespace

TEST(BlendModes, EachModeOnAPairOfOpaquePixels)
{
    // With an opaque overlay and transparency 0 the result is the mode's colour exactly.
    const uint32_t A = rgb(200, 10, 10), B = rgb(100, 10, 10);
    const struct {
        int mode;
        uint32_t colour;
    } rows[] = {
        {0, rgb(100, 10, 10, 0)},  {1, rgb(255, 20, 20, 0)},  {2, rgb(100, 0, 0, 0)},   {3, rgb(78, 0, 0, 0)},
        {4, rgb(2, 1, 1, 0)},      {5, rgb(100, 0, 0, 0)},    {6, rgb(200, 10, 10, 0)}, {7, rgb(100, 10, 10, 0)},
        {12, rgb(155, 245, 245, 0)}, {13, rgb(64, 10, 10, 0)}, {14, rgb(236, 10, 10, 0)}, {15, rgb(172, 0, 0, 0)},
        {16, rgb(100, 10, 10, 0)}, {17, rgb(200, 10, 10, 0)}, {18, rgb(200, 10, 10, 0)},
        // Unknown codes act as Normal.
        {19, rgb(100, 10, 10, 0)}, {-1, rgb(100, 10, 10, 0)}, {255, rgb(100, 10, 10, 0)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(blendPixel(A, B, row.mode, 0), row.colour) << "mode " << row.mode;
    EXPECT_EQ(blendPixel(rgb(9, 9, 9), rgb(0, 128, 255), BlendInvert, 0), rgb(255, 127, 0, 0));
    EXPECT_EQ(blendPixel(rgb(200, 50, 7), rgb(3, 4, 5), BlendDivision, 0), rgb(66, 12, 1, 0));
}

TEST(BlendModes, HsvModesCombineHueSaturationAndValue)
{
    // Worked in single precision: A = (200, 60, 20) is hue 13.33, saturation 0.9, value 0.7843;
    // B = (30, 90, 220) is hue 221.05, saturation 0.8636, value 0.8627. Channels are truncated,
    // so 19.99999 gives 19.
    const uint32_t A = rgb(200, 60, 20), B = rgb(30, 90, 220);
    EXPECT_EQ(blendPixel(A, B, BlendColor, 0), rgb(27, 81, 200, 0));
    EXPECT_EQ(blendPixel(A, B, BlendColorShade, 0), rgb(19, 76, 200, 0));
    EXPECT_EQ(blendPixel(A, B, BlendSaturation, 0), rgb(200, 65, 27, 0));
    EXPECT_EQ(blendPixel(A, B, BlendBrightness, 0), rgb(220, 65, 21, 0));
}

TEST(BlendModes, TransparencyAndOverlayAlphaWeighTheResult)
{
    const uint32_t A = rgb(200, 10, 255), B = rgb(100, 10, 0);
    EXPECT_EQ(blendPixel(A, B, 0, 100), rgb(200, 10, 255, 0));
    // T = 128, k = 127, H = 128: (128 x (200 - 100) + 100 x 256) >> 8 = 150.
    EXPECT_EQ(blendPixel(A, B, 0, 50), rgb(150, 10, 127, 0));
    // Alpha 128 counts as 129: k = 128, H = 127: red (127 x 100 + 25600) >> 8 = 149,
    // blue (127 x 255 + 0) >> 8 = 126.
    EXPECT_EQ(blendPixel(A, (B & 0x00FFFFFF) | 0x80000000, 0, 0), rgb(149, 10, 126, 0));
    // Alpha 0 keeps (255 x A + R) >> 8: a white base under a black result gives 254.
    EXPECT_EQ(blendPixel(rgb(255, 255, 255), rgb(0, 0, 0, 0), 0, 0), rgb(254, 254, 254, 0));
}

TEST(BlendModes, CombinedAlpha)
{
    EXPECT_EQ(blendPixelWithAlpha(rgb(1, 2, 3, 0), rgb(4, 5, 6, 0), 0, 0) >> 24, 1u);
    EXPECT_EQ(blendPixelWithAlpha(rgb(1, 2, 3, 255), rgb(4, 5, 6, 0), 0, 0) >> 24, 255u);
    // (65535 - 155 x 205) >> 8 = 131.
    EXPECT_EQ(blendPixelWithAlpha(rgb(1, 2, 3, 100), rgb(4, 5, 6, 50), 0, 0) >> 24, 131u);
    EXPECT_EQ(blendPixelWithAlpha(rgb(200, 10, 10), rgb(100, 10, 10), BlendAddition, 0), rgb(255, 20, 20));
}

TEST(BlendModes, DrawBlendedClipsToTheTarget)
{
    const uint32_t base[] = {rgb(10, 10, 10), rgb(20, 20, 20), rgb(30, 30, 30), rgb(40, 40, 40)};
    PixMapARGB32 map(base, 2, 2);
    const uint32_t over[] = {rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3), rgb(4, 4, 4)};
    PixMapARGB32 source(over, 2, 2);
    map.drawBlended(source, GPoint(-1, 1), 0, BlendAddition);
    EXPECT_EQ(map.data()[0], rgb(10, 10, 10));
    EXPECT_EQ(map.data()[1], rgb(20, 20, 20));
    EXPECT_EQ(map.data()[2], rgb(32, 32, 32));
    EXPECT_EQ(map.data()[3], rgb(40, 40, 40));
}

TEST(BlendModes, MixMapsUnderAMask)
{
    const uint32_t basePixels[] = {rgb(200, 10, 10, 90), rgb(200, 10, 10, 90), rgb(200, 10, 10, 90),
                                   rgb(200, 200, 10, 90)};
    const uint32_t overPixels[] = {rgb(100, 10, 10, 40), rgb(100, 10, 10, 40), rgb(100, 10, 10, 40),
                                   rgb(10, 200, 10, 40)};
    PixMapARGB32 base(basePixels, 4, 1), overlay(overPixels, 4, 1), out(GSize(4, 1));
    out.fill(0u);
    PixChannel mask(GSize(4, 1));
    const uint8_t maskBytes[] = {0, 255, 128, 255};
    std::memcpy(mask.data(), maskBytes, 4);
    out.mixMaps(base, overlay, &mask, 0, BlendNormal, 0, 0, 4, 1);
    EXPECT_EQ(out.data()[0], basePixels[0]);
    EXPECT_EQ(out.data()[1], rgb(100, 10, 10, 40));
    // Mask 128: x = (127 << 8) / 255 = 127, 100 + ((200 - 100) x 127 >> 8) = 149; alpha stays.
    EXPECT_EQ(out.data()[2], rgb(149, 10, 10, 40));

    // Equal max() in If brighter: the map mix keeps the base, the pixel blend the overlay.
    out.mixMaps(base, overlay, nullptr, 0, BlendIfBrighter, 3, 0, 99, 1);
    EXPECT_EQ(out.data()[3], rgb(200, 200, 10, 40));
    EXPECT_EQ(blendPixel(rgb(200, 200, 10), rgb(10, 200, 10), BlendIfBrighter, 0), rgb(10, 200, 10, 0));
    EXPECT_EQ(blendPixel(rgb(200, 200, 10), rgb(10, 200, 10), BlendIfDarker, 0), rgb(10, 200, 10, 0));

    // Transparency 100 copies the base; a rectangle outside the map writes nothing.
    out.mixMaps(base, overlay, nullptr, 100, BlendDifference, -5, -5, 10, 10);
    EXPECT_EQ(std::memcmp(out.data(), basePixels, sizeof basePixels), 0);
    out.fill(0u);
    out.mixMaps(base, overlay, nullptr, 0, BlendNormal, 4, 0, 8, 1);
    out.mixMaps(base, overlay, nullptr, 0, BlendNormal, 0, 0, 4, -1);
    EXPECT_EQ(out.data()[0], 0u);
    // Transparency 50 weighs the result against the base per byte: T = 128,
    // red (100 x 128 + 200 x 128) >> 8 = 150, alpha (40 x 128 + 90 x 128) >> 8 = 65.
    out.mixMaps(base, overlay, nullptr, 50, BlendNormal, 1, 0, 2, 1);
    EXPECT_EQ(out.data()[1], rgb(150, 10, 10, 65));
    EXPECT_EQ(out.data()[0], 0u);
    // The mix may write over its own base.
    base.mixMaps(base, overlay, nullptr, 0, BlendNormal, 0, 0, 1, 1);
    EXPECT_EQ(base.data()[0], overPixels[0]);
}

// Normal and the modes that work byte by byte take a path of their own without a mask; a mask of
// 255 everywhere limits nothing and goes through the per-pixel tables, so both must give the same
// bytes: in place over the overlay or the base, into a third map, at every weight, over odd widths
// and offset rectangles.
TEST(BlendModes, NormalWithoutAMaskMatchesTheFullMask)
{
    constexpr int W = 37, H = 5;
    PixMapARGB32 base(GSize(W, H)), overlay(GSize(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            base.row(y)[x] = uint32_t((x * 37 + y * 11) * 2654435761u);
            overlay.row(y)[x] = uint32_t((x * 13 + y * 7 + 5) * 2246822519u);
        }
    PixChannel full(GSize(W, H));
    std::memset(full.data(), 255, size_t(W) * H);
    struct Area {
        int left, top, right, bottom;
    } areas[] = {{0, 0, W, H}, {3, 1, 34, 4}, {5, 2, 6, 3}, {-4, -1, W + 9, 2}};
    enum Target { IntoThird, OverOverlay, OverBase };
    for (const int transparency : {0, 1, 37, 50, 99, 100, -20, 140})
        for (const int mode : {int(BlendNormal), 77, int(BlendAddition), int(BlendSubtraction), int(BlendDifference),
                               int(BlendInvert), int(BlendLogicalAnd), int(BlendLogicalOr), int(BlendLogicalExor),
                               int(BlendRed), int(BlendGreen), int(BlendBlue), int(BlendMultiplication)})
            for (const Area& r : areas)
                for (const Target target : {IntoThird, OverOverlay, OverBase}) {
                    SCOPED_TRACE(::testing::Message() << "transparency " << transparency << " mode " << mode
                                                      << " left " << r.left << " target " << int(target));
                    PixMapARGB32 plainBase(base), plainOverlay(overlay), fastBase(base), fastOverlay(overlay);
                    PixMapARGB32 plainOut(GSize(W, H)), fastOut(GSize(W, H));
                    plainOut.fill(0x12345678u);
                    fastOut.fill(0x12345678u);
                    auto pick = [&](PixMapARGB32& out, PixMapARGB32& b, PixMapARGB32& o) -> PixMapARGB32& {
                        return target == IntoThird ? out : target == OverOverlay ? o : b;
                    };
                    PixMapARGB32& plain = pick(plainOut, plainBase, plainOverlay);
                    PixMapARGB32& fast = pick(fastOut, fastBase, fastOverlay);
                    plain.mixMaps(plainBase, plainOverlay, &full, transparency, mode, r.left, r.top, r.right, r.bottom);
                    fast.mixMaps(fastBase, fastOverlay, nullptr, transparency, mode, r.left, r.top, r.right, r.bottom);
                    EXPECT_EQ(std::memcmp(plain.data(), fast.data(), size_t(W) * H * 4), 0);
                }
}
