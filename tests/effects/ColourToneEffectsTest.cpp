// Gamma, Red/Green/Blue, Hue/Saturation/Brightness and Level balance: exact pixels, presets,
// blocks, loaded parameters and the panels' linked controls.
#include "effects/EffectSrv.h"
#include "effects/colour/FxGamma.h"
#include "effects/colour/FxHSB.h"
#include "effects/colour/FxLevelBalance.h"
#include "effects/colour/FxRGB.h"
#include "effects/colour/TFxGammaDlg.h"
#include "effects/colour/TFxLevelBalanceDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/InternEffectPanel.h"
#include "model/picture/Effect.h"
#include "tests/effects/ColourTestSupport.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/WindowInput.h"
#include "ui/controls/HiLoBar.h"
#include "ui/controls/Histogram.h"

#include "libs/GCL/GParallel.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>

using namespace fxtest;

namespace {

class ColourTone : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadStrings(); }
};

} // namespace

// ---- gamma ---------------------------------------------------------------------------------

TEST_F(ColourTone, GammaDefaultsCopyAndEachChannelBendsAlone)
{
    auto fx = make<FxGamma>(9);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isIdentity());
    const PixMapARGB32 src = patternMap(16, 16, 4);
    PixMapARGB32 dst(src);
    fx->apply(GRect(0, 0, 16, 16), dst, src, nullptr);
    EXPECT_EQ(pixels(dst), pixels(src));

    fx->blue = 0.25f;
    EXPECT_FALSE(fx->isIdentity());
    // trunc(pow(128 / 255, 4) x 255) = 16 on blue only.
    EXPECT_EQ(applied(*fx, rgb(128, 128, 128)), rgb(128, 128, 16));
    fx->blue = 1.0f;
    fx->red = 2.0f;
    EXPECT_EQ(applied(*fx, rgb(64, 64, 64)), rgb(127, 64, 64)); // trunc(sqrt(64 / 255) x 255)
    fx->green = 7.0f;
    EXPECT_EQ(applied(*fx, rgb(0, 1, 255)), rgb(0, uint32_t(std::pow(1.0 / 255.0, 1.0 / 7.0) * 255.0), 255));
}

TEST_F(ColourTone, GammaPresetBlockAndLoadedValues)
{
    auto fx = make<FxGamma>(9, 0);
    EXPECT_EQ(float(fx->red), 2.8f);
    EXPECT_EQ(float(fx->green), 2.8f);
    EXPECT_EQ(float(fx->blue), 2.8f);
    EXPECT_TRUE(bool(fx->bind));

    struct Case {
        int r, g, b;
        float expR, expG, expB;
    } cases[] = {
        {100, 100, 10, 1.0f, 1.0f, 0.25f},
        {0, 700, 250, 0.25f, 7.0f, 2.5f}, // 0 would divide by zero
    };
    for (const Case& c : cases) {
        takeBlock(*fx, {c.r, c.g, c.b});
        EXPECT_FLOAT_EQ(float(fx->red), c.expR) << c.r;
        EXPECT_FLOAT_EQ(float(fx->green), c.expG) << c.g;
        EXPECT_FLOAT_EQ(float(fx->blue), c.expB) << c.b;
    }
    // The block always carries the fixed values.
    const uint8_t* block = fx->paramBlock();
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(readBlockInt(block + kBlockHeaderSize + 80 * n + 12), 100) << n;

    GParamSet set;
    set.setFloat("Red", 0.1f);
    set.setFloat("Green", 12.0f); // no upper limit
    set.setFloat("Blue", NAN);
    fx->loadParams(set);
    EXPECT_EQ(float(fx->red), 0.25f);
    EXPECT_EQ(float(fx->green), 12.0f);
    EXPECT_EQ(float(fx->blue), 1.0f);
    EXPECT_EQ(applied(*fx, rgb(0, 0, 0)), rgb(0, 0, 0));
}

TEST_F(ColourTone, GammaBarsMoveTogetherOnlyWhileBound)
{
    std::vector<PM::Effect*> asked;
    setEffectPreviewRequest([&](PM::Effect* e) { asked.push_back(e); });
    for (bool bound : {true, false}) {
        auto fx = make<FxGamma>(9);
        InternEffectPanel* panel = fx->panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Caption(), LoadRStrG(49526).c_str());
        TCheckBox* channels = panel->CheckBox(TFxGammaDlg::kBindRow);
        ASSERT_NE(channels, nullptr);
        EXPECT_TRUE(channels->Checked());
        panel->SetBorderStyle(bsSingle);
        ASSERT_TRUE(pmtest::showActive(*panel));
        if (!bound) {
            // Unlinking changes no pixel, so no preview is asked for.
            const size_t before = asked.size();
            channels->SetFocus();
            QCoreApplication::processEvents();
            pmtest::keyClick(*channels, Qt::Key_Space);
            EXPECT_FALSE(bool(fx->bind));
            EXPECT_EQ(asked.size(), before);
        }
        TTrackBar* redBar = panel->Bar(TFxGammaDlg::kRedRow);
        redBar->SetFocus();
        QCoreApplication::processEvents();
        for (int k = 0; k < 5; ++k)
            pmtest::keyClick(*redBar, Qt::Key_PageUp); // page size 10
        EXPECT_EQ(redBar->Position(), 150);
        EXPECT_FLOAT_EQ(float(fx->red), 1.5f);
        const int linked = bound ? 150 : 100;
        EXPECT_EQ(panel->Bar(TFxGammaDlg::kGreenRow)->Position(), linked) << bound;
        EXPECT_EQ(panel->Bar(TFxGammaDlg::kBlueRow)->Position(), linked) << bound;
        EXPECT_NEAR(float(fx->green), linked / 100.0f, 1e-6) << bound;
        EXPECT_NEAR(float(fx->blue), linked / 100.0f, 1e-6) << bound;
        EXPECT_NEAR(static_cast<TFloatEdit*>(panel->Edit(TFxGammaDlg::kGreenRow))->Position(), linked / 100.0f, 1e-5);
        EXPECT_NEAR(static_cast<TFloatEdit*>(panel->Edit(TFxGammaDlg::kRedRow))->Position(), 1.5f, 1e-5);
        panel->Hide();
    }
    EXPECT_FALSE(asked.empty());
    setEffectPreviewRequest(nullptr);
}

TEST_F(ColourTone, GammaLinkedChannelStopsAtTheEditLimit)
{
    auto fx = make<FxGamma>(9);
    fx->green = 6.9f;
    fx->refreshPanel();
    InternEffectPanel* panel = fx->panel();
    TTrackBar* redBar = panel->Bar(TFxGammaDlg::kRedRow);
    redBar->SetPosition(150);
    EXPECT_FLOAT_EQ(float(fx->red), 1.5f);
    EXPECT_EQ(panel->Bar(TFxGammaDlg::kGreenRow)->Position(), 700);
    EXPECT_FLOAT_EQ(float(fx->green), 7.0f);
    EXPECT_EQ(panel->Bar(TFxGammaDlg::kBlueRow)->Position(), 150);
}

// ---- red/green/blue ------------------------------------------------------------------------

TEST_F(ColourTone, RgbOffsetsClampEveryByte)
{
    auto fx = make<FxRGB>(7);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isIdentity());
    const PixMapARGB32 src = patternMap(16, 16, 6);
    PixMapARGB32 dst(src);
    fx->apply(GRect(0, 0, 16, 16), dst, src, nullptr);
    EXPECT_EQ(pixels(dst), pixels(src));

    auto preset = make<FxRGB>(7, 0);
    EXPECT_FALSE(preset->isIdentity());
    EXPECT_EQ(applied(*preset, rgb(200, 100, 100)), rgb(255, 110, 0));
    EXPECT_EQ(applied(*preset, rgb(10, 0, 250)), rgb(87, 10, 102));

    // A block value beyond the range is kept; the bytes still clamp.
    takeBlock(*fx, {300, -300, 5});
    EXPECT_EQ(int(fx->red), 300);
    EXPECT_EQ(int(fx->green), -300);
    EXPECT_EQ(int(fx->blue), 5);
    EXPECT_EQ(applied(*fx, rgb(0, 255, 250)), rgb(255, 0, 255));
    // Extreme offsets from a parameter set do not overflow.
    GParamSet set;
    set.setInt("Red", INT32_MAX);
    set.setInt("Green", INT32_MIN);
    fx->loadParams(set);
    EXPECT_EQ(applied(*fx, rgb(1, 254, 7)), rgb(255, 0, 12));
}

// ---- hue/saturation/brightness -------------------------------------------------------------

TEST_F(ColourTone, HsbTurnsHueAndMovesSaturationAndValue)
{
    auto fx = make<FxHSB>(8);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isIdentity());
    // All zero still goes through the model and back, giving the same bytes.
    const PixMapARGB32 src = patternMap(32, 32, 8);
    PixMapARGB32 dst(src);
    fx->apply(GRect(0, 0, 32, 32), dst, src, nullptr);
    EXPECT_EQ(pixels(dst), pixels(src));

    struct Case {
        int hue, sat, bright;
        uint32_t in, out;
    } cases[] = {
        {120, 0, 0, rgb(0, 0, 255), rgb(0, 255, 0)},    // blue -> green
        {120, 0, 0, rgb(255, 0, 0), rgb(0, 0, 255)},    // red -> blue
        {240, 0, 0, rgb(0, 0, 255), rgb(255, 0, 0)},
        {0, -100, 0, rgb(200, 50, 120), rgb(200, 200, 200)},
        {0, -100, 0, rgb(10, 90, 30), rgb(90, 90, 90)},
        {0, 0, 100, rgb(0, 0, 0), rgb(255, 255, 255)},
        {0, 0, 100, rgb(0, 255, 0), rgb(0, 255, 0)},    // a pure colour stays
        {0, 0, -100, rgb(30, 200, 90), rgb(0, 0, 0)},
        {0, 100, 0, rgb(200, 100, 100), rgb(200, 0, 0)},
        {0, -50, 0, rgb(200, 100, 100), rgb(200, 150, 150)},
    };
    for (const Case& c : cases) {
        fx->hue = c.hue;
        fx->saturation = c.sat;
        fx->brightness = c.bright;
        EXPECT_FALSE(fx->isIdentity());
        EXPECT_EQ(applied(*fx, c.in), c.out) << c.hue << " " << c.sat << " " << c.bright << " " << std::hex << c.in;
    }

    // A full turn is no turn.
    PixMapARGB32 turned(src);
    fx->hue = 360;
    fx->saturation = 0;
    fx->brightness = 0;
    fx->apply(GRect(0, 0, 32, 32), turned, src, nullptr);
    EXPECT_EQ(pixels(turned), pixels(src));
}

// The whole-map apply gives, byte for byte, what the per-pixel conversion gives, over colours that
// cover every hue sector, greys, ties between channels and the ends of the range, on one thread
// and on many, with a mask that leaves some pixels alone.
TEST_F(ColourTone, HsbApplyMatchesThePerPixelShiftForEveryThreadCount)
{
    std::vector<int> levels;
    for (int v = 0; v < 256; v += 3)
        levels.push_back(v);
    for (int v : {1, 2, 127, 128, 254, 255})
        levels.push_back(v);
    const int n = int(levels.size());
    const int width = n * n, height = n;
    PixMapARGB32 src(GSize(width, height));
    PixChannel mask(GSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            src.row(y)[x] = argb(uint32_t(levels[size_t(y)]), uint32_t(levels[size_t(x / n)]),
                                 uint32_t(levels[size_t(x % n)]), uint32_t(x * 7 + y) & 0xFF);
            mask.row(y)[x] = uint8_t((x + y) % 11 == 0 ? 0 : 1 + (x % 200));
        }
    struct Case {
        int hue, sat, bright;
    } cases[] = {
        {0, 0, 0}, {107, 0, 0}, {359, 37, -12}, {360, -100, 100}, {1, 100, -100},
        {180, -63, 45}, {240, 1, -1}, {60, -1, 1},
    };
    auto fx = make<FxHSB>(8);
    struct ThreadsBack {
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    for (const Case& c : cases) {
        fx->hue = c.hue;
        fx->saturation = c.sat;
        fx->brightness = c.bright;
        for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
            PixMapARGB32 want(src);
            for (int y = 1; y < height; ++y)
                for (int x = 3; x < width - 2; ++x) {
                    const uint32_t in = src.row(y)[x];
                    const uint32_t colour = !gate || gate->row(y)[x] ? FxHSB::shift(in, c.hue, c.sat, c.bright)
                                                                     : in & 0x00FFFFFFu;
                    want.row(y)[x] = (in & 0xFF000000u) | colour;
                }
            for (int threads : {1, 6}) {
                GParallel::setThreadCount(threads);
                PixMapARGB32 dst(src);
                ASSERT_TRUE(fx->apply(GRect(3, 1, width - 2, height), dst, src, gate));
                EXPECT_EQ(pixels(dst), pixels(want))
                    << c.hue << " " << c.sat << " " << c.bright << " mask " << (gate != nullptr) << " threads " << threads;
            }
        }
    }
}

// Every build of the run (plain, eight lanes, sixteen lanes) gives shift()'s bytes for every
// combination of the byte levels that meet the sector and grey edges, in stretches whose ends
// leave a part vector.
TEST_F(ColourTone, HsbEveryVectorBuildMatchesThePerPixelShift)
{
    std::vector<int> levels;
    for (int v = 0; v < 256; v += 5)
        levels.push_back(v);
    for (int v : {1, 2, 127, 128, 254, 255})
        levels.push_back(v);
    const int n = int(levels.size());
    const int width = n * n + 5, height = n;
    PixMapARGB32 src(GSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            src.row(y)[x] = argb(uint32_t(levels[size_t(y)]), uint32_t(levels[size_t(x / n % n)]),
                                 uint32_t(levels[size_t(x % n)]), uint32_t(x + y) & 0xFF);
    struct Case {
        int hue, sat, bright;
    } cases[] = {{107, 20, -10}, {359, -37, 12}, {360, 100, -100}, {0, -100, 100}, {180, 1, -1}};
    auto fx = make<FxHSB>(8);
    EachPointRunPath each;
    ASSERT_FALSE(each.paths.empty());
    const GRect rect(1, 0, width - 2, height);
    for (const Case& c : cases) {
        PixMapARGB32 want(src);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                const uint32_t in = src.row(y)[x];
                want.row(y)[x] = (in & 0xFF000000u) | FxHSB::shift(in, c.hue, c.sat, c.bright);
            }
        fx->hue = c.hue;
        fx->saturation = c.sat;
        fx->brightness = c.bright;
        for (PointRunPath path : each.paths) {
            setPointRunPath(path);
            ASSERT_EQ(pointRunPath(), path);
            PixMapARGB32 dst(src);
            ASSERT_TRUE(fx->apply(rect, dst, src, nullptr));
            EXPECT_EQ(pixels(dst), pixels(want)) << c.hue << " " << c.sat << " " << c.bright << " path " << int(path);
        }
    }
}

// The vector builds sort the channels as bytes, divide by constants through split-inverse
// products and compute only the one of q and t a sector uses: 8-bit colours, for settings at the
// ends of the turn and of both moves, must still come out as shift() gives them. One third-channel
// level per map, so each map holds every pair of the other two; each setting takes both end levels
// and every sixteenth level between, its own residue, so that the settings together reach half of
// all levels in a few seconds.
TEST_F(ColourTone, HsbEveryVectorBuildMatchesThePerPixelShiftOnWholeColourPlanes)
{
    struct Case {
        int hue, sat, bright;
    } cases[] = {{107, 20, -10}, {360, 100, -100}, {1, -100, 100}, {239, -1, 1},
                 {60, 50, -50},  {300, -37, 12},   {180, 1, -1},  {0, 0, 100}};
    auto fx = make<FxHSB>(8);
    EachPointRunPath each;
    ASSERT_FALSE(each.paths.empty());
    PixMapARGB32 src(GSize(256, 256));
    for (uint32_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        fx->hue = c.hue;
        fx->saturation = c.sat;
        fx->brightness = c.bright;
        for (uint32_t third = 0; third < 256; ++third) {
            if (third != 0 && third != 255 && third % 16 != k * 5 % 16)
                continue;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    src.row(y)[x] = argb(third, uint32_t(y), uint32_t(x), 0xFF);
            std::vector<uint32_t> want;
            want.reserve(256 * 256);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    want.push_back(0xFF000000u | FxHSB::shift(src.row(y)[x], c.hue, c.sat, c.bright));
            for (PointRunPath path : each.paths) {
                setPointRunPath(path);
                PixMapARGB32 dst(src);
                ASSERT_TRUE(fx->apply(GRect(0, 0, 256, 256), dst, src, nullptr));
                ASSERT_EQ(pixels(dst), want) << c.hue << " " << c.sat << " " << c.bright << " third level " << third
                                             << " path " << int(path);
            }
        }
    }
}

TEST_F(ColourTone, HsbPresetBlockAndOutsideValuesHeldInRange)
{
    auto fx = make<FxHSB>(8, 0);
    EXPECT_EQ(int(fx->hue), 107);
    takeBlock(*fx, {200, -40, 30});
    EXPECT_EQ(int(fx->hue), 200);
    EXPECT_EQ(int(fx->saturation), -40);
    EXPECT_EQ(int(fx->brightness), 30);

    // A hue of 1000 would leave the six sectors after its one wrap; saturation and brightness
    // beyond 100 would leave 0..1.
    struct Case {
        int hue, sat, bright;
        int expHue, expSat, expBright;
    } cases[] = {
        {1000, 500, -500, 360, 100, -100},
        {-30, -101, 101, 0, -100, 100},
    };
    for (const Case& c : cases) {
        GParamSet set;
        set.setInt("Hue", c.hue);
        set.setInt("Saturation", c.sat);
        set.setInt("Brightness", c.bright);
        fx->loadParams(set);
        EXPECT_EQ(int(fx->hue), c.expHue);
        EXPECT_EQ(int(fx->saturation), c.expSat);
        EXPECT_EQ(int(fx->brightness), c.expBright);
        takeBlock(*fx, {c.hue, c.sat, c.bright});
        EXPECT_EQ(int(fx->hue), c.expHue);
        EXPECT_EQ(int(fx->saturation), c.expSat);
        EXPECT_EQ(int(fx->brightness), c.expBright);
    }
}

// ---- level balance -------------------------------------------------------------------------

namespace {

std::array<uint8_t, 256> levelTable(int lo, int hi, int olo, int ohi, double g)
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(i);
    FxLevelBalance::buildLevelTable(t, lo, hi, olo, ohi, g);
    return t;
}

} // namespace

TEST_F(ColourTone, LevelTablesMapTheInputRangeOntoTheOutputRange)
{
    const auto t = levelTable(100, 200, 0, 255, 1.0);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(t[size_t(i)], 0) << i;
    EXPECT_EQ(t[150], 127); // v = 127.5, w = 127
    for (int i = 201; i < 256; ++i)
        EXPECT_EQ(t[size_t(i)], 255) << i;
    // An empty input range is built from 127..128.
    const auto split = levelTable(128, 128, 0, 255, 1.0);
    EXPECT_EQ(split[127], 0);
    EXPECT_EQ(split[128], 255);
    // Below the input range goes below the output range: 0 stays 0, not 50.
    const auto low = levelTable(100, 255, 50, 255, 1.0);
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(low[100], 50);
    // Out-of-range levels are held while building: input 0..255, output 254..1 turned into 0..1.
    const auto wild = levelTable(-40, 900, 300, -7, 1.0);
    EXPECT_EQ(wild[0], 0);
    EXPECT_EQ(wild[254], 0);
    EXPECT_EQ(wild[255], 1);
}

TEST_F(ColourTone, LevelsStartAsTheIdentityAndAGammaOfZeroKeepsTheTable)
{
    auto fx = make<FxLevelBalance>(42);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isIdentity());
    // A gamma of 0 (only a parameter set can give it) before any build: the table in use is
    // the identity.
    GParamSet set;
    const double zero[4] = {0, 0, 0, 0};
    set.setDoubleArray("Gamma", zero, 4);
    fx->loadParams(set);
    EXPECT_FALSE(fx->isIdentity());
    const PixMapARGB32 src = patternMap(16, 16, 2);
    PixMapARGB32 dst(src);
    fx->apply(GRect(0, 0, 16, 16), dst, src, nullptr);
    EXPECT_EQ(pixels(dst), pixels(src));
    // After a build with in-range 0..128, a later gamma of 0 keeps that table.
    fx->gamma = {1, 1, 1, 1};
    fx->inHigh[0] = 128;
    EXPECT_EQ(applied(*fx, rgb(64, 64, 64)), rgb(127, 64, 64));
    fx->gamma[0] = 0;
    fx->inHigh[0] = 255;
    EXPECT_EQ(applied(*fx, rgb(64, 64, 64)), rgb(127, 64, 64));
}

TEST_F(ColourTone, LevelsMasterActsOnEveryChannelAndParametersRoundTrip)
{
    auto fx = make<FxLevelBalance>(42);
    fx->gamma[3] = 2.0;
    const uint32_t v = uint32_t(255.0 * std::pow(64.0 / 255.0, 0.5));
    EXPECT_EQ(applied(*fx, rgb(64, 64, 64)), rgb(v, v, v));
    fx->inLow[1] = 100;
    fx->inHigh[1] = 200;
    fx->outHigh[2] = 100;
    fx->mode = 2;
    GParamSet set;
    fx->storeParams(set);
    auto other = make<FxLevelBalance>(42);
    other->loadParams(set);
    EXPECT_EQ(other->inLow, fx->inLow);
    EXPECT_EQ(other->inHigh, fx->inHigh);
    EXPECT_EQ(other->outHigh, fx->outHigh);
    EXPECT_EQ(other->gamma, fx->gamma);
    EXPECT_EQ(other->mode, 2);
    // The shown channel is no part of the result.
    const PixMapARGB32 src = patternMap(8, 8, 3);
    PixMapARGB32 a(src), b(src);
    other->apply(GRect(0, 0, 8, 8), a, src, nullptr);
    other->mode = 0;
    other->apply(GRect(0, 0, 8, 8), b, src, nullptr);
    EXPECT_EQ(pixels(a), pixels(b));
    other->resetParams();
    EXPECT_TRUE(other->isIdentity());
}

TEST_F(ColourTone, LevelsWhitePointSetsTheInputHighsAndKeepsMasterAndGammas)
{
    std::vector<PM::Effect*> asked;
    setEffectPreviewRequest([&](PM::Effect* e) { asked.push_back(e); });
    auto fx = make<FxLevelBalance>(42);
    fx->inLow = {10, 20, 30, 40};
    fx->outLow[0] = 5;
    fx->outHigh[1] = 99;
    fx->inHigh[3] = 230;
    fx->gamma = {1.5, 0.5, 2.0, 3.0};
    fx->setWhitePoint(GColor(200, 100, 255, 255));
    EXPECT_EQ(fx->inHigh, (std::array<int32_t, 4>{200, 100, 255, 230}));
    EXPECT_EQ(fx->inLow, (std::array<int32_t, 4>{0, 0, 0, 40}));
    EXPECT_EQ(fx->outLow, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(fx->outHigh, (std::array<int32_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(fx->gamma, (std::array<double, 4>{1.5, 0.5, 2.0, 3.0}));
    EXPECT_EQ(asked.size(), 1u);
    setEffectPreviewRequest(nullptr);
}

TEST_F(ColourTone, LevelsGammaEditMovesTheSliderWhichSetsTheGamma)
{
    auto fx = make<FxLevelBalance>(42);
    auto* panel = static_cast<TFxLevelBalanceDlg*>(fx->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GammaBar()->Position(), 100);
    panel->SetBorderStyle(bsSingle);
    ASSERT_TRUE(pmtest::showActive(*panel));
    TFloatEdit* edit = panel->GammaEdit();
    edit->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*edit, Qt::Key_A, Qt::ControlModifier);
    for (Qt::Key k : {Qt::Key_1, Qt::Key_Period, Qt::Key_5})
        pmtest::keyClick(*edit, k);
    pmtest::keyClick(*edit, Qt::Key_Tab); // leaving the edit raises its change
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->GammaBar()->Position(), 118);
    EXPECT_NEAR(fx->gamma[3], std::pow(10.0, 1.18) / 10.0, 1e-9);
    EXPECT_NEAR(edit->Position(), 1.514f, 1e-3);

    // Choosing the red channel shows red's levels; an edited level moves the bar mark.
    fx->inHigh[0] = 180;
    panel->Channel()->SetItemIndex(1);
    panel->Channel()->OnChange(panel->Channel());
    EXPECT_EQ(fx->mode, 1);
    EXPECT_EQ(panel->InHiEdit()->Position(), 180);
    EXPECT_EQ(panel->InBar()->PositionHi(), 180);
    EXPECT_EQ(panel->GammaBar()->Position(), 100);
    panel->Hide();
}

TEST_F(ColourTone, LevelsArrowsStepTheShownLevelAndTheHistogramShowsItsChannel)
{
    auto fx = make<FxLevelBalance>(42);
    auto* panel = static_cast<TFxLevelBalanceDlg*>(fx->panel());
    panel->SetBorderStyle(bsSingle);
    ASSERT_TRUE(pmtest::showActive(*panel));
    EXPECT_TRUE(panel->Histogram()->Gray());
    EXPECT_FALSE(panel->Histogram()->Red());

    // Green shown: the histogram switches to green alone.
    fx->inLow[1] = 30;
    TComboBox* channel = panel->Channel();
    channel->SetFocus();
    QCoreApplication::processEvents();
    for (int k = 0; k < 2; ++k)
        pmtest::keyClick(*channel, Qt::Key_Down);
    ASSERT_EQ(fx->mode, 2);
    EXPECT_TRUE(panel->Histogram()->Green());
    EXPECT_FALSE(panel->Histogram()->Gray());
    EXPECT_FALSE(panel->Histogram()->Red());
    EXPECT_EQ(panel->LevelArrows(0)->Position(), 30);

    // The lower arrow of the input white point steps green's InHigh down; edit and bar follow.
    TUpDown* inHigh = panel->LevelArrows(1);
    pmtest::mouseClick(*inHigh, TPoint(5, 16));
    EXPECT_EQ(fx->inHigh[1], 254);
    EXPECT_EQ(panel->InHiEdit()->Position(), 254);
    EXPECT_EQ(panel->InBar()->PositionHi(), 254);
    EXPECT_EQ(fx->inHigh[3], 255);
    // The upper arrow of the output black point steps OutLow up from where a typed value left it.
    pmtest::typeAndLeave(*panel->OutLowEdit(), "40");
    QCoreApplication::processEvents();
    ASSERT_EQ(fx->outLow[1], 40);
    pmtest::mouseClick(*panel->LevelArrows(2), TPoint(5, 3));
    EXPECT_EQ(fx->outLow[1], 41);
    EXPECT_EQ(panel->OutLowEdit()->Position(), 41);
    EXPECT_EQ(panel->OutBar()->PositionLo(), 41);
    panel->Hide();
}
