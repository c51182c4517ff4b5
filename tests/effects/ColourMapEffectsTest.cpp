// Tone curve, Colour balance, Threshold, Posterize, Colorize, the gradient map, Chromatic
// aberration and Add noise: exact pixels, tables, blocks, loaded parameters and their panels.
#include "canvas/Shell.h"
#include "effects/colour/FxAddNoise.h"
#include "effects/colour/FxChromAbber.h"
#include "effects/colour/FxColorBalance.h"
#include "effects/colour/FxColorGradient.h"
#include "effects/colour/FxColorize.h"
#include "effects/colour/FxPosterize.h"
#include "effects/colour/FxThreshold.h"
#include "effects/colour/FxToneCurve.h"
#include "effects/colour/TFxColorBalanceDlg.h"
#include "effects/colour/TFxColorGradientDlg.h"
#include "effects/colour/TFxColorizeDlg.h"
#include "effects/colour/TFxToneCurveDlg.h"
#include "model/picture/EffectHooks.h"
#include "tests/effects/ColourTestSupport.h"
#include "tests/support/WindowInput.h"
#include "ui/controls/CurveEdit.h"

#include "libs/GCL/GParallel.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GRandom.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

using namespace fxtest;

namespace {

class ColourMaps : public ::testing::Test {
protected:
    // Strings are loaded once for the suite, before any panel is built, because panel captions are
    // compared with LoadRStrG strings.
    static void SetUpTestSuite() { loadStrings(); }
};

// Grey levels 0..255 in one row, through the effect; the answers are 0x00RRGGBB.
std::vector<uint32_t> greyRamp(PM::Effect& fx)
{
    PixMapARGB32 src(GSize(256, 1));
    for (uint32_t v = 0; v < 256; ++v)
        src.data()[v] = argb(v, v, v);
    PixMapARGB32 dst(src);
    EXPECT_TRUE(fx.apply(GRect(0, 0, 256, 1), dst, src, nullptr));
    std::vector<uint32_t> out;
    for (int v = 0; v < 256; ++v)
        out.push_back(dst.data()[v] & 0x00FFFFFFu);
    return out;
}

std::vector<uint32_t> appliedMap(PM::Effect& fx, const PixMapARGB32& src, const GRect& rect)
{
    // The destination starts as a copy of the source, so pixels outside rect keep the source's
    // bytes.
    PixMapARGB32 dst(src);
    EXPECT_TRUE(fx.apply(rect, dst, src, nullptr));
    return pixels(dst);
}

// Runs the function when the test leaves its scope, failed or not.
struct OnExit {
    std::function<void()> run;
    ~OnExit() { run(); }
};

// Records the effects that ask for a preview while it lives.
struct PreviewRecorder {
    PreviewRecorder()
    {
        // The lambda captures this. The destructor clears the hook so that later requests do not
        // reach a dead recorder.
        setEffectPreviewRequest([this](PM::Effect* e) { asked.push_back(e); });
    }
    ~PreviewRecorder() { setEffectPreviewRequest(nullptr); }
    std::vector<PM::Effect*> asked;
};

// Records the tool-mode switches the white-point buttons ask for.
struct ToolModeRecorder {
    ToolModeRecorder()
    {
        // Accepting every push by returning true lets the panel's button stay down. Pops are only
        // counted.
        shellHooks().pushToolMode = [this](int id) {
            pushed.push_back(id);
            return true;
        };
        shellHooks().popToolMode = [this] { ++pops; };
    }
    ~ToolModeRecorder()
    {
        // Both hooks are cleared so that later tests do not call into a destroyed recorder.
        shellHooks().pushToolMode = nullptr;
        shellHooks().popToolMode = nullptr;
    }
    std::vector<int> pushed;
    int pops = 0;
};

} // namespace

// ---- tone curve ------------------------------------------------------------------------------

TEST_F(ColourMaps, CurveLinearPointsRiseToWhiteAndMasterActsAfterEachChannel)
{
    auto fx = make<FxToneCurve>(39);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isIdentity());
    CurveChannel& red = fx->channel(1);
    // The red curve rises linearly from (0,0) to (128,255) and then stays flat at white.
    red.points = {GPoint(0, 0), GPoint(128, 255), GPoint(255, 255)};
    red.rebuild(CurveLinear);
    EXPECT_FALSE(fx->isIdentity());
    const std::vector<uint32_t> out = greyRamp(*fx);
    for (int v = 0; v <= 128; ++v) {
        // Steps of 255 / 128, rounded half up.
        EXPECT_EQ(out[size_t(v)] >> 16, uint32_t(std::trunc(v * 255.0 / 128.0 + 0.5))) << v;
        // Green and blue stay untouched: v × 0x0101 puts v in both of the low bytes.
        EXPECT_EQ(out[size_t(v)] & 0xFFFF, uint32_t(v * 0x0101)) << v;
    }
    // 64 × 255 / 128 = 127.5, and adding 0.5 gives 128.
    EXPECT_EQ(out[64] >> 16, 128u);
    for (int v = 129; v < 256; ++v)
        EXPECT_EQ(out[size_t(v)] >> 16, 255u) << v;

    // The master curve follows each channel's: an inverted master turns red's 255 into 0.
    CurveChannel& master = fx->channel(0);
    master.points = {GPoint(0, 255), GPoint(255, 0)};
    master.rebuild(CurveLinear);
    // The red curve runs first and the master second. For (200,0,255), red 200 becomes 255 and
    // then the inverted master makes it 0; green 0 becomes 255 and blue 255 becomes 0. For
    // (64,64,64), red becomes 128 and then 127, and green and blue become 191.
    EXPECT_EQ(applied(*fx, rgb(200, 0, 255)), rgb(0, 255, 0));
    EXPECT_EQ(applied(*fx, rgb(64, 64, 64)), rgb(127, 191, 191));
}

TEST_F(ColourMaps, CurveWhitePointResetsMasterAndRaisesEachChannelToWhite)
{
    PreviewRecorder previews;
    // The service installs the shell's white-point hook while it lives.
    EffectSrv srv;
    std::unique_ptr<FxToneCurve> fx(static_cast<FxToneCurve*>(srv.createEffect(39, -1)));
    // The master is made non-identity so that its reset by the white point can be seen.
    fx->channel(0).points = {GPoint(0, 40), GPoint(255, 200)};
    fx->channel(0).rebuild(CurveLinear);
    // Red's saved table is copied so that the test can show the white point leaves it untouched.
    uint8_t saved[256];
    std::memcpy(saved, fx->channel(1).savedTable, 256);
    // Through the shell's hook, as the white-point tool reaches it.
    const GColor picked(0, 128, 255, 255);
    Shell::effectWhitePoint(fx.get(), &picked);
    // With picked (0,128,255), each colour channel's curve is scaled so that the picked value maps
    // to 255. Red picked 0 makes every entry 255; green picked 128 sends 64 to 128 and 128 to 255;
    // blue picked 255 stays the identity.
    EXPECT_TRUE(fx->channel(0).isIdentity());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(fx->channel(1).table[i], 255) << i;
    EXPECT_EQ(fx->channel(2).table[64], 128);
    EXPECT_EQ(fx->channel(2).table[128], 255);
    EXPECT_TRUE(fx->channel(3).isIdentity());
    EXPECT_EQ(std::memcmp(fx->channel(1).savedTable, saved, 256), 0);
    // Red becomes 255, green 64 becomes 128, and blue 200 is kept because blue's curve is the
    // identity and the master has been reset.
    EXPECT_EQ(applied(*fx, rgb(10, 64, 200)), rgb(255, 128, 200));
    EXPECT_EQ(previews.asked.size(), 1u);
}

TEST_F(ColourMaps, CurveDefaultsComeBackWholeAndModePlaysNoPartInTheResult)
{
    auto fx = make<FxToneCurve>(39);
    CurveChannel& blue = fx->channel(3);
    blue.points = {GPoint(0, 0), GPoint(100, 200), GPoint(255, 255)};
    // A spline curve on blue makes the result differ from the source, so an equal result across
    // modes is meaningful.
    blue.rebuild(CurveSpline);
    const PixMapARGB32 src = patternMap(16, 8, 6);
    const GRect all(0, 0, 16, 8);
    std::vector<uint32_t> results[3];
    for (int m = 0; m < 3; ++m) {
        fx->mode = m;
        results[m] = appliedMap(*fx, src, all);
    }
    EXPECT_NE(results[0], pixels(src));
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);

    // resetParams touches only the mode; restoreDefaults brings the identity curves back.
    fx->resetParams();
    EXPECT_FALSE(fx->isIdentity());
    fx->restoreDefaults();
    EXPECT_TRUE(fx->isIdentity());
    EXPECT_EQ(blue.points.size(), 2u);
    EXPECT_EQ(appliedMap(*fx, src, all), pixels(src));
}

namespace {

// One channel record as the parameter set holds it.
void appendRecord(std::vector<unsigned char>& data, uint8_t tableByte, uint32_t count, int pointsStored)
{
    // A record is 256 table bytes, then the point count as a four-byte little-endian number, then
    // each point as two little-endian 32-bit values (p × 10, 255 - p × 10). pointsStored may
    // differ from count, which lets a record's claim disagree with its data.
    data.insert(data.end(), 256, tableByte);
    for (int k = 0; k < 4; ++k)
        data.push_back(uint8_t(count >> (8 * k)));
    for (int p = 0; p < pointsStored; ++p)
        for (int32_t v : {p * 10, 255 - p * 10})
            for (int k = 0; k < 4; ++k)
                data.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

} // namespace

TEST_F(ColourMaps, CurveDataRoundTripsAndUntrustedRecordsStopTheRead)
{
    auto fx = make<FxToneCurve>(39);
    fx->channel(2).points = {GPoint(0, 30), GPoint(90, 10), GPoint(255, 250)};
    fx->channel(2).rebuild(CurveLinear);
    fx->mode = 2;
    GParamSet set;
    // The stored set carries the mode, points and tables, so a second effect loaded from it must
    // match channel 2 exactly and keep the others as the identity.
    fx->storeParams(set);
    auto other = make<FxToneCurve>(39);
    other->loadParams(set);
    EXPECT_EQ(int(other->mode), 2);
    EXPECT_EQ(other->channel(2).points, fx->channel(2).points);
    EXPECT_EQ(std::memcmp(other->channel(2).table, fx->channel(2).table, 256), 0);
    EXPECT_TRUE(other->channel(1).isIdentity());

    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        // Table byte 0 of each channel afterwards, and the master's point count.
        std::array<int, 4> firstEntries;
        size_t masterPoints;
    };
    std::vector<unsigned char> claimsTooMany, tooManyPoints, cut;
    // The master record is whole with 3 points. Red's table bytes (9) are read, but its count runs
    // past the data, so reading stops there and green and blue keep table byte 0.
    appendRecord(claimsTooMany, 7, 3, 3);
    appendRecord(claimsTooMany, 9, 100000, 2); // claims far more points than are there
    appendRecord(claimsTooMany, 11, 2, 2);
    // The master's 21 points are all present but over the limit, so its table byte 7 stays while
    // its points stay the default 2, and nothing after it is read.
    appendRecord(tooManyPoints, 7, 21, 21); // more than a channel may have, though all are there
    appendRecord(tooManyPoints, 9, 2, 2);
    // The 100 bytes fill master table entries 0..99 with 5, and reading stops before entry 100.
    cut.assign(100, 5); // stops inside the master's table
    const Case cases[] = {
        {"a count past the data stops at that record", claimsTooMany, {7, 9, 0, 0}, 3},
        {"more than 20 points are refused", tooManyPoints, {7, 0, 0, 0}, 2},
        {"the part of a table read stays", cut, {5, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        auto loaded = make<FxToneCurve>(39);
        GParamSet in;
        in.setUCharArray("Data", c.data.data(), int32_t(c.data.size()));
        loaded->loadParams(in);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(loaded->channel(k).table[0], c.firstEntries[size_t(k)]) << c.what << " channel " << k;
        EXPECT_EQ(loaded->channel(0).points.size(), c.masterPoints) << c.what;
        // The refused or cut record keeps its points; the tables past the read are whole.
        EXPECT_EQ(loaded->channel(1).points.size(), 2u) << c.what;
        // Blue's table is never reached in any case, so entry 200 keeps the identity value.
        EXPECT_EQ(loaded->channel(3).table[200], 200) << c.what;
    }
    auto cutFx = make<FxToneCurve>(39);
    GParamSet in;
    in.setUCharArray("Data", cut.data(), int32_t(cut.size()));
    cutFx->loadParams(in);
    EXPECT_EQ(cutFx->channel(0).table[99], 5);
    // Entry 99 is the last byte read and entry 100 keeps the identity.
    EXPECT_EQ(cutFx->channel(0).table[100], 100);
}

TEST_F(ColourMaps, CurvePanelEditsTheShownChannelAndSmoothsOnlyFreeHand)
{
    auto fx = make<FxToneCurve>(39);
    // A new panel starts in mode 1 with the editor on channel 0, and smoothing is disabled outside
    // free-hand mode.
    auto* panel = static_cast<TFxToneCurveDlg*>(fx->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), LoadRStrG(50085).c_str());
    EXPECT_EQ(int(fx->mode), 1);
    EXPECT_EQ(panel->CurveEdit()->Channel(), &fx->channel(0));
    EXPECT_FALSE(panel->SmButton()->Enabled());
    panel->SetBorderStyle(bsSingle);
    // The panel must be shown and active for the key events below to reach its controls.
    ASSERT_TRUE(pmtest::showActive(*panel));

    // Blue chosen from the list: the editor edits blue.
    TComboBox* channels = panel->ChannelBox();
    channels->SetFocus();
    QCoreApplication::processEvents();
    // Three Down presses move the list from the master (index 0) to blue (index 3).
    for (int k = 0; k < 3; ++k)
        pmtest::keyClick(*channels, Qt::Key_Down);
    EXPECT_EQ(panel->shownChannel(), 3);
    EXPECT_EQ(panel->CurveEdit()->Channel(), &fx->channel(3));

    // Free-hand mode enables smoothing, which changes the blue table alone.
    fx->channel(3).points = {GPoint(0, 0), GPoint(128, 255), GPoint(255, 255)};
    fx->channel(3).rebuild(CurveLinear);
    // Saving the table gives the smoothing and the delete below a known blue table to start from.
    fx->channel(3).saveTable();
    TComboBox* modes = panel->ModeBox();
    modes->SetFocus();
    QCoreApplication::processEvents();
    // Up moves from mode 1 to mode 0, the free-hand mode, which enables the smoothing button.
    pmtest::keyClick(*modes, Qt::Key_Up);
    EXPECT_EQ(int(fx->mode), 0);
    EXPECT_TRUE(panel->SmButton()->Enabled());
    panel->SmButton()->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*panel->SmButton(), Qt::Key_Space);
    // Smoothing averages five neighbouring entries. Entries 125..129 of the blue curve are 249,
    // 251, 253, 255 and 255, and their integer mean is 252.
    EXPECT_EQ(fx->channel(3).table[127], (249 + 251 + 253 + 255 + 255) / 5);
    EXPECT_TRUE(fx->channel(0).isIdentity());

    // Delete makes the shown channel the identity again, saved table too.
    panel->DelButton()->SetFocus();
    QCoreApplication::processEvents();
    // Delete resets the shown channel, blue, to the identity, including its saved table.
    pmtest::keyClick(*panel->DelButton(), Qt::Key_Space);
    EXPECT_TRUE(fx->channel(3).isIdentity());
    EXPECT_EQ(fx->channel(3).savedTable[127], 127);
    panel->Hide();
}

TEST_F(ColourMaps, WhitePointButtonsPushTheToolModeAndLeavingItReleasesThem)
{
    ToolModeRecorder modes;
    // The loop runs once for each of the two effects, ids 39 and 42, and each pass creates its own
    // service and effect.
    for (int id : {39, 42}) {
        EffectSrv srv;
        std::unique_ptr<PM::Effect> fx(srv.createEffect(id, -1));
        InternEffectPanel* panel = static_cast<InternEffect*>(fx.get())->panel();
        panel->SetBorderStyle(bsSingle);
        ASSERT_TRUE(pmtest::showActive(*panel));
        // The white-point button sits at a different place on each panel.
        const TPoint at = id == 39 ? TPoint(150, 273) : TPoint(155, 10);
        pmtest::mouseClick(*panel, at);
        ASSERT_EQ(modes.pushed, std::vector<int>{200}) << id;
        // Leaving the tool mode releases the button without another switch.
        Shell::effectWhitePoint(fx.get(), nullptr);
        EXPECT_EQ(modes.pops, 0) << id;
        // Down again, then up by the user: back to the tool before.
        pmtest::mouseClick(*panel, at);
        // The first click pushes the tool mode again and the second releases the button, which
        // pops back once.
        pmtest::mouseClick(*panel, at);
        EXPECT_EQ(modes.pushed.size(), 2u) << id;
        EXPECT_EQ(modes.pops, 1) << id;
        // The recorder is reset so that the next effect's counts start from zero.
        modes.pushed.clear();
        modes.pops = 0;
        panel->Hide();
    }
}

// ---- colour balance ----------------------------------------------------------------------------

TEST_F(ColourMaps, BalanceTablesWeighTheShiftsByTonalRange)
{
    struct Case {
        int range, colour, shift;
        int level, out;
    } cases[] = {
        {1, 0, 100, 128, 227}, // 128 + 100 x 254 / 255
        {1, 0, 100, 0, 0},
        {1, 0, 100, 255, 255},
        {0, 2, -100, 0, 0},    // -100, held
        {0, 2, -100, 64, 15},  // 64 + trunc(-12700 / 255) = 64 - 49
        {2, 1, 100, 127, 127}, // no highlight weight below 128
        {2, 1, 100, 255, 255},
        {2, 1, -100, 255, 155},
    };
    for (const Case& c : cases) {
        FxColorBalance::Shifts s{};
        // Shifts are indexed [range][colour]. Only one cell is set per case, so the next colour's
        // table must stay the identity.
        s[size_t(c.range)][size_t(c.colour)] = c.shift;
        const ChannelTables t = FxColorBalance::balanceTables(s);
        const std::array<uint8_t, 256>* tables[3] = {&t.red, &t.green, &t.blue};
        EXPECT_EQ((*tables[c.colour])[size_t(c.level)], c.out) << c.range << "," << c.colour << "," << c.level;
        // The other colours stay the identity.
        EXPECT_EQ((*tables[(c.colour + 1) % 3])[size_t(c.level)], c.level);
    }
    // Shifts from a parameter set are not bounded: the sums must not overflow.
    FxColorBalance::Shifts wild{};
    // The largest int shift at mid-tone red must still clamp to 255 at level 128 rather than wrap
    // to a low value.
    wild[1][0] = 2147483647;
    EXPECT_EQ(FxColorBalance::balanceTables(wild).red[128], 255);
}

TEST_F(ColourMaps, BalanceKeepsTheSourceBrightnessWhenAsked)
{
    auto fx = make<FxColorBalance>(41);
    EXPECT_TRUE(fx->isIdentity());
    fx->medRed = 100;
    // Mid red +100 lifts grey 128 to 227, the same value as the balance table for that shift.
    EXPECT_EQ(applied(*fx, rgb(128, 128, 128)), rgb(227, 128, 128));
    fx->keepLum = true;
    // Hue and saturation of (227, 128, 128), value 128 / 255.
    EXPECT_EQ(applied(*fx, rgb(128, 128, 128)), rgb(128, 72, 72));
    // With keepLum still set and every shift zero, isIdentity is false, yet the pixels come out
    // unchanged.
    fx->medRed = 0;
    EXPECT_FALSE(fx->isIdentity());
    const PixMapARGB32 src = patternMap(12, 6, 5);
    EXPECT_EQ(appliedMap(*fx, src, GRect(0, 0, 12, 6)), pixels(src));
}

TEST_F(ColourMaps, BalancePanelMovesConnectedColoursTogetherWithinTheirRange)
{
    auto fx = make<FxColorBalance>(41);
    auto* panel = static_cast<TFxColorBalanceDlg*>(fx->panel());
    panel->SetBorderStyle(bsSingle);
    ASSERT_TRUE(pmtest::showActive(*panel));
    // The fields are set directly before the mid range is chosen, so the bars must pick up these
    // values when the range changes.
    fx->medGreen = 95;
    fx->highRed = 33;
    // The mid tones chosen: the bars show their shifts, nothing changes.
    TRadioButton* mid = panel->RangeRadio(1);
    mid->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*mid, Qt::Key_Space);
    EXPECT_EQ(fx->tonalRange, 1);
    EXPECT_EQ(panel->ColourBar(1)->Position(), 95);
    EXPECT_EQ(panel->ColourEdit(1)->Position(), 95);

    TCheckBox* connect = panel->ConnectBox();
    connect->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*connect, Qt::Key_Space);
    ASSERT_TRUE(connect->Checked());
    TTrackBar* red = panel->ColourBar(0);
    red->SetFocus();
    QCoreApplication::processEvents();
    // Ten Right presses on a connected red bar move red, green and blue by 10 each. Green goes
    // from 95 toward 105 but is held at 100. The high and low ranges are untouched.
    for (int k = 0; k < 10; ++k)
        pmtest::keyClick(*red, Qt::Key_Right);
    EXPECT_EQ(int(fx->medRed), 10);
    EXPECT_EQ(int(fx->medGreen), 100);
    EXPECT_EQ(int(fx->medBlue), 10);
    EXPECT_EQ(panel->ColourEdit(1)->Position(), 100);
    EXPECT_EQ(int(fx->highRed), 33);
    EXPECT_EQ(int(fx->lowRed), 0);

    // Unconnected, a typed value moves only its own colour.
    connect->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*connect, Qt::Key_Space);
    ASSERT_FALSE(connect->Checked());
    // Typing and leaving the edit commits the value. With the colours unconnected, only blue moves
    // and its bar follows.
    pmtest::typeAndLeave(*panel->ColourEdit(2), "-40");
    QCoreApplication::processEvents();
    EXPECT_EQ(int(fx->medBlue), -40);
    EXPECT_EQ(panel->ColourBar(2)->Position(), -40);
    EXPECT_EQ(int(fx->medRed), 10);
    panel->Hide();
}

// ---- threshold and posterize -------------------------------------------------------------------

TEST_F(ColourMaps, ThresholdComparesTheMeanOfTheThreeChannels)
{
    struct Case {
        int threshold, max, min;
        uint32_t in, out;
    } cases[] = {
        {85, 255, 0, rgb(255, 0, 0), rgb(255, 255, 255)}, // mean 85 is not below 85
        {100, 255, 0, rgb(100, 100, 99), rgb(0, 0, 0)},   // mean 99.67 truncates to 99
        {100, 255, 0, rgb(100, 100, 100), rgb(255, 255, 255)},
        {0, 200, 10, rgb(0, 0, 0), rgb(200, 200, 200)},
        {256, 255, 0, rgb(255, 255, 255), rgb(0, 0, 0)},
        {127, 0, 255, rgb(10, 10, 10), rgb(255, 255, 255)}, // max below min inverts
        {127, 300, 0, rgb(200, 200, 200), rgb(44, 44, 44)}, // the low byte of the level
        {-7, 255, 0, rgb(0, 0, 0), rgb(255, 255, 255)},
        {5000, 255, 9, rgb(255, 255, 255), rgb(9, 9, 9)},
    };
    auto fx = make<FxThreshold>(10);
    // Each case loads all three values, so nothing carries over from the case before, including
    // values outside 0..255.
    for (const Case& c : cases) {
        GParamSet set;
        set.setInt("Threshold", c.threshold);
        set.setInt("Max", c.max);
        set.setInt("Min", c.min);
        fx->loadParams(set);
        EXPECT_EQ(applied(*fx, c.in), c.out) << c.threshold << " " << c.in;
    }
}

TEST_F(ColourMaps, ThresholdPresetInvertsAndTheBlockKeepsItsFixedValues)
{
    // Preset 0 inverts the output: dark (20,30,40) becomes white and bright (250,250,250) becomes
    // black.
    auto fx = make<FxThreshold>(10, 0);
    EXPECT_EQ(applied(*fx, rgb(20, 30, 40)), rgb(255, 255, 255));
    EXPECT_EQ(applied(*fx, rgb(250, 250, 250)), rgb(0, 0, 0));
    const uint8_t* block = fx->paramBlock();
    const int32_t fixed[3] = {255, 0, 127};
    // Each of the three fields sits 80 bytes after the last, past the header, with its integer at
    // offset 12. The block reports 255, 0 and 127 even though the preset has swapped the output
    // levels.
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(readBlockInt(block + kBlockHeaderSize + 80 * n + 12), fixed[n]) << n;
    // The block values go to max, min and threshold in that order. White has a mean of 255, which
    // is below 256, so it takes min 50.
    takeBlock(*fx, {200, 50, 256});
    EXPECT_EQ(int(fx->max), 200);
    EXPECT_EQ(int(fx->min), 50);
    EXPECT_EQ(int(fx->threshold), 256);
    EXPECT_EQ(applied(*fx, rgb(255, 255, 255)), rgb(50, 50, 50));
}

TEST_F(ColourMaps, PosterizeLevelTables)
{
    struct Case {
        int levels;
        std::vector<std::pair<int, int>> map;
    } cases[] = {
        {3, {{0, 0}, {84, 0}, {85, 127}, {169, 127}, {170, 254}, {254, 254}, {255, 255}}},
        {2, {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
        {4, {{0, 0}, {63, 0}, {64, 85}, {128, 170}, {192, 255}}},
    };
    for (const Case& c : cases) {
        // With 3 levels, 0..84 map to 0, 85..169 to 127, 170..254 to 254, and only 255 maps to
        // 255.
        const std::array<uint8_t, 256> t = FxPosterize::levelTable(c.levels);
        for (auto [in, out] : c.map)
            EXPECT_EQ(t[size_t(in)], out) << c.levels << ": " << in;
    }
    // 256 levels give the identity for every level.
    const std::array<uint8_t, 256> all = FxPosterize::levelTable(256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(all[size_t(i)], i);
}

TEST_F(ColourMaps, PosterizeHoldsOutsideLevelsAndKeepsItsBlock)
{
    auto fx = make<FxPosterize>(11);
    // The default of 3 levels sends 84 to 0, 85 to 127 and 170 to 254.
    EXPECT_EQ(applied(*fx, rgb(84, 85, 170)), rgb(0, 127, 254));
    // One level would divide by zero, more than 256 too.
    struct Case {
        int given, held;
    } cases[] = {{1, 2}, {0, 2}, {-5, 2}, {257, 256}, {100000, 256}};
    for (const Case& c : cases) {
        GParamSet set;
        set.setInt("Levels", c.given);
        fx->loadParams(set);
        EXPECT_EQ(int(fx->levels), c.held) << c.given;
        // The same level goes through the block, which must hold it just as loadParams does. The
        // apply that follows must run with the held value.
        takeBlock(*fx, {c.given});
        EXPECT_EQ(int(fx->levels), c.held) << c.given;
        const PixMapARGB32 src = patternMap(8, 4, 2);
        appliedMap(*fx, src, GRect(0, 0, 8, 4));
    }
    // The last case leaves 256 levels, which is the identity. The block still reports the default
    // 3.
    EXPECT_TRUE(fx->isIdentity());
    EXPECT_EQ(readBlockInt(fx->paramBlock() + kBlockHeaderSize + 12), 3);
    fx->setPreset(0);
    EXPECT_EQ(int(fx->levels), 3);
}

// ---- colorize and gradient map -----------------------------------------------------------------

TEST_F(ColourMaps, ColorizeRampRunsFromBlackThroughTheDyeToWhite)
{
    auto fx = make<FxColorize>(51);
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {rgb(128, 0, 100), rgb(128, 80, 60)},
        {rgb(10, 64, 64), rgb(64, 40, 30)},
        {rgb(0, 0, 0), rgb(0, 0, 0)},
        {rgb(0, 0, 255), rgb(255, 255, 255)},
        {rgb(191, 0, 0), rgb(191, 166, 156)}, // (c x 64 + 255 x 63) / 127
    };
    for (const Case& c : cases)
        EXPECT_EQ(applied(*fx, c.in), c.out) << c.in;
    fx->colour = int32_t(0xAAFFFFFFu); // the top byte plays no part
    // With a white dye, 100 gives 255 × 100 / 128 = 199.
    EXPECT_EQ(applied(*fx, rgb(100, 0, 0)), rgb(199, 199, 199));
    EXPECT_EQ(applied(*fx, rgb(128, 0, 0)), rgb(255, 255, 255));

    // The first block value becomes bits 16..23 and the third becomes the low byte.
    takeBlock(*fx, {10, 20, 30});
    EXPECT_EQ(int32_t(fx->colour), 0x0A141E);
    takeBlock(*fx, {300, 20, -4}); // a byte each, never spilling into the next
    EXPECT_EQ(int32_t(fx->colour), 0xFF1400);
    fx->setPreset(0);
    EXPECT_EQ(int32_t(fx->colour), FxColorize::kDefaultColour);
}

TEST_F(ColourMaps, ColorizeButtonAsksTheColourDialogAndShowsTheDye)
{
    uint32_t offered = 0;
    // The hook stands in for the colour dialog. It records the colour offered and answers with
    // 0x00102030, where red is in the low byte.
    ColorPickerHook before = setColorPickerHook([&](uint32_t& colorRef) {
        offered = colorRef;
        colorRef = 0x00102030; // red 0x30, green 0x20, blue 0x10
        return true;
    });
    // OnExit puts the previous hook back even when an assertion ends the test early.
    OnExit restore{[&] { setColorPickerHook(before); }};
    PreviewRecorder previews;
    auto fx = make<FxColorize>(51);
    auto* panel = static_cast<TFxColorizeDlg*>(fx->panel());
    panel->SetBorderStyle(bsSingle);
    ASSERT_TRUE(pmtest::showActive(*panel));
    panel->ColorButton()->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*panel->ColorButton(), Qt::Key_Space);
    EXPECT_EQ(offered, 0x003C5080u); // the default dye, red in the low byte
    // The stored colour has red in the high byte, so the dialog's 0x00102030 is stored as
    // 0x302010.
    EXPECT_EQ(uint32_t(int32_t(fx->colour)) & 0x00FFFFFFu, 0x302010u);
    EXPECT_EQ(panel->SwatchColor(), panel->DisplayColor(0x302010u));
    EXPECT_TRUE(panel->ColorButton()->HasGlyph());
    EXPECT_EQ(previews.asked.size(), 1u);
    panel->Hide();
}

TEST_F(ColourMaps, GradientKeysPickTheMapEntry)
{
    // Pure red, green and blue key 0, 85 and 170, and (255,0,1) keys 254, just short of wrapping
    // round. Grey keys 0.
    EXPECT_EQ(FxColorGradient::hueKey(255, 0, 0), 0);
    EXPECT_EQ(FxColorGradient::hueKey(0, 255, 0), 85);
    EXPECT_EQ(FxColorGradient::hueKey(0, 0, 255), 170);
    EXPECT_EQ(FxColorGradient::hueKey(255, 0, 1), 254);
    EXPECT_EQ(FxColorGradient::hueKey(90, 90, 90), 0);
    EXPECT_EQ(FxColorGradient::saturationKey(255, 0, 0), 255);
    EXPECT_EQ(FxColorGradient::saturationKey(7, 7, 7), 0);
    EXPECT_EQ(FxColorGradient::saturationKey(0, 0, 0), 0);
    // Grey and black key 0. The values agree with (max - min) × 255 / max: 150 × 255 / 200 =
    // 191.25, which truncates to 191.
    EXPECT_EQ(FxColorGradient::saturationKey(200, 100, 50), 191);

    auto fx = make<FxColorGradient>(40);
    // A map whose entry k is (red k, green 255 - k, blue 7), red in the low byte.
    std::array<uint32_t, 256> m{};
    for (uint32_t k = 0; k < 256; ++k)
        m[k] = k | (255 - k) << 8 | 7u << 16 | 0x80000000u;
    fx->setMap(m);
    struct Case {
        int mode;
        bool reverse;
        uint32_t in;
        int key;
    } cases[] = {
        {0, false, rgb(10, 200, 30), 200},
        {0, true, rgb(200, 200, 200), 55},
        {1, false, rgb(0, 255, 0), 85},
        {1, false, rgb(255, 0, 1), 254},
        {2, false, rgb(40, 40, 40), 0},
        {2, false, rgb(255, 0, 0), 255},
        {3, false, rgb(11, 22, 33), 11},
        {4, false, rgb(11, 22, 33), 22},
        {5, false, rgb(11, 22, 33), 33},
        {5, true, rgb(11, 22, 33), 222},
        {9, false, rgb(11, 22, 33), 0},
        {-1, true, rgb(11, 22, 33), 255},
    };
    // Modes 3..5 key on red, green and blue, and reverse gives 255 - key. A mode outside the range
    // keys 0, or 255 when reversed.
    for (const Case& c : cases) {
        fx->mode = c.mode;
        fx->reverse = c.reverse;
        const uint32_t k = uint32_t(c.key);
        EXPECT_EQ(applied(*fx, c.in), rgb(k, 255 - k, 7)) << c.mode << " " << c.in;
    }
}

TEST_F(ColourMaps, GradientDefaultsPresetAndStoredMap)
{
    auto fx = make<FxColorGradient>(40);
    // The default map turns the key into a grey, here 200.
    EXPECT_EQ(applied(*fx, rgb(10, 200, 30)), rgb(200, 200, 200));
    std::array<uint32_t, 256> m = fx->map();
    m[3] = 0x00FF0000u;
    fx->setMap(m);
    fx->mode = 4;
    GParamSet set;
    fx->storeParams(set);
    auto other = make<FxColorGradient>(40);
    other->loadParams(set);
    EXPECT_EQ(other->map(), m);
    EXPECT_EQ(int(other->mode), 4);
    // Preset 0 sets reverse but keeps the map and the mode. Green 252 is reversed to key 3, and
    // m[3] gives blue 255.
    other->setPreset(0);
    EXPECT_TRUE(bool(other->reverse));
    EXPECT_EQ(other->map(), m);
    EXPECT_EQ(int(other->mode), 4);
    EXPECT_EQ(applied(*other, rgb(0, 252, 0)), rgb(0, 0, 255));
    // A map of another length leaves the map as it was.
    GParamSet shortMap;
    shortMap.setUIntArray("Map", m.data(), 10);
    // resetParams brings back the default grey map and clears reverse. The 10-entry map is then
    // ignored, so key 3 gives (3,3,3) rather than m[3].
    other->resetParams();
    other->loadParams(shortMap);
    EXPECT_EQ(applied(*other, rgb(1, 2, 3)), rgb(3, 3, 3));
}

TEST_F(ColourMaps, GradientButtonTakesTheChosenGradientAndDrawsIt)
{
    GradientPickerHooks hooks;
    // Accepting the current gradient makes the button take whatever sampleGradient fills in.
    hooks.chooseCurrent = [] { return true; };
    GradientPickerHooks before = setGradientPickerHooks(hooks);
    PM::paintSourceHooks().sampleGradient = [](uint32_t* table, int count) {
        // Opaque red in the first half, fully transparent blue in the second.
        for (int i = 0; i < count; ++i)
            table[i] = i < count / 2 ? 0x000000FFu : 0xFFFF0000u;
        return true;
    };
    OnExit restore{[&] {
        PM::paintSourceHooks().sampleGradient = nullptr;
        setGradientPickerHooks(before);
    }};
    auto fx = make<FxColorGradient>(40);
    auto* panel = static_cast<TFxColorGradientDlg*>(fx->panel());
    panel->SetBorderStyle(bsSingle);
    ASSERT_TRUE(pmtest::showActive(*panel));
    panel->GradientButton()->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*panel->GradientButton(), Qt::Key_Space);
    EXPECT_EQ(fx->map()[0], 0x000000FFu);
    EXPECT_EQ(fx->map()[255], 0xFFFF0000u);
    // Grey 10 falls in the first half, so it takes the first half's red.
    EXPECT_EQ(applied(*fx, rgb(10, 10, 10)), rgb(255, 0, 0));
    // Opaque entries show their colour; transparent ones the checkerboard (columns 64..71 dark on
    // top, 72..79 light).
    const uint32_t* swatch = panel->Swatch();
    // The swatch rows are 128 wide. Transparent columns show an 8-pixel checkerboard, so row 8 at
    // column 64 is light where row 0 was dark.
    EXPECT_EQ(swatch[5], panel->DisplayColor(0xFF0000u));
    EXPECT_EQ(swatch[64], 0x888888u);
    EXPECT_EQ(swatch[72], 0xFFFFFFu);
    EXPECT_EQ(swatch[8 * 128 + 64], 0xFFFFFFu);
    EXPECT_EQ(swatch[15 * 128], 0xF0F0F0u);

    // The key is chosen from the list.
    TComboBox* modes = panel->ModeBox();
    modes->SetFocus();
    QCoreApplication::processEvents();
    // One Down press moves the key from mode 0 to mode 1.
    pmtest::keyClick(*modes, Qt::Key_Down);
    EXPECT_EQ(int(fx->mode), 1);
    panel->Hide();
}

// ---- chromatic aberration ----------------------------------------------------------------------

TEST_F(ColourMaps, AberrationScalesEachChannelAboutTheMapCentre)
{
    // Red and green rise by 2 a column, blue is flat: a bilinear sample at column X gives 2X.
    PixMapARGB32 src(GSize(101, 51));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 101; ++x)
            src.data()[y * 101 + x] = argb(uint32_t(2 * x), uint32_t(2 * x), 77);
    auto fx = make<FxChromAbber>(56, 0); // -100: red at 0.98, green at 0.99 of the distance
    EXPECT_EQ(int(fx->value), -100);
    PixMapARGB32 dst(src);
    fx->apply(GRect(0, 0, 101, 51), dst, src, nullptr);
    // About the centre (50.5, 25.5).
    for (int x : {0, 20, 80, 100}) {
        const uint32_t p = dst.data()[25 * 101 + x];
        // At x 0, red samples column 50.5 + 0.98 × (-50.5) = 1.01, which gives 2. Green samples
        // column 0.505, which gives 1.
        EXPECT_EQ((p >> 16) & 0xFF, uint32_t(2 * (50.5 + 0.98 * (x - 50.5)))) << x;
        EXPECT_EQ((p >> 8) & 0xFF, uint32_t(2 * (50.5 + 0.99 * (x - 50.5)))) << x;
        EXPECT_EQ(p & 0xFF, 77u) << x;
    }
    // A part gives the pixels of a full run.
    PixMapARGB32 part(src);
    // The rect runs from (70,30) to the far corner. Sampling depends on map positions, not on the
    // rect, so this part matches the full run.
    fx->apply(GRect(70, 30, 101, 51), part, src, nullptr);
    for (int y = 30; y < 51; ++y)
        for (int x = 70; x < 101; ++x)
            ASSERT_EQ(part.data()[y * 101 + x], dst.data()[y * 101 + x]) << x << "," << y;
}

// The whole-map apply against the plain per-pixel form (each channel sampled on its own through
// sampleChannel, in double precision) for strengths of both signs, maps of odd and even sizes
// (so the centre falls on a pixel or between), parts that touch the edges, with and without a
// mask (lone pixels and whole rows left out), into a destination that differs from the source, on
// one thread and on many.
TEST_F(ColourMaps, AberrationMatchesThePlainPerPixelFormForEveryThreadCount)
{
    struct ThreadsBack {
        // Setting the count back to 0 happens in a destructor, so it runs even when an ASSERT
        // leaves the test early.
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    auto fx = make<FxChromAbber>(56);
    for (const GSize size : {GSize(97, 64), GSize(64, 97), GSize(3, 2)}) {
        const int width = size.width, height = size.height;
        const PixMapARGB32 src = patternMap(width, height, uint32_t(width));
        const PixMapARGB32 before = patternMap(width, height, uint32_t(width) + 1);
        PixChannel mask(size);
        for (int i = 0; i < width * height; ++i)
            mask.data()[i] = uint8_t(i % 7 == 0 || i / width % 5 == 2 ? 0 : 1 + i % 250);
        for (int value : {-100, -37, -1, 1, 55, 100}) {
            const double c = value * 0.0001;
            // c is value / 10000. At -100, red, green and blue scale by 0.98, 0.99 and 1.0; at
            // +100 they scale by 1.0, 0.99 and 0.98.
            const double kR = c >= 0 ? 1.0 : 1.0 + 2.0 * c;
            const double kG = c >= 0 ? 1.0 - c : 1.0 + c;
            const double kB = c >= 0 ? 1.0 - 2.0 * c : 1.0;
            // Since along = k × (dist / radius) × radius, each channel samples k times the pixel's
            // distance from the centre, in the same direction.
            const double cx = width * 0.5, cy = height * 0.5, radius = 0.5 * std::min(width, height);
            for (const GRect rect : {GRect(0, 0, width, height), GRect(1, 1, width, height - 1)}) {
                for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                    PixMapARGB32 want(before);
                    for (int y = rect.top; y < rect.bottom; ++y)
                        for (int x = rect.left; x < rect.right; ++x) {
                            uint32_t& d = want.row(y)[x];
                            if (gate && gate->row(y)[x] == 0) {
                                // An unselected pixel keeps the destination's alpha and takes the
                                // source's colour bytes.
                                d = (d & 0xFF000000u) | (src.row(y)[x] & 0x00FFFFFFu);
                                continue;
                            }
                            const double dist = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
                            // At the exact centre, along is 0, so the direction chosen does not
                            // matter.
                            const double ux = dist == 0 ? 1.0 : (x - cx) / dist;
                            const double uy = dist == 0 ? 1.0 : (y - cy) / dist;
                            const double a = dist / radius;
                            auto sample = [&](double k, int shift) {
                                const double along = k * a * radius;
                                return uint32_t(
                                    FxChromAbber::sampleChannel(cx + along * ux, cy + along * uy, src, shift));
                            };
                            d = (d & 0xFF000000u) | sample(kR, 16) << 16 | sample(kG, 8) << 8 | sample(kB, 0);
                        }
                    // The expectation is built once, before the value is set, and each thread
                    // count is compared with that same expectation.
                    fx->value = value;
                    for (int threads : {1, 4}) {
                        GParallel::setThreadCount(threads);
                        PixMapARGB32 dst(before);
                        ASSERT_TRUE(fx->apply(rect, dst, src, gate));
                        ASSERT_EQ(pixels(dst), pixels(want)) << width << "x" << height << " value " << value
                                                             << " left " << rect.left << " mask "
                                                             << (gate != nullptr) << " threads " << threads;
                    }
                }
            }
        }
    }
}

TEST_F(ColourMaps, AberrationKeepsTheCentrePixelAndReadsWhiteBeyondTheEdge)
{
    const PixMapARGB32 src = patternMap(100, 50, 8);
    for (int v : {100, -100}) {
        auto fx = make<FxChromAbber>(56);
        fx->value = v;
        PixMapARGB32 dst(src);
        fx->apply(GRect(0, 0, 100, 50), dst, src, nullptr);
        // In a 100 × 50 map the centre is exactly (50, 25), so every channel samples that pixel
        // itself.
        EXPECT_EQ(dst.data()[25 * 100 + 50] & 0x00FFFFFFu, src.data()[25 * 100 + 50] & 0x00FFFFFFu) << v;
    }
    PixMapARGB32 black = filledMap(4, 4, 0xFF000000u);
    // On black, (3.5, 1.0) blends pixel 3 with white past the edge, giving 127. At (-0.5, -0.5),
    // three of the four neighbours are outside: 3 × 255 / 4 = 191. Huge or NaN coordinates read
    // white.
    EXPECT_EQ(FxChromAbber::sampleChannel(3.5, 1.0, black, 0), 127);
    EXPECT_EQ(FxChromAbber::sampleChannel(-0.5, -0.5, black, 0), 191);
    EXPECT_EQ(FxChromAbber::sampleChannel(1e300, 2.0, black, 8), 255);
    EXPECT_EQ(FxChromAbber::sampleChannel(NAN, 2.0, black, 8), 255);

    auto fx = make<FxChromAbber>(56);
    EXPECT_TRUE(fx->isIdentity());
    GParamSet set;
    set.setInt("Value", 5000);
    fx->loadParams(set);
    // A value of 5000 is held at 100.
    EXPECT_EQ(int(fx->value), 100);
}

// ---- add noise --------------------------------------------------------------------------------

TEST_F(ColourMaps, NoiseTouchesTheDensityShareByPositionAndOnlyDarkens)
{
    const GRandom random(FxAddNoise::kSeed);
    // Values are addressed by position. With density 50, a pixel is touched only where value % 100
    // ≤ 49, so positions 1, 3, 4 and 5 change and the rest keep white.
    const uint32_t expected[8] = {86, 25, 55, 42, 0, 27, 85, 99};
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(random.valueAt(100, p), expected[p]) << p;

    auto fx = make<FxAddNoise>(23);
    fx->density = 50;
    fx->amount = 100;
    const PixMapARGB32 white = filledMap(8, 1, 0xFFFFFFFFu);
    PixMapARGB32 dst(white);
    fx->apply(GRect(0, 0, 8, 1), dst, white, nullptr);
    for (int p = 0; p < 8; ++p) {
        const bool touched = p == 1 || p == 3 || p == 4 || p == 5;
        uint32_t want = 0x00FFFFFFu;
        if (touched) {
            const uint32_t v = random.valueAt(1u << 24, p);
            // Amount 100 gives divisor 255, and each channel loses half of its byte of v taken
            // modulo 255.
            want = rgb(255 - (v % 255) / 2, 255 - ((v >> 8) % 255) / 2, 255 - ((v >> 16) % 255) / 2);
        }
        EXPECT_EQ(dst.data()[p] & 0x00FFFFFFu, want) << p;
    }
    // Grey noise takes one value for the three channels.
    fx->colour = false;
    fx->apply(GRect(0, 0, 8, 1), dst, white, nullptr);
    // Grey noise draws one value modulo 255 and subtracts half of it from all three channels.
    const uint32_t n = random.valueAt(255, 1) / 2;
    EXPECT_EQ(dst.data()[1] & 0x00FFFFFFu, rgb(255 - n, 255 - n, 255 - n));

    // Every pixel of a full density only gets darker; black stays black.
    fx->density = 100;
    fx->colour = true;
    const PixMapARGB32 src = patternMap(40, 20, 3);
    PixMapARGB32 out(src);
    fx->apply(GRect(0, 0, 40, 20), out, src, nullptr);
    int changed = 0;
    for (int i = 0; i < 40 * 20; ++i) {
        for (int shift : {0, 8, 16})
            ASSERT_LE((out.data()[i] >> shift) & 0xFF, (src.data()[i] >> shift) & 0xFF) << i;
        changed += out.data()[i] != src.data()[i];
    }
    // Noise can be 0 and dark bytes can clamp at 0, so only most of the 800 pixels are required to
    // change.
    EXPECT_GT(changed, 700);
    const PixMapARGB32 black = filledMap(10, 10, 0xFF000000u);
    EXPECT_EQ(appliedMap(*fx, black, GRect(0, 0, 10, 10)), pixels(black));
    // The pattern belongs to positions in the whole map.
    PixMapARGB32 part(src);
    // Noise is keyed by position in the whole map, y × width + x, so the part matches the full
    // run.
    fx->apply(GRect(13, 7, 31, 19), part, src, nullptr);
    for (int y = 7; y < 19; ++y)
        for (int x = 13; x < 31; ++x)
            ASSERT_EQ(part.data()[y * 40 + x], out.data()[y * 40 + x]);
}

namespace {

// The noise of one pixel as the plain per-pixel form computes it: the generator asked once for the
// share test and once for the amounts, each remainder taken directly.
uint32_t referenceNoise(uint32_t in, int32_t position, int amount, int32_t density, bool colour)
{
    const GRandom random(FxAddNoise::kSeed);
    // The divisor is clamp(amount, 1, 100) × 255 / 100: amount 1 gives 2, amount 40 gives 102.
    const uint32_t a = uint32_t(std::clamp(amount, 1, 100) * 255 / 100);
    // A pixel is left alone when its value % 100 exceeds density - 1. Density 0 or below therefore
    // touches nothing, and 100 or above touches every pixel.
    if (int64_t(random.valueAt(100, position) % 100) > int64_t(density) - 1)
        return in & 0x00FFFFFFu;
    uint32_t nB, nG, nR;
    if (colour) {
        const uint32_t v = random.valueAt(1u << 24, position);
        nB = (v >> 16) % a;
        nG = (v >> 8) % a;
        nR = v % a;
    } else {
        nB = nG = nR = random.valueAt(a, position);
    }
    // Each channel loses half its noise and stops at 0.
    auto darker = [](uint32_t byte, uint32_t noise) { return uint32_t(std::max(int(byte) - int(noise >> 1), 0)); };
    return darker((in >> 16) & 0xFF, nR) << 16 | darker((in >> 8) & 0xFF, nG) << 8 | darker(in & 0xFF, nB);
}

} // namespace

// Every amount (each gives its own remainders), densities below, inside and above the range, grey
// and colour, with and without a mask, on one thread and on many: the same bytes as the plain form.
TEST_F(ColourMaps, NoiseMatchesThePlainPerPixelFormForEveryThreadCount)
{
    const int width = 157, height = 61;
    const PixMapARGB32 src = patternMap(width, height, 12);
    PixChannel mask(GSize(width, height));
    for (int i = 0; i < width * height; ++i)
        mask.data()[i] = uint8_t(i % 5 == 0 ? 0 : i);
    auto fx = make<FxAddNoise>(23);
    struct ThreadsBack {
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    const GRect rect(2, 1, width - 3, height);
    auto expected = [&](int amount, int32_t density, bool colour, const PixChannel* gate) {
        PixMapARGB32 want(src);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                const uint32_t in = src.row(y)[x];
                // An unselected pixel keeps its source colour bytes. Alpha always comes from the
                // source.
                const uint32_t colourBytes = !gate || gate->row(y)[x]
                                                 ? referenceNoise(in, y * width + x, amount, density, colour)
                                                 : in & 0x00FFFFFFu;
                want.row(y)[x] = (in & 0xFF000000u) | colourBytes;
            }
        return pixels(want);
    };
    for (int amount = 1; amount <= 100; ++amount) {
        for (int32_t density : {-7, 0, 1, 42, 99, 100, 101, 5000}) {
            // The whole table of densities for a few amounts; one density for the rest.
            if (amount % 17 != 1 && density != 42)
                continue;
            for (bool colour : {true, false}) {
                for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                    fx->amount = amount;
                    fx->density = density;
                    fx->colour = colour;
                    const std::vector<uint32_t> want = expected(amount, density, colour, gate);
                    for (int threads : {1, 4}) {
                        GParallel::setThreadCount(threads);
                        PixMapARGB32 dst(src);
                        ASSERT_TRUE(fx->apply(rect, dst, src, gate));
                        ASSERT_EQ(pixels(dst), want) << amount << " " << density << " " << colour << " mask "
                                                     << (gate != nullptr) << " threads " << threads;
                    }
                }
            }
        }
    }
}

// Every build of the noise run (plain, AVX2, AVX-512) gives the plain per-pixel form's bytes, in
// colour and grey, for every amount's divisor, on rows whose stretches end in part vectors.
TEST_F(ColourMaps, NoiseEveryVectorBuildMatchesThePlainPerPixelForm)
{
    const int width = 1043, height = 9;
    const PixMapARGB32 src = patternMap(width, height, 5);
    auto fx = make<FxAddNoise>(23);
    EachPointRunPath each;
    ASSERT_FALSE(each.paths.empty());
    // The rect starts at column 3 and stops one short of the edge, so each row's stretch is off
    // any vector boundary.
    const GRect rect(3, 0, width - 1, height);
    // Every amount, as each has its own divisor: the whole table of densities for a few amounts,
    // the full density for the rest.
    const std::set<int> everyDensity = {1, 2, 3, 7, 40, 51, 99, 100};
    for (int amount = 1; amount <= 100; ++amount) {
        for (int32_t density : {1, 42, 100}) {
            if (density != 100 && !everyDensity.count(amount))
                continue;
            for (bool colour : {true, false}) {
                PixMapARGB32 want(src);
                for (int y = rect.top; y < rect.bottom; ++y)
                    for (int x = rect.left; x < rect.right; ++x) {
                        const uint32_t in = src.row(y)[x];
                        want.row(y)[x] = (in & 0xFF000000u) | referenceNoise(in, y * width + x, amount, density, colour);
                    }
                fx->amount = amount;
                fx->density = density;
                fx->colour = colour;
                for (PointRunPath path : each.paths) {
                    // Each path is forced and read back before it is compared with the plain form.
                    setPointRunPath(path);
                    ASSERT_EQ(pointRunPath(), path);
                    PixMapARGB32 dst(src);
                    ASSERT_TRUE(fx->apply(rect, dst, src, nullptr));
                    ASSERT_EQ(pixels(dst), pixels(want))
                        << amount << " " << density << " " << colour << " path " << int(path);
                }
            }
        }
    }
}

TEST_F(ColourMaps, NoiseAmountOneChangesNothingAndOutsideAmountsAreHeld)
{
    auto fx = make<FxAddNoise>(23);
    const PixMapARGB32 src = patternMap(30, 10, 4);
    fx->amount = 1;
    fx->density = 100;
    // Amount 1 gives divisor 2, so the noise is 0 or 1 and halves to 0; nothing changes even at
    // full density.
    EXPECT_EQ(appliedMap(*fx, src, GRect(0, 0, 30, 10)), pixels(src));
    // Amount 0 would take a remainder by zero.
    for (int given : {0, -3, 1000}) {
        GParamSet set;
        set.setInt("Amount", given);
        fx->loadParams(set);
        // Values of 0 and below are held at 1, and values above 100 are held at 100.
        EXPECT_EQ(int(fx->amount), given > 0 ? 100 : 1) << given;
        appliedMap(*fx, src, GRect(0, 0, 30, 10));
    }
    // Preset 0 is in colour whether or not a block was asked for before.
    fx->colour = false;
    fx->setPreset(0);
    EXPECT_EQ(int(fx->amount), 40);
    EXPECT_EQ(int(fx->density), 42);
    EXPECT_TRUE(bool(fx->colour));
    // A block amount of 0 is held at 1, density takes 50, and colour stays as the preset left it.
    takeBlock(*fx, {0, 50});
    EXPECT_EQ(int(fx->amount), 1);
    EXPECT_EQ(int(fx->density), 50);
    EXPECT_TRUE(bool(fx->colour));
}
