// Gamma, Red/Green/Blue and Hue/Saturation/Brightness: exact pixels, presets, blocks, loaded
// parameters and the linked bars of the gamma panel.
#include "effects/EffectSrv.h"
#include "effects/colour/FxGamma.h"
#include "effects/colour/FxHSB.h"
#include "effects/colour/FxRGB.h"
#include "effects/colour/TFxGammaDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/InternEffectPanel.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/WindowInput.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <initializer_list>
#include <memory>

using namespace fxtest;

namespace {

// The effect applied to one pixel (alpha 0x5A, which must stay).
uint32_t applied(PM::Effect& fx, uint32_t pixel)
{
    PixMapARGB32 src = filledMap(1, 1, pixel | 0xFF000000u), dst = filledMap(1, 1, 0x5A000000u);
    EXPECT_TRUE(fx.apply(GRect(0, 0, 1, 1), dst, src, nullptr));
    EXPECT_EQ(dst.data()[0] >> 24, 0x5Au);
    return dst.data()[0] & 0x00FFFFFFu;
}

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return argb(r, g, b, 0);
}

template <class Fx>
std::unique_ptr<Fx> make(int id, int preset = -1)
{
    EffectSrv srv;
    return std::unique_ptr<Fx>(static_cast<Fx*>(srv.createEffect(id, preset)));
}

// The effect's block with the integer entries changed, as a batch script would hold them, taken
// back by the effect.
void takeBlock(PM::Effect& fx, std::initializer_list<int32_t> values)
{
    uint8_t* block = fx.paramBlock();
    int n = 0;
    for (int32_t v : values)
        writeBlockInt(block + kBlockHeaderSize + 80 * n++ + 12, v);
    fx.takeParamBlock();
}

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
