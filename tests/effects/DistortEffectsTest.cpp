// The distortion filters: sample positions worked out by hand on maps whose pixels name their
// own column and row, border rules, mask weighting, blocks and panels.
#include "effects/EffectSrv.h"
#include "effects/distort/FxBarrelPin.h"
#include "effects/distort/FxConcentricWaves.h"
#include "effects/distort/FxDentBump.h"
#include "effects/distort/FxPerspective.h"
#include "effects/distort/FxPlanarWaves.h"
#include "effects/distort/DistortSampling.h"
#include "effects/distort/FxTwirl.h"
#include "effects/distort/SampleBilinear.h"
#include "effects/distort/TFxBarrelPinDlg.h"
#include "effects/distort/TFxPerspectiveDlg.h"
#include "effects/distort/TFxPlanarWavesDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "libs/GUI/GcGradientPicker.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "model/picture/Effect.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/effects/EffectTestSupport.h"

#include "libs/GCL/GParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace fxtest;

namespace {

std::unique_ptr<PM::Effect> make(int id, int preset = -1)
{
    EffectSrv srv;
    return std::unique_ptr<PM::Effect>(srv.createEffect(id, preset));
}

// Blue is the column, green the row, red 7, alpha 0x80 + column: every pixel tells where it came from.
PixMapARGB32 positionMap(int w, int h)
{
    PixMapARGB32 map(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map.row(y)[x] = argb(7, uint32_t(y), uint32_t(x), uint32_t(0x80 + x) & 0xFF);
    return map;
}

int columnOf(uint32_t pixel)
{
    return int(pixel & 0xFF);
}

int rowOf(uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}

struct WavesCase {
    int hwl, ha, vwl, va, border;
    bool hq;
};

FxPlanarWaves& waves(PM::Effect& fx)
{
    return static_cast<FxPlanarWaves&>(fx);
}

std::unique_ptr<PM::Effect> makeWaves(const WavesCase& c)
{
    auto fx = make(28);
    auto& w = waves(*fx);
    w.hwl = c.hwl;
    w.ha = c.ha;
    w.vwl = c.vwl;
    w.va = c.va;
    w.border = c.border;
    w.hq = c.hq;
    return fx;
}

PixMapARGB32 applyWhole(PM::Effect& fx, const PixMapARGB32& src, const PixChannel* mask = nullptr)
{
    PixMapARGB32 dst(src);
    EXPECT_TRUE(fx.apply(GRect(0, 0, src.width(), src.height()), dst, src, mask));
    return dst;
}

} // namespace

TEST(EvenWaves, FullAmplitudePeaksAtTwoOverPiOfTheWidth)
{
    // 100 wide and high, HWL 100: 90 degrees per row, so row 1 has the sine's peak; the shift there
    // is 100 x 2 / pi = 63.66 pixels.
    const PixMapARGB32 src = positionMap(100, 100);
    auto fx = makeWaves({100, 100, 0, 0, FxPlanarWaves::Maintain, false});
    const PixMapARGB32 dst = applyWhole(*fx, src);
    EXPECT_EQ(dst.row(1)[0], src.row(1)[63]);
    EXPECT_EQ(dst.row(1)[36], src.row(1)[99]);
    EXPECT_EQ(dst.row(1)[37], src.row(1)[37]); // 100.66 lies outside: the pixel keeps its own
    // Row 0 has sine 0 and row 3 the negative peak.
    EXPECT_EQ(dst.row(0)[10], src.row(0)[10]);
    EXPECT_EQ(dst.row(3)[70], src.row(3)[6]);
    // Bilinear: 2/3 of the way from column 63 to 64 of a ramp of 2 per column.
    PixMapARGB32 ramp(GSize(100, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 100; ++x)
            ramp.row(y)[x] = argb(0, 0, uint32_t(2 * x), 0x11);
    // HWL 2 on 2 rows is again 90 degrees per row.
    auto hq = makeWaves({2, 100, 0, 0, FxPlanarWaves::Black, true});
    const PixMapARGB32 out = applyWhole(*hq, ramp);
    EXPECT_EQ(out.row(1)[0], argb(0, 0, 127, 0x11)); // 2 x 63.66 = 127.32
    // Column 36 reaches 99.66: corner 100 is outside and reads black, 198 x 0.338 = 66.9.
    EXPECT_EQ(out.row(1)[36] & 0xFF, 66u);
}

TEST(EvenWaves, FourQuarterPeriodsRunOnePeriodOverTheHeight)
{
    // HA 10 on 100: peak 6.366. HWL 4 on 100 rows: 3.6 degrees per row, so rows 0 and 50 rest,
    // row 25 is the positive and row 75 the negative peak.
    const PixMapARGB32 src = positionMap(100, 100);
    auto fx = makeWaves({4, 10, 0, 0, FxPlanarWaves::Maintain, false});
    const PixMapARGB32 dst = applyWhole(*fx, src);
    EXPECT_EQ(columnOf(dst.row(0)[40]), 40);
    EXPECT_EQ(columnOf(dst.row(25)[40]), 46);
    EXPECT_EQ(columnOf(dst.row(50)[40]), 40);
    EXPECT_EQ(columnOf(dst.row(75)[40]), 33); // 40 - 6.366 truncated toward zero
    // Column waves move pixels up and down by a sine of the column.
    auto vert = makeWaves({0, 0, 4, 10, FxPlanarWaves::Maintain, false});
    const PixMapARGB32 v = applyWhole(*vert, src);
    EXPECT_EQ(rowOf(v.row(40)[25]), 46);
    EXPECT_EQ(rowOf(v.row(40)[75]), 33);
    EXPECT_EQ(columnOf(v.row(40)[25]), 25);
}

TEST(EvenWaves, BorderRulesForPositionsOutsideThePicture)
{
    // Row 1 of HWL 100, HA 100 on 100 x 100: column 50 samples 113.66.
    const PixMapARGB32 src = positionMap(100, 100);
    struct Row {
        int border;
        bool hq;
        uint32_t expected;
    } rows[] = {
        {FxPlanarWaves::Black, false, 0},                  // transparent black
        {FxPlanarWaves::Modulo, false, src.row(1)[13]},    // wrapped, all four bytes
        {FxPlanarWaves::Maintain, false, src.row(1)[50]},  // its own pixel
        {FxPlanarWaves::Black, true, 0xA5000000u},         // black colour, the destination's alpha
        // Wrapped corners 13 and 14 at 0.66, rows 1 and 2 at 0: blue 13.66 -> 13.
        {FxPlanarWaves::Modulo, true, 0xA5000000u | (src.row(1)[13] & 0x00FFFFFFu)},
        // Corners outside take the pixel's own column.
        {FxPlanarWaves::Maintain, true, 0xA5000000u | (src.row(1)[50] & 0x00FFFFFFu)},
    };
    for (const Row& r : rows) {
        auto fx = makeWaves({100, 100, 0, 0, r.border, r.hq});
        PixMapARGB32 dst = filledMap(100, 100, 0xA5000000u);
        ASSERT_TRUE(fx->apply(GRect(0, 0, 100, 100), dst, src, nullptr));
        EXPECT_EQ(dst.row(1)[50], r.expected) << r.border << " hq " << r.hq;
    }
}

TEST(EvenWaves, MaskWeightsTheShiftAndZeroCopiesThePixel)
{
    const PixMapARGB32 src = positionMap(100, 100);
    auto fx = makeWaves({100, 100, 0, 0, FxPlanarWaves::Maintain, false});
    PixChannel mask(GSize(100, 100));
    std::fill(mask.data(), mask.data() + 100 * 100, 128);
    mask.row(1)[5] = 0;
    PixMapARGB32 dst = filledMap(100, 100, 0);
    ASSERT_TRUE(fx->apply(GRect(0, 0, 100, 100), dst, src, &mask));
    EXPECT_EQ(columnOf(dst.row(1)[0]), 31); // 63.66 x 128 / 255 = 31.95
    EXPECT_EQ(dst.row(1)[5], src.row(1)[5]);
    // Zero amplitudes leave every pixel as it was, alpha too without HQ.
    auto still = makeWaves({30, 0, 30, 0, FxPlanarWaves::Black, false});
    EXPECT_EQ(pixels(applyWhole(*still, src)), pixels(src));
}

// Every recordable effect's block: its size and id in the header, its entry count, and the label
// of one entry at its offset, as batch scripts read them.
TEST(Blocks, CarryTheirSizeIdEntriesAndLabels)
{
    loadStrings();
    struct Row {
        int id, size, entries, labelAt;
        const char* label;
    } rows[] = {
        {25, 168, 2, 16 + 16, "Dent/bump"}, {26, 96, 1, 16 + 16, "Rotate"},
        {27, 248, 3, 176 + 8, "High quality"}, {28, 648, 8, 16 + 16, "Horz. wavel."},
        {29, 328, 4, 16 + 16, "Horizontal"}, {31, 256, 3, 16 + 80 + 16, "Direction (°)"},
        {32, 176, 2, 16 + 80 + 16, "Line height"}, {50, 96, 1, 16 + 16, "Tilt (°)"},
        {55, 168, 2, 96 + 8, "No borders"},
    };
    for (const Row& r : rows) {
        auto fx = make(r.id);
        const uint8_t* block = fx->paramBlock();
        ASSERT_NE(block, nullptr) << r.id;
        EXPECT_EQ(readBlockInt(block), r.size) << r.id;
        EXPECT_EQ(readBlockInt(block + 8), r.id);
        EXPECT_EQ(readBlockInt(block + 12), r.entries) << r.id;
        EXPECT_STREQ(reinterpret_cast<const char*>(block + r.labelAt), r.label) << r.id;
    }
}

TEST(EvenWaves, BlockCarriesTheDefaultsAndOutsideValuesAreHeld)
{
    loadStrings();
    auto fx = make(28);
    const uint8_t* block = fx->paramBlock();
    ASSERT_NE(block, nullptr);
    // A stored block with another phase, no HQ and a border of 9 (which would read outside the map).
    std::vector<uint8_t> stored(block, block + 648);
    writeBlockInt(stored.data() + 16 + 2 * 80 + 12, 40);
    writeBlockInt(stored.data() + 16 + 6 * 80 + 4, 0);
    writeBlockInt(stored.data() + 16 + 6 * 80 + 72 + 12, 9);
    ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    auto& w = waves(*fx);
    EXPECT_EQ(int(w.hOffset), 40);
    EXPECT_FALSE(bool(w.hq));
    EXPECT_EQ(int(w.border), 2);
    // Parameter sets are held too: amplitudes beyond 100 % would overflow the positions.
    GParamSet set;
    set.setInt("Border", -4);
    set.setInt("HA", 2000000000);
    fx->loadParams(set);
    EXPECT_EQ(int(w.border), 0);
    EXPECT_EQ(int(w.ha), 100);
    PixMapARGB32 src = patternMap(16, 16), dst(src);
    EXPECT_TRUE(fx->apply(GRect(0, 0, 16, 16), dst, src, nullptr));
}

TEST(EvenWaves, PanelShowsTheBorderRuleAndTheUserPicksOne)
{
    loadStrings();
    auto fx = make(28);
    auto* panel = static_cast<TFxPlanarWavesDlg*>(fx->panel());
    ASSERT_NE(panel, nullptr);
    TComboBox* combo = panel->BorderPixels();
    ASSERT_EQ(combo->Items().Count(), 3);
    EXPECT_EQ(combo->Items()[1], "Modulo");
    EXPECT_EQ(combo->ItemIndex(), 0);
    GParamSet set;
    set.setInt("Border", 2);
    fx->loadParams(set);
    fx->refreshPanel();
    EXPECT_EQ(combo->ItemIndex(), 2);
}

namespace {

// Blue ten times the column, green ten times the row: bilinear blends show in the bytes.
PixMapARGB32 tenfoldMap(int w, int h)
{
    PixMapARGB32 map(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map.row(y)[x] = argb(3, uint32_t(10 * y), uint32_t(10 * x), 0x44);
    return map;
}

FxConcentricWaves& rings(PM::Effect& fx)
{
    return static_cast<FxConcentricWaves&>(fx);
}

} // namespace

TEST(ConcentricWaves, TheCentreSamplesTheRealCentre)
{
    // 5 x 5: the distance is measured from (2, 2) but the point placed from (2.5, 2.5), so with
    // bilinear sampling the centre pixel is the mean of four.
    const PixMapARGB32 src = tenfoldMap(5, 5);
    auto fx = make(27);
    PixMapARGB32 dst = filledMap(5, 5, 0x99000000u);
    ASSERT_TRUE(fx->apply(GRect(2, 2, 3, 3), dst, src, nullptr));
    EXPECT_EQ(dst.row(2)[2], argb(3, 25, 25, 0x99));
    // Nearest pixel: (2.5, 2.5) is pixel (2, 2), all four bytes.
    rings(*fx).hq = false;
    ASSERT_TRUE(fx->apply(GRect(2, 2, 3, 3), dst, src, nullptr));
    EXPECT_EQ(dst.row(2)[2], src.row(2)[2]);
}

TEST(ConcentricWaves, PixelsMoveAlongTheirRayByTheSineOfTheDistance)
{
    // 101 x 101, centre 50 (placed at 50.5); Wave 28 runs the sine over distance / 7, so at
    // distance 11 it is 0.99999: an amplitude of 10 samples 21 out along the ray.
    const PixMapARGB32 src = positionMap(101, 101);
    auto fx = make(27);
    auto& c = rings(*fx);
    c.wave = 28;
    c.amplitude = 10;
    c.hq = false;
    PixChannel mask(GSize(101, 101));
    std::fill(mask.data(), mask.data() + 101 * 101, 255);
    mask.row(50)[62] = 128; // at distance 12 the sine is 0.99 (shift 9.9); about half of it
    const PixMapARGB32 dst = applyWhole(*fx, src, &mask);
    EXPECT_EQ(dst.row(50)[61], src.row(50)[71]);
    EXPECT_EQ(dst.row(50)[39], src.row(50)[29]); // 50.5 - 20.99999
    EXPECT_EQ(dst.row(61)[50], src.row(71)[50]);
    EXPECT_EQ(columnOf(dst.row(50)[62]), 67);    // 12 + 9.9 x 128 / 255 = 16.97, placed at 50.5
    // At distance 50 the point lands at 108: outside, so the pixel keeps its own value.
    EXPECT_EQ(dst.row(50)[100], src.row(50)[100]);
}

// Waves of several lengths and heights, nearest and bilinear, on maps of odd and even sizes, parts
// on one side of the centre and across it, with and without a mask, on one thread and on many:
// the same bytes as the plain per-pixel form.
TEST(ConcentricWaves, MatchesThePlainPerPixelFormForEveryThreadCount)
{
    struct ThreadsBack {
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    for (const GSize size : {GSize(77, 52), GSize(52, 77), GSize(1, 1)}) {
        const int W = size.width, H = size.height;
        const PixMapARGB32 src = patternMap(W, H, 9);
        PixChannel mask(size);
        for (int i = 0; i < W * H; ++i)
            mask.data()[i] = uint8_t(i % 8 == 0 ? 0 : 1 + i % 255);
        struct Setting {
            int wave, amplitude;
            bool hq;
        } settings[] = {{20, 10, true}, {1, 100, false}, {100, 1, true}, {7, 33, false}};
        for (const Setting& k : settings) {
            auto fx = make(27);
            rings(*fx).wave = k.wave;
            rings(*fx).amplitude = k.amplitude;
            rings(*fx).hq = k.hq;
            const float quarter = float(k.wave) * 0.25f, amp = float(k.amplitude);
            const int cx = W / 2, cy = H / 2;
            const float hx = float(W) * 0.5f, hy = float(H) * 0.5f;
            for (const GRect rect : {GRect(0, 0, W, H), GRect(W / 2 + 1, 1, W, H), GRect(0, 0, W / 3, H - 1)}) {
                for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                    PixMapARGB32 want(src);
                    for (int y = rect.top; y < rect.bottom; ++y)
                        for (int x = rect.left; x < rect.right; ++x) {
                            const int t = gate ? gate->row(y)[x] : 255;
                            if (t == 0)
                                continue;
                            const double dx = std::abs(cx - x), dy = std::abs(cy - y);
                            const double dist = std::sqrt(dx * dx + dy * dy);
                            const float ux = dist != 0 ? float(double(x - cx) / dist) : 1.0f;
                            const float uy = dist != 0 ? float(double(y - cy) / dist) : 1.0f;
                            const float shift = float(t) * float(std::sin(dist / quarter) * amp) / 255.0f;
                            const float r2 = float(dist + shift);
                            const float sx = distort::holdPosition(r2 * ux + hx);
                            const float sy = distort::holdPosition(r2 * uy + hy);
                            uint32_t& d = want.row(y)[x];
                            if (!k.hq) {
                                const int A = int(sx), B = int(sy);
                                d = A >= 0 && A < W && B >= 0 && B < H ? src.row(B)[A] : src.row(y)[x];
                            } else {
                                d = (d & 0xFF000000u) | distort::blendOrOwn(src, sx, sy, x, y);
                            }
                        }
                    for (int threads : {1, 4}) {
                        GParallel::setThreadCount(threads);
                        PixMapARGB32 dst(src);
                        ASSERT_TRUE(fx->apply(rect, dst, src, gate));
                        ASSERT_EQ(pixels(dst), pixels(want)) << W << "x" << H << " wave " << k.wave << " left "
                                                             << rect.left << " mask " << (gate != nullptr)
                                                             << " threads " << threads;
                    }
                }
            }
        }
    }
}

TEST(ConcentricWaves, BlockAndOutsideWavelengthsAreHeld)
{
    loadStrings();
    auto fx = make(27);
    const uint8_t* block = fx->paramBlock();
    EXPECT_EQ(readBlockInt(block + 16 + 12), 20);
    EXPECT_EQ(readBlockInt(block + 96 + 12), 10);
    EXPECT_EQ(readBlockInt(block + 176 + 4), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 176 + 8), "High quality");
    // A wavelength of 0 would divide by zero and make positions NaN.
    std::vector<uint8_t> stored(block, block + 248);
    writeBlockInt(stored.data() + 16 + 12, 0);
    writeBlockInt(stored.data() + 176 + 4, 0);
    ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(int(rings(*fx).wave), 1);
    EXPECT_FALSE(bool(rings(*fx).hq));
    GParamSet set;
    set.setInt("Wave", 0);
    set.setInt("Amplitude", 900000000);
    fx->loadParams(set);
    EXPECT_EQ(int(rings(*fx).wave), 1);
    EXPECT_EQ(int(rings(*fx).amplitude), 100);
}

namespace {

FxTwirl& twirl(PM::Effect& fx)
{
    return static_cast<FxTwirl&>(fx);
}

} // namespace

TEST(Twirl, TurnsInsideTheCircleByTheFadedAngle)
{
    // 201 x 201, centre 100, radius 100. At (150, 100): angle -sqrt(50) x 500 / 250 = -14.14,
    // faded by cos(pi/4)^2 to -7.07 radians: the sample is (135.27, 64.56); the other direction
    // mirrors it to (135.27, 135.44).
    const PixMapARGB32 src = positionMap(201, 201);
    struct Row {
        int factor;
        int column, row;
    } rows[] = {{500, 135, 64}, {-500, 135, 135}};
    for (const Row& r : rows) {
        auto fx = make(26);
        twirl(*fx).factor = r.factor;
        PixMapARGB32 dst = filledMap(201, 201, 0x21000000u);
        ASSERT_TRUE(fx->apply(GRect(0, 0, 201, 201), dst, src, nullptr));
        EXPECT_EQ(dst.row(100)[150], 0x21000000u | (src.row(r.row)[r.column] & 0x00FFFFFFu)) << r.factor;
    }
}

TEST(Twirl, PixelsOnAndOutsideTheCircleAndOnePixelWidePicturesStay)
{
    // 21 x 15: centre (10, 7), radius 7.
    const PixMapARGB32 src = patternMap(21, 15, 4);
    auto fx = make(26);
    twirl(*fx).factor = 500;
    const PixMapARGB32 dst = applyWhole(*fx, src);
    int moved = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 21; ++x) {
            const int dx = x - 10, dy = y - 7;
            if (dx * dx + dy * dy >= 49)
                ASSERT_EQ(dst.row(y)[x], src.row(y)[x]) << x << "," << y;
            else if (dst.row(y)[x] != src.row(y)[x])
                ++moved;
        }
    }
    EXPECT_GT(moved, 50);
    for (GSize size : {GSize(1, 9), GSize(9, 1)}) {
        const PixMapARGB32 thin = patternMap(size.width, size.height, 6);
        EXPECT_EQ(pixels(applyWhole(*fx, thin)), pixels(thin));
    }
}

TEST(Twirl, FactorZeroLeavesEveryPixelAsItIs)
{
    // The angle arithmetic alone, without a twist, would move pixels of a large picture.
    const PixMapARGB32 src = patternMap(600, 500, 8);
    auto fx = make(26);
    twirl(*fx).factor = 0;
    EXPECT_TRUE(fx->isIdentity());
    EXPECT_EQ(pixels(applyWhole(*fx, src)), pixels(src));
    twirl(*fx).factor = 1;
    EXPECT_FALSE(fx->isIdentity());
}

TEST(Twirl, BlockHoldsZeroAndSetsTheFactor)
{
    loadStrings();
    auto fx = make(26);
    EXPECT_EQ(int(twirl(*fx).factor), -20);
    const uint8_t* block = fx->paramBlock();
    EXPECT_EQ(readBlockInt(block + 16 + 12), 0);
    std::vector<uint8_t> stored(block, block + 96);
    writeBlockInt(stored.data() + 16 + 12, 250);
    ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(int(twirl(*fx).factor), 250);
}

namespace {

FxDentBump& dent(PM::Effect& fx)
{
    return static_cast<FxDentBump&>(fx);
}

} // namespace

TEST(DentBump, DentAndBumpRemapTheDistanceInsideTheCircle)
{
    // 100 x 100: centre (50, 50), radius 50; pixel (75, 50) lies at q = 0.5.
    const PixMapARGB32 src = positionMap(100, 100);
    struct Row {
        int faktor;
        int column;
    } rows[] = {
        {100, 80},  // 1 + 0.625 x 0.5 x cos(pi/4) = 1.221: 30.53 from the centre
        {-100, 66}, // 50 x asin(0.5) / (pi/2) = 16.67
        {-50, 70},  // half way between 16.67 and 25
        {0, 75},
    };
    for (const Row& r : rows) {
        auto fx = make(25);
        dent(*fx).faktor = r.faktor;
        dent(*fx).hq = false;
        const PixMapARGB32 dst = applyWhole(*fx, src);
        EXPECT_EQ(dst.row(50)[75], src.row(50)[r.column]) << r.faktor;
        EXPECT_EQ(dst.row(75)[50], src.row(r.column)[50]) << r.faktor;
    }
}

TEST(DentBump, OutsideTheCircleWithoutQualityTheMaskBecomesAlpha)
{
    const PixMapARGB32 src = positionMap(100, 100);
    auto fx = make(25);
    dent(*fx).faktor = 100;
    dent(*fx).hq = false;
    PixChannel mask(GSize(100, 100));
    std::fill(mask.data(), mask.data() + 100 * 100, 77);
    mask.row(50)[75] = 0;
    PixMapARGB32 dst = filledMap(100, 100, 0x12345678u);
    ASSERT_TRUE(fx->apply(GRect(0, 0, 100, 100), dst, src, &mask));
    EXPECT_EQ(dst.row(2)[3], (src.row(2)[3] & 0x00FFFFFFu) | 77u << 24); // the corner lies outside
    EXPECT_EQ(dst.row(50)[75], 0x12345678u);                              // mask 0: not written at all
    // Without a mask the pixels outside get alpha 255; with quality they keep the destination's.
    const PixMapARGB32 unmasked = applyWhole(*fx, src);
    EXPECT_EQ(unmasked.row(2)[3], src.row(2)[3] | 0xFF000000u);
    dent(*fx).hq = true;
    PixMapARGB32 quality = filledMap(100, 100, 0x12000000u);
    ASSERT_TRUE(fx->apply(GRect(0, 0, 100, 100), quality, src, nullptr));
    EXPECT_EQ(quality.row(2)[3], 0x12000000u | (src.row(2)[3] & 0x00FFFFFFu));
}

TEST(DentBump, PresetBlockAndIdentity)
{
    loadStrings();
    auto fx = make(25, 0);
    EXPECT_EQ(int(dent(*fx).faktor), -92);
    EXPECT_TRUE(bool(dent(*fx).hq));
    EXPECT_FALSE(fx->isIdentity());
    const uint8_t* block = fx->paramBlock();
    EXPECT_EQ(readBlockInt(block + 16 + 12), 0);
    EXPECT_EQ(readBlockInt(block + 96 + 4), 1);
    const std::vector<uint8_t> stored(block, block + 168);
    ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(int(dent(*fx).faktor), 0);
    EXPECT_TRUE(fx->isIdentity());
    // Applied all the same, a zero factor keeps every colour.
    const PixMapARGB32 src = patternMap(40, 30, 2);
    const PixMapARGB32 dst = applyWhole(*fx, src);
    EXPECT_EQ(pixels(dst), pixels(src));
}

TEST(SampleBilinear, BlendsAllFourBytesAndReadsBackgroundOutside)
{
    // One row of two pixels.
    const uint32_t map[2] = {argb(0, 0, 100, 0), argb(200, 40, 200, 100)};
    const uint32_t white = 0xFFFFFFFFu;
    struct Case {
        double sx, sy;
        uint32_t expected;
    } cases[] = {
        {0, 0, map[0]},
        {0.25, 0, argb(50, 10, 125, 25)},
        {1.5, 0, argb(227, 147, 227, 177)},  // the last column half way to the background
        {-0.5, 0, argb(127, 127, 177, 127)}, // left of column 0: the background's half
        {0, 0.5, argb(127, 127, 177, 127)},  // the row below is outside
        {5, 5, white},
        {-1.0e300, 1.0e300, white},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleBilinear(c.sx, c.sy, 2, 1, map, white), c.expected) << c.sx << "," << c.sy;
}

namespace {

FxBarrelPin& barrel(PM::Effect& fx)
{
    return static_cast<FxBarrelPin&>(fx);
}

} // namespace

TEST(BarrelPin, PincushionPushesTheCornerOutIntoTheBackground)
{
    // 100 x 100, R = 50, f = 100 / 750. The corner (q = sqrt 2) samples 1.1333 r: outside, white.
    const PixMapARGB32 src = positionMap(100, 100);
    auto fx = make(55);
    barrel(*fx).value = 100;
    const PixMapARGB32 dst = applyWhole(*fx, src);
    EXPECT_EQ(dst.row(0)[0], 0xFFFFFFFFu);
    // (75, 50) at q = 0.5 samples 50 x (0.1333 x 0.25 + 0.8667) x 0.5 = 22.5 out: between columns
    // 72 and 73, alpha blended too.
    EXPECT_EQ(dst.row(50)[75], argb(7, 50, 72, 0x80 + 72));
    // A picked background keeps its own colour with alpha 255.
    barrel(*fx).color = 0x00123456;
    EXPECT_EQ(applyWhole(*fx, src).row(0)[0], 0xFF123456u);
}

TEST(BarrelPin, ReferenceRadiusFollowsTheSignAndTheBorderOption)
{
    // Pixel (0, 50) of 100 x 100: R = 50 puts it at q = 1 (its own place), half the diagonal
    // (70.71) at q = 0.7071.
    const PixMapARGB32 src = positionMap(100, 100);
    struct Row {
        int value;
        bool avoid;
        uint32_t expected;
    } rows[] = {
        {100, false, src.row(50)[0]},                // R = 50
        {100, true, argb(7, 50, 3, 0x80 + 3)},       // R = 70.71: 46.67 from the centre
        {-100, false, 0xFFFFFFFFu},                  // R = 70.71: 53.33, outside
        {-100, true, src.row(50)[0]},                // R = 50
    };
    for (const Row& r : rows) {
        auto fx = make(55);
        barrel(*fx).value = r.value;
        barrel(*fx).avoidBorders = r.avoid;
        EXPECT_EQ(applyWhole(*fx, src).row(50)[0], r.expected) << r.value << " " << r.avoid;
    }
    // Value 0 keeps every pixel, alpha too.
    auto still = make(55);
    EXPECT_TRUE(still->isIdentity());
    const PixMapARGB32 pattern = patternMap(37, 29, 3);
    EXPECT_EQ(pixels(applyWhole(*still, pattern)), pixels(pattern));
}

namespace {

// The bilinear sample as the plain form reads it: each corner tested on its own.
uint32_t plainBilinear(double sx, double sy, const PixMapARGB32& map, uint32_t background)
{
    const int W = map.width(), H = map.height();
    auto corner = [](double s, int& i0, double& f) {
        s = !(s > -1.0e9) ? -1.0e9 : s > 1.0e9 ? 1.0e9 : s;
        i0 = int(s);
        f = s - i0;
        if (s < 0) {
            f += 1;
            i0 -= 1;
        }
    };
    int x0 = 0, y0 = 0;
    double fx = 0, fy = 0;
    corner(sx, x0, fx);
    corner(sy, y0, fy);
    auto at = [&](int x, int y) { return x >= 0 && x < W && y >= 0 && y < H ? map.row(y)[x] : background; };
    const uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (c00 >> shift) & 0xFF, b = (c10 >> shift) & 0xFF;
        const double c = (c01 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
        const double top = a + (b - a) * fx;
        const double bottom = c + (d - c) * fx;
        out |= uint32_t(int(top + (bottom - top) * fy)) << shift;
    }
    return out;
}

} // namespace

// Barrel and pincushion of several strengths, with and without the border option, on maps of odd
// and even sizes and parts touching their edges, with and without a mask, on one thread and on
// many: the same bytes as the plain per-pixel form.
TEST(BarrelPin, MatchesThePlainPerPixelFormForEveryThreadCount)
{
    struct ThreadsBack {
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    for (const GSize size : {GSize(91, 60), GSize(60, 91), GSize(1, 2)}) {
        const int W = size.width, H = size.height;
        const PixMapARGB32 src = patternMap(W, H, 5);
        PixChannel mask(size);
        for (int i = 0; i < W * H; ++i)
            mask.data()[i] = uint8_t(i % 9 == 0 ? 0 : 1 + i % 100);
        for (int value : {-100, -40, 0, 1, 40, 100}) {
            for (bool avoid : {false, true}) {
                const double f = value * (1.0 / 750);
                const double hx = W * 0.5, hy = H * 0.5;
                const double diagonal = std::sqrt(hx * hx + hy * hy), shorter = std::min(W, H) * 0.5;
                double R = avoid ? (f > 0 ? diagonal : shorter) : (f < 0 ? diagonal : shorter);
                R = R == 0 ? 1 : R;
                const uint32_t background = 0x123456u | 0xFF000000u;
                EffectSrv srv;
                std::unique_ptr<PM::Effect> fx(srv.createEffect(55, -1));
                barrel(*fx).value = value;
                barrel(*fx).avoidBorders = avoid;
                barrel(*fx).color = 0x123456;
                for (const GRect rect : {GRect(0, 0, W, H), GRect(0, 1, W, H - 1)}) {
                    for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                        PixMapARGB32 want(src);
                        for (int y = rect.top; y < rect.bottom; ++y)
                            for (int x = rect.left; x < rect.right; ++x) {
                                if (gate && gate->row(y)[x] == 0)
                                    continue;
                                const double dist = std::sqrt((hx - x) * (hx - x) + (hy - y) * (hy - y));
                                const double ux = dist != 0 ? (x - hx) / dist : 1.0;
                                const double uy = dist != 0 ? (y - hy) / dist : 1.0;
                                const double q = dist / R;
                                const double rs = R * ((f * q * q + (1 - f)) * q);
                                want.row(y)[x] = f == 0 ? plainBilinear(x, y, src, background)
                                                        : plainBilinear(hx + rs * ux, hy + rs * uy, src, background);
                            }
                        for (int threads : {1, 4}) {
                            GParallel::setThreadCount(threads);
                            PixMapARGB32 dst(src);
                            ASSERT_TRUE(fx->apply(rect, dst, src, gate));
                            ASSERT_EQ(pixels(dst), pixels(want)) << W << "x" << H << " value " << value << " avoid "
                                                                 << avoid << " top " << rect.top << " mask "
                                                                 << (gate != nullptr) << " threads " << threads;
                        }
                    }
                }
            }
        }
    }
}

TEST(BarrelPin, BlockResetsTheBackgroundAndThePanelPicksOne)
{
    loadStrings();
    auto fx = make(55);
    auto& b = barrel(*fx);
    const uint8_t* block = fx->paramBlock();
    std::vector<uint8_t> stored(block, block + 168);
    writeBlockInt(stored.data() + 16 + 12, -40);
    writeBlockInt(stored.data() + 96 + 4, 1);
    b.color = 0x00102030;
    ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(int(b.value), -40);
    EXPECT_TRUE(bool(b.avoidBorders));
    EXPECT_EQ(int(b.color), 0xFFFFFF);

    auto* panel = static_cast<TFxBarrelPinDlg*>(fx->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->SwatchColor(), 0xFFFFFFu);
    EXPECT_TRUE(panel->BackButton()->HasGlyph());
    setColorPickerHook([](uint32_t& ref) {
        ref = 0x00030201u; // red 1, green 2, blue 3 (the dialog keeps red low)
        return true;
    });
    panel->BackButton()->Click();
    setColorPickerHook(nullptr);
    EXPECT_EQ(uint32_t(int32_t(b.color)), 0xFF010203u);
    EXPECT_EQ(panel->SwatchColor(), 0x010203u);
}

namespace {

FxPerspective& tilt(PM::Effect& fx)
{
    return static_cast<FxPerspective&>(fx);
}

// Blue twice the column, green twice the row.
PixMapARGB32 doubledMap(int w, int h)
{
    PixMapARGB32 map(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map.row(y)[x] = argb(9, uint32_t(2 * y), uint32_t(2 * x), 0xEE);
    return map;
}

} // namespace

TEST(Perspective, FullTiltToTheFrontShowsRowOneThirdOnTop)
{
    // 90 x 90, depth 45 to the front: the top row samples row 30 and, stretched wider, the top
    // left pixel samples column 30; the centre column stays at 45.
    const PixMapARGB32 src = doubledMap(90, 90);
    auto fx = make(50);
    tilt(*fx).depth = 45;
    tilt(*fx).toFront = true;
    const PixMapARGB32 dst = applyWhole(*fx, src);
    for (int x : {0, 45}) {
        const uint32_t p = dst.row(0)[x];
        EXPECT_NEAR(double((p >> 8) & 0xFF), 60, 1) << x;
        EXPECT_NEAR(double(p & 0xFF), x == 0 ? 60 : 90, 1) << x;
    }
}

TEST(Perspective, FullTiltToTheBackLeavesBackgroundAboveTheTopEdge)
{
    // To the back the source's top edge is drawn at 22.5 rows above the bottom half's start:
    // row 22 shows the background, row 23 the picture.
    const PixMapARGB32 src = doubledMap(90, 90);
    auto fx = make(50);
    tilt(*fx).depth = 45;
    tilt(*fx).toFront = false;
    const PixMapARGB32 dst = applyWhole(*fx, src);
    EXPECT_EQ(dst.row(0)[45], 0xFFFFFFFFu);
    EXPECT_EQ(dst.row(22)[45], 0xFFFFFFFFu);
    EXPECT_NE(dst.row(23)[45], 0xFFFFFFFFu);
    // A coloured background is used as it stands, alpha included.
    tilt(*fx).backgroundColor = 0x40102030;
    EXPECT_EQ(applyWhole(*fx, src).row(0)[0], 0x40102030u);
    // No tilt keeps every pixel.
    tilt(*fx).depth = 0;
    EXPECT_TRUE(fx->isIdentity());
    const PixMapARGB32 pattern = patternMap(31, 27, 5);
    EXPECT_EQ(pixels(applyWhole(*fx, pattern)), pixels(pattern));
}

TEST(Perspective, SignedBlockValueCarriesDepthAndDirection)
{
    loadStrings();
    auto fx = make(50);
    const uint8_t* block = fx->paramBlock();
    EXPECT_EQ(readBlockInt(block + 16 + 12), 15);
    struct Case {
        int32_t stored;
        int depth;
        bool front;
    } cases[] = {{-15, 15, false}, {15, 15, true}, {0, 0, true}, {-2147483647 - 1, 45, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> stored(block, block + 96);
        writeBlockInt(stored.data() + 16 + 12, c.stored);
        tilt(*fx).backgroundColor = 0x123;
        ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
        EXPECT_EQ(int(tilt(*fx).depth), c.depth) << c.stored;
        EXPECT_EQ(bool(tilt(*fx).toFront), c.front) << c.stored;
        EXPECT_EQ(int(tilt(*fx).backgroundColor), -1);
    }
    auto preset = make(50, 0);
    EXPECT_EQ(int(tilt(*preset).depth), 15);
    EXPECT_FALSE(bool(tilt(*preset).toFront));
}

TEST(Perspective, PanelRadiosFollowAndSetTheDirection)
{
    loadStrings();
    auto fx = make(50, 0);
    auto* panel = static_cast<TFxPerspectiveDlg*>(fx->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->BackRadio()->Checked());
    EXPECT_FALSE(bool(tilt(*fx).toFront));
    panel->FrontRadio()->SetChecked(true);
    EXPECT_TRUE(bool(tilt(*fx).toFront));
    EXPECT_EQ(panel->SwatchColor(), 0xFFFFFFu);
}
