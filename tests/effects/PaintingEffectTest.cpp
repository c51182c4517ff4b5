// The painting effect: its parameters, preset files, the renderer's rules and that a preview drawn
// a row at a time, or on any number of threads, gives the pixels of one whole call.
#include "effects/EffectSrv.h"
#include "effects/painting/CharMap.h"
#include "effects/painting/FxPenvara.h"
#include "effects/painting/PenvaraPreset.h"
#include "effects/painting/PenvaraRender.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/effects/PaintingTestSupport.h"

#include "libs/GCL/GParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace fxtest;
namespace fs = std::filesystem;
using namespace penvara;

namespace {

// A program folder of the test's own with a copy of the shipped fx folder, so that saving and
// deleting presets never touch the build's.
class PaintingFixture : public ::testing::Test {
protected:
    // Copies the shipped fx folder from the working directory into the scratch folder before the
    // effect is built over that folder, because a freshly built effect already holds non-empty
    // brush and paper maps read from there.
    void SetUp() override
    {
        loadStrings();
        fs::copy("fx", dir.file("fx"), fs::copy_options::recursive);
        fx = std::make_unique<FxPenvara>(GFileName(dir.path().c_str()));
    }
    // Ends in a slash, so a preset name is simply appended to it.
    std::string presets() const { return dir.file("fx/pnv_presets/"); }
    std::string read(const std::string& name) const { return pmtest::ScratchDir::read(presets() + name); }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode writes the bytes unchanged, embedded zero bytes included; the temporary
        // stream closes at the end of the statement, so the file is complete before the next line
        // reads it.
        std::ofstream(presets() + name, std::ios::binary) << bytes;
    }
    pmtest::ScratchDir dir;
    std::unique_ptr<FxPenvara> fx;
};

// If the key is missing, the expectation names it and -12345 comes back, which matches no setting
// checked here.
int32_t intOf(const GParamSet& set, const char* key)
{
    int32_t v = -12345;
    EXPECT_TRUE(set.getInt(key, v)) << key;
    return v;
}

// The keys in the order of the Settings array: the tests compare kKeys[i] with settings[i] and
// with the value at file offset 524 + 4 * i, so the order must match the setting indices.
const char* const kKeys[kSettingCount] = {
    "UserDefined", "BrushDensity", "BgType", "BgColor", "BrushType", "BrushRelief", "BrushColor", "MinSize",
    "MaxSize", "SizeType", "SizeVar", "MinOrient", "MaxOrient", "OrientType", "OrientVar", "MinTransp",
    "MaxTransp", "TranspType", "TranspVar", "ColorHVar", "ColorSVar", "ColorBVar", "PlaceVert", "PlaceHorz",
    "PlaceType", "PaperRelief", "PaperThreshold",
};

// What a fresh effect stores, in kKeys order; for example BrushDensity 33, MinSize 18, MaxSize 24,
// PlaceVert and PlaceHorz 80, PaperRelief 50.
const Settings kDefaults = {1, 33, 0, 16777215, 0, 0, 0, 18, 24, 0, 0, 0, 120, 2, 20, 0, 0, 0, 0, 0, 0, 0, 80, 80, 0, 50, 0};

} // namespace

TEST_F(PaintingFixture, AFreshEffectStoresItsDefaultsAndLoadsTheShippedMaps)
{
    GParamSet set;
    fx->storeParams(set);
    GString name;
    ASSERT_TRUE(set.getString("Brush", name));
    EXPECT_STREQ(name.c_str(), "t_brush2.bmp");
    ASSERT_TRUE(set.getString("Paper", name));
    EXPECT_STREQ(name.c_str(), "canvas.bmp");
    for (int i = 0; i < kSettingCount; ++i)
        EXPECT_EQ(intOf(set, kKeys[i]), kDefaults[size_t(i)]) << kKeys[i];
    ASSERT_NE(fx->brushMap(), nullptr);
    EXPECT_FALSE(fx->brushMap()->empty());
    EXPECT_FALSE(fx->paperMap()->empty());
    // 47 is also the id the service is asked for when it builds this effect further down.
    EXPECT_EQ(fx->effectId(), 47);
    EXPECT_EQ(fx->groupCode(), 2000);
    EXPECT_STREQ(fx->displayName().c_str(), "Painting");
}

// Only the keys present in the set change anything. paperThreshold stays 77 because the set has no
// such key. Values are held in range: density 43 becomes 40, MaxTransp 150 becomes 100, MinSize 0
// becomes 1. Map names keep only their last path part.
TEST_F(PaintingFixture, LoadedSetsKeepMissingKeysHoldRangesAndTakeOnlyBareNames)
{
    fx->paperThreshold = 77;
    GParamSet set;
    set.setInt("BrushDensity", 43);
    set.setInt("MaxTransp", 150);
    set.setInt("MinSize", 0);
    set.setInt("BgColor", 0x123456);
    set.setString("Brush", "/etc/passwd");
    set.setString("Paper", "../../secret.bmp");
    const CharMap* brushBefore = fx->brushMap();
    fx->loadParams(set);
    EXPECT_EQ(int(fx->paperThreshold), 77);
    EXPECT_EQ(int(fx->brushDensity), 40);
    EXPECT_EQ(int(fx->maxTransp), 100);
    EXPECT_EQ(int(fx->minSize), 1);
    EXPECT_EQ(int(fx->bgColor), 0x123456);
    EXPECT_STREQ(fx->brushName.c_str(), "passwd");
    EXPECT_STREQ(fx->paperName.c_str(), "secret.bmp");
    // The maps stay those loaded before until a preset or a file is chosen.
    EXPECT_EQ(fx->brushMap(), brushBefore);
    EXPECT_FALSE(fx->brushMap()->empty());
}

// The copy takes the paper name as the full path handed to takePaperFile and paints the same
// pixels as the effect it was copied from.
TEST_F(PaintingFixture, AWorkingCopyPaintsAsTheOriginal)
{
    fx->takeBrushFile(dir.file("fx/pnv_brushes/dots.bmp"));
    fs::copy_file(dir.file("fx/pnv_paper/leather.bmp"), dir.file("mine.bmp"));
    fx->takePaperFile(dir.file("mine.bmp"));
    fx->minSize = 30;
    FxPenvara copy{GFileName(dir.path().c_str())};
    ASSERT_TRUE(copy.copyParamsFrom(*fx));
    EXPECT_STREQ(copy.paperName.c_str(), dir.file("mine.bmp").c_str());
    const PixMapARGB32 src = patternMap(50, 40, 3);
    PixMapARGB32 a(src), b(src);
    fx->apply(GRect(0, 0, 50, 40), a, src, nullptr);
    copy.apply(GRect(0, 0, 50, 40), b, src, nullptr);
    EXPECT_EQ(pixels(a), pixels(b));
}

// After setPreset(1) the effect reports 2 and holds the values of names[2], so the argument of
// setPreset is one less than the list index. setPreset(26) and setPreset(-1) leave the parameters
// and the selection as they were.
TEST_F(PaintingFixture, BuiltInPresetsAreEntriesOfTheSortedList)
{
    const std::vector<std::string> names = fx->presetNames();
    ASSERT_EQ(names.size(), 26u);
    fx->setPreset(1);
    EXPECT_EQ(fx->selectedPreset(), 2);
    GParamSet after1;
    fx->storeParams(after1);
    Preset third{};
    const std::string bytes = read(names[2]);
    ASSERT_TRUE(parsePreset(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), third));
    EXPECT_STREQ(fx->brushName.c_str(), third.brush.c_str());
    for (int i = 0; i < kSettingCount; ++i)
        EXPECT_EQ(intOf(after1, kKeys[i]), third.values[size_t(i)]) << kKeys[i];

    fx->setPreset(26);
    fx->setPreset(-1);
    GParamSet after26;
    fx->storeParams(after26);
    EXPECT_TRUE(after26.equals(after1));
    EXPECT_EQ(fx->selectedPreset(), 2);

    // The service's presets reach the shipped files too.
    EffectSrv srv;
    // A preset argument of 24 gives selectedPreset() 25, the same offset of one that setPreset
    // shows.
    std::unique_ptr<PM::Effect> made(srv.createEffect(47, 24));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->selectedPreset(), 25);
}

TEST_F(PaintingFixture, EveryShippedPresetNamesShippedMaps)
{
    for (const std::string& name : fx->presetNames()) {
        ASSERT_TRUE(fx->loadPreset(name)) << name;
        // Loading a preset only sets the names; rebuildMaps reads the named files, so an empty map
        // means a preset names a file that is not in the shipped folders.
        fx->rebuildMaps();
        EXPECT_FALSE(fx->brushMap()->empty()) << name << ": " << fx->brushName.c_str();
        EXPECT_FALSE(fx->paperMap()->empty()) << name << ": " << fx->paperName.c_str();
    }
}

// Layout of the saved file, 632 bytes in all: "PNVR" at 0, a 260-byte brush name field at 4, a
// 260-byte paper name field at 264, then 27 little-endian int32 values at 524 (524 + 27 * 4 =
// 632). userDefined is set to 0 beforehand, yet the settings afterwards read 1, so saving sets it.
TEST_F(PaintingFixture, ASavedPresetIsTheFileFormat)
{
    fx->userDefined = 0;
    fx->minSize = 7;
    fx->paperThreshold = 256;
    fx->bgColor = 0x0A0B0C;
    ASSERT_TRUE(fx->savePreset("Mine"));
    const std::string file = read("Mine");
    ASSERT_EQ(file.size(), 632u);
    EXPECT_EQ(file.substr(0, 4), "PNVR");
    EXPECT_EQ(file.substr(4, 13), std::string("t_brush2.bmp\0", 13));
    EXPECT_EQ(file.substr(264, 11), std::string("canvas.bmp\0", 11));
    Settings expected = fx->settings();
    EXPECT_EQ(expected[UserDefined], 1);
    for (int i = 0; i < kSettingCount; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(file.data()) + 524 + 4 * i;
        // p[3] is widened to uint32_t before the shift by 24, so a top byte of 0x80 or more is not
        // shifted into the sign bit of an int.
        EXPECT_EQ(int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24), expected[size_t(i)]) << kKeys[i];
    }
    // Read back into a reset effect.
    fx->resetParams();
    ASSERT_TRUE(fx->loadPreset("Mine"));
    EXPECT_EQ(fx->settings(), expected);
}

// Rejected: an empty brush name, and preset names that are empty, hold a slash or backslash, start
// with a dot, or hold a control character. Counting the folder's entries before and after shows
// that no file was left behind.
TEST_F(PaintingFixture, SavingRefusesEmptyMapNamesAndNamesThatLeaveTheFolder)
{
    const auto before = fs::directory_iterator(presets());
    const size_t count = size_t(std::distance(fs::begin(before), fs::end(before)));
    fx->brushName = "";
    EXPECT_FALSE(fx->savePreset("NoBrush"));
    fx->brushName = "t_brush2.bmp";
    for (const char* name : {"", "../x", "a/b", "..", ".hidden", "x\x01y", "a\\b"}) {
        EXPECT_FALSE(fx->savePreset(name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir.file("fx/x")));
    EXPECT_FALSE(fs::exists(presets() + "NoBrush"));
    const auto after = fs::directory_iterator(presets());
    EXPECT_EQ(size_t(std::distance(fs::begin(after), fs::end(after))), count);
}

// A folder under the preset's name cannot be replaced, so the save fails. The loop also checks
// that no file whose name begins with "Blocked." remains.
TEST_F(PaintingFixture, AFailedSaveLeavesNoFile)
{
    // A folder where the file would go: the write cannot replace it, and nothing is left beside it.
    fs::create_directory(presets() + "Blocked");
    EXPECT_FALSE(fx->savePreset("Blocked"));
    EXPECT_TRUE(fs::is_directory(presets() + "Blocked"));
    for (const auto& e : fs::directory_iterator(presets()))
        EXPECT_EQ(e.path().filename().string().find("Blocked."), std::string::npos) << e.path();
}

TEST_F(PaintingFixture, PresetFilesAreReadWithCare)
{
    const Settings before = fx->settings();
    // The full 632-byte length, so only the magic decides the failure. Neither the bad file nor
    // the missing one changes any setting.
    write("Bad magic", "PNVX" + std::string(628, '\0'));
    EXPECT_FALSE(fx->loadPreset("Bad magic"));
    EXPECT_FALSE(fx->loadPreset("Missing"));
    EXPECT_EQ(fx->settings(), before);

    // Outside values are held in the panel's ranges; names lose any folder part.
    Preset wild{"/etc/shadow", "../canvas.bmp", kDefaults};
    wild.values[BrushDensity] = 43;
    wild.values[MinTransp] = 500;
    wild.values[PaperThreshold] = -5;
    wild.values[SizeType] = 99;
    write("Wild", presetBytes(wild));
    ASSERT_TRUE(fx->loadPreset("Wild"));
    EXPECT_EQ(int(fx->brushDensity), 40);
    EXPECT_EQ(int(fx->minTransp), 100);
    EXPECT_EQ(int(fx->paperThreshold), 0);
    EXPECT_EQ(int(fx->sizeType), 11);
    EXPECT_STREQ(fx->brushName.c_str(), "shadow");
    EXPECT_STREQ(fx->paperName.c_str(), "canvas.bmp");

    // A short file sets what it holds whole.
    fx->resetParams();
    Preset small{"t_brush1.bmp", "paper.bmp", kDefaults};
    small.values[UserDefined] = 0;
    small.values[BrushDensity] = 5;
    // 524 + 6 bytes: both name fields and the 4-byte UserDefined value are whole, so they are
    // taken. BrushDensity has only 2 of its 4 bytes, so it keeps the reset default of 33.
    write("Short", presetBytes(small).substr(0, 524 + 6));
    ASSERT_TRUE(fx->loadPreset("Short"));
    EXPECT_STREQ(fx->paperName.c_str(), "paper.bmp");
    EXPECT_EQ(int(fx->userDefined), 0);
    EXPECT_EQ(int(fx->brushDensity), 33);
}

// 28 = the 26 shipped presets plus the two written files; the folder and the dot file are not
// listed. "yy lower" sorts before "ZZ upper" although 'Z' comes before 'y' in ASCII, so the sort
// ignores case.
TEST_F(PaintingFixture, TheListLeavesOutFoldersAndDotFilesAndSortsIgnoringCase)
{
    fs::create_directory(presets() + "aaa folder");
    write(".aaa hidden", presetBytes(Preset{"a", "b", kDefaults}));
    write("ZZ upper", presetBytes(Preset{"a", "b", kDefaults}));
    write("yy lower", presetBytes(Preset{"a", "b", kDefaults}));
    const std::vector<std::string> names = fx->presetNames();
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names[26], "yy lower");
    EXPECT_EQ(names[27], "ZZ upper");
    for (const std::string& n : names)
        EXPECT_NE(n[0], '.');
}

// ---- the renderer ----

TEST(PaintingRenderer, GridStepReachAndVariation)
{
    Settings s = kDefaults;
    s[BrushDensity] = 40;
    EXPECT_EQ(gridStep(s), 3);
    s[BrushDensity] = 1;
    EXPECT_EQ(gridStep(s), 42);
    EXPECT_EQ(strokeReach(kDefaults), 34);
    const GRandom random(kSeed);
    int lo = 255, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const int v = vary(random, 100, 50, i * 7919);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_EQ(vary(random, 100, 0, i), 100);
    }
    EXPECT_GE(lo, 36);
    EXPECT_LE(hi, 85);
    EXPECT_LT(lo, 45);
    EXPECT_GT(hi, 75);
}

// Arguments are the source kind, x, y, the three bytes, then width and height. Gray is the mean of
// the bytes: (10 + 200 + 30) / 3 = 80. The positions scale to 0..255, with x = 500 held to the
// last column: 99 * 255 / 100 = 252. Radius is 0 at the centre, and an unknown source (12) gives
// 0.
TEST(PaintingRenderer, ValueSources)
{
    const GRandom random(kSeed);
    // Bytes (c0, c1, c2) are B, G, R: "red" reads c0, "blue" c2.
    EXPECT_EQ(sourceValue(random, Brightness, 0, 0, 10, 200, 30, 10, 10), 200);
    EXPECT_EQ(sourceValue(random, RedChannel, 0, 0, 10, 200, 30, 10, 10), 10);
    EXPECT_EQ(sourceValue(random, BlueChannel, 0, 0, 10, 200, 30, 10, 10), 30);
    EXPECT_EQ(sourceValue(random, GrayChannel, 0, 0, 10, 200, 30, 10, 10), 80);
    EXPECT_EQ(sourceValue(random, VerticalPos, 3, 50, 0, 0, 0, 100, 100), 50 * 255 / 100);
    EXPECT_EQ(sourceValue(random, HorizontalPos, 500, 0, 0, 0, 0, 100, 100), 99 * 255 / 100);
    EXPECT_EQ(sourceValue(random, Radius, 50, 50, 0, 0, 0, 100, 100), 0);
    EXPECT_EQ(sourceValue(random, Radius, 0, 0, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(sourceValue(random, Saturation, 0, 0, 255, 0, 0, 1, 1), 255);
    EXPECT_EQ(sourceValue(random, ColorShade, 0, 0, 255, 0, 0, 1, 1), 0);
    EXPECT_EQ(sourceValue(random, 12, 0, 0, 255, 0, 0, 1, 1), 0);
}

namespace {

constexpr int W = 61, H = 47;

// The effect over the whole picture of a pattern, with the settings changed by `change`.
template <class Change>
PixMapARGB32 paint(FxPenvara& fx, const PixMapARGB32& src, const PixChannel* mask, Change change)
{
    // The change runs first so it takes effect for this call. dst starts as a copy of src, so any
    // pixel apply does not write keeps the source value.
    change(fx);
    PixMapARGB32 dst(src);
    fx.apply(GRect(0, 0, src.width(), src.height()), dst, src, mask);
    return dst;
}

} // namespace

TEST_F(PaintingFixture, RendererRulesOnSmallPictures)
{
    const PixMapARGB32 src = patternMap(W, H, 5);

    // The same inputs give the same output, also from a second effect.
    PixMapARGB32 a = paint(*fx, src, nullptr, [](FxPenvara&) {});
    FxPenvara other{GFileName(dir.path().c_str())};
    PixMapARGB32 b = paint(other, src, nullptr, [](FxPenvara&) {});
    EXPECT_EQ(pixels(a), pixels(b));
    EXPECT_NE(pixels(a), pixels(src));

    // Alpha never changes.
    for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(a.data()[i] >> 24, src.data()[i] >> 24);

    // A mask of all 0: the source.
    PixChannel none(GSize(W, H), true);
    PixMapARGB32 masked = paint(*fx, src, &none, [](FxPenvara&) {});
    EXPECT_EQ(pixels(masked), pixels(src));

    // The source as background, a brush that covers nothing and no paper: the source.
    {
        // A 4 x 4, 24-bit BMP: the 14-byte file header and the 40-byte info header (54 bytes, the
        // data offset given), then four zero-filled rows of 12 bytes each.
        std::string zero = "BM";
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                zero += char((v >> (8 * i)) & 255);
        };
        put32(54 + 16);
        put32(0);
        put32(54);
        put32(40);
        put32(4);
        put32(4);
        zero += char(1);
        zero += char(0);
        zero += char(24);
        zero += char(0);
        for (int i = 0; i < 6; ++i)
            put32(0);
        zero += std::string(48, '\0');
        std::ofstream(dir.file("zero.bmp"), std::ios::binary) << zero;
    }
    fx->takeBrushFile(dir.file("zero.bmp"));
    // The map counts as loaded even though all its pixels are zero.
    ASSERT_FALSE(fx->brushMap()->empty());
    PixMapARGB32 same = paint(*fx, src, nullptr, [](FxPenvara& f) {
        f.bgType = 1;
        f.paperRelief = 0;
        f.paperThreshold = 0;
    });
    EXPECT_EQ(pixels(same), pixels(src));

    // A threshold of 256 shows the background colour everywhere, blended by the mask.
    PixChannel half(GSize(W, H), true);
    // Rows 0..9 get mask 128 and the rest 255. Each channel is expected to be (bg * m + (255 - m)
    // * src) / 255. For example, blue 0x60 = 96 over a source byte of 200 at m = 128 gives (12288
    // + 25400) / 255 = 147.
    half.fill(255);
    half.fillRect(GRect(0, 0, W, 10), 128);
    PixMapARGB32 shown = paint(*fx, src, &half, [](FxPenvara& f) {
        f.bgType = 0;
        f.bgColor = 0x204060;
        f.paperThreshold = 256;
    });
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint32_t s = src.data()[y * W + x], d = shown.data()[y * W + x];
            const int m = y < 10 ? 128 : 255;
            // Low byte first, as the pixel bytes are B, G, R: 0x204060 gives blue 0x60, green
            // 0x40, red 0x20.
            const int bg[3] = {0x60, 0x40, 0x20};
            for (int ch = 0; ch < 3; ++ch) {
                const int sv = int((s >> (8 * ch)) & 255);
                ASSERT_EQ(int((d >> (8 * ch)) & 255), (bg[ch] * m + (255 - m) * sv) / 255) << x << "," << y;
            }
        }
    }
}

TEST_F(PaintingFixture, DensityFromAPresetAboveTheRangeStillPaints)
{
    // Density 43 read from a file is held to 40 and still paints. heldSettings holds 50 the same
    // way, so gridStep gives 3, as for 40.
    Preset dense{"t_brush2.bmp", "canvas.bmp", kDefaults};
    dense.values[BrushDensity] = 43;
    write("Dense", presetBytes(dense));
    ASSERT_TRUE(fx->loadPreset("Dense"));
    const PixMapARGB32 src = patternMap(40, 30, 2);
    PixMapARGB32 dst = paint(*fx, src, nullptr, [](FxPenvara&) {});
    EXPECT_NE(pixels(dst), pixels(src));
    // The renderer holds a value set from code as well.
    Settings s = kDefaults;
    s[BrushDensity] = 50;
    EXPECT_EQ(gridStep(heldSettings(s)), 3);
}

TEST_F(PaintingFixture, NothingOutsideTheRectangleChanges)
{
    const PixMapARGB32 src = patternMap(W, H, 9);
    PixMapARGB32 dst(src);
    const GRect r(10, 7, 40, 30);
    fx->apply(r, dst, src, nullptr);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The rectangle's right and bottom edges are exclusive, which matches the bounds apply
            // must respect.
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                ASSERT_EQ(dst.data()[y * W + x], src.data()[y * W + x]) << x << "," << y;
            }
        }
    }
}

namespace {

// One parameter case: its label, which also feeds the test name, and the setting change made
// before painting.
struct LookCase {
    const char* what;
    void (*change)(FxPenvara&);
};

// Cases that reach different settings: placement, relief, size and colour variation, orientation
// and transparency sources, fixed colour, source background and paper threshold.
const LookCase kLooks[] = {
    {"defaults", [](FxPenvara&) {}},
    {"dense relief, random placement",
     [](FxPenvara& f) {
         f.brushDensity = 40;
         f.brushRelief = 2;
         f.placeType = 0;
         f.sizeVar = 60;
         f.minSize = 3;
         f.maxSize = 9;
     }},
    {"large sparse strokes, colour variation, radial angle",
     [](FxPenvara& f) {
         f.brushDensity = 5;
         f.minSize = 60;
         f.maxSize = 100;
         f.orientType = 7;
         f.colorHVar = 200;
         f.colorSVar = 100;
         f.colorBVar = 50;
         f.minTransp = 10;
         f.maxTransp = 70;
         f.transpType = 6;
     }},
    {"fixed colour, source background, threshold",
     [](FxPenvara& f) {
         f.brushType = 1;
         f.brushColor = 0x3366CC;
         f.bgType = 1;
         f.paperThreshold = 120;
         f.placeType = 4;
     }},
};

class PaintingRows : public PaintingFixture, public ::testing::WithParamInterface<LookCase> {};

} // namespace

TEST_P(PaintingRows, OneRowCallsGiveTheWholeFrame)
{
    const int w = 97, h = 71;
    const PixMapARGB32 src = patternMap(w, h, 4);
    PixChannel mask(GSize(w, h), true);
    // A mask with full, partial and zero areas, including the two top rows at full strength, to
    // compare row calls against a whole call where the mask changes.
    mask.fillRect(GRect(8, 5, 90, 66), 255);
    mask.fillRect(GRect(30, 20, 50, 40), 90);
    mask.fillRect(GRect(0, 0, w, 2), 255);
    for (const PixChannel* m : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
        PixMapARGB32 whole = paint(*fx, src, m, GetParam().change);
        PixMapARGB32 rows(src);
        for (int y = 0; y < h; ++y)
            fx->apply(GRect(0, y, w, y + 1), rows, src, m);
        EXPECT_EQ(pixels(rows), pixels(whole)) << GetParam().what << (m ? " with a mask" : "");
        // A source changed under the kept strokes is painted anew.
        PixMapARGB32 src2 = patternMap(w, h, 11);
        PixMapARGB32 fresh(src2);
        FxPenvara second{GFileName(dir.path().c_str())};
        GParamSet set;
        // Storing and loading moves the settings to an effect that has never painted, so its
        // output is the reference for a fresh start on src2.
        fx->storeParams(set);
        second.loadParams(set);
        second.apply(GRect(0, 0, w, h), fresh, src2, m);
        PixMapARGB32 again(src2);
        fx->apply(GRect(0, 0, w, h), again, src2, m);
        EXPECT_EQ(pixels(again), pixels(fresh)) << GetParam().what;
    }
}

// CaseName builds each instance's name from the case.
INSTANTIATE_TEST_SUITE_P(Looks, PaintingRows, ::testing::ValuesIn(kLooks), painttest::CaseName());

TEST_F(PaintingFixture, ProgressOneStepPerGridRowOnLargeAreas)
{
    ProgressRecorder recorder;
    // 199 x 199 is below the 90000 the painted box must exceed.
    const PixMapARGB32 small = patternMap(200, 200, 1);
    PixMapARGB32 dst(small);
    // A 200 x 200 area reports no progress, so the recorder stays empty.
    fx->apply(GRect(0, 0, 200, 200), dst, small, nullptr);
    EXPECT_TRUE(recorder.shown.empty());
    fx->endProgress();
    recorder.shown.clear();
    // 399 x 299: grid rows 0..30 at step 10 (300 / 10 + 1 rows, the last one clamped).
    const PixMapARGB32 large = patternMap(400, 300, 1);
    PixMapARGB32 out(large);
    // A 400 x 300 area must report more than five ascending percentages, ending at 90 or above.
    fx->apply(GRect(0, 0, 400, 300), out, large, nullptr);
    ASSERT_GT(recorder.shown.size(), 5u);
    EXPECT_TRUE(std::is_sorted(recorder.shown.begin(), recorder.shown.end()));
    EXPECT_GE(recorder.shown.back(), 90);
    fx->endProgress();
}

// Labelled threads (the ThreadSanitizer run takes the EffectBands suite).
TEST(EffectBands, PaintingIsTheSameOnOneThreadAndOnMany)
{
    // This test has no fixture, so it loads the strings and copies the fx folder itself.
    loadStrings();
    pmtest::ScratchDir dir;
    fs::copy("fx", dir.file("fx"), fs::copy_options::recursive);
    // Threshold 0 lets even this 150 x 120 area run on several threads once more than one is set.
    GParallel::setOneThreadThreshold(0);
    const PixMapARGB32 src = patternMap(150, 120, 6);
    PixChannel mask(GSize(150, 120), true);
    mask.fillRect(GRect(5, 5, 140, 110), 200);
    std::vector<std::vector<uint32_t>> results;
    for (int threads : {1, 5}) {
        GParallel::setThreadCount(threads);
        for (const PixChannel* m : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
            FxPenvara fx{GFileName(dir.path().c_str())};
            fx.brushDensity = 38;
            fx.brushRelief = 1;
            PixMapARGB32 dst(src);
            fx.apply(GRect(0, 0, 150, 120), dst, src, m);
            // Results go in the order (1 thread, no mask), (1 thread, mask), (5 threads, no mask),
            // (5 threads, mask), hence index 0 is compared with 2 and index 1 with 3.
            results.push_back(pixels(dst));
        }
    }
    // Thread count 0 and threshold 65536 are set back before the comparisons, so tests run later
    // see those values.
    GParallel::setThreadCount(0);
    GParallel::setOneThreadThreshold(65536);
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[3]);
}
