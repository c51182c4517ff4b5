// The parameterless colour effects and Brightness/Contrast: exact pixels from hand calculation.
#include "effects/EffectSrv.h"
#include "effects/colour/FxBrightContrast.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace fxtest;

namespace {

// The effect applied to one pixel (alpha 0x5A, which must stay).
uint32_t applied(PM::Effect& fx, uint32_t pixel)
{
    // The destination starts as a copy of the source, and apply must report true. Pixels are
    // compared whole, alpha included.
    PixMapARGB32 src = filledMap(1, 1, pixel), dst(src);
    EXPECT_TRUE(fx.apply(GRect(0, 0, 1, 1), dst, src, nullptr));
    return dst.data()[0];
}

// A temporary service creates the effect, and the caller owns it through the unique_ptr. Preset -1
// is passed when no preset is given.
std::unique_ptr<PM::Effect> make(int id, int preset = -1)
{
    EffectSrv srv;
    return std::unique_ptr<PM::Effect>(srv.createEffect(id, preset));
}

} // namespace

TEST(ColourEffects, NegativeAndChannelExchangesRearrangeBytes)
{
    // The input bytes differ in every channel, so each rearrangement gives a distinct output. The
    // alpha 0x5A is expected unchanged in every row.
    const uint32_t in = argb(10, 20, 30, 0x5A);
    struct Row {
        int id;
        uint32_t out;
    } rows[] = {
        {0, argb(245, 235, 225, 0x5A)}, // 255 minus each
        {1, argb(30, 10, 20, 0x5A)},    // R,G,B <- B,R,G
        {2, argb(20, 30, 10, 0x5A)},    // R,G,B <- G,B,R
        {3, argb(10, 30, 20, 0x5A)},    // green <-> blue
        {4, argb(20, 10, 30, 0x5A)},    // red <-> green
        {5, argb(30, 20, 10, 0x5A)},    // red <-> blue
    };
    for (const Row& r : rows) {
        auto fx = make(r.id);
        EXPECT_EQ(applied(*fx, in), r.out) << r.id;
    }
}

TEST(ColourEffects, NegativeTwiceAndTheTwoRotationsGiveThePixelsBack)
{
    const PixMapARGB32 src = patternMap(9, 7);
    PixMapARGB32 map(src);
    const GRect all(0, 0, 9, 7);
    auto negative = make(0);
    // Map is passed as both source and destination, so each apply works in place. Negative twice
    // restores every byte because 255 - (255 - v) = v. Id 1 turns (10,20,30) into (30,10,20), and
    // id 2 turns that back into (10,20,30).
    negative->apply(all, map, map, nullptr);
    negative->apply(all, map, map, nullptr);
    EXPECT_EQ(pixels(map), pixels(src));
    make(1)->apply(all, map, map, nullptr);
    make(2)->apply(all, map, map, nullptr);
    EXPECT_EQ(pixels(map), pixels(src));
}

TEST(ColourEffects, RedEyesLoseTheirRedOnlyWhereRedLeads)
{
    auto fx = make(38);
    EXPECT_TRUE(fx->isBrushOnly());
    // Red is replaced only when it strictly leads, and then by the larger of green and blue. For
    // (200,150,100) red becomes 150, and for (200,90,170) it becomes 170.
    EXPECT_EQ(applied(*fx, argb(200, 150, 100)), argb(150, 150, 100));
    EXPECT_EQ(applied(*fx, argb(200, 90, 170)), argb(170, 90, 170));
    EXPECT_EQ(applied(*fx, argb(100, 150, 50)), argb(100, 150, 50));
    EXPECT_EQ(applied(*fx, argb(150, 150, 100)), argb(150, 150, 100)); // a tie is not red

    // Outside the mask the destination takes the source's red and keeps its other bytes.
    PixMapARGB32 src = filledMap(2, 1, argb(200, 10, 10)), dst = filledMap(2, 1, argb(1, 2, 3, 4));
    // Pixel 0 is unselected (mask 0) and pixel 1 is selected (mask 9). In the selected pixel, red
    // 200 leads green and blue of 10, so red becomes 10. The destination's green, blue and alpha
    // (2, 3, 4) stay in both pixels, so only the red byte is written.
    PixChannel mask(GSize(2, 1));
    mask.data()[0] = 0;
    mask.data()[1] = 9;
    fx->apply(GRect(0, 0, 2, 1), dst, src, &mask);
    EXPECT_EQ(dst.data()[0], argb(200, 2, 3, 4));
    EXPECT_EQ(dst.data()[1], argb(10, 2, 3, 4));
}

namespace {

std::unique_ptr<FxBrightContrast> brightContrast(int brightness, int contrast, float gamma)
{
    // The effect is built directly, with its three fields set, so no service or preset is
    // involved.
    auto fx = std::make_unique<FxBrightContrast>();
    fx->brightness = brightness;
    fx->contrast = contrast;
    fx->gamma = gamma;
    return fx;
}

// Every grey level 0..255 through the effect.
std::vector<int> greyRamp(FxBrightContrast& fx)
{
    PixMapARGB32 src(GSize(256, 1));
    for (uint32_t v = 0; v < 256; ++v)
        src.data()[v] = argb(v, v, v);
    PixMapARGB32 dst(src);
    fx.apply(GRect(0, 0, 256, 1), dst, src, nullptr);
    std::vector<int> out;
    for (int v = 0; v < 256; ++v) {
        const uint32_t p = dst.data()[v];
        // Each output must stay grey, with all three channels equal, before the blue byte is taken
        // as the level.
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        out.push_back(int(p & 0xFF));
    }
    return out;
}

} // namespace

TEST(BrightContrast, DefaultsAreTheIdentity)
{
    auto fx = brightContrast(0, 0, 1.0f);
    // Brightness 0, contrast 0 and gamma 1.0 are the identity, while a change of a single step in
    // any one of them is not.
    EXPECT_TRUE(fx->isIdentity());
    const std::vector<int> out = greyRamp(*fx);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(out[size_t(v)], v);
    for (auto [b, c, g] : {std::tuple{1, 0, 1.0f}, std::tuple{0, -1, 1.0f}, std::tuple{0, 0, 1.01f}})
        EXPECT_FALSE(brightContrast(b, c, g)->isIdentity());
}

TEST(BrightContrast, ContrastStretchAndCompression)
{
    // Contrast 127 turns the ramp into a hard step at 128, with 0..127 going to 0 and 128..255
    // going to 255. Contrast -128 flattens every level to 128.
    const std::vector<int> hard = greyRamp(*brightContrast(0, 127, 1.0f));
    for (int v = 0; v <= 127; ++v)
        EXPECT_EQ(hard[size_t(v)], 0) << v;
    for (int v = 128; v <= 255; ++v)
        EXPECT_EQ(hard[size_t(v)], 255) << v;
    const std::vector<int> flat = greyRamp(*brightContrast(0, -128, 1.0f));
    for (int v = 0; v <= 255; ++v)
        EXPECT_EQ(flat[size_t(v)], 128) << v;
    // contrast 64: values below 64 are 0, the ramp from 64 to 191 rises by 257 / 127 per step.
    const std::vector<int> mid = greyRamp(*brightContrast(0, 64, 1.0f));
    EXPECT_EQ(mid[63], 0);
    EXPECT_EQ(mid[64], 0);
    EXPECT_EQ(mid[65], 2);   // (132104 >> 16)
    EXPECT_EQ(mid[191], 255);
    EXPECT_EQ(mid[192], 255);
}

TEST(BrightContrast, BrightnessSaturatesAndGammaBends)
{
    // Brightness ±255 saturates every level at 255 or at 0.
    for (int v : greyRamp(*brightContrast(255, 0, 1.0f)))
        EXPECT_EQ(v, 255);
    for (int v : greyRamp(*brightContrast(-255, 0, 1.0f)))
        EXPECT_EQ(v, 0);
    const std::vector<int> g2 = greyRamp(*brightContrast(0, 0, 2.0f));
    EXPECT_EQ(g2[64], 127); // trunc(sqrt(64 / 255) x 255)
    EXPECT_EQ(g2[0], 0);
    EXPECT_EQ(g2[255], 255);
    const std::vector<int> dim = greyRamp(*brightContrast(-20, 0, 1.0f));
    // Brightness -20 subtracts 20 and clamps at zero, so 10 goes to 0 and 100 goes to 80.
    EXPECT_EQ(dim[10], 0);
    EXPECT_EQ(dim[100], 80);
}

TEST(BrightContrast, PresetOneIsAGammaOfOnePointFive)
{
    auto fx = make(6, 1);
    // The cast relies on id 6 creating an FxBrightContrast.
    auto& bc = static_cast<FxBrightContrast&>(*fx);
    EXPECT_EQ(int(bc.brightness), 0);
    EXPECT_EQ(int(bc.contrast), 0);
    EXPECT_EQ(float(bc.gamma), 1.5f);
    // The expected level is pow(v / 255, 1 / gamma) × 255, truncated, with gamma 1.5 and v 64.
    EXPECT_EQ(applied(*fx, argb(64, 64, 64)) & 0xFF, uint32_t(std::pow(64.0 / 255.0, 1.0 / 1.5) * 255.0));
}
