// The Gaussian blur and the unsharp mask: kernel weights, exact pixels against hand-worked values,
// masks, the rectangle's surroundings, outside parameters held in range, panels and row bands.
#include "effects/EffectSrv.h"
#include "effects/blur/FxBiDirSharpen.h"
#include "effects/blur/FxBlur.h"
#include "effects/blur/FxDeinterlace.h"
#include "effects/blur/FxGaussBlur.h"
#include "effects/blur/FxGaussBlurSel.h"
#include "effects/blur/FxMotionBlur.h"
#include "effects/blur/FxNoiseSurp.h"
#include "effects/blur/FxNoiseSurpSel.h"
#include "effects/blur/FxRandomize.h"
#include "effects/blur/FxRotationBlur.h"
#include "effects/blur/FxSharpen.h"
#include "effects/blur/FxZoomBlur.h"
#include "effects/blur/MedianEffect.h"
#include "effects/blur/SquareConvolution.h"
#include "effects/blur/TFxModeBoxDlg.h"
#include "effects/blur/FxUnsharpMask.h"
#include "effects/blur/GaussKernel.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/InternEffectPanel.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"

#include "libs/GCL/GParallel.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace fxtest;

namespace {

std::unique_ptr<FxGaussBlur> gauss(float sigma)
{
    auto fx = std::make_unique<FxGaussBlur>();
    fx->sigma = sigma;
    return fx;
}

std::unique_ptr<FxUnsharpMask> unsharp(float sigma, int threshold)
{
    auto fx = std::make_unique<FxUnsharpMask>();
    fx->sigma = sigma;
    fx->threshold = threshold;
    return fx;
}

PixMapARGB32 applied(PM::Effect& fx, const PixMapARGB32& src, const PixChannel* mask = nullptr)
{
    PixMapARGB32 dst(src);
    EXPECT_TRUE(fx.apply(GRect(0, 0, src.width(), src.height()), dst, src, mask));
    return dst;
}

int channel(uint32_t pixel, int c)
{
    return int((pixel >> (8 * c)) & 0xFF);
}

// The weights each output pixel gives to the source columns x - R .. x + R (and rows alike): the
// bell at the centres of 2R + 1 equal bins over -3.3 .. 3.3 standard deviations, worked by hand.
const std::vector<std::vector<double>> kWeights = {
    {0.0755, 0.8490, 0.0755},
    {0.0162, 0.2204, 0.5268, 0.2204, 0.0162},
};

// The blur of channel c in double precision, edge pixels repeated: what every byte must stay within
// 1 of. Row sums first, then the column sums of those.
std::vector<double> exactBlur(const GaussKernel& kernel, const PixMapARGB32& src, int c)
{
    const std::vector<double>& t = kernel.taps();
    const int r = kernel.radius(), w = src.width(), h = src.height();
    std::vector<double> across(size_t(w) * size_t(h)), result(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += t[size_t(i + r)] * channel(src.data()[y * w + std::clamp(x + i, 0, w - 1)], c);
            across[size_t(y * w + x)] = sum;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int j = -r; j <= r; ++j)
                sum += t[size_t(j + r)] * across[size_t(std::clamp(y + j, 0, h - 1) * w + x)];
            result[size_t(y * w + x)] = sum / kernel.norm();
        }
    return result;
}

// The centroid of channel c's brightness above the background.
std::pair<double, double> centroid(const PixMapARGB32& map, int c, int background)
{
    double sx = 0, sy = 0, mass = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const double v = channel(map.data()[y * map.width() + x], c) - background;
            sx += v * x;
            sy += v * y;
            mass += v;
        }
    return {sx / mass, sy / mass};
}

} // namespace

TEST(GaussBlur, TapsAreTheBellAtTheCentresOfTheirBinsAndSymmetric)
{
    for (size_t k = 0; k < kWeights.size(); ++k) {
        const GaussKernel kernel(float(k + 1));
        ASSERT_EQ(kernel.taps().size(), kWeights[k].size());
        double sum = 0;
        for (double t : kernel.taps())
            sum += t;
        EXPECT_DOUBLE_EQ(sum * sum, kernel.norm());
        for (size_t i = 0; i < kWeights[k].size(); ++i)
            EXPECT_NEAR(kernel.taps()[i] / sum, kWeights[k][i], 0.00005) << "radius " << k + 1 << " tap " << i;
    }
    for (float sigma : {3.0f, 10.0f, 57.0f, 100.0f}) {
        const GaussKernel kernel(sigma);
        const std::vector<double>& t = kernel.taps();
        for (size_t i = 0; i < t.size(); ++i)
            ASSERT_EQ(t[i], t[t.size() - 1 - i]) << sigma << " " << i;
    }
    EXPECT_EQ(GaussKernel(1.9995f).radius(), 2); // trunc(Sigma + 0.001)
    EXPECT_EQ(GaussKernel(1.998f).radius(), 1);
}

TEST(GaussBlur, AnImpulseLineSpreadsByTheWeights)
{
    // A white line on black, across and down: the pixel at offset o from the line takes
    // 255 x weight[R - o], rounded.
    constexpr int N = 15, line = 7;
    for (size_t k = 0; k < kWeights.size(); ++k) {
        const int r = int(k) + 1;
        for (bool vertical : {true, false}) {
            PixMapARGB32 src = filledMap(N, N, argb(0, 0, 0, 0x40));
            for (int i = 0; i < N; ++i)
                src.data()[vertical ? i * N + line : line * N + i] = argb(255, 255, 255, 0x40);
            const PixMapARGB32 out = applied(*gauss(float(r)), src);
            for (int o = -N / 2; o <= N / 2; ++o) {
                const int at = line + o;
                const uint32_t p = out.data()[vertical ? 5 * N + at : at * N + 5];
                const int tap = r - o;
                const double w = tap >= 0 && tap <= 2 * r ? kWeights[k][size_t(tap)] : 0.0;
                // The weights are given to four places: allow what that leaves open.
                const int lo = int(std::lround(255 * std::max(0.0, w - 0.00005)));
                const int hi = int(std::lround(255 * (w + 0.00005)));
                for (int c = 0; c < 3; ++c) {
                    EXPECT_GE(channel(p, c), lo) << r << " " << vertical << " " << o;
                    EXPECT_LE(channel(p, c), hi) << r << " " << vertical << " " << o;
                }
                EXPECT_EQ(p >> 24, 0x40u);
            }
        }
    }
}

TEST(GaussBlur, EveryByteIsWithinOneOfTheExactSum)
{
    // Noise, so that every rounding is met; odd sizes, radii beyond the map, rectangles that read
    // their surroundings, and blocks of rows that do not fill.
    struct Case {
        int w, h, radius;
        GRect rect;
    } cases[] = {
        {1, 1, 1, GRect(0, 0, 1, 1)},      {37, 23, 1, GRect(0, 0, 37, 23)}, {37, 23, 5, GRect(3, 2, 31, 21)},
        {40, 33, 16, GRect(0, 0, 40, 33)}, {9, 70, 25, GRect(2, 17, 7, 52)}, {130, 19, 100, GRect(0, 0, 130, 19)},
    };
    for (const Case& c : cases) {
        const PixMapARGB32 src = patternMap(c.w, c.h, uint32_t(c.radius * 31 + c.w));
        const GaussKernel kernel(float(c.radius));
        PixMapARGB32 dst(src);
        ASSERT_TRUE(gauss(float(c.radius))->apply(c.rect, dst, src, nullptr));
        const std::vector<double> exact[3] = {exactBlur(kernel, src, 0), exactBlur(kernel, src, 1), exactBlur(kernel, src, 2)};
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t p = dst.data()[y * c.w + x];
                const bool in = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                if (!in) {
                    ASSERT_EQ(p, src.data()[y * c.w + x]);
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_LE(std::abs(channel(p, ch) - exact[ch][size_t(y * c.w + x)]), 1.0)
                        << c.w << "x" << c.h << " r" << c.radius << " at " << x << "," << y << " channel " << ch;
                ASSERT_EQ(p >> 24, src.data()[y * c.w + x] >> 24);
            }
    }
}

TEST(GaussBlur, TenBlursAndTenUnsharpMasksNeitherMoveNorDarkenThePicture)
{
    // A bright spot off the centre on a grey ground, far from the edges: its centroid stays put.
    constexpr int N = 61, background = 40;
    PixMapARGB32 spot = filledMap(N, N, argb(background, background, background, 255));
    for (int y = 20; y < 27; ++y)
        for (int x = 31; x < 36; ++x)
            spot.data()[y * N + x] = argb(240, 200, 160, 255);
    // A flat picture keeps its value exactly.
    const PixMapARGB32 flat = filledMap(33, 27, argb(117, 118, 119, 9));
    for (int radius : {1, 2, 3}) {
        for (bool sharpen : {false, true}) {
            auto fx = [&]() -> std::unique_ptr<PM::Effect> {
                if (sharpen)
                    return unsharp(float(radius), 0);
                return gauss(float(radius));
            }();
            PixMapARGB32 a(spot), f(flat);
            const auto before = centroid(a, 0, background);
            for (int i = 0; i < 10; ++i) {
                const PixMapARGB32 nextA = applied(*fx, a), nextF = applied(*fx, f);
                ASSERT_TRUE(a.assign(&nextA));
                ASSERT_TRUE(f.assign(&nextF));
            }
            for (int c = 0; c < 3; ++c) {
                const auto after = centroid(a, c, background);
                EXPECT_NEAR(after.first, before.first, 0.05) << radius << " " << sharpen << " " << c;
                EXPECT_NEAR(after.second, before.second, 0.05) << radius << " " << sharpen << " " << c;
            }
            EXPECT_EQ(pixels(f), pixels(flat)) << radius << " " << sharpen;
        }
    }
}

TEST(GaussBlur, MaskedRunsTakeTheUnmaskedValuesAndTheRectangleReadsItsSurroundings)
{
    const PixMapARGB32 src = patternMap(24, 9, 4);
    auto fx = gauss(3);
    const PixMapARGB32 whole = applied(*fx, src);

    // Two separate runs of row 4 selected: the second run is computed as without a mask.
    PixChannel mask(GSize(24, 9));
    std::fill(mask.data(), mask.data() + 24 * 9, 0);
    for (int x : {2, 3, 4, 5, 13, 14, 15, 16, 17})
        mask.data()[4 * 24 + x] = 200;
    const PixMapARGB32 masked = applied(*fx, src, &mask);
    for (int i = 0; i < 24 * 9; ++i) {
        const uint32_t expected = mask.data()[i] ? whole.data()[i] : src.data()[i];
        ASSERT_EQ(masked.data()[i], expected) << i;
    }

    // A rectangle inside the map blurs with the pixels around it, as the whole map does.
    PixMapARGB32 part(src);
    const GRect rect(5, 2, 11, 6);
    ASSERT_TRUE(fx->apply(rect, part, src, nullptr));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            ASSERT_EQ(part.data()[y * 24 + x], in ? whole.data()[y * 24 + x] : src.data()[y * 24 + x]) << x << "," << y;
        }
}

TEST(GaussBlur, OutsideRadiiAreHeldInRangeAndTheBlockOffersTwo)
{
    loadStrings();
    const PixMapARGB32 src = patternMap(30, 12, 8);
    struct Case {
        float sigma;
        float held;
    } cases[] = {{0.5f, 1.0f}, {-4.0f, 1.0f}, {0.0f, 1.0f}, {500.0f, 100.0f}, {std::nanf(""), 2.0f}, {7.5f, 7.5f}};
    for (const Case& c : cases) {
        auto fx = std::make_unique<FxGaussBlur>();
        GParamSet set;
        set.setFloat("Sigma", c.sigma);
        fx->loadParams(set);
        EXPECT_EQ(float(fx->sigma), c.held) << c.sigma;
        // Never the black picture a vanishing kernel sum gives, nor a read past the tables.
        EXPECT_EQ(pixels(applied(*fx, src)), pixels(applied(*gauss(c.held), src))) << c.sigma;
    }

    auto fx = gauss(9);
    std::vector<uint8_t> block(fx->paramBlock(), fx->paramBlock() + 96);
    EXPECT_EQ(readBlockInt(block.data() + 8), 33);
    EXPECT_EQ(readBlockInt(block.data() + 16 + 12), 2); // the fixed value, not the current radius
    for (auto [stored, held] : {std::pair{7, 7.0f}, std::pair{0, 1.0f}, std::pair{1000, 100.0f}}) {
        writeBlockInt(block.data() + 16 + 12, stored);
        ASSERT_TRUE(takeStoredBlock(*fx, block.data(), block.size()));
        EXPECT_EQ(float(fx->sigma), held) << stored;
    }
}

TEST(UnsharpMask, ThresholdDecidesWhichChannelsMoveAwayFromTheBlur)
{
    const PixMapARGB32 src = patternMap(21, 13, 6);
    const PixMapARGB32 blur = applied(*gauss(3), src);

    // Threshold 255 changes nothing; alpha stays in every case.
    EXPECT_EQ(pixels(applied(*unsharp(3, 255), src)), pixels(src));

    // Threshold 0: every channel becomes 2s - b, clamped.
    const PixMapARGB32 hard = applied(*unsharp(3, 0), src);
    int clampedLow = 0, clampedHigh = 0;
    for (int i = 0; i < 21 * 13; ++i) {
        ASSERT_EQ(hard.data()[i] >> 24, src.data()[i] >> 24);
        for (int c = 0; c < 3; ++c) {
            const int v = 2 * channel(src.data()[i], c) - channel(blur.data()[i], c);
            clampedLow += v < 0;
            clampedHigh += v > 255;
            ASSERT_EQ(channel(hard.data()[i], c), std::clamp(v, 0, 255)) << i << " " << c;
        }
    }
    EXPECT_GT(clampedLow, 0);
    EXPECT_GT(clampedHigh, 0);

    // A difference equal to the threshold keeps the channel; one below it moves it by one.
    int checked = 0;
    for (int i = 0; i < 21 * 13 && checked < 6; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int s = channel(src.data()[i], c), b = channel(blur.data()[i], c);
            const int d = b - s;
            if (std::abs(d) < 2 || s == 0 || s == 255)
                continue;
            ++checked;
            EXPECT_EQ(channel(applied(*unsharp(3, std::abs(d)), src).data()[i], c), s) << i;
            EXPECT_EQ(channel(applied(*unsharp(3, std::abs(d) - 1), src).data()[i], c), d > 0 ? s - 1 : s + 1) << i;
        }
    }
    EXPECT_GE(checked, 6); // the channels of the last pixel may pass six
}

// Every channel of a picture wider than one stretch of a row against the rule pixel by pixel (from
// the blur's byte), at thresholds inside and far outside 0 .. 255, with a mask and alpha in the
// destination that differs from the source's.
TEST(UnsharpMask, EveryThresholdFollowsTheRuleAgainstTheBlur)
{
    // A difference from the blur within the threshold keeps the channel; one beyond it moves the
    // channel away from the blur by the difference less the threshold, held to 0 .. 255.
    auto sharpenedByRule = [](int s, int b, int threshold) {
        const int64_t d = b - s;
        if (std::abs(d) <= threshold)
            return s;
        const int64_t v = d > 0 ? s - d + threshold : s - d - threshold;
        return int(std::clamp<int64_t>(v, 0, 255));
    };
    const PixMapARGB32 src = patternMap(300, 7, 23);
    const PixMapARGB32 blur = applied(*gauss(2), src);
    PixMapARGB32 before = patternMap(300, 7, 5);
    PixChannel mask(GSize(300, 7));
    for (int i = 0; i < 300 * 7; ++i)
        mask.data()[i] = uint8_t(i % 5 == 2 ? 0 : i % 3 + 1);
    for (int threshold : {-5000, -900, -300, -1, 0, 1, 7, 128, 254, 255, 256, 5000}) {
        auto fx = unsharp(2, threshold);
        for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
            PixMapARGB32 dst(before);
            ASSERT_TRUE(fx->apply(GRect(0, 0, 300, 7), dst, src, gate));
            for (int i = 0; i < 300 * 7; ++i) {
                const uint32_t in = src.data()[i];
                uint32_t colour = in & 0x00FFFFFFu;
                if (!gate || gate->data()[i] != 0) {
                    colour = 0;
                    for (int c = 0; c < 3; ++c)
                        colour |= uint32_t(sharpenedByRule(channel(in, c), channel(blur.data()[i], c),
                                                           int(fx->threshold)))
                                  << (8 * c);
                }
                ASSERT_EQ(dst.data()[i], (before.data()[i] & 0xFF000000u) | colour)
                    << "threshold " << threshold << " masked " << (gate != nullptr) << " at " << i;
            }
        }
    }
}

TEST(UnsharpMask, FlatPicturesStayAndMaskedRunsKeepTheirNeighboursResults)
{
    // A flat area blurs to itself (up to the truncation); nothing moves at threshold 1.
    const PixMapARGB32 flat = filledMap(9, 9, argb(90, 91, 92, 3));
    EXPECT_EQ(pixels(applied(*unsharp(4, 1), flat)), pixels(flat));

    const PixMapARGB32 src = patternMap(20, 6, 11);
    auto fx = unsharp(2, 10);
    const PixMapARGB32 whole = applied(*fx, src);
    PixChannel mask(GSize(20, 6));
    for (int i = 0; i < 20 * 6; ++i)
        mask.data()[i] = uint8_t(i % 4 == 1 ? 0 : 7);
    const PixMapARGB32 masked = applied(*fx, src, &mask);
    for (int i = 0; i < 20 * 6; ++i)
        ASSERT_EQ(masked.data()[i], mask.data()[i] ? whole.data()[i] : src.data()[i]) << i;
}

TEST(UnsharpMask, OutsideRadiiAreHeldInRangeAndTheBlockOffersItsFixedValues)
{
    loadStrings();
    const PixMapARGB32 src = patternMap(16, 16, 2);
    for (auto [sigma, held] : {std::pair{0.2f, 1.0f}, std::pair{31.0f, 30.0f}, std::pair{-1.0f, 1.0f}}) {
        auto fx = std::make_unique<FxUnsharpMask>();
        GParamSet set;
        set.setFloat("Sigma", sigma);
        set.setInt("Threshold", 4);
        fx->loadParams(set);
        EXPECT_EQ(float(fx->sigma), held);
        EXPECT_EQ(int(fx->threshold), 4);
        EXPECT_EQ(pixels(applied(*fx, src)), pixels(applied(*unsharp(held, 4), src))) << sigma;
    }
    auto fx = unsharp(5, 40);
    EXPECT_FALSE(fx->isIdentity());
    std::vector<uint8_t> block(fx->paramBlock(), fx->paramBlock() + 176);
    EXPECT_EQ(readBlockInt(block.data()), 176);
    EXPECT_EQ(readBlockInt(block.data() + 8), 12);
    EXPECT_EQ(readBlockInt(block.data() + 16 + 12), 2);
    EXPECT_EQ(readBlockInt(block.data() + 96 + 12), 0);
    writeBlockInt(block.data() + 16 + 12, 6);
    writeBlockInt(block.data() + 96 + 12, 33);
    ASSERT_TRUE(takeStoredBlock(*fx, block.data(), block.size()));
    EXPECT_EQ(float(fx->sigma), 6.0f);
    EXPECT_EQ(int(fx->threshold), 33);
}

TEST(BlurPanels, ControlsShowTheTruncatedRadiusAndTheThreshold)
{
    loadStrings();
    auto blur = gauss(7.9f);
    blur->refreshPanel();
    InternEffectPanel* panel = blur->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), LoadRStrG(49530).c_str());
    EXPECT_EQ(panel->Label(0)->Caption(), LoadRStrG(49921).c_str());
    EXPECT_EQ(panel->Bar(1)->Position(), 7);
    EXPECT_EQ(static_cast<TIntEdit*>(panel->Edit(1))->Position(), 7);
    EXPECT_EQ(panel->Bar(1)->WindowStyle() & TTrackBar::kSelRangeStyle, 0u);
    EXPECT_EQ(float(blur->sigma), 7.9f);

    auto sharp = unsharp(3.5f, 77);
    sharp->refreshPanel();
    panel = sharp->panel();
    EXPECT_EQ(panel->Caption(), LoadRStrG(50115).c_str());
    EXPECT_EQ(panel->Label(1)->Caption(), std::string(LoadRStrG(49541).c_str()) + ":");
    EXPECT_EQ(panel->Bar(2)->Position(), 3);
    EXPECT_EQ(panel->Bar(3)->Position(), 77);
    EXPECT_EQ(static_cast<TIntEdit*>(panel->Edit(3))->Position(), 77);
    EXPECT_EQ(panel->Bar(2)->Max(), 30);
    EXPECT_EQ(panel->Bar(3)->Max(), 255);
}

TEST(SmartBlur, OnlyNeighboursWithinTheThresholdCount)
{
    // Radius 1: the window is the pixel alone.
    const PixMapARGB32 src = patternMap(13, 9, 12);
    auto fx = std::make_unique<FxGaussBlurSel>();
    fx->sigma = 1;
    fx->threshold = 255;
    EXPECT_EQ(pixels(applied(*fx, src)), pixels(src));

    // Radius 2, a 3 x 3 window around a centre of 100: the left neighbour is 20 away, the right
    // one 21, all others equal. Weights exp(-(dx² + dy²) / (2 s²)) with s = 2 / 3.3 are 1 for the
    // centre, 0.2563 beside it and 0.0657 on the diagonals.
    PixMapARGB32 window = filledMap(3, 3, argb(100, 100, 100, 9));
    window.data()[3] = argb(120, 120, 120, 9);
    window.data()[5] = argb(121, 121, 121, 9);
    struct Case {
        int threshold;
        int centre;
    } cases[] = {
        {19, 100}, // neither counts
        {20, 102}, // 100 + 20 x 0.2563 / 2.032
        {21, 104}, // 100 + 41 x 0.2563 / 2.288
    };
    fx->sigma = 2;
    for (const Case& c : cases) {
        fx->threshold = c.threshold;
        const uint32_t centre = applied(*fx, window).data()[4];
        EXPECT_EQ(centre, argb(uint32_t(c.centre), uint32_t(c.centre), uint32_t(c.centre), 9)) << c.threshold;
    }
    // Each channel by itself: only blue's neighbours are near enough.
    window.data()[3] = argb(200, 200, 120, 9);
    window.data()[5] = argb(200, 200, 121, 9);
    fx->threshold = 21;
    EXPECT_EQ(applied(*fx, window).data()[4], argb(100, 100, 104, 9));
}

TEST(SmartBlur, OutsideRadiiAreHeldToTheWeightTable)
{
    const PixMapARGB32 src = patternMap(50, 47, 5);
    for (auto [sigma, held] : {std::pair{50.0f, 20.0f}, std::pair{0.3f, 1.0f}, std::pair{20.0f, 20.0f}}) {
        auto fx = std::make_unique<FxGaussBlurSel>();
        GParamSet set;
        set.setFloat("Sigma", sigma);
        fx->loadParams(set);
        EXPECT_EQ(float(fx->sigma), held) << sigma;
        auto same = std::make_unique<FxGaussBlurSel>();
        same->sigma = held;
        EXPECT_EQ(pixels(applied(*fx, src)), pixels(applied(*same, src))) << sigma;
    }
}

namespace {

std::unique_ptr<FxBlur> box(int x, int y)
{
    auto fx = std::make_unique<FxBlur>();
    fx->x = x;
    fx->y = y;
    return fx;
}

} // namespace

TEST(SoftFocus, BoxMeansAtTheBordersOfTheMap)
{
    // One row 10, 20, .. 80: the box is cut off at the left and repeats the last column at the right.
    PixMapARGB32 row(GSize(8, 1));
    for (int c = 0; c < 8; ++c)
        row.data()[c] = argb(uint32_t(10 * (c + 1)), 0, uint32_t(c), 0x11);
    const PixMapARGB32 out = applied(*box(2, 0), row);
    struct Case {
        int x;
        int red;
    } cases[] = {
        {0, (10 + 20 + 30) / 3},
        {3, (20 + 30 + 40 + 50 + 60) / 5},
        {6, (50 + 60 + 70 + 80 + 80) / 5},
        {7, (60 + 70 + 80 + 80 + 80) / 5}, // W - 3, W - 2 and three times W - 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(out.data()[c.x], argb(uint32_t(c.red), 0, uint32_t(c.red / 10 - 1), 0x11)) << c.x;

    // A column: the top row with Y = 2 averages rows 0 .. 2 only; the bottom is cut off alike.
    PixMapARGB32 column(GSize(1, 6));
    for (int r = 0; r < 6; ++r)
        column.data()[r] = argb(0, uint32_t(7 * r), 0);
    const PixMapARGB32 down = applied(*box(0, 2), column);
    EXPECT_EQ((down.data()[0] >> 8) & 0xFF, uint32_t((0 + 7 + 14) / 3));
    EXPECT_EQ((down.data()[2] >> 8) & 0xFF, uint32_t((0 + 7 + 14 + 21 + 28) / 5));
    EXPECT_EQ((down.data()[5] >> 8) & 0xFF, uint32_t((21 + 28 + 35) / 3));

    // No box at all is the identity, and says so.
    const PixMapARGB32 src = patternMap(11, 7, 3);
    auto none = box(0, 0);
    EXPECT_TRUE(none->isIdentity());
    EXPECT_FALSE(box(0, 1)->isIdentity());
    EXPECT_EQ(pixels(applied(*none, src)), pixels(src));
}

TEST(SoftFocus, MaskedPixelsDoNotDisturbTheMeansAfterThemAndRadiiAreHeld)
{
    const PixMapARGB32 src = patternMap(30, 9, 14);
    auto fx = box(3, 2);
    const PixMapARGB32 whole = applied(*fx, src);
    PixChannel mask(GSize(30, 9));
    for (int i = 0; i < 30 * 9; ++i)
        mask.data()[i] = uint8_t(i % 7 < 3 ? 0 : 1);
    const PixMapARGB32 masked = applied(*fx, src, &mask);
    for (int i = 0; i < 30 * 9; ++i)
        ASSERT_EQ(masked.data()[i], mask.data()[i] ? whole.data()[i] : src.data()[i]) << i;

    for (auto [stored, held] : {std::pair{-5, 0}, std::pair{100, 63}, std::pair{17, 17}}) {
        auto loaded = std::make_unique<FxBlur>();
        GParamSet set;
        set.setInt("X", stored);
        set.setInt("Y", stored);
        loaded->loadParams(set);
        EXPECT_EQ(int(loaded->x), held);
        EXPECT_EQ(int(loaded->y), held);
        EXPECT_EQ(pixels(applied(*loaded, src)), pixels(applied(*box(held, held), src))) << stored;
    }
    EffectSrv srv;
    std::unique_ptr<PM::Effect> preset(srv.createEffect(15, 0));
    EXPECT_EQ(int(static_cast<FxBlur&>(*preset).x), 3);
    EXPECT_EQ(int(static_cast<FxBlur&>(*preset).y), 3);
}

TEST(SquareConvolution, KernelAsWrittenTruncatedDivisionBiasAndClamp)
{
    const PixMapARGB32 src = patternMap(9, 6, 17);
    const GRect all(0, 0, 9, 6);
    // A single weight up and to the right reads that neighbour (not mirrored), edges repeated.
    const int32_t upRight[9] = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    PixMapARGB32 moved(src);
    ASSERT_TRUE(convolveSquare(nullptr, 3, upRight, 1, 0, all, moved, src, nullptr));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint32_t from = src.data()[std::max(y - 1, 0) * 9 + std::min(x + 1, 8)];
            ASSERT_EQ(moved.data()[y * 9 + x], (from & 0x00FFFFFFu) | (src.data()[y * 9 + x] & 0xFF000000u)) << x << "," << y;
        }

    const PixMapARGB32 one = filledMap(3, 3, argb(1, 1, 1, 0x22));
    struct Case {
        int32_t centre, divisor, bias;
        uint32_t out;
    } cases[] = {
        {-3, 2, 10, 9},  // -3 / 2 truncates to -1, then the bias
        {0, 1, 255, 255}, // zeros with bias 255: white
        {0, 1, 0, 0},     // zeros: black
        {300, 1, 0, 255}, // held to 255
        {-3, 0, 10, 7},   // a divisor of 0 counts as 1
    };
    for (const Case& c : cases) {
        int32_t kernel[25] = {};
        kernel[12] = c.centre;
        PixMapARGB32 dst(one);
        ASSERT_TRUE(convolveSquare(nullptr, 5, kernel, c.divisor, c.bias, GRect(0, 0, 3, 3), dst, one, nullptr));
        EXPECT_EQ(dst.data()[4], argb(c.out, c.out, c.out, 0x22)) << c.centre << "/" << c.divisor << "+" << c.bias;
    }
}

// Random kernels of 3 and 5 against the rule written out pixel by pixel (sums in 64 bits, integer
// division): a map wider than a stretch of a row and narrower than the kernel, a rectangle partly
// outside it, a mask, and divisors and weights on both sides of what the vector loops take.
TEST(SquareConvolution, RandomKernelsFollowTheRuleOnEveryRoute)
{
    std::mt19937 random(41);
    struct Case {
        int n;
        int32_t weightLimit, divisor, bias;
    } cases[] = {
        {3, 9, 1, 0},         {5, 99, 7, 10},          {5, 999, -3, 128},  {3, 50, 0, -20},
        {5, 300, 1 << 20, 5}, {5, 300, (1 << 20) + 1, 0}, {3, 1 << 24, 1000, 0}, {5, 2, -1, 255},
    };
    for (const GSize size : {GSize(300, 9), GSize(3, 4)}) {
        const PixMapARGB32 src = patternMap(size.width, size.height, 3);
        const PixMapARGB32 before = patternMap(size.width, size.height, 8);
        PixChannel mask(size);
        for (int i = 0; i < size.width * size.height; ++i)
            mask.data()[i] = uint8_t(i % 7 == 3 ? 0 : 1 + i % 200);
        const GRect rect(-3, 1, size.width + 4, size.height - 1);
        for (const Case& c : cases) {
            std::vector<int32_t> kernel(size_t(c.n * c.n));
            for (int32_t& k : kernel)
                k = random() % 4 == 0 ? 0 : int32_t(int64_t(random() % (2 * uint32_t(c.weightLimit) + 1)) - c.weightLimit);
            for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                PixMapARGB32 dst(before);
                ASSERT_TRUE(convolveSquare(nullptr, c.n, kernel.data(), c.divisor, c.bias, rect, dst, src, gate));
                const int w = size.width, h = size.height;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint32_t in = src.row(y)[x];
                        uint32_t colour = in & 0x00FFFFFFu;
                        const bool inside = y >= 1 && y < h - 1;
                        if (inside && (!gate || gate->row(y)[x] != 0)) {
                            colour = 0;
                            for (int ch = 0; ch < 3; ++ch) {
                                int64_t sum = 0;
                                for (int i = 0; i < c.n; ++i)
                                    for (int j = 0; j < c.n; ++j) {
                                        const uint32_t p = src.row(std::clamp(y + i - c.n / 2, 0, h - 1))
                                                               [std::clamp(x + j - c.n / 2, 0, w - 1)];
                                        sum += int64_t(kernel[size_t(i * c.n + j)]) * int64_t((p >> (8 * ch)) & 0xFF);
                                    }
                                const int64_t v = sum / (c.divisor == 0 ? 1 : c.divisor) + c.bias;
                                colour |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * ch);
                            }
                        }
                        const uint32_t want = inside ? (before.row(y)[x] & 0xFF000000u) | colour : before.row(y)[x];
                        ASSERT_EQ(dst.row(y)[x], want) << "n " << c.n << " limit " << c.weightLimit << " divisor "
                                                       << c.divisor << " width " << w << " masked "
                                                       << (gate != nullptr) << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(Sharpen, ABrightPixelAndItsNeighboursAtEachStrength)
{
    struct Case {
        int sharp, v, b, centre, edge;
    } cases[] = {
        {2, 100, 60, 255, 20}, // 5v - 4b held; 2b - v
        {2, 70, 60, 110, 50},
        {2, 10, 60, 0, 110},
        {1, 100, 60, 180, 40},  // (6v - 4b) / 2; (6b - v - 3b) / 2
        {0, 100, 60, 140, 50},  // 2v - b; (5b - v) / 4 truncated
    };
    for (const Case& c : cases) {
        PixMapARGB32 src = filledMap(5, 5, argb(uint32_t(c.b), uint32_t(c.b), uint32_t(c.b), 0x33));
        src.data()[12] = argb(uint32_t(c.v), uint32_t(c.v), uint32_t(c.v), 0x33);
        auto fx = std::make_unique<FxSharpen>();
        fx->sharp = c.sharp;
        const PixMapARGB32 out = applied(*fx, src);
        auto grey = [](int v) { return argb(uint32_t(v), uint32_t(v), uint32_t(v), 0x33); };
        EXPECT_EQ(out.data()[12], grey(c.centre)) << c.sharp << " " << c.v;
        for (int edge : {7, 11, 13, 17})
            EXPECT_EQ(out.data()[edge], grey(c.edge)) << c.sharp << " " << c.v << " " << edge;
        for (int diagonal : {6, 8, 16, 18})
            EXPECT_EQ(out.data()[diagonal], grey(c.b)) << c.sharp << " " << diagonal;
        // A flat picture stays as it is.
        const PixMapARGB32 flat = filledMap(4, 4, argb(c.b, 200, 3));
        EXPECT_EQ(pixels(applied(*fx, flat)), pixels(flat));
    }
}

TEST(Sharpen, OutsideStrengthsAreHeldAndTheBlockOffersZero)
{
    loadStrings();
    const PixMapARGB32 src = patternMap(10, 10, 19);
    for (auto [stored, held] : {std::pair{7, 2}, std::pair{-3, 0}, std::pair{1, 1}}) {
        auto fx = std::make_unique<FxSharpen>();
        GParamSet set;
        set.setInt("Sharp", stored);
        fx->loadParams(set);
        EXPECT_EQ(int(fx->sharp), held);
        auto same = std::make_unique<FxSharpen>();
        same->sharp = held;
        EXPECT_EQ(pixels(applied(*fx, src)), pixels(applied(*same, src))) << stored;
    }
    EffectSrv srv;
    std::unique_ptr<PM::Effect> fx(srv.createEffect(13, 0));
    EXPECT_EQ(int(static_cast<FxSharpen&>(*fx).sharp), 0);
    std::vector<uint8_t> block(fx->paramBlock(), fx->paramBlock() + 96);
    EXPECT_EQ(readBlockInt(block.data() + 8), 13);
    EXPECT_EQ(readBlockInt(block.data() + 16 + 12), 0);
    writeBlockInt(block.data() + 16 + 12, 9);
    ASSERT_TRUE(takeStoredBlock(*fx, block.data(), block.size()));
    EXPECT_EQ(int(static_cast<FxSharpen&>(*fx).sharp), 2);
}

TEST(TwoWaySharpen, KernelsOfTheStrength)
{
    struct Case {
        int strength;
        int side;
        float centre, inner, ring;
    } cases[] = {
        {16384, 3, 5.0f, 5.0f, -0.5f},
        {32767, 3, 8.99976f, 8.99976f, -0.99997f},
        {0, 3, 1.0f, 1.0f, 0.0f},
        {-4096, 3, 0.2f, 0.2f, 0.1f},
        {-8192, 3, 1.0f, 1.0f, 0.0f},              // the fraction falls back to 0
        {-8191, 3, 0.11112f, 0.11112f, 0.11110f}, // all but a 3 x 3 box
        {-10922, 3, 0.27278f, 0.27278f, 0.09090f},
        // 1 / (9 + 16f) inside, f / (9 + 16f) on the ring, f = 0.33337.
        {-10923, 5, 0.069764f, 0.069764f, 0.023258f},
        // 1 / (25 + 24f) and f / (25 + 24f), f = 0.66675.
        {-21846, 7, 0.024389f, 0.024389f, 0.016261f},
        {-32768, 9, 1.0f / 49.0f, 1.0f / 49.0f, 0.0f},
        {-40000, 9, 1.0f / 49.0f, 1.0f / 49.0f, 0.0f}, // held at the weakest blur
    };
    for (const Case& c : cases) {
        int side = 0;
        const std::vector<float> k = FxBiDirSharpen::kernel(c.strength, side);
        ASSERT_EQ(side, c.side) << c.strength;
        ASSERT_EQ(k.size(), size_t(side * side));
        EXPECT_NEAR(k[size_t(side * side / 2)], c.centre, 0.0001) << c.strength;
        EXPECT_NEAR(k[0], c.ring, 0.0001) << c.strength;
        EXPECT_NEAR(k[size_t(side - 1)], c.ring, 0.0001) << c.strength;
        if (side > 3) {
            EXPECT_NEAR(k[size_t(side + 1)], c.inner, 0.0001) << c.strength; // first inner cell
        }
    }
    int side = 0;
    EXPECT_NEAR(FxBiDirSharpen::kernel(2, side)[1], -0.000061, 0.000001);
}

TEST(TwoWaySharpen, StrengthZeroAndFractionZeroKeepThePictureAndInPlaceIsTheSame)
{
    const PixMapARGB32 src = patternMap(17, 12, 30);
    auto fx = std::make_unique<FxBiDirSharpen>();
    for (int s : {0, -8192}) {
        fx->sharp = s;
        EXPECT_EQ(pixels(applied(*fx, src)), pixels(src)) << s;
    }
    // S = 16384: the centre weighs 5, each of the eight neighbours -0.5; cells beyond the map are
    // dropped without renormalising, so the corner brightens.
    PixMapARGB32 dot = filledMap(5, 5, argb(40, 40, 40));
    dot.data()[12] = argb(60, 60, 60);
    fx->sharp = 16384;
    const PixMapARGB32 out = applied(*fx, dot);
    EXPECT_EQ(out.data()[12] & 0xFF, uint32_t(5 * 60 - 8 * 20)); // 300 - 160
    EXPECT_EQ(out.data()[7] & 0xFF, uint32_t(5 * 40 - 7 * 20 - 30)); // one neighbour is the dot
    EXPECT_EQ(out.data()[0] & 0xFF, uint32_t(5 * 40 - 3 * 20)); // corner: five cells dropped

    for (int s : {16384, -4096, -32768}) {
        fx->sharp = s;
        PixMapARGB32 apart(src), inPlace(src);
        const GRect rect(2, 3, 15, 11);
        ASSERT_TRUE(fx->apply(rect, apart, src, nullptr));
        ASSERT_TRUE(fx->apply(rect, inPlace, inPlace, nullptr));
        EXPECT_EQ(pixels(inPlace), pixels(apart)) << s;
    }

    GParamSet set;
    set.setInt("Sharp", -100000);
    fx->loadParams(set);
    EXPECT_EQ(int(fx->sharp), -32768);
    EXPECT_EQ(fx->paramBlock(), nullptr);
}

TEST(MotionBlur, SamplesAlongTheLineFlooredInFixedPoint)
{
    using Offsets = std::vector<std::pair<int, int>>;
    struct Case {
        int degree, distance;
        Offsets out;
    } cases[] = {
        {0, 4, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
        {90, 4, {{0, -2}, {0, -1}, {0, 0}, {0, 0}}}, // sin gives 65535: the pixel counts twice
        {45, 4, {{-2, -2}, {-1, -1}, {0, 0}, {0, 0}}},
        {0, 3, {{-1, 0}, {0, 0}, {1, 0}}},
        {180, 3, {{0, 0}, {0, 0}, {-1, 0}}}, // cos gives -65535: one step back stays, one forward floors
        {77, 1, {{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxMotionBlur::offsets(c.degree, c.distance), c.out) << c.degree << "/" << c.distance;
}

TEST(MotionBlur, MeansOfTheSamplesInsideTheMap)
{
    PixMapARGB32 row(GSize(6, 1));
    for (int x = 0; x < 6; ++x)
        row.data()[x] = argb(uint32_t(12 * x), 0, 0, 0x44);
    auto fx = std::make_unique<FxMotionBlur>();
    fx->distance = 4;
    const PixMapARGB32 out = applied(*fx, row);
    EXPECT_EQ(out.data()[0], argb((0 + 12) / 2, 0, 0, 0x44));
    EXPECT_EQ(out.data()[3], argb((12 + 24 + 36 + 48) / 4, 0, 0, 0x44));
    EXPECT_EQ(out.data()[5], argb((36 + 48 + 60) / 3, 0, 0, 0x44));

    fx->distance = 1;
    EXPECT_TRUE(fx->isIdentity());
    const PixMapARGB32 src = patternMap(9, 9, 40);
    EXPECT_EQ(pixels(applied(*fx, src)), pixels(src));
    for (auto [stored, held] : {std::pair{1000000, 63}, std::pair{0, 1}, std::pair{-7, 1}}) {
        GParamSet set;
        set.setInt("Distance", stored);
        fx->loadParams(set);
        EXPECT_EQ(int(fx->distance), held) << stored;
    }
    EffectSrv srv;
    std::unique_ptr<PM::Effect> preset(srv.createEffect(16, 0));
    EXPECT_EQ(int(static_cast<FxMotionBlur&>(*preset).degree), 270);
    EXPECT_EQ(int(static_cast<FxMotionBlur&>(*preset).distance), 27);
}

TEST(RotationBlur, ArcGrowsWithTheRadiusAndTheLeastAmountStillTurnsFarPixels)
{
    EXPECT_EQ(FxRotationBlur::arcSteps(100, 100), 19); // 39 samples to both sides
    EXPECT_EQ(FxRotationBlur::arcSteps(1, 509), 0);
    EXPECT_EQ(FxRotationBlur::arcSteps(1, 510), 1);

    const PixMapARGB32 src = patternMap(1100, 1100, 50);
    auto fx = std::make_unique<FxRotationBlur>();
    fx->distance = 1;
    // The session must not take this for "nothing to do".
    EXPECT_FALSE(fx->isIdentity());
    const PixMapARGB32 out = applied(*fx, src);
    int changed = 0;
    for (int y = 0; y < 1100; ++y)
        for (int x = 0; x < 1100; ++x)
            if (out.data()[y * 1100 + x] != src.data()[y * 1100 + x]) {
                ++changed;
                const double r = std::sqrt(double(550 - x) * (550 - x) + double(550 - y) * (550 - y));
                ASSERT_GE(r, 510.0) << x << "," << y;
            }
    EXPECT_GT(changed, 0);

    // The centre keeps its value in every mode; the two one-sided modes differ.
    const PixMapARGB32 small = patternMap(41, 41, 51);
    std::vector<uint32_t> sided[3];
    for (int m = 0; m < 3; ++m) {
        fx->distance = 100;
        fx->mode = m;
        const PixMapARGB32 o = applied(*fx, small);
        EXPECT_EQ(o.data()[20 * 41 + 20], small.data()[20 * 41 + 20]) << m;
        sided[m] = pixels(o);
    }
    EXPECT_NE(sided[1], sided[2]);
    EXPECT_NE(sided[0], sided[1]);

    for (auto [stored, held] : {std::pair{7, 2}, std::pair{-1, 0}}) {
        GParamSet set;
        set.setInt("Mode", stored);
        set.setInt("Distance", stored * 100);
        fx->loadParams(set);
        EXPECT_EQ(int(fx->mode), held) << stored;
        EXPECT_EQ(int(fx->distance), stored > 0 ? 100 : 1) << stored;
    }
}

TEST(RotationBlur, AtDistance100EachModeAveragesItsSideOfTheArc)
{
    // 31 x 31, centre (15, 15): blue is x, green y, red (7x + 3y) mod 256, alpha 0x80.
    PixMapARGB32 src(GSize(31, 31));
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
            src.data()[y * 31 + x] = argb(uint32_t(7 * x + 3 * y) & 0xFF, uint32_t(y), uint32_t(x), 0x80);
    auto fx = std::make_unique<FxRotationBlur>();
    fx->distance = 100;
    // Worked by hand with a0 = pi/16:
    // (15, 5), r 10: m = trunc(1.96) = 1, step a0; k = +1 samples (trunc(1.95) + 15, trunc(-9.81) + 15)
    //   = (16, 6), k = -1 samples (14, 6).
    // (27, 15), r 12: m = trunc(2.36) = 2, step a0 / 2; k = 1 samples (26, 16), k = 2 (26, 17),
    //   k = -1 (26, 14), k = -2 (26, 13).
    // A positive angle turns clockwise on the screen: mode 1 takes k >= 0, mode 2 k <= 0.
    struct Case {
        int mode;
        GPoint at;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, {15, 5}, argb((120 + 130 + 116) / 3, (5 + 6 + 6) / 3, (15 + 16 + 14) / 3, 0x80)},
        {1, {15, 5}, argb((120 + 130) / 2, (5 + 6) / 2, (15 + 16) / 2, 0x80)},
        {2, {15, 5}, argb((120 + 116) / 2, (5 + 6) / 2, (15 + 14) / 2, 0x80)},
        {0, {27, 15}, argb((234 + 230 + 233 + 224 + 221) / 5, (15 + 16 + 17 + 14 + 13) / 5, (27 + 26 * 4) / 5, 0x80)},
        {1, {27, 15}, argb((234 + 230 + 233) / 3, (15 + 16 + 17) / 3, (27 + 26 + 26) / 3, 0x80)},
        {2, {27, 15}, argb((234 + 224 + 221) / 3, (15 + 14 + 13) / 3, (27 + 26 + 26) / 3, 0x80)},
        {0, {15, 15}, argb(150, 15, 15, 0x80)},   // the centre: its own value alone
    };
    for (const Case& c : cases) {
        fx->mode = c.mode;
        const PixMapARGB32 out = applied(*fx, src);
        EXPECT_EQ(out.data()[c.at.y * 31 + c.at.x], c.expected) << "mode " << c.mode << " at " << c.at.x << ","
                                                                 << c.at.y;
    }
}

TEST(ZoomBlur, RaysFromTheCentreAndQuietNearIt)
{
    // Row 10 of a 21 x 21 map holds 0, 10, .., 200; the pixel at (17, 10), 7 right of the centre
    // with Rmax 14, takes 50 samples each way along its row, clipped to the map.
    PixMapARGB32 src = filledMap(21, 21, argb(0, 0, 0, 0x66));
    for (int x = 0; x < 21; ++x)
        src.data()[10 * 21 + x] = argb(uint32_t(10 * x), 0, 0, 0x66);
    auto fx = std::make_unique<FxZoomBlur>();
    fx->distance = 100;
    struct Case {
        int mode;
        uint32_t red;
    } cases[] = {
        {0, 2100 / 21}, // the whole row
        {1, 1530 / 18}, // toward the centre: columns 0 .. 17
        {2, 740 / 4},   // away from it: columns 17 .. 20
    };
    for (const Case& c : cases) {
        fx->mode = c.mode;
        EXPECT_EQ(applied(*fx, src).data()[10 * 21 + 17], argb(c.red, 0, 0, 0x66)) << c.mode;
    }

    // Where Distance x r < Rmax there is nothing to sample but the pixel itself.
    const PixMapARGB32 pattern = patternMap(41, 31, 52);
    fx->distance = 5;
    fx->mode = 0;
    EXPECT_FALSE(fx->isIdentity());
    const PixMapARGB32 out = applied(*fx, pattern);
    const int rmax = 25; // trunc(sqrt(20² + 15²))
    int changed = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 41; ++x) {
            const int r = int(std::sqrt(double(20 - x) * (20 - x) + double(15 - y) * (15 - y)));
            if (5 * r < rmax) {
                ASSERT_EQ(out.data()[y * 41 + x], pattern.data()[y * 41 + x]) << x << "," << y;
            } else {
                changed += out.data()[y * 41 + x] != pattern.data()[y * 41 + x];
            }
        }
    EXPECT_GT(changed, 0);

    GParamSet set;
    set.setInt("Mode", 3);
    set.setInt("Distance", 0);
    fx->loadParams(set);
    EXPECT_EQ(int(fx->mode), 2);
    EXPECT_EQ(int(fx->distance), 1);
}

TEST(BlurPanels, ModeListsFollowTheParameter)
{
    loadStrings();
    auto rotation = std::make_unique<FxRotationBlur>();
    rotation->mode = 2;
    rotation->refreshPanel();
    auto* panel = static_cast<TFxModeBoxDlg*>(rotation->panel());
    EXPECT_EQ(panel->Caption(), LoadRStrG(49398).c_str());
    ASSERT_NE(panel->ModeBox(), nullptr);
    EXPECT_EQ(panel->ModeBox()->Items().Count(), 3);
    EXPECT_EQ(panel->ModeBox()->ItemIndex(), 2);
    auto zoom = std::make_unique<FxZoomBlur>();
    zoom->mode = 1;
    zoom->refreshPanel();
    EXPECT_EQ(static_cast<TFxModeBoxDlg*>(zoom->panel())->ModeBox()->ItemIndex(), 1);
}

namespace {

// A 3 x 3 grey map of the nine values, row by row; the centre's grey after the effect.
int centreGrey(PM::Effect& fx, std::initializer_list<int> nine)
{
    PixMapARGB32 map(GSize(3, 3));
    int i = 0;
    for (int v : nine)
        map.data()[i++] = argb(uint32_t(v), uint32_t(v), uint32_t(v), 0x77);
    const uint32_t c = applied(fx, map).data()[4];
    EXPECT_EQ(c >> 24, 0x77u);
    return int(c & 0xFF);
}

} // namespace

TEST(NoiseReduction, TheSixthSmallestReplacesPixelsThatStandOut)
{
    auto fx = std::make_unique<FxNoiseSurp>();
    struct Case {
        int amount;
        std::initializer_list<int> nine;
        int centre;
    } cases[] = {
        {80, {200, 10, 200, 10, 10, 10, 200, 10, 200}, 200}, // four bright of nine: bright
        {80, {50, 50, 50, 50, 250, 50, 50, 50, 50}, 50},     // a lone bright pixel goes
        {80, {50, 50, 50, 50, 0, 50, 50, 50, 50}, 50},       // a lone dark one too
        {1, {111, 111, 111, 111, 10, 111, 111, 111, 111}, 111}, // 101 apart, tolerance 100
        {1, {110, 110, 110, 110, 10, 110, 110, 110, 110}, 10},  // 100 apart stays
        {100, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 5},                // 6th smallest 6: one apart stays
        {100, {1, 2, 3, 4, 4, 6, 7, 8, 9}, 6},                // two apart moves
    };
    for (const Case& c : cases) {
        fx->amount = c.amount;
        EXPECT_EQ(centreGrey(*fx, c.nine), c.centre) << c.amount;
    }
    const PixMapARGB32 flat = filledMap(6, 5, argb(9, 80, 200, 1));
    EXPECT_EQ(pixels(applied(*fx, flat)), pixels(flat));
}

TEST(SelectiveNoiseReduction, RankOfTheNeighboursWithinTheTolerance)
{
    auto fx = std::make_unique<FxNoiseSurpSel>();
    fx->amount = 10; // tolerance 12
    struct Case {
        std::initializer_list<int> nine;
        int centre;
    } cases[] = {
        {{200, 105, 200, 200, 100, 200, 90, 200, 200}, 105}, // three qualify: the largest
        {{200, 200, 200, 200, 100, 200, 90, 200, 200}, 100}, // two: the larger
        {{200, 200, 200, 200, 100, 200, 0, 200, 200}, 100},  // only the centre
        {{200, 112, 200, 200, 100, 200, 88, 200, 200}, 112}, // 12 apart counts
        {{200, 113, 200, 200, 100, 200, 87, 200, 200}, 100}, // 13 does not
    };
    for (const Case& c : cases)
        EXPECT_EQ(centreGrey(*fx, c.nine), c.centre);

    // The very strong mode reaches two pixels: a qualifying pixel two to the right counts.
    PixMapARGB32 wide = filledMap(5, 5, argb(200, 200, 200));
    wide.data()[12] = argb(100, 100, 100);
    wide.data()[14] = argb(104, 104, 104);
    fx->hq = false;
    EXPECT_EQ(applied(*fx, wide).data()[12] & 0xFF, 100u);
    fx->hq = true;
    EXPECT_EQ(applied(*fx, wide).data()[12] & 0xFF, 104u);

    const PixMapARGB32 flat = filledMap(6, 5, argb(9, 80, 200, 1));
    EXPECT_EQ(pixels(applied(*fx, flat)), pixels(flat));
    EffectSrv srv;
    std::unique_ptr<PM::Effect> preset(srv.createEffect(54, 0));
    EXPECT_EQ(int(static_cast<FxNoiseSurpSel&>(*preset).amount), 88);
    EXPECT_TRUE(bool(static_cast<FxNoiseSurpSel&>(*preset).hq));
}

TEST(Diffuse, PositionAddressedOffsetsMirroredAtTheBorders)
{
    // Pixel i of a wide map holds i, so the pixel taken shows the offset.
    constexpr int W = 200, H = 40;
    PixMapARGB32 src(GSize(W, H));
    for (int i = 0; i < W * H; ++i)
        src.data()[i] = uint32_t(i) | 0x5A000000u;
    auto fx = std::make_unique<FxRandomize>();
    const PixMapARGB32 out = applied(*fx, src);
    const int expected[6][2] = {{-5, -5}, {-2, -2}, {5, 5}, {-1, -1}, {-3, -3}, {-2, -2}};
    for (int i = 0; i < 6; ++i) {
        // Row 0 mirrors upward offsets: -d becomes d.
        const int sx = std::abs(i + expected[i][0]), sy = std::abs(expected[i][1]);
        EXPECT_EQ(out.data()[i], uint32_t(sy * W + sx) | 0x5A000000u) << i;
    }
    // Any rectangle gives the same pixels; alpha travels with them.
    PixMapARGB32 part(src);
    ASSERT_TRUE(fx->apply(GRect(30, 7, 91, 33), part, src, nullptr));
    for (int y = 7; y < 33; ++y)
        for (int x = 30; x < 91; ++x)
            ASSERT_EQ(part.data()[y * W + x], out.data()[y * W + x]) << x << "," << y;
    PixMapARGB32 alpha = patternMap(20, 20, 60);
    const PixMapARGB32 moved = applied(*fx, alpha);
    int alphaMoved = 0;
    for (int i = 0; i < 400; ++i)
        alphaMoved += (moved.data()[i] >> 24) != (alpha.data()[i] >> 24);
    EXPECT_GT(alphaMoved, 0);

    // Only vertical moves with X = 0; none at all with both 0.
    fx->x = 0;
    const PixMapARGB32 vertical = applied(*fx, src);
    for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(int(vertical.data()[i] & 0xFFFFFF) % W, i % W) << i;
    fx->y = 0;
    EXPECT_TRUE(fx->isIdentity());
    EXPECT_EQ(pixels(applied(*fx, src)), pixels(src));
    // A displacement wider than the map leaves the pixel where it is.
    fx->x = 100;
    fx->y = 100;
    const PixMapARGB32 tiny = patternMap(3, 2, 61);
    const PixMapARGB32 tinyOut = applied(*fx, tiny);
    for (uint32_t p : pixels(tinyOut))
        EXPECT_NE(std::find(tiny.data(), tiny.data() + 6, p), tiny.data() + 6);
}

TEST(Deinterlace, RowsFromTheOtherFieldOrTheirMean)
{
    // Column 0 of rows 0 .. 5 holds 10, 20, 13, 40, 50, 60 in every channel.
    const int v[6] = {10, 20, 13, 40, 50, 60};
    PixMapARGB32 src(GSize(2, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 2; ++x)
            src.data()[y * 2 + x] = argb(uint32_t(v[y]), uint32_t(v[y]), uint32_t(v[y]), 0x12);
    struct Case {
        int odd, interp;
        int out[6];
    } cases[] = {
        {0, 1, {20, 20, 30, 40, 50, 60}}, // row 0 copies row 1, row 2 the mean of 20 and 40
        {0, 0, {20, 20, 40, 40, 60, 60}},
        {1, 1, {10, 11, 13, 31, 50, 50}}, // 10 and 13 give 11; the odd last row copies the one above
        {1, 0, {10, 10, 13, 13, 50, 50}},
    };
    auto fx = std::make_unique<FxDeinterlace>();
    for (const Case& c : cases) {
        fx->odd = c.odd;
        fx->interp = c.interp;
        const PixMapARGB32 out = applied(*fx, src);
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(out.data()[y * 2 + 1], argb(uint32_t(c.out[y]), uint32_t(c.out[y]), uint32_t(c.out[y]), 0x12))
                << c.odd << c.interp << " row " << y;
    }
    // An odd number of rows: the even last row keeps its value.
    PixMapARGB32 five(GSize(1, 5));
    for (int y = 0; y < 5; ++y)
        five.data()[y] = argb(0, 0, uint32_t(v[y]));
    fx->odd = 0;
    fx->interp = 1;
    EXPECT_EQ(applied(*fx, five).data()[4], five.data()[4]);
}

TEST(RankFilters, MedianMinimumMaximumAndSpots)
{
    struct Case {
        std::unique_ptr<MedianEffect> fx;
        int centre;
    };
    auto make = [](MedianEffect* fx, int a, int b) {
        fx->first() = a;
        fx->second() = b;
        return std::unique_ptr<MedianEffect>(fx);
    };
    const std::initializer_list<int> nine = {90, 10, 80, 20, 70, 30, 60, 40, 50};
    Case cases[] = {
        {make(new FxMedian, 1, 1), 40}, // the 4th smallest of nine, not the 5th
        {make(new FxMaximum, 1, 1), 90},
        {make(new FxMinimum, 1, 1), 10},
        {make(new FxMaximum, 1, 0), 70}, // the row 20, 70, 30
        {make(new FxMinimum, 0, 1), 10}, // the column 10, 70, 40
        {make(new FxRemoveSpots, 1, 29), 40}, // 70 is 30 from the median: it goes
        {make(new FxRemoveSpots, 1, 30), 70}, // 30 is within the threshold: it stays
    };
    for (Case& c : cases)
        EXPECT_EQ(centreGrey(*c.fx, nine), c.centre) << c.fx->effectId() << " " << int(c.fx->second());

    // The right border: with radius 2 the last column counts three times.
    PixMapARGB32 row(GSize(5, 1));
    const int v[5] = {1, 2, 200, 3, 250};
    for (int x = 0; x < 5; ++x)
        row.data()[x] = argb(0, 0, uint32_t(v[x]));
    auto median = make(new FxMedian, 2, 0);
    // Window of the last pixel: 200, 3, 250, 250, 250; rank 5 / 2 = 2: the 2nd smallest.
    EXPECT_EQ(applied(*median, row).data()[4] & 0xFF, 200u);
    // The first pixel's window is cut: 1, 2, 200; rank 1.
    EXPECT_EQ(applied(*median, row).data()[0] & 0xFF, 1u);

    const PixMapARGB32 src = patternMap(14, 9, 70);
    for (MedianEffect* fx : {static_cast<MedianEffect*>(new FxMedian), static_cast<MedianEffect*>(new FxMaximum),
                             static_cast<MedianEffect*>(new FxMinimum)}) {
        std::unique_ptr<MedianEffect> hold(fx);
        fx->first() = 0;
        fx->second() = 0;
        EXPECT_EQ(pixels(applied(*fx, src)), pixels(src)) << fx->effectId();
        GParamSet set;
        set.setInt("RadiusX", -4);
        set.setInt("RadiusY", 500);
        fx->loadParams(set);
        EXPECT_EQ(int(fx->first()), 0);
        EXPECT_EQ(int(fx->second()), 63);
    }
    auto spots = make(new FxRemoveSpots, 3, 255);
    EXPECT_EQ(pixels(applied(*spots, src)), pixels(src));
    GParamSet set;
    set.setInt("Radius", 0);
    set.setInt("Threshold", -3);
    spots->loadParams(set);
    EXPECT_EQ(int(spots->first()), 1);
    EXPECT_EQ(int(spots->second()), 0);
    std::vector<uint8_t> block(spots->paramBlock(), spots->paramBlock() + 176);
    EXPECT_EQ(readBlockInt(block.data() + 16 + 12), 16);
    EXPECT_EQ(readBlockInt(block.data() + 96 + 12), 10);
}

TEST(EffectBands, BlurSharpenAndNoiseEffectsSameOnOneThreadAndOnMany)
{
    struct Settings {
        Settings() { GParallel::setOneThreadThreshold(0); }
        ~Settings()
        {
            GParallel::setThreadCount(0);
            GParallel::setOneThreadThreshold(65536);
        }
    } settings;
    EffectSrv srv;
    const PixMapARGB32 src = patternMap(503, 401, 23);
    PixChannel mask(GSize(503, 401));
    for (int i = 0; i < 503 * 401; ++i)
        mask.data()[i] = uint8_t(i % 5 == 0 ? 0 : i);
    for (int id : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 30, 33, 53, 54, 57}) {
        std::vector<uint32_t> results[2];
        std::vector<int> reports[2];
        int k = 0;
        for (int threads : {1, 5}) {
            GParallel::setThreadCount(threads);
            std::unique_ptr<PM::Effect> fx(srv.createEffect(id, -1));
            ProgressRecorder rec;
            PixMapARGB32 dst(src);
            ASSERT_TRUE(fx->apply(GRect(1, 2, 500, 401), dst, src, &mask)) << id;
            results[k] = pixels(dst);
            reports[k] = rec.shown;
            ++k;
        }
        EXPECT_EQ(results[0], results[1]) << id;
        EXPECT_EQ(reports[0], reports[1]) << id;
        EXPECT_FALSE(reports[0].empty()) << id;
    }
}
