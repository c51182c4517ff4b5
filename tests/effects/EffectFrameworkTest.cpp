// The effect framework: the service's switch and list, progress reporting, flat parameter blocks,
// the road from a parameter change to a preview, the environment and the panel base.
#include "effects/EffectSrv.h"
#include "effects/colour/FxBrightContrast.h"
#include "effects/framework/EffectEnvStd.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/InternEffect.h"
#include "effects/framework/InternEffectPanel.h"
#include "model/picture/EffectHooks.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/WindowInput.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

using namespace fxtest;

namespace {

// Every test makes effects through the fixture's own service, so each made effect lives in a
// unique_ptr and is freed at the end of its test; a null result from an unknown id passes straight
// through.
std::unique_ptr<PM::Effect> make(EffectSrv& srv, int id, int preset = -1)
{
    return std::unique_ptr<PM::Effect>(srv.createEffect(id, preset));
}

// A static_cast with no check, so it is only called on effects made with id 6, the brightness and
// contrast effect whose fields the tests read and write.
FxBrightContrast& asBC(PM::Effect& e)
{
    return static_cast<FxBrightContrast&>(e);
}

// Gives each test a fresh EffectSrv. While it lives, the service is also the model's effect hook
// (see the hook test below).
class EffectFramework : public ::testing::Test {
protected:
    // Labels in blocks and panel captions come from the string table, so the table is loaded once
    // before any test compares them.
    static void SetUpTestSuite() { loadStrings(); }
    EffectSrv srv;
};

} // namespace

TEST_F(EffectFramework, UnknownIdsGiveNoEffectAndTheCurrentFolderStays)
{
    // The current folder is recorded first so the test can show that neither a refused id nor a
    // made effect changes it.
    const auto before = std::filesystem::current_path();
    for (int id : {43, 48, 49, 52, 58, 255, -1})
        EXPECT_EQ(srv.createEffect(id), nullptr) << id;
    // The list mixes gaps inside the id range (43, 48, 49, 52) with ids past the end and a
    // negative one, and each gives a null effect.
    EXPECT_EQ(std::filesystem::current_path(), before);
    auto fx = make(srv, 6);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(EffectFramework, MadeEffectsAnswerTheirIdAndPresetsArrive)
{
    for (int id : {0, 1, 2, 3, 4, 5, 6, 34, 36, 38}) {
        auto fx = make(srv, id);
        ASSERT_NE(fx, nullptr) << id;
        EXPECT_EQ(fx->effectId(), id);
        EXPECT_FALSE(fx->displayName().isEmpty()) << id;
    }
    auto preset = make(srv, 6, 0);
    // Preset 0 sets all three parameters away from their defaults, and the plain effect below
    // still holds the defaults, so presets are applied only when asked for.
    EXPECT_EQ(int(asBC(*preset).brightness), 7);
    EXPECT_EQ(int(asBC(*preset).contrast), 12);
    EXPECT_EQ(float(asBC(*preset).gamma), 1.83f);
    auto plain = make(srv, 6);
    EXPECT_EQ(int(asBC(*plain).brightness), 0);
    EXPECT_EQ(int(asBC(*plain).contrast), 0);
    EXPECT_EQ(float(asBC(*plain).gamma), 1.0f);
    // With brightness 0, contrast 0 and gamma 1.0 the effect counts itself as leaving pixels
    // unchanged.
    EXPECT_TRUE(plain->isIdentity());
    // A preset the effect does not know leaves the parameters as they were.
    preset->selectPreset(9);
    EXPECT_EQ(int(asBC(*preset).brightness), 7);
}

TEST_F(EffectFramework, TheOfferedListHoldsFiftyThreeDistinctIds)
{
    const EffectIdVector& ids = srv.effectIds();
    // The set compares the count of distinct ids to the list size, which catches any id listed
    // twice.
    EXPECT_EQ(ids.size(), 53u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 53u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 34), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 38), ids.end());
    // Id 13 can be made (the family tests make it) but is not offered, so the offered list is
    // narrower than what createEffect accepts.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 13), ids.end());
    for (int none : {43, 48, 49, 52})
        EXPECT_EQ(std::find(ids.begin(), ids.end(), none), ids.end());
}

// The menus list effects from the service's listing without making them: every id's listing says
// what the made effect answers, and an id without an effect has no listing.
TEST_F(EffectFramework, ListingsAgreeWithTheMadeEffects)
{
    int listed = 0;
    for (int id = -1; id <= 260; ++id) {
        EffectListing listing;
        // -7 marks the field, so a refused listing can be shown to leave its output untouched.
        listing.nameText = -7;
        const bool has = EffectSrv::listing(id, listing);
        auto fx = make(srv, id);
        ASSERT_EQ(has, fx != nullptr) << id;
        if (!fx) {
            // A refused id must not write into the listing it was given.
            EXPECT_EQ(listing.nameText, -7) << id;
            continue;
        }
        ++listed;
        EXPECT_EQ(LoadRStrG(listing.nameText), fx->displayName()) << id;
        EXPECT_FALSE(fx->displayName().isEmpty()) << id;
        EXPECT_EQ(listing.groupCode, fx->groupCode()) << id;
        EXPECT_EQ(listing.brushOnly, fx->isBrushOnly()) << id;
    }
    // Every offered id is listed, and the listed ones are the made ones (offered or not).
    for (int id : srv.effectIds()) {
        EffectListing listing;
        EXPECT_TRUE(EffectSrv::listing(id, listing)) << id;
    }
    // Strictly greater, because ids such as 13 are made and listed without being offered.
    EXPECT_GT(listed, int(srv.effectIds().size()));
}

TEST_F(EffectFramework, TheServiceIsTheModelsEffectHookWhileItLives)
{
    // Constructing the fixture's service installed it as the hook, so effects can be made through
    // the model's interface alone.
    EXPECT_EQ(PM::effectHooks(), &srv);
    std::unique_ptr<PM::Effect> fx(PM::effectHooks()->createEffect(0, -1));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->effectId(), 0);
    {
        // A second service replaces it and unhooks itself when it goes.
        EffectSrv other;
        EXPECT_EQ(PM::effectHooks(), &other);
    }
    // The second service's destructor cleared the hook and did not restore the first service.
    EXPECT_EQ(PM::effectHooks(), nullptr);
    // Hooks the fixture's service again so anything that runs later in this test finds a hook.
    PM::setEffectHooks(&srv);
}

// ---- progress ------------------------------------------------------------------------------

TEST_F(EffectFramework, StepsReportOnlyEvenPercentages)
{
    ProgressRecorder rec;
    auto fx = make(srv, 0);
    // With a total of 3, the steps give 0, 33 and 66 percent; only even values are shown, and 0 is
    // reported once, not twice.
    fx->startProgress(3);
    for (int done = 0; done < 3; ++done)
        fx->stepProgress(done);
    // 0 % from the start, 33 % (odd) skipped, 66 % shown.
    EXPECT_EQ(rec.shown, (std::vector<int>{0, 66}));
    fx->endProgress();
    // Ending the report shows 0 again and resets the total, so a later start begins from nothing.
    EXPECT_EQ(rec.shown.back(), 0);
    EXPECT_EQ(fx->progressTotal(), 0);

    ProgressRecorder fresh;
    auto hundred = make(srv, 0);
    hundred->startProgress(100);
    for (int done = 0; done < 100; ++done)
        hundred->stepProgress(done);
    // With a total of 100 every step is its own percentage, and the odd half is dropped: 0, 2, …,
    // 98 gives 50 reports.
    ASSERT_EQ(fresh.shown.size(), 50u);
    for (size_t i = 0; i < fresh.shown.size(); ++i)
        EXPECT_EQ(fresh.shown[i], int(i) * 2);
}

TEST_F(EffectFramework, StartingWithZeroSwitchesReportingOffForGood)
{
    ProgressRecorder rec;
    auto fx = make(srv, 0);
    // A total of 0 turns reporting off, and the later start with 10 does not turn it back on.
    fx->startProgress(0);
    fx->startProgress(10);
    fx->stepProgress(4);
    fx->endProgress();
    EXPECT_TRUE(rec.shown.empty());
    // The effect itself keeps the disabled state; this is not only a matter of the recorder seeing
    // nothing.
    EXPECT_FALSE(fx->progressEnabled());
}

TEST_F(EffectFramework, OnlyRectanglesAboveTheLimitReportProgress)
{
    // 401 x 400 is 160400 pixels and reports with a total of 399; 400 x 400, exactly 160000, does
    // not; and a single row of 160001 pixels reports nothing either.
    struct Case {
        int w, h;
        int total;
    } cases[] = {{401, 400, 399}, {400, 400, 0}, {160001, 1, 0}};
    for (const Case& c : cases) {
        ProgressRecorder rec;
        auto fx = make(srv, 6, 0);
        PixMapARGB32 src = patternMap(c.w, c.h), dst(src);
        ASSERT_TRUE(fx->apply(GRect(0, 0, c.w, c.h), dst, src, nullptr));
        // The effect leaves ending the report to its caller.
        EXPECT_EQ(fx->progressTotal(), c.total) << c.w << "x" << c.h;
        // Reports appear exactly when a total was set, and no apply call ends its own report.
        EXPECT_EQ(rec.shown.empty(), c.total == 0);
    }
}

// ---- flat parameter blocks -----------------------------------------------------------------

TEST_F(EffectFramework, BrightnessContrastBlockHoldsItsFixedEntries)
{
    auto fx = make(srv, 6, 0); // the preset must not reach the block
    const uint8_t* b = fx->paramBlock();
    ASSERT_NE(b, nullptr);
    // The header is four 32-bit integers: the block's size in bytes, 1, the effect id, and the
    // entry count. 256 is 16 header bytes plus three entries of 80.
    EXPECT_EQ(readBlockInt(b), 256);
    EXPECT_EQ(readBlockInt(b + 4), 1);
    EXPECT_EQ(readBlockInt(b + 8), 6);
    EXPECT_EQ(readBlockInt(b + 12), 3);
    struct Entry {
        int32_t min, max, value;
        int label;
    } entries[] = {{-127, 128, 0, 49648}, {-255, 255, 0, 49556}, {0, 250, 100, 49524}};
    for (int i = 0; i < 3; ++i) {
        // An integer entry holds its kind at 0, its minimum at 4, maximum at 8, value at 12 and a
        // label text from byte 16 on. Entry 0 is contrast, 1 brightness and 2 gamma, as the writes
        // in the next test show.
        const uint8_t* e = b + 16 + 80 * i;
        EXPECT_EQ(readBlockInt(e), 0) << i;
        EXPECT_EQ(readBlockInt(e + 4), entries[i].min) << i;
        EXPECT_EQ(readBlockInt(e + 8), entries[i].max) << i;
        EXPECT_EQ(readBlockInt(e + 12), entries[i].value) << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(e + 16), LoadRStrG(entries[i].label).c_str()) << i;
    }
    // Every object of the class shares one block, rewritten by each call.
    auto other = make(srv, 6);
    uint8_t* again = other->paramBlock();
    // Both effects get the same pointer, so whatever a caller writes there lasts only until the
    // next paramBlock call on any effect of this class.
    EXPECT_EQ(again, b);
    writeBlockInt(again + 16 + 12, 55);
    // fx's call rewrites the shared block from fx's own parameters, so the 55 written through
    // other is gone.
    EXPECT_EQ(readBlockInt(fx->paramBlock() + 16 + 12), 0);
}

TEST_F(EffectFramework, ParameterlessBlocksAreHeadersOnly)
{
    for (int id : {0, 1, 2, 3, 4, 5}) {
        auto fx = make(srv, id);
        const uint8_t* b = fx->paramBlock();
        ASSERT_NE(b, nullptr) << id;
        // Effects without parameters still get a block: 16 header bytes, their own id, and 0
        // entries.
        EXPECT_EQ(readBlockInt(b), 16);
        EXPECT_EQ(readBlockInt(b + 4), 1);
        EXPECT_EQ(readBlockInt(b + 8), id);
        EXPECT_EQ(readBlockInt(b + 12), 0);
    }
    // These ids have no block at all, so callers must check for null.
    for (int id : {34, 36, 38})
        EXPECT_EQ(make(srv, id)->paramBlock(), nullptr) << id;
}

TEST_F(EffectFramework, TakenBlockValuesBecomeParametersConvertedAndHeld)
{
    struct Case {
        int32_t contrast, brightness, gamma;
        int expContrast, expBrightness;
        float expGamma;
    } cases[] = {
        {-20, 30, 150, -20, 30, 1.5f},
        {128, 0, 100, 128, 0, 1.0f},      // 128 stays; the table treats it as 127
        {0, 0, 10, 0, 0, 0.25f},          // below 0.25 the gamma is raised to it
        {0, 0, 0, 0, 0, 0.25f},           // 0 would divide by zero
        {-5000, 9000, 100, -128, 255, 1.0f}, // outside values held to the range
    };
    for (const Case& c : cases) {
        auto fx = make(srv, 6, 0);
        uint8_t* b = fx->paramBlock();
        // The offsets are 16, 96 and 176: the header, plus 80 bytes for each entry before this
        // one, plus 12 for the value field.
        writeBlockInt(b + 16 + 12, c.contrast);
        writeBlockInt(b + 96 + 12, c.brightness);
        writeBlockInt(b + 176 + 12, c.gamma);
        fx->takeParamBlock();
        EXPECT_EQ(int(asBC(*fx).contrast), c.expContrast) << c.contrast;
        EXPECT_EQ(int(asBC(*fx).brightness), c.expBrightness) << c.brightness;
        EXPECT_FLOAT_EQ(float(asBC(*fx).gamma), c.expGamma) << c.gamma;
    }
}

TEST_F(EffectFramework, ContrastFromABlockAbove127ActsAs127)
{
    PixMapARGB32 src = patternMap(16, 16), a(src), b(src);
    auto fromBlock = make(srv, 6);
    uint8_t* block = fromBlock->paramBlock();
    writeBlockInt(block + 16 + 12, 128);
    fromBlock->takeParamBlock();
    auto direct = make(srv, 6);
    asBC(*direct).contrast = 127;
    ASSERT_TRUE(fromBlock->apply(GRect(0, 0, 16, 16), a, src, nullptr));
    ASSERT_TRUE(direct->apply(GRect(0, 0, 16, 16), b, src, nullptr));
    EXPECT_EQ(pixels(a), pixels(b));
}

TEST_F(EffectFramework, StoredBlocksOfAnotherEffectOrSizeAreRefused)
{
    auto fx = make(srv, 6, 0);
    // A copy of the shared block, so later calls to paramBlock cannot change it under the test.
    std::vector<uint8_t> stored(fx->paramBlock(), fx->paramBlock() + 256);
    writeBlockInt(stored.data() + 96 + 12, -40);
    // The holder's own bytes above the id's low byte do not matter.
    stored[10] = 12;
    stored[11] = 50;

    std::vector<uint8_t> otherId = stored;
    // Byte 8 is the low byte of the id field, so this copy claims to come from effect 7.
    otherId[8] = 7;
    std::vector<uint8_t> otherSize = stored;
    writeBlockInt(otherSize.data(), 176);
    // Effect 0's header-only block differs from this effect in both its id and its size field.
    std::vector<uint8_t> negative(make(srv, 0)->paramBlock(), make(srv, 0)->paramBlock() + 16);
    EXPECT_FALSE(takeStoredBlock(*fx, otherId.data(), otherId.size()));
    EXPECT_FALSE(takeStoredBlock(*fx, otherSize.data(), otherSize.size()));
    EXPECT_FALSE(takeStoredBlock(*fx, negative.data(), negative.size()));
    // The size field says 256, but only 200 bytes are handed over, so the block is refused without
    // reading past the end.
    EXPECT_FALSE(takeStoredBlock(*fx, stored.data(), 200)); // fewer bytes than the block says
    EXPECT_EQ(int(asBC(*fx).brightness), 7);

    // Every refusal above left the preset's brightness of 7 in place. The intact copy is taken,
    // including the stray bytes 10 and 11.
    EXPECT_TRUE(takeStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(int(asBC(*fx).brightness), -40);
    EXPECT_EQ(int(asBC(*fx).contrast), 0);
}

TEST_F(EffectFramework, StoredBlocksWhoseEntriesDifferInKindAreRefused)
{
    // Even waves: six integers (from byte 16, 80 bytes each), a switch at 496, an integer at 568.
    auto fx = make(srv, 28);
    // 648 bytes: 16 for the header, six integers of 80 ending at 496, a switch of 72 ending at
    // 568, and one last integer of 80.
    std::vector<uint8_t> good(fx->paramBlock(), fx->paramBlock() + 648);
    writeBlockInt(good.data() + 16 + 12, 77);
    struct Case {
        const char* what;
        int at;
        int32_t kind;
    };
    const Case cases[] = {
        {"an integer entry marked as a switch", 16, 1},
        {"an integer entry marked as a text", 336, 2},
        {"the switch marked as an integer", 496, 0},
        {"the last integer marked as a switch", 568, 1},
        {"a kind no block knows", 256, 7},
        {"a negative kind", 96, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> stored = good;
        writeBlockInt(stored.data() + c.at, c.kind);
        auto target = make(srv, 28);
        EXPECT_FALSE(takeStoredBlock(*target, stored.data(), stored.size())) << c.what;
        GParamSet set;
        target->storeParams(set);
        // HWL starts at 30 in a fresh effect, so reading 30 back shows that the refused block
        // changed nothing.
        int32_t hwl = 0;
        ASSERT_TRUE(set.getInt("HWL", hwl));
        EXPECT_EQ(hwl, 30) << c.what << ": the effect keeps its values";
    }
    EXPECT_TRUE(takeStoredBlock(*fx, good.data(), good.size()));
    GParamSet set;
    fx->storeParams(set);
    int32_t hwl = 0;
    ASSERT_TRUE(set.getInt("HWL", hwl));
    EXPECT_EQ(hwl, 77);
}

TEST_F(EffectFramework, RefreshingAStoredBlockRenewsLabelsAndRangesButKeepsValues)
{
    auto fx = make(srv, 6);
    std::vector<uint8_t> stored(fx->paramBlock(), fx->paramBlock() + 256);
    writeBlockInt(stored.data() + 16 + 12, 99);
    // The value is set to 99, the minimum is damaged to 0, and ten bytes of the label are
    // overwritten below.
    writeBlockInt(stored.data() + 16 + 4, 0);
    std::memset(stored.data() + 16 + 16, 'x', 10);
    // A refresh writes the current label and range into the caller's stored bytes and leaves the
    // value field alone.
    ASSERT_TRUE(refreshStoredBlock(*fx, stored.data(), stored.size()));
    EXPECT_EQ(readBlockInt(stored.data() + 16 + 4), -127);
    EXPECT_EQ(readBlockInt(stored.data() + 16 + 12), 99);
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.data() + 32), LoadRStrG(49648).c_str());
}

TEST(EffectParamLabel, LongTextsKeepSixtyThreeBytesAndAZero)
{
    const auto path = std::filesystem::temp_directory_path() / "fx-label-strings.txt";
    // A temporary string table file with tab-separated id and text lines replaces the loaded table
    // for this test only.
    const std::string seventy(70, 'a');
    // A two-byte character across the cut must not be split.
    const std::string accented = std::string(62, 'b') + "\xC3\xA9" + "cc";
    {
        std::ofstream out(path);
        out << "50001\t" << seventy << "\n50002\t" << accented << "\n50003\tShort\n";
    }
    ASSERT_TRUE(loadStringTable(path.string().c_str()));
    // The buffer is first filled with 0x7F, so a missing terminator would show up as a mismatch.
    char label[64];
    std::memset(label, 0x7F, sizeof label);
    EXPECT_FALSE(InternEffect::loadParamLabel(label, 50001));
    EXPECT_EQ(std::string(label), seventy.substr(0, 63));
    EXPECT_EQ(label[63], 0);
    EXPECT_FALSE(InternEffect::loadParamLabel(label, 50002));
    // The two-byte character would occupy bytes 62 and 63, but only 63 bytes fit before the zero,
    // so it is dropped whole and 62 bytes of 'b' remain.
    EXPECT_EQ(std::string(label), std::string(62, 'b'));
    EXPECT_TRUE(InternEffect::loadParamLabel(label, 50003));
    EXPECT_STREQ(label, "Short");
    // Id 50004 is not in the file; the call still returns true and the label is left as an empty
    // string.
    EXPECT_TRUE(InternEffect::loadParamLabel(label, 50004));
    EXPECT_STREQ(label, "");
    std::filesystem::remove(path);
    // Loads the normal table again, because later tests compare labels against it.
    loadStrings();
}

// An effect's block is made when the program is compiled (it lies in the program's data, untouched
// until used), with the size its entries' kinds give, at most eight entries, and written by fill().
TEST(EffectParamBlockLayout, ABlockMadeAtCompileTimeHasItsEntriesSizeAndValues)
{
    // constinit makes the compiler build the block, so the entries' kinds decide its size before
    // main runs.
    static constinit EffectParamBlock block({{BlockEntryKind::Int, -5, 5, 3, 0},
                                             {BlockEntryKind::Switch, 0, 0, 1, 0},
                                             {BlockEntryKind::Text, 0, 0, 0, 0}});
    // The sizes per kind are 80 for an integer, 72 for a switch and 324 for a text, added to the
    // 16-byte header.
    EXPECT_EQ(block.size(), kBlockHeaderSize + 80 + 72 + 324);
    EXPECT_EQ(block.value(0), 0);   // nothing written before the first fill
    const uint8_t* bytes = block.fill(42);
    EXPECT_EQ(readBlockInt(bytes), block.size());
    EXPECT_EQ(readBlockInt(bytes + 8), 42);
    EXPECT_EQ(readBlockInt(bytes + 12), 3);
    EXPECT_EQ(block.value(0), 3);
    EXPECT_EQ(block.value(1), 1);
    // Entries left at their defaults count as integers: 16 + 8 × 80 = 656 bytes.
    static constinit EffectParamBlock full({{}, {}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(full.size(), kBlockHeaderSize + 8 * 80);
}

// ---- parameters, presets and previews ------------------------------------------------------

TEST_F(EffectFramework, UnchangedParametersAskForOnePreviewOnly)
{
    std::vector<PM::Effect*> asked;
    // The request hook records each effect that asks for a preview, so the test can count the
    // requests.
    setEffectPreviewRequest([&](PM::Effect* e) { asked.push_back(e); });
    auto fx = make(srv, 6);
    EXPECT_TRUE(asked.empty()); // making the effect asks for nothing
    asBC(*fx).brightness = 20;
    fx->paramsChanged();
    // The second call finds the parameters the same as when they were last recorded, so it does
    // not ask again.
    fx->paramsChanged();
    EXPECT_EQ(asked, (std::vector<PM::Effect*>{fx.get()}));
    // Loading the panel records without asking.
    fx->selectPreset(1);
    EXPECT_EQ(asked.size(), 1u);
    GParamSet now;
    fx->storeParams(now);
    // The recorded set now equals a fresh store, so a following paramsChanged would not ask for a
    // preview.
    EXPECT_TRUE(now.equals(fx->currentSet()));
    setEffectPreviewRequest(nullptr);
}

TEST_F(EffectFramework, DefaultsComeBackFromTheStoredSet)
{
    auto fx = make(srv, 6, 0);
    fx->restoreDefaults();
    EXPECT_TRUE(fx->isIdentity());
    // Without parameters there is nothing to restore and nothing breaks.
    auto plain = make(srv, 0);
    plain->restoreDefaults();
    plain->refreshPanel();
    EXPECT_EQ(plain->panel(), nullptr);
}

TEST_F(EffectFramework, OutsideParameterSetsAreHeldWhereTheLoopWouldFail)
{
    // A gamma of zero or below is raised to 0.25, NaN falls back to 1.0, and a value in range is
    // kept. Each case must then apply without failing.
    struct Case {
        float gamma;
        float expected;
    } cases[] = {{0.0f, 0.25f}, {-3.0f, 0.25f}, {std::nanf(""), 1.0f}, {1.7f, 1.7f}};
    for (const Case& c : cases) {
        auto fx = make(srv, 6);
        GParamSet set;
        set.setFloat("Gamma", c.gamma);
        fx->loadParams(set);
        EXPECT_FLOAT_EQ(float(asBC(*fx).gamma), c.expected) << c.gamma;
        PixMapARGB32 src = patternMap(8, 8), dst(src);
        EXPECT_TRUE(fx->apply(GRect(0, 0, 8, 8), dst, src, nullptr));
    }
    // A missing key leaves the parameter.
    auto fx = make(srv, 6, 0);
    // An empty set has no keys, so every parameter keeps the value the preset gave it.
    fx->loadParams(GParamSet());
    EXPECT_EQ(int(asBC(*fx).brightness), 7);
}

TEST_F(EffectFramework, ParametersCopyOnlyBetweenEffectsOfOneIdWithParameters)
{
    auto from = make(srv, 6, 0);
    auto to = make(srv, 6);
    EXPECT_TRUE(to->copyParamsFrom(*from));
    EXPECT_EQ(int(asBC(*to).contrast), 12);
    EXPECT_TRUE(to->currentSet().equals(from->currentSet()));
    auto negative = make(srv, 0);
    // Effect 0 has no parameters, so copying fails in either direction, even between two effects
    // with the same id.
    EXPECT_FALSE(to->copyParamsFrom(*negative));
    EXPECT_FALSE(negative->copyParamsFrom(*make(srv, 0)));
}

// ---- environment ---------------------------------------------------------------------------

TEST_F(EffectFramework, TextsShareOneBuffer)
{
    auto fx = make(srv, 6);
    EffectEnv& env = static_cast<InternEffect&>(*fx).env();
    const char* first = env.loadString(49558);
    const std::string copy = first;
    // The second load reuses the buffer the first text lived in, so callers must copy a text
    // before they load another.
    const char* second = env.loadString(49784);
    EXPECT_EQ(first, second);
    EXPECT_EQ(copy, LoadRStrG(49558).c_str());
    EXPECT_STREQ(second, LoadRStrG(49784).c_str());
}

TEST_F(EffectFramework, ColourPickerAnswersGivenColourOnCancelAndOpaqueChoiceOnOk)
{
    auto fx = make(srv, 6);
    EffectEnv& env = static_cast<InternEffect&>(*fx).env();
    // Without a hook the picker returns the given colour unchanged, exactly as a cancel would.
    const uint32_t half = 0x80112233u; // alpha 128, red 0x11, green 0x22, blue 0x33
    EXPECT_EQ(env.pickColor(half), half); // no colour dialog: as on cancel

    uint32_t seen = 0;
    bool ok = false;
    setColorPickerHook([&](uint32_t& ref) {
        seen = ref;
        return ok;
    });
    EXPECT_EQ(env.pickColor(half), half);
    // The dialog receives 0x00332211 from 0x80112233: red and blue trade places, and alpha is
    // dropped.
    EXPECT_EQ(seen, 0x00332211u); // the dialog takes red in the low byte
    ok = true;
    // On OK, alpha is set to 0xFF and the channels are swapped back, so the picked colour is
    // always opaque.
    EXPECT_EQ(env.pickColor(half), 0xFF112233u);
    setColorPickerHook([](uint32_t& ref) {
        ref = 0x00030201u;
        return true;
    });
    EXPECT_EQ(env.pickColor(half), 0xFF010203u);
    setColorPickerHook(nullptr);
}

TEST_F(EffectFramework, GradientPickerFillsTheTableOnlyOnOkWithAGradient)
{
    auto fx = make(srv, 6);
    EffectEnv& env = static_cast<InternEffect&>(*fx).env();
    int32_t table[256];
    std::fill(std::begin(table), std::end(table), 7);
    env.pickGradient(table);
    EXPECT_EQ(table[0], 7);

    bool choose = false;
    GradientPickerHooks hooks;
    hooks.chooseCurrent = [&] { return choose; };
    const GradientPickerHooks saved = setGradientPickerHooks(hooks);
    // The fake sampler writes i to entry i and adds 0x01000000 on odd entries, so table[255]
    // becomes 0x010000FF.
    PM::paintSourceHooks().sampleGradient = [](uint32_t* t, int n) {
        for (int i = 0; i < n; ++i)
            t[i] = 0x01000000u * uint32_t(i % 2) + uint32_t(i);
        return true;
    };
    env.pickGradient(table);
    // chooseCurrent returned false, so the table still holds its 7s.
    EXPECT_EQ(table[255], 7); // cancelled
    choose = true;
    env.pickGradient(table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], int32_t(0x010000FFu));
    PM::paintSourceHooks().sampleGradient = nullptr;
    std::fill(std::begin(table), std::end(table), 7);
    env.pickGradient(table);
    // Without a sampler, OK leaves the table untouched.
    EXPECT_EQ(table[3], 7); // no current gradient
    setGradientPickerHooks(saved);
}

// ---- panel base ----------------------------------------------------------------------------

TEST_F(EffectFramework, PanelShowsColoursThroughTheGammaTablesWithoutTopByte)
{
    auto fx = make(srv, 6);
    ASSERT_NE(fx->panel(), nullptr);
    // 0x123456 comes back unchanged, with only the top byte cleared.
    EXPECT_EQ(fx->panel()->DisplayColor(0xAB123456u), 0x00123456u);
}

TEST_F(EffectFramework, PanelBarsShowNoSelectionBandAndFollowTheParameters)
{
    auto fx = make(srv, 6, 0);
    InternEffectPanel* panel = fx->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), LoadRStrG(49558).c_str());
    for (int row : {3, 4, 5}) {
        ASSERT_NE(panel->Bar(row), nullptr) << row;
        EXPECT_EQ(panel->Bar(row)->WindowStyle() & TTrackBar::kSelRangeStyle, 0u) << row;
    }
    EXPECT_EQ(panel->Label(0)->Caption(), std::string(LoadRStrG(49556).c_str()) + ":");
    EXPECT_EQ(panel->Bar(3)->Position(), 7);
    EXPECT_EQ(panel->Bar(4)->Position(), 12);
    // The gamma bar counts hundredths, so a gamma of 1.83 puts it at 183, while the edit shows
    // 1.83 itself.
    EXPECT_EQ(panel->Bar(5)->Position(), 183);
    EXPECT_EQ(static_cast<TIntEdit*>(panel->Edit(3))->Position(), 7);
    EXPECT_FLOAT_EQ(static_cast<TFloatEdit*>(panel->Edit(5))->Position(), 1.83f);
    // Loading the controls did not bend the parameters to the bars.
    EXPECT_EQ(float(asBC(*fx).gamma), 1.83f);
}

TEST_F(EffectFramework, MovingABarWithTheKeyboardSetsTheParameterAndAsksForAPreview)
{
    std::vector<PM::Effect*> asked;
    setEffectPreviewRequest([&](PM::Effect* e) { asked.push_back(e); });
    auto fx = make(srv, 6);
    InternEffectPanel* panel = fx->panel();
    panel->SetBorderStyle(bsSingle);
    // The keyboard test needs a visible, active window so that focus and key events reach the bar.
    ASSERT_TRUE(pmtest::showActive(*panel));
    TTrackBar* bright = panel->Bar(3);
    bright->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*bright, Qt::Key_Right);
    // One Right key moves the bar by 2, and the parameter and its edit follow at once.
    EXPECT_EQ(int(asBC(*fx).brightness), 2); // the bar's line size
    EXPECT_EQ(static_cast<TIntEdit*>(panel->Edit(3))->Position(), 2);
    ASSERT_EQ(asked.size(), 1u);

    TTrackBar* gammaBar = panel->Bar(5);
    gammaBar->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*gammaBar, Qt::Key_PageDown);
    // PageDown moves the gamma bar from 100 to 84, a page of 16, so gamma becomes 0.84.
    EXPECT_FLOAT_EQ(float(asBC(*fx).gamma), (100 - 16) / 100.0f);
    EXPECT_EQ(asked.size(), 2u);
    // The window is hidden and the preview hook cleared so that neither outlives the test.
    panel->Hide();
    setEffectPreviewRequest(nullptr);
}
