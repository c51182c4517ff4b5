// The stylize filters and the page turn: results worked out by hand on uniform and telling
// pictures, the bevel presets file, blocks and the values held on load.
#include "effects/EffectSrv.h"
#include "effects/distort/FxFlipPage.h"
#include "effects/distort/TFxFlipPageDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/stylize/BevelPresets.h"
#include "effects/stylize/FxBumpMap.h"
#include "effects/stylize/FxEdges.h"
#include "effects/stylize/FxEmboss.h"
#include "effects/stylize/FxHighlight.h"
#include "effects/stylize/FxPixelize.h"
#include "effects/stylize/FxRelief.h"
#include "effects/stylize/LightModel.h"
#include "effects/stylize/StylizeControls.h"
#include "effects/stylize/TFxBumpMapDlg.h"
#include "effects/stylize/TFxEmbossDlg.h"
#include "effects/stylize/TFxHighlightDlg.h"
#include "effects/stylize/TFxPixelizeDlg.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "ui/controls/DirectionControl.h"
#include "model/text/BevelProfiles.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInput.h"

#include "libs/GCL/GParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

using namespace fxtest;

namespace {

// Builds an effect through a local EffectSrv from an id and an optional preset (-1 when none is
// given) and takes ownership of the result. The static_cast is unchecked, so each caller must pair
// the id with the class it names; the tests below keep the same pairs throughout, such as 32 with
// FxPixelize, 46 with FxEmboss and 45 with FxHighlight.
template <class Fx>
std::unique_ptr<Fx> make(int id, int preset = -1)
{
    EffectSrv srv;
    return std::unique_ptr<Fx>(static_cast<Fx*>(srv.createEffect(id, preset)));
}

// Runs the effect over the whole picture into a copy of the source, so any pixel the effect does
// not write reads back as the source pixel. EXPECT_TRUE is used rather than ASSERT_TRUE because
// gtest's ASSERT macros only compile in functions returning void; a failed apply is reported and
// its picture is still returned.
PixMapARGB32 applied(PM::Effect& fx, const PixMapARGB32& src, const PixChannel* mask = nullptr)
{
    PixMapARGB32 dst(src);
    EXPECT_TRUE(fx.apply(GRect(0, 0, src.width(), src.height()), dst, src, mask));
    return dst;
}

// Masks off the top byte, so every comparison made through it looks at the three colour bytes only
// and ignores alpha.
uint32_t rgbAt(const PixMapARGB32& map, int x, int y)
{
    return map.row(y)[x] & 0x00FFFFFFu;
}

// Puts v into each of the three low bytes, for example grey(92) is 0x5C5C5C; v must be at most 255
// or it spills into the next channel.
constexpr uint32_t grey(uint32_t v)
{
    return v << 16 | v << 8 | v;
}

// Blue is the column, green the row.
PixMapARGB32 positionMap(int w, int h)
{
    // Red is fixed at 7; green and blue fit in their bytes only while h and w are at most 256,
    // e.g. pixel (12, 3) reads 0x07030C.
    PixMapARGB32 map(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map.row(y)[x] = argb(7, uint32_t(y), uint32_t(x));
    return map;
}

} // namespace

TEST(Mosaic, CellsAreAnchoredAtThePictureNotTheRectangle)
{
    auto fx = make<FxPixelize>(32);
    fx->x = 10;
    fx->y = 4;
    const PixMapARGB32 src = positionMap(40, 12);
    PixMapARGB32 dst(src);
    ASSERT_TRUE(fx->apply(GRect(15, 5, 30, 12), dst, src, nullptr));
    // Cells are 10 wide and 4 high while the rectangle starts at column 15 and row 5. Anchored at
    // the picture, columns 15 to 19 fall in the cell starting at column 10 and columns 20 to 29 in
    // the one at 20; row 6 falls in the cell of rows 4 to 7, row 9 in rows 8 to 11. Each cell
    // shows the position of its first column and row, so blue reads 10 or 20 and green 4 or 8,
    // even though row 4 lies above the rectangle.
    for (int x = 15; x < 30; ++x) {
        EXPECT_EQ(rgbAt(dst, x, 6) & 0xFF, x < 20 ? 10u : 20u) << x;
        EXPECT_EQ((rgbAt(dst, x, 6) >> 8) & 0xFF, 4u) << x;
        EXPECT_EQ((rgbAt(dst, x, 9) >> 8) & 0xFF, 8u) << x;
    }
    // Column 14 is left of the rectangle, so it keeps its source pixel although its cell (columns
    // 10 to 19) is partly drawn.
    EXPECT_EQ(dst.row(5)[14], src.row(5)[14]);
}

TEST(Mosaic, PresetIdentityAndCellsOfZeroFromOutside)
{
    // Preset 0 gives a cell width of 10 and preset 1 a cell height of 10; the load below then
    // replaces both sizes.
    auto fx = make<FxPixelize>(32, 0);
    EXPECT_EQ(int(fx->x), 10);
    fx->setPreset(1);
    EXPECT_EQ(int(fx->y), 10);
    GParamSet set;
    set.setInt("X", 0);
    set.setInt("Y", -3);
    // A width of 0 and a negative height arrive through the parameter set; afterwards the effect
    // reports itself as identity and its output equals the input pixel for pixel.
    fx->loadParams(set);
    EXPECT_TRUE(fx->isIdentity());
    const PixMapARGB32 src = patternMap(9, 7);
    EXPECT_EQ(pixels(applied(*fx, src)), pixels(src));
    // A stored block with a cell width of 0 is held at 1 too.
    std::vector<uint8_t> stored(fx->paramBlock(), fx->paramBlock() + 176);
    writeBlockInt(stored.data() + 16 + 12, 0);
    ASSERT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(int(fx->x), 1);
    EXPECT_EQ(int(fx->y), 5);
}

TEST(Emboss, UniformPictureTakesTheFlatShade)
{
    struct Case {
        int inclination, envLight, color;
        uint32_t expected;
    } cases[] = {
        {0, 50, 0xFFFFFF, grey(92)}, {90, 50, 0xFFFFFF, grey(226)}, {0, 100, 0xFFFFFF, grey(221)},
        {0, 1, 0xFFFFFF, grey(52)},  {0, 50, 0x000000, 0},
    };
    // On a uniform picture every height difference is zero, so every pixel, the borders included,
    // gets one shade set only by inclination, ambient light and colour: 92 at inclination 0 with
    // ambient 50, 226 straight from above, 221 and 52 at ambient 100 and 1, and 0 for a black
    // light colour.
    for (const Case& c : cases) {
        auto fx = make<FxEmboss>(46);
        fx->inclination = c.inclination;
        fx->envLight = c.envLight;
        fx->color = c.color;
        const PixMapARGB32 out = applied(*fx, filledMap(12, 9, argb(100, 100, 100)));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(rgbAt(out, x, y), c.expected) << c.inclination << " " << c.envLight << " at " << x << "," << y;
    }
}

TEST(Emboss, DepthAndLightOutsideTheirRangeAreHeld)
{
    auto fx = make<FxEmboss>(46);
    GParamSet set;
    set.setInt("Depth", 141);
    set.setInt("EnvLight", 151);
    fx->loadParams(set);
    // Over-range values that come through a parameter set are held at 100 on load.
    EXPECT_EQ(int(fx->depth), 100);
    EXPECT_EQ(int(fx->envLight), 100);
    // Values set in code are held by the apply itself.
    fx->depth = 141;
    fx->envLight = 200;
    PixMapARGB32 src = filledMap(8, 8, argb(100, 100, 100));
    src.row(4)[4] = argb(255, 255, 255);
    const PixMapARGB32 out = applied(*fx, src);
    EXPECT_NE(rgbAt(out, 2, 4), rgbAt(out, 0, 0));
}

// Truncation toward zero of extended values, as the plain conversion gives it: values a rounding
// conversion or a bare conversion through double would get wrong, the ends of int's range, and
// what lies beyond it.
TEST(LightModel, ExtendedValuesTruncateTowardZero)
{
    // Taken toward zero with nextafter, these are the largest long double below 3 and below 2^31
    // and the one just above -(2^31 + 1). Where long double is wider than double, rounding them to
    // double would land on 3, 2^31 and -(2^31 + 1), changing the truncated result or leaving int's
    // range.
    const long double belowThree = std::nextafter(3.0L, 0.0L);
    const long double belowTwoTo31 = std::nextafter(2147483648.0L, 0.0L);
    const long double aboveMinusTwoTo31Minus1 = std::nextafter(-2147483649.0L, 0.0L);
    struct Case {
        long double v;
        int expected;
        bool inRange;
    } cases[] = {
        {0.0L, 0, true},
        {-0.0L, 0, true},
        {0.5L, 0, true},
        {-0.5L, 0, true},
        {std::nextafter(1.0L, 0.0L), 0, true},
        {-std::nextafter(1.0L, 0.0L), 0, true},
        {1.0L, 1, true},
        {1.5L, 1, true},
        {-1.5L, -1, true},
        {2.5L, 2, true},
        {120.7L, 120, true},
        {-120.7L, -120, true},
        {255.0L, 255, true},
        // Round to double, these become the next integer away from zero.
        {belowThree, 2, true},
        {-belowThree, -2, true},
        {std::nextafter(255.0L, 0.0L), 254, true},
        {2147483647.0L, INT_MAX, true},
        {2147483647.5L, INT_MAX, true},
        {belowTwoTo31, INT_MAX, true},
        {-2147483648.0L, INT_MIN, true},
        {-2147483648.5L, INT_MIN, true},
        {aboveMinusTwoTo31Minus1, INT_MIN, true},
        // Outside int's range, and not a number: the processor's integer indefinite.
        {2147483648.0L, INT_MIN, false},
        {-2147483649.0L, INT_MIN, false},
        {1e20L, INT_MIN, false},
        {-1e20L, INT_MIN, false},
        {HUGE_VALL, INT_MIN, false},
        {-HUGE_VALL, INT_MIN, false},
        {std::nanl(""), INT_MIN, false},
    };
    // truncToInt is checked on every case, including out-of-range values and NaN, where it must
    // give INT_MIN. static_cast is compared only for in-range values because converting a floating
    // value whose truncation does not fit in int is undefined behaviour in C++.
    for (const Case& c : cases) {
        // The message prints the value as double, which may show a rounded neighbour rather than
        // the exact extended value.
        EXPECT_EQ(stylize::truncToInt(c.v), c.expected) << double(c.v);
        if (c.inRange) {
            EXPECT_EQ(static_cast<int>(c.v), c.expected) << double(c.v);
        }
    }
}

// The light on every pair of height steps the effects can present (heights are 0..255) is the one
// that truncating its extended value with the plain conversion gives, for the emboss light and the
// highlight's, steep and shallow, sideways and from straight above: worked out the first time and
// kept for the second, by one model whose light changes from setup to setup.
TEST(LightModel, DiffuseIsThePlainTruncationForEveryHeightStep)
{
    struct Setup {
        float direction, kScale;
        int depth, inclination;
        float sign;
    } setups[] = {
        {360, 0.0025f, 75, 0, 1},       {360 - 135.5f, 0.0025f, 100, 30, 1}, {270, 0.0025f, 1, 0, 1},
        {360, 0.0025f, 75, 90, 1},      {0, 0.005f, 75, 0, -1},              {47.3f, 0.005f, 20, 60, -1},
    };
    stylize::LightModel light;
    // Reusing one object across setups means a light value kept from the previous setup would show
    // up as a mismatch in the next setup's sweep.
    for (const Setup& u : setups) {
        light.setup(u.direction, u.kScale, u.depth, u.inclination, 100, 0, u.sign);
        int mismatches = 0, lit = 0;
        // Both steps run from -255 to 255, every difference between two heights in 0..255: 511 x
        // 511 = 261121 pairs per setup.
        for (int dxh = -255; dxh <= 255; ++dxh)
            for (int dyh = -255; dyh <= 255; ++dyh) {
                // The reference rebuilds the normal in float from the model's own k, lx and ly,
                // then widens to long double for the length and the truncation; results at or
                // below zero count as 0.
                const float nx = float(dxh) / light.k + light.lx, ny = float(dyh) / light.k + light.ly;
                const long double len = std::sqrt((long double)nx * nx + (long double)ny * ny);
                const long double d = std::trunc(255 - len * 0.525 / light.k);
                const int plain = d <= 0 ? 0 : static_cast<int>(d);
                // Each pair is asked twice, so an answer kept from the first call must equal the
                // one worked out then.
                for (int call = 0; call < 2; ++call) {
                    const int got = light.diffuse(dxh, dyh);
                    // Every mismatch is counted but only the first five are reported, keeping the
                    // log short when a whole setup fails.
                    if (got != plain && ++mismatches <= 5)
                        ADD_FAILURE() << "direction " << u.direction << " depth " << u.depth << " steps " << dxh
                                      << "," << dyh << " call " << call << ": " << got << " instead of " << plain;
                }
                // Counts lights strictly between 0 and 255; a setup that gave only 0 or 255 would
                // pass the comparison without testing truncation, hence the demand for more than
                // 50.
                lit += plain > 0 && plain < 255;
            }
        EXPECT_EQ(mismatches, 0) << "direction " << u.direction << " depth " << u.depth;
        // The sweep reaches lights between black and full, where truncation decides.
        EXPECT_GT(lit, 50) << "direction " << u.direction << " depth " << u.depth;
    }
}

TEST(Highlight, FlatAreaTakesOneShade)
{
    struct Case {
        int inclination;
        uint32_t expected;
    } cases[] = {{0, grey(84)}, {90, grey(255)}};
    // With the edge switch off a flat picture takes a single shade: 84 with the light at
    // inclination 0 and full 255 from straight above.
    for (const Case& c : cases) {
        auto fx = make<FxHighlight>(45);
        fx->edge = false;
        fx->inclination = c.inclination;
        const PixMapARGB32 out = applied(*fx, filledMap(20, 15, argb(100, 100, 100)));
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(rgbAt(out, x, y), c.expected) << c.inclination << " at " << x << "," << y;
    }
}

TEST(Highlight, BorderDistancesAreOneAboveAndTwoBelow)
{
    auto fx = make<FxHighlight>(45);
    fx->smooth = 0;
    fx->edge = true;
    // The expected values below assume only vertical height steps, which the middle column of a
    // 64-wide picture gives with the default width of 10.
    const int W = 64, H = 40;
    const PixMapARGB32 out = applied(*fx, filledMap(W, H, argb(100, 100, 100)));
    // The shade of a pixel whose own scaled distance is `here` and the one below `below`.
    stylize::LightModel light;
    // The expected shade is worked out by a model set with direction 0, scale 0.005, depth 75,
    // inclination 0 and sign -1, rather than written in as a number.
    light.setup(0, 0.005f, 75, 0, 100, 0, -1);
    // Reads profile 0 at 32 points spaced 8 apart on the 0..255 distance scale, interpolating
    // linearly: distance 51 gives f = 6.375, so entries 6 and 7 with weight 0.375 on 7. The upper
    // index is capped at 31, so 255 (f = 31.875) reads entry 31 alone.
    auto prof = [](int cell) {
        const float f = float(cell) * 0.125f;
        const int i0 = int(f), i1 = std::min(int(f + 1), 31);
        const float fr = f - float(i0);
        return int(float(PM::kProfiles[0][i0]) * (1 - fr) + float(PM::kProfiles[0][i1]) * fr);
    };
    auto expected = [&](int here, int below) {
        // dx is 0 because only the row below differs; (101 - 50 + 50) * 128 / 100 works out to 129
        // in integer arithmetic.
        const int e = light.shade(light.diffuse(0, prof(below) - prof(here)), (101 - 50 + 50) * 128 / 100, false);
        // 255 * e / 255 is e itself, so the pixel is e plus the source grey 100 minus 255, clamped
        // to a byte: e = 200 gives 45, and any e below 155 gives 0.
        return grey(uint32_t(std::clamp(255 * e / 255 + 100 - 255, 0, 255)));
    };
    // Distance d to the edge scales to d * 255 / 10 with the default width of 10.
    EXPECT_EQ(rgbAt(out, W / 2, 0), expected(25, 51));
    // Bottom row: it counts as distance 2 (51) and the row taken below it as 1 (25); the row above
    // the bottom, at 3, scales to 76.
    EXPECT_EQ(rgbAt(out, W / 2, H - 1), expected(51, 25));
    EXPECT_EQ(rgbAt(out, W / 2, H - 2), expected(76, 51));
}

TEST(Highlight, AWeakMaskByteIsShadedButCountsAsAnEdge)
{
    auto fx = make<FxHighlight>(45);
    fx->edge = false;
    fx->smooth = 0;
    // Light from the side, so that the slope at an edge darkens.
    fx->direction = 9000;
    const PixMapARGB32 src = filledMap(30, 30, argb(100, 100, 100));
    // Both masks are full except at (15, 15): 100 in one, 0 in the other.
    PixChannel weak(GSize(30, 30)), none(GSize(30, 30));
    std::fill(weak.data(), weak.data() + 900, 255);
    std::fill(none.data(), none.data() + 900, 255);
    weak.row(15)[15] = 100;
    none.row(15)[15] = 0;
    const PixMapARGB32 a = applied(*fx, src, &weak), b = applied(*fx, src, &none);
    // The neighbours see an edge in both; only the weak pixel itself is shaded.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            if (x != 15 || y != 15) {
                // Every neighbour matches between the two runs, so for edge finding a mask byte of
                // 100 counts exactly as 0 does.
                ASSERT_EQ(rgbAt(a, x, y), rgbAt(b, x, y)) << x << "," << y;
            }
    // The pixel with a zero mask byte is not written and keeps the source grey, while the one with
    // 100 gets a shade.
    EXPECT_EQ(rgbAt(b, 15, 15), grey(100));
    EXPECT_NE(rgbAt(a, 15, 15), grey(100));
    // The neighbour at (14, 15) differs from a far pixel, showing an edge was found next to the
    // weak byte at all.
    EXPECT_NE(rgbAt(a, 14, 15), rgbAt(a, 2, 2));
}

TEST(BevelPresets, FileRulesAndHeldRecords)
{
    pmtest::ScratchDir dir;
    // A foreign first byte reads as no presets.
    EXPECT_TRUE(loadBevelFile(dir.write("foreign.dat", "XEV1\x01\x00\x00\x00")).empty());
    // A count beyond the records gives the complete ones; a name without its zero ends at 63.
    BevelPreset p;
    // The bevel number, width and depth here lie outside their ranges, for the holding checked
    // further down.
    p.bevelNr = 9;
    p.bevelW = 0;
    p.depth = 141;
    p.user = 0;
    std::vector<uint8_t> bytes = bevelPresetBytes({p, p});
    // The 64 name bytes of the first record, at the offset used here, are all filled so no zero
    // ends the name; the reader cuts it at 63 characters.
    std::memset(bytes.data() + 8 + 40, 'n', 64);
    // The low byte of the count claims 5 records while the bytes hold two and lose their last byte
    // as well; the read still yields the two records checked below.
    bytes[4] = 5;
    bytes.resize(bytes.size() - 1);
    const std::vector<BevelPreset> read = readBevelPresets(bytes.data(), bytes.size());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(std::strlen(read[0].name), 63u);
    // A count of all ones, whether read as a huge unsigned value or as -1, gives no records.
    bytes[4] = 0xFF, bytes[5] = 0xFF, bytes[6] = 0xFF, bytes[7] = 0xFF;
    EXPECT_TRUE(readBevelPresets(bytes.data(), bytes.size()).empty());
    // Out-of-range record values are held when taken into the effect.
    auto fx = make<FxHighlight>(45);
    // Values are held as they are taken: bevel 9 to 6, width 0 to 1, depth 141 to 100, and user 0
    // reads as not user-defined.
    fx->takeBevel(read[0]);
    EXPECT_EQ(int(fx->bevelNr), 6);
    EXPECT_EQ(int(fx->bevelW), 1);
    EXPECT_EQ(int(fx->depth), 100);
    EXPECT_FALSE(bool(fx->userDefined));
    const PixMapARGB32 src = patternMap(12, 12);
    // The render with the held record is checked only for the apply's success inside applied; its
    // pixels are not compared.
    applied(*fx, src);
    // A write that cannot be made leaves the old file as it was.
    const std::string blocker = dir.write("blocker", "x");
    EXPECT_FALSE(saveBevelFile(blocker + "/fx/bevel1.dat", read));
    EXPECT_EQ(pmtest::ScratchDir::read(blocker), "x");
}

TEST(BevelPresets, PanelSavesSelectsAndDeletesOnlyTheUsersOwn)
{
    loadStrings();
    pmtest::ScratchDir dir;
    BevelPreset shipped;
    shipped.setName("Shipped");
    shipped.user = 0;
    shipped.bevelNr = 3;
    shipped.edge = 0;
    const std::string path = dir.file("bevel1.dat");
    ASSERT_TRUE(saveBevelFile(path, {shipped}));
    auto fx = make<FxHighlight>(45);
    auto* panel = static_cast<TFxHighlightDlg*>(fx->panel());
    panel->loadBevels(path);
    ASSERT_EQ(panel->Presets().size(), 1u);
    panel->PresetList()->SetItemIndex(0);
    // The index is set and the change handler called by hand, which copies the record into the
    // effect: bevel 3 and edge off.
    panel->PresetListChange();
    EXPECT_EQ(int(fx->bevelNr), 3);
    EXPECT_FALSE(bool(fx->edge));
    // A record with user 0 is one the delete button refuses.
    EXPECT_FALSE(panel->DelButton()->Enabled());
    // Saved from a protected preset, the new one is protected too.
    panel->AskPresetName = [](std::string& name) {
        name = "Mine";
        return true;
    };
    panel->SaveButtonClick();
    // The new record is appended and selected at index 1, and it is protected like the preset it
    // was saved from.
    ASSERT_EQ(panel->Presets().size(), 2u);
    EXPECT_EQ(panel->PresetList()->ItemIndex(), 1);
    EXPECT_FALSE(panel->DelButton()->Enabled());
    // After resetParams the next save gives a record the delete button allows; the file already
    // holds all three records, so each save writes it at once.
    fx->resetParams();
    panel->SaveButtonClick();
    EXPECT_TRUE(panel->DelButton()->Enabled());
    EXPECT_EQ(loadBevelFile(path).size(), 3u);
    // Deleting rewrites the file with two records and clears the selection.
    panel->DelButtonClick();
    EXPECT_EQ(loadBevelFile(path).size(), 2u);
    EXPECT_EQ(panel->PresetList()->ItemIndex(), -1);
    // Deleting the only entry leaves the magic and a count of 0.
    BevelPreset own;
    // A default-constructed preset is deletable, as the delete below takes effect; the file then
    // keeps only the 4-byte magic and a 4-byte zero count.
    ASSERT_TRUE(saveBevelFile(path, {own}));
    panel->loadBevels(path);
    panel->PresetList()->SetItemIndex(0);
    panel->PresetListChange();
    panel->DelButtonClick();
    EXPECT_EQ(pmtest::ScratchDir::read(path), std::string("BEV1\0\0\0\0", 8));
}

TEST(BumpMap, LightPositionIsWhiteOrBrightened)
{
    struct Case {
        bool metallic;
        uint32_t expected;
    } cases[] = {{true, grey(255)}, {false, grey(199)}};
    for (const Case& c : cases) {
        auto fx = make<FxBumpMap>(44);
        fx->metallic = c.metallic;
        // A light size of 1 gives the factor (101 - 1) * 0.01 = 1.0 in the reference form below,
        // so offsets to the light are not shrunk.
        fx->lightWidth = 1;
        fx->lightHeight = 1;
        const PixMapARGB32 out = applied(*fx, filledMap(200, 150, argb(100, 100, 100)));
        // At the light the distance is 0 and the light c is 255: plain mode gives 100 * 255 / 128
        // = 199, metallic mode caps at 255.
        EXPECT_EQ(rgbAt(out, 100, 75), c.expected) << c.metallic;
        // Far from the light (a scaled distance of 125) it falls to black.
        EXPECT_EQ(rgbAt(out, 0, 149), 0u);
    }
}

namespace {

// Holds the bump map's settings field for field, so one row of settings drives both the effect and
// referenceBump.
struct BumpSettings {
    int horz, vert, lightWidth, lightHeight, roughness, intensity;
    bool metallic;
    int colour;
};

// The bump map's pixel as the plain form computes it: every height from its five pixels read
// with their bounds checked, the light in single precision, its distance in double.
uint32_t referenceBump(const PixMapARGB32& src, int x, int y, const BumpSettings& k)
{
    const int W = src.width(), H = src.height();
    auto height = [&](int px, int py) {
        int sum[3] = {};
        // A neighbour outside the picture is skipped but the sum is still divided by 5, so border
        // heights come out lower: at a corner three channels of 100 give 300 / 5 = 60. The height
        // is the largest of the three channel averages.
        for (const auto& [ax, ay] : {std::pair{px, py}, {px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
            if (ax < 0 || ay < 0 || ax >= W || ay >= H)
                continue;
            const uint32_t p = src.row(ay)[ax];
            sum[0] += int(p & 255);
            sum[1] += int((p >> 8) & 255);
            sum[2] += int((p >> 16) & 255);
        }
        return std::max({sum[0] / 5, sum[1] / 5, sum[2] / 5});
    };
    // int64 keeps percentage times size from overflowing; horz 100 puts the light at x = W, one
    // past the last column.
    const int lx = int(int64_t(k.horz) * W / 100), ly = int(int64_t(k.vert) * H / 100);
    // Light size 1 gives 1.0 and 100 gives 0.01, shrinking the offset to the light a hundredfold.
    const float fx = float(101 - k.lightWidth) * 0.01f, fy = float(101 - k.lightHeight) * 0.01f;
    // Roughness 20 scales height steps by 1.0; intensity 30 gives q = 3.0.
    const float rough = float(k.roughness) * 0.05f, q = float(k.intensity) * 0.1f;
    const int h0 = height(x, y);
    // Slopes use the left and the upper neighbour only, so the first column and first row have
    // zero slope on that axis.
    const int dx = x >= 1 ? height(x - 1, y) - h0 : 0;
    const int dy = y >= 1 ? height(x, y - 1) - h0 : 0;
    // Slope and offset are each truncated toward zero in float before the distance is taken in
    // double.
    const int gx = int(std::trunc(float(dx) * rough)), gy = int(std::trunc(float(dy) * rough));
    const int vx = int(std::trunc(float(gx) + float(lx - x) * fx));
    const int vy = int(std::trunc(float(gy) + float(ly - y) * fy));
    const double dist = std::sqrt(double(vx) * vx + double(vy) * vy);
    // Light falls by q per unit of distance: q = 3 at distance 50 gives 255 - 150 = 105. The inner
    // max keeps the value converted to int at -1 or above, the outer one clamps it to 0.
    const int c = std::max(int(std::max(std::trunc(255 - dist * q), -1.0)), 0);
    const uint32_t p = src.row(y)[x];
    int B, G, R;
    if (k.metallic) {
        // Sheen is the largest channel by which the pixel above exceeds the one to the right; a
        // missing right pixel counts as 0, the first row has none, and it never falls below 0.
        int sheen = 0;
        if (y >= 1) {
            const uint32_t a = src.row(y - 1)[x], right = x + 1 < W ? src.row(y)[x + 1] : 0;
            for (int shift : {0, 8, 16})
                sheen = std::max(sheen, int((a >> shift) & 255) - int((right >> shift) & 255));
        }
        // Sheen raises the light in proportion: c = 200 with sheen 51 gives 200 * 306 / 255 = 240.
        const int light = std::min(c * (255 + sheen) / 255, 255);
        R = ((k.colour >> 16) & 255) * light / 255;
        G = ((k.colour >> 8) & 255) * light / 255;
        B = (k.colour & 255) * light / 255;
    } else {
        // Plain mode scales each channel by c / 128, so c = 128 leaves it, c = 255 nearly doubles
        // it, capped at 255.
        R = std::min(255, int((p >> 16) & 255) * c / 128);
        G = std::min(255, int((p >> 8) & 255) * c / 128);
        B = std::min(255, int(p & 255) * c / 128);
    }
    // Alpha always comes from the source pixel.
    return (p & 0xFF000000u) | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
}

} // namespace

// Lights inside and at the corners, rough and smooth, metallic and plain, over maps with edges and
// parts that touch every side, with and without a mask, on one thread and on many: the same bytes
// as the plain form.
TEST(BumpMap, MatchesThePlainPerPixelFormForEveryThreadCount)
{
    const BumpSettings settings[] = {
        {50, 50, 90, 90, 20, 30, true, 0xFFFFFF}, {0, 100, 1, 100, 100, 1, false, 0},
        {100, 0, 37, 5, 1, 100, true, 0x3080F0},  {13, 71, 100, 1, 64, 7, false, 0},
    };
    // The destructor sets the thread count back to 0 on any exit, including an ASSERT failure that
    // returns from the middle of the loops.
    struct ThreadsBack {
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    // The 2 x 3 map puts every pixel on a border.
    for (const GSize size : {GSize(83, 57), GSize(2, 3)}) {
        const int width = size.width, height = size.height;
        const PixMapARGB32 src = patternMap(width, height, 31);
        PixChannel mask(size);
        // Every sixth mask byte is 0 and the rest run from 1 to 200, so partial selections count
        // as selected in the reference.
        for (int i = 0; i < width * height; ++i)
            mask.data()[i] = uint8_t(i % 6 == 0 ? 0 : 1 + i % 200);
        for (const BumpSettings& k : settings) {
            auto fx = make<FxBumpMap>(44);
            fx->horzPos = k.horz;
            fx->vertPos = k.vert;
            fx->lightWidth = k.lightWidth;
            fx->lightHeight = k.lightHeight;
            fx->roughness = k.roughness;
            fx->intensity = k.intensity;
            fx->metallic = k.metallic;
            fx->color = k.colour;
            // The second rectangle leaves out the first column, the first row and the last row, so
            // samples are read from outside it.
            for (const GRect rect : {GRect(0, 0, width, height), GRect(1, 1, width, height - 1)}) {
                for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                    // want is built only where the rectangle and the mask allow; everywhere else
                    // it keeps the source, as dst must too.
                    PixMapARGB32 want(src);
                    for (int y = rect.top; y < rect.bottom; ++y)
                        for (int x = rect.left; x < rect.right; ++x)
                            if (!gate || gate->row(y)[x])
                                want.row(y)[x] = referenceBump(src, x, y, k);
                    // The same effect object runs with 1 and then 4 threads and must give
                    // identical bytes each time.
                    for (int threads : {1, 4}) {
                        GParallel::setThreadCount(threads);
                        PixMapARGB32 dst(src);
                        ASSERT_TRUE(fx->apply(rect, dst, src, gate));
                        ASSERT_EQ(pixels(dst), pixels(want)) << width << "x" << height << " light " << k.horz
                                                             << "," << k.vert << " top " << rect.top << " mask "
                                                             << (gate != nullptr) << " threads " << threads;
                    }
                }
            }
        }
    }
}

TEST(Relief, UniformPicturesAndTheSampledLine)
{
    // On a uniform picture the samples cancel, as the line takes as many with weight -1 as with
    // +1: modes 0 and 1 then give grey 128 and mode 2 the source colour.
    for (int mode : {0, 1, 2}) {
        auto fx = make<FxRelief>(31);
        fx->mode = mode;
        const PixMapARGB32 out = applied(*fx, filledMap(10, 10, argb(90, 60, 30)));
        EXPECT_EQ(rgbAt(out, 5, 5), mode == 2 ? argb(90, 60, 30) & 0xFFFFFFu : grey(128)) << mode;
    }
    // Direction 45, distance 2: (-2, -2) and (-1, -1) count negative, (0, 0) twice positive.
    auto fx = make<FxRelief>(31);
    fx->direction = 45;
    fx->mode = 1;
    PixMapARGB32 src = filledMap(9, 9, 0);
    src.row(4)[4] = argb(40, 40, 40);
    src.row(3)[3] = argb(10, 0, 0);
    src.row(2)[2] = argb(0, 20, 0);
    const PixMapARGB32 out = applied(*fx, src);
    // 65536 * cos 45 degrees truncates to 46340 and >> 16 floors, so step -2 lands at offset -2,
    // -1 at -1, and steps 0 and 1 both at 0. Everything else is black, so red is 80 - 10 + 128 =
    // 198, green 80 - 20 + 128 = 188 and blue 208.
    EXPECT_EQ(rgbAt(out, 4, 4), argb(2 * 40 - 10 + 128, 2 * 40 - 20 + 128, 2 * 40 + 128) & 0xFFFFFFu);
    // Direction 0, distance 1: the pixel minus its left neighbour, which the first column clamps
    // to the pixel itself.
    fx->direction = 0;
    fx->distance = 1;
    const PixMapARGB32 pattern = patternMap(12, 5, 9);
    const PixMapARGB32 edges = applied(*fx, pattern);
    for (int y = 0; y < 5; ++y) {
        // Column 0's left sample clamps onto the pixel itself, so the difference is zero and the
        // result is grey 128.
        EXPECT_EQ(rgbAt(edges, 0, y), grey(128)) << y;
        const uint32_t p = pattern.row(y)[6], q = pattern.row(y)[5];
        uint32_t expected = 0;
        for (int shift : {0, 8, 16})
            expected |= uint32_t(std::clamp(int((p >> shift) & 255) - int((q >> shift) & 255) + 128, 0, 255)) << shift;
        EXPECT_EQ(rgbAt(edges, 6, y), expected) << y;
    }
}

// Every mode (and one outside them), short and long lines in several directions, maps of odd and
// even sizes, parts touching the edges, with and without a mask, on one thread and on many: the
// same bytes as the plain per-pixel sum of the clamped samples along the line.
TEST(Relief, MatchesThePlainPerPixelSumForEveryThreadCount)
{
    struct ThreadsBack {
        ~ThreadsBack() { GParallel::setThreadCount(0); }
    } back;
    struct Setting {
        int distance, direction, mode;
    } settings[] = {{2, 0, 0}, {1, 90, 1}, {20, 45, 2}, {7, 200, 0}, {3, 359, 1}, {5, 123, 3}};
    for (const GSize size : {GSize(67, 41), GSize(3, 5)}) {
        const int W = size.width, H = size.height;
        const PixMapARGB32 src = patternMap(W, H, 17);
        PixChannel mask(size);
        // Every fifth mask byte is 0.
        for (int i = 0; i < W * H; ++i)
            mask.data()[i] = uint8_t(i % 5 == 0 ? 0 : 1 + i % 254);
        for (const Setting& k : settings) {
            auto fx = make<FxRelief>(31);
            fx->distance = k.distance;
            fx->direction = k.direction;
            fx->mode = k.mode;
            const float a = float(k.direction) * float(std::numbers::pi) / 180.0f;
            // Steps are fixed point with 16 fraction bits; >> 16 on a negative product floors, so
            // a step of -0.5 becomes -1 rather than 0.
            const int64_t cs = int64_t(std::trunc(double(std::cos(a)) * 65536));
            const int64_t sn = int64_t(std::trunc(double(std::sin(a)) * 65536));
            // The second rectangle leaves out the first row and the first and last columns.
            for (const GRect rect : {GRect(0, 0, W, H), GRect(1, 1, W - 1, H)}) {
                for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
                    PixMapARGB32 want(src);
                    for (int y = rect.top; y < rect.bottom; ++y)
                        for (int x = rect.left; x < rect.right; ++x) {
                            if (gate && gate->row(y)[x] == 0)
                                continue;
                            int sum[3] = {};
                            // Steps run from -distance to distance - 1: the first half subtract,
                            // the second half add, each sample clamped into the picture.
                            for (int i = -k.distance; i < k.distance; ++i) {
                                const int sx = std::clamp(x + int((cs * i) >> 16), 0, W - 1);
                                const int sy = std::clamp(y + int((sn * i) >> 16), 0, H - 1);
                                const uint32_t q = src.row(sy)[sx];
                                for (int c = 0; c < 3; ++c)
                                    sum[c] += (i < 0 ? -1 : 1) * int((q >> (8 * c)) & 255);
                            }
                            const uint32_t p = src.row(y)[x];
                            if (k.mode == 0) {
                                // Mode 0 averages the three signed sums (integer division
                                // truncates toward zero) and adds 128 to give a grey.
                                const int grey = (sum[0] + sum[1] + sum[2]) / 3 + 128;
                                sum[0] = sum[1] = sum[2] = grey;
                            }
                            for (int c = 0; c < 3; ++c) {
                                if (k.mode == 1)
                                    sum[c] += 128;
                                else if (k.mode == 2)
                                    sum[c] += int((p >> (8 * c)) & 255);
                            }
                            uint32_t out = p & 0xFF000000u;
                            for (int c = 0; c < 3; ++c)
                                out |= uint32_t(std::clamp(sum[c], 0, 255)) << (8 * c);
                            want.row(y)[x] = out;
                        }
                    for (int threads : {1, 4}) {
                        GParallel::setThreadCount(threads);
                        PixMapARGB32 dst(src);
                        ASSERT_TRUE(fx->apply(rect, dst, src, gate));
                        ASSERT_EQ(pixels(dst), pixels(want)) << W << "x" << H << " distance " << k.distance
                                                             << " direction " << k.direction << " mode " << k.mode
                                                             << " mask " << (gate != nullptr) << " threads "
                                                             << threads;
                    }
                }
            }
        }
    }
}

TEST(Relief, LongLinesOnSmallPicturesClampEverySampleToThePicture)
{
    // Samples far outside a 5 x 4 picture land on its border pixels: the sums as the line
    // visits them, worked out sample by sample.
    const PixMapARGB32 src = patternMap(5, 4, 10);
    for (int direction : {30, 135, 250}) {
        auto fx = make<FxRelief>(31);
        fx->distance = 20;
        fx->direction = direction;
        fx->mode = 1;
        const PixMapARGB32 out = applied(*fx, src);
        const float a = float(direction) * float(std::numbers::pi) / 180.0f;
        const int64_t cs = int64_t(std::trunc(double(std::cos(a)) * 65536)), sn = int64_t(std::trunc(double(std::sin(a)) * 65536));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                int sum[3] = {};
                for (int i = -20; i < 20; ++i) {
                    // With 20 steps each way almost every sample falls outside and is clamped to
                    // an edge row or column, so the sum depends on how many steps land on each
                    // border pixel.
                    const int xi = std::clamp(x + int((cs * i) >> 16), 0, 4), yi = std::clamp(y + int((sn * i) >> 16), 0, 3);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (i < 0 ? -1 : 1) * int((src.row(yi)[xi] >> (8 * c)) & 255);
                }
                uint32_t expected = 0;
                for (int c = 0; c < 3; ++c)
                    expected |= uint32_t(std::clamp(sum[c] + 128, 0, 255)) << (8 * c);
                ASSERT_EQ(rgbAt(out, x, y), expected) << direction << " at " << x << "," << y;
            }
        }
    }
}

TEST(FindEdges, WindowOfOnePixelAndTheBlock)
{
    loadStrings();
    auto fx = make<FxEdges>(29);
    // With a window of 0 in both directions the pattern pixel at (4, 4) comes out black, and
    // contour turns that result to white.
    fx->x = 0;
    fx->y = 0;
    const PixMapARGB32 src = patternMap(10, 8);
    EXPECT_EQ(rgbAt(applied(*fx, src), 4, 4), 0u);
    fx->contour = true;
    EXPECT_EQ(rgbAt(applied(*fx, src), 4, 4), 0xFFFFFFu);
    // Next to a black pixel a pixel shows its own value through the curve (linear at 50).
    fx->contour = false;
    fx->x = 1;
    fx->y = 1;
    fx->intensity = 50;
    // Only (3, 3) is lit; at intensity 50 the curve is linear, so the centre shows its own value
    // against black neighbours while the black neighbour at (2, 3) stays 0.
    PixMapARGB32 spot = filledMap(7, 7, 0);
    spot.row(3)[3] = argb(200, 0, 90);
    const PixMapARGB32 out = applied(*fx, spot);
    EXPECT_EQ(rgbAt(out, 3, 3), argb(200, 0, 90) & 0xFFFFFFu);
    EXPECT_EQ(rgbAt(out, 2, 3), 0u);

    const uint8_t* block = fx->paramBlock();
    // The block reads back the values just set, at the offsets used here: 1 and 1 for the window,
    // 50 for the intensity and 0 for the contour now off.
    EXPECT_EQ(readBlockInt(block + 16 + 12), 1);
    EXPECT_EQ(readBlockInt(block + 16 + 80 + 12), 1);
    EXPECT_EQ(readBlockInt(block + 16 + 160 + 12), 50);
    EXPECT_EQ(readBlockInt(block + 16 + 240 + 4), 0);
    // A window wider than the ring is held at 7.
    GParamSet set;
    // 8 arrives through the parameter set and is held at 7.
    set.setInt("X", 8);
    fx->loadParams(set);
    EXPECT_EQ(int(fx->x), 7);
}

TEST(FlipPage, PaperTableAndPixelsOutsideTheTriangle)
{
    // Entry 0 is the given paper colour and entry 128 is white.
    const auto table = FxFlipPage::paperTable(7109764);
    EXPECT_EQ(table[0], 7109764u);
    EXPECT_EQ(table[128], 0xFFFFFFu);
    struct Case {
        int edge, width, height;
        bool vertical;
    } cases[] = {{0, 50, 40, false}, {1, 79, 68, true}, {2, 30, 60, false}, {3, 100, 100, true}};
    const int W = 60, H = 40;
    for (const Case& c : cases) {
        auto fx = make<FxFlipPage>(37);
        fx->edge = c.edge;
        fx->width = c.width;
        fx->height = c.height;
        fx->vertical = c.vertical;
        const PixMapARGB32 src = patternMap(W, H, 4);
        const PixMapARGB32 out = applied(*fx, src);
        // g and h are the triangle's legs in pixels: 60 x 50 % = 30 and 40 x 40 % = 16 in the
        // first case.
        const double g = W * c.width * 0.01, h = H * c.height * 0.01;
        int changed = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // The corner's own coordinates: distance in from its vertical and horizontal sides.
                const bool right = c.edge == 0 || c.edge == 1, bottom = c.edge == 1 || c.edge == 3;
                const double dx = right ? W - x : x, dy = bottom ? H - y : y;
                // Each leg gets one pixel of slack and the hypotenuse 2 / min(g, h), e.g. 2 / 16 =
                // 0.125 in the first case.
                const bool inTriangle = dx <= g + 1 && dy <= h + 1 && dx / g + dy / h <= 1.0 + 2.0 / std::min(g, h);
                if (!inTriangle) {
                    ASSERT_EQ(rgbAt(out, x, y), rgbAt(src, x, y)) << c.edge << " at " << x << "," << y;
                }
                // At least one pixel must change, so an apply that left the picture alone would
                // fail.
                changed += rgbAt(out, x, y) != rgbAt(src, x, y);
            }
        }
        EXPECT_GT(changed, 0) << c.edge;
    }
}

TEST(StylizePanels, EditsAndPickersSetTheirParameters)
{
    loadStrings();
    // Mosaic: the cell width typed into its edit.
    auto mosaic = make<FxPixelize>(32);
    auto* mosaicPanel = static_cast<TFxPixelizeDlg*>(mosaic->panel());
    ASSERT_TRUE(pmtest::showActive(*mosaicPanel));
    // The value is checked after the edit has been typed into and left.
    pmtest::typeAndLeave(*mosaicPanel->XEdit(), "12");
    EXPECT_EQ(int(mosaic->x), 12);
    mosaicPanel->Hide();

    // Emboss: the degrees typed set the direction in hundredths and turn the picker.
    auto emboss = make<FxEmboss>(46);
    auto* embossPanel = static_cast<TFxEmbossDlg*>(emboss->panel());
    ASSERT_TRUE(pmtest::showActive(*embossPanel));
    // Degrees typed become hundredths: 90 gives 9000 on the effect and on the picker.
    pmtest::typeAndLeave(*embossPanel->Direction().Edit(), "90");
    EXPECT_EQ(int(emboss->direction), 9000);
    EXPECT_EQ(embossPanel->Direction().Picker()->Direction(), 9000);
    setColorPickerHook([](uint32_t& ref) {
        ref = 0x00030201u; // red 1, green 2, blue 3 (the dialog keeps red low)
        return true;
    });
    embossPanel->ColorButton()->Click();
    // The picker's value holds red in its low byte and the effect's colour holds it in bits 16 to
    // 23, so the outer bytes swap: 0x030201 becomes 0x010203.
    EXPECT_EQ(int(emboss->color), 0x010203);
    embossPanel->Hide();

    // Bump map: the light colour only counts, and is only offered, in metallic mode.
    auto bump = make<FxBumpMap>(44);
    auto* bumpPanel = static_cast<TFxBumpMapDlg*>(bump->panel());
    // The button starts enabled, which under the rule above means metallic mode is on after
    // creation.
    EXPECT_TRUE(bumpPanel->ColorButton()->Enabled());
    bumpPanel->MetallicBox()->SetChecked(false);
    EXPECT_FALSE(bool(bump->metallic));
    EXPECT_FALSE(bumpPanel->ColorButton()->Enabled());
    EXPECT_FALSE(bumpPanel->ColorLabel()->Enabled());
    EXPECT_EQ(bumpPanel->Memo()->LineCount(), 2);
    EXPECT_EQ(bumpPanel->Memo()->Line(1), "light source");
    EXPECT_EQ(bumpPanel->Bar(0)->Orientation(), trVertical);
    // The hook is cleared so later tests do not get this answer.
    setColorPickerHook(nullptr);
}

TEST(StylizePanels, HighlightPagesProfileMenuAndEdgeSwitch)
{
    loadStrings();
    auto fx = make<FxHighlight>(45);
    auto* panel = static_cast<TFxHighlightDlg*>(fx->panel());
    ASSERT_EQ(panel->PageControl()->PageCount(), 3);
    EXPECT_EQ(panel->PageControl()->Page(2)->Caption, "Edge shape");
    // The bars stand on their pages: width on the properties page.
    EXPECT_EQ(panel->Bar(3)->Parent(), panel->PageControl()->Page(1));
    ASSERT_EQ(panel->ProfileMenu()->Items()->Count(), 7);
    // Item 4 of the seven sets bevel 4 and gives the bevel button a picture.
    panel->ProfileMenu()->Items()->Items(4)->Click();
    EXPECT_EQ(int(fx->bevelNr), 4);
    EXPECT_FALSE(panel->BevelBtn()->Glyph()->Empty());
    panel->EdgeBox()->SetChecked(false);
    EXPECT_FALSE(bool(fx->edge));
    // After resetParams, UpdateControls brings the box back in line with the effect, whose reset
    // edge is on.
    fx->resetParams();
    panel->UpdateControls();
    EXPECT_TRUE(panel->EdgeBox()->Checked());
}

TEST(FlipPage, PanelCornersDirectionAndPreset)
{
    loadStrings();
    // Preset 0 sets corner 1, a 79 % by 68 % fold and the vertical direction, which the panel
    // shows on creation.
    auto fx = make<FxFlipPage>(37, 0);
    EXPECT_EQ(int(fx->edge), 1);
    EXPECT_EQ(int(fx->width), 79);
    EXPECT_EQ(int(fx->height), 68);
    EXPECT_TRUE(bool(fx->vertical));
    auto* panel = static_cast<TFxFlipPageDlg*>(fx->panel());
    EXPECT_TRUE(panel->CornerButton(1)->Down());
    EXPECT_TRUE(panel->VertRadio()->Checked());
    for (int edge = 0; edge < 4; ++edge)
        EXPECT_FALSE(panel->CornerButton(edge)->Glyph()->Empty()) << edge;
    // The corner buttons work as a group: clicking 2 raises 1.
    panel->CornerButton(2)->Click();
    EXPECT_EQ(int(fx->edge), 2);
    EXPECT_FALSE(panel->CornerButton(1)->Down());
    panel->HorzRadio()->SetChecked(true);
    EXPECT_FALSE(bool(fx->vertical));
    // "Vertical" with corner 0 still turns the right top corner.
    fx->edge = 0;
    fx->vertical = true;
    fx->width = 50;
    fx->height = 50;
    const PixMapARGB32 src = patternMap(40, 30, 6);
    const PixMapARGB32 out = applied(*fx, src);
    EXPECT_NE(rgbAt(out, 39, 0), rgbAt(src, 39, 0));
    EXPECT_EQ(rgbAt(out, 0, 29), rgbAt(src, 0, 29));
    EXPECT_EQ(rgbAt(out, 39, 29), rgbAt(src, 39, 29));
}

TEST(FindEdges, TallWindowsReportProgressOnSmallerRectangles)
{
    // 300 x 300 = 90000 pixels: below the usual limit, above its half for windows of 9 rows or more.
    const PixMapARGB32 src = patternMap(300, 300, 3);
    // At y = 4 the window reaches the 9 rows the comment names, so the smaller limit applies and
    // progress is shown, while at 3 nothing is. Each recorder is made before its apply, so it sees
    // that apply's reports.
    for (int y : {3, 4}) {
        auto fx = make<FxEdges>(29);
        fx->y = y;
        ProgressRecorder rec;
        applied(*fx, src);
        EXPECT_EQ(rec.shown.empty(), y == 3) << y;
    }
}

TEST(EffectBands, StylizeAndDistortionFiltersAgreeOnOneThreadAndOnMany)
{
    // Lowered to 0 here and put back at the end, so the picture's size cannot keep the five-thread
    // run on one thread.
    GParallel::setOneThreadThreshold(0);
    const PixMapARGB32 src = patternMap(503, 401, 23);
    PixChannel mask(GSize(503, 401));
    for (int i = 0; i < 503 * 401; ++i)
        mask.data()[i] = uint8_t(i % 7 == 0 ? 0 : i);
    EffectSrv srv;
    // Each id runs with preset 0; besides equal pixels, the progress values shown must match in
    // order and count between 1 and 5 threads and must not be empty.
    for (int id : {25, 26, 27, 28, 29, 31, 32, 37, 44, 45, 46, 50, 55}) {
        std::vector<uint32_t> results[2];
        std::vector<int> reports[2];
        for (int k = 0; k < 2; ++k) {
            GParallel::setThreadCount(k == 0 ? 1 : 5);
            std::unique_ptr<PM::Effect> fx(srv.createEffect(id, 0));
            ProgressRecorder rec;
            PixMapARGB32 dst(src);
            // The rectangle starts at (1, 2) and stops 3 columns short of the right, leaving
            // untouched pixels on three sides.
            ASSERT_TRUE(fx->apply(GRect(1, 2, 500, 401), dst, src, &mask)) << id;
            results[k] = pixels(dst);
            reports[k] = rec.shown;
        }
        EXPECT_EQ(results[0], results[1]) << id;
        EXPECT_EQ(reports[0], reports[1]) << id;
        EXPECT_FALSE(reports[0].empty()) << id;
    }
    GParallel::setThreadCount(0);
    GParallel::setOneThreadThreshold(65536);
}

TEST(FlipPage, SizesFromOutsideAreHeldAndSteepFoldsStayInRange)
{
    auto fx = make<FxFlipPage>(37);
    GParamSet set;
    set.setInt("Width", 0);
    set.setInt("Height", 5000);
    fx->loadParams(set);
    // Held on load: width 0 to 1, height 5000 to 100.
    EXPECT_EQ(int(fx->width), 1);
    EXPECT_EQ(int(fx->height), 100);
    // Set in code, a width of 0 is taken as 1 and kept.
    fx->width = 0;
    const PixMapARGB32 src = patternMap(997, 7, 2);
    const PixMapARGB32 out = applied(*fx, src);
    EXPECT_EQ(int(fx->width), 1);
    // A fold a hundredth of the width across the full height is nearly upright: only the last
    // columns can change.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 980; ++x)
            ASSERT_EQ(rgbAt(out, x, y), rgbAt(src, x, y)) << x << "," << y;
}

TEST(Highlight, AFrameRenderedRowByRowMatchesOneApplyAndFollowsANewSelection)
{
    auto fx = make<FxHighlight>(45);
    fx->direction = 4500;
    const PixMapARGB32 src = patternMap(40, 30, 8);
    PixChannel mask(GSize(40, 30));
    // The mask selects columns 8 to 29 of rows 5 to 24.
    std::fill(mask.data(), mask.data() + 1200, 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 8; x < 30; ++x)
            mask.row(y)[x] = 255;
    for (int round = 0; round < 2; ++round) {
        // Rows first: the second round's rows follow the first round's without an apply between.
        PixMapARGB32 rows(src);
        // One row per call; the result must equal one apply of the whole rectangle.
        for (int y = 0; y < 30; ++y)
            ASSERT_TRUE(fx->apply(GRect(0, y, 40, y + 1), rows, src, &mask));
        EXPECT_EQ(pixels(rows), pixels(applied(*fx, src, &mask))) << round;
        // A second pass of rows leaves the effect's row state at the end of a frame.
        for (int y = 0; y < 30; ++y)
            ASSERT_TRUE(fx->apply(GRect(0, y, 40, y + 1), rows, src, &mask));
        // The selection changes in place; the next frame starts again at its first row.
        for (int y = 10; y < 20; ++y)
            for (int x = 12; x < 20; ++x)
                mask.row(y)[x] = 0;
    }
}

TEST(FilterRows, RowCallsMatchOneApplyAndFollowChangedSettings)
{
    // Tables kept between calls are made again when the setting they depend on changes.
    struct Case {
        int id;
        const char* key;
        int value;
    } cases[] = {
        {25, "Faktor", 60},      {26, "Factor", 300},      {27, "Wave", 7},         {28, "VWL", 11},
        {29, "Intensity", 10},   {31, "Direction", 30},    {32, "X", 3},            {37, "PaperColor", 0x204080},
        {44, "Roughness", 90},   {45, "Glanz", 250},       {46, "Metal", 200},      {50, "Depth", 40},
        {55, "Value", -60},
    };
    const PixMapARGB32 src = patternMap(37, 23, 12);
    EffectSrv srv;
    // Each filter is made without a preset and its rows are rendered one by one, then compared
    // with a fresh effect given the same parameters through storeParams and loadParams; one
    // setting then changes by key and the round repeats.
    for (const Case& c : cases) {
        std::unique_ptr<PM::Effect> fx(srv.createEffect(c.id, -1));
        // rows is kept across both rounds, so round 1 writes over round 0's output.
        PixMapARGB32 rows(src);
        for (int round = 0; round < 2; ++round) {
            for (int y = 0; y < 23; ++y)
                ASSERT_TRUE(fx->apply(GRect(0, y, 37, y + 1), rows, src, nullptr)) << c.id;
            std::unique_ptr<PM::Effect> fresh(srv.createEffect(c.id, -1));
            GParamSet set;
            fx->storeParams(set);
            fresh->loadParams(set);
            // A mismatch in round 1 means a table kept from round 0 was used after its setting
            // changed.
            EXPECT_EQ(pixels(rows), pixels(applied(*fresh, src))) << c.id << " round " << round;
            // set already holds every stored value, so the load changes only this one key.
            set.setInt(c.key, c.value);
            fx->loadParams(set);
        }
    }
}
