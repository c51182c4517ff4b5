// Promises every effect of the service keeps, one row per effect: the same result twice, alpha
// untouched unless the effect moves it, a mask byte of 0 copies the source, any other byte acts
// as 255, nothing written outside the rectangle. Add a row for each effect the service makes.
// Then every effect with every stored parameter at the extremes of its type, from a parameter set
// and from a flat block, applied to small and odd maps (run under the sanitizers).
#include "effects/EffectSrv.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/InternEffect.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"

#include "libs/GCL/GParamSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using namespace fxtest;

namespace {

struct FamilyRow {
    int id;
    int preset;
    // The effect writes alpha (a whole-pixel copy, a filter that moves alpha).
    bool writesAlpha;
    // Each pixel from its own source pixel alone, so source and destination may be one map.
    bool pointOp;
    // Outside the mask only the red byte is copied (the others stay as the destination had them).
    bool copiesRedOnly = false;
    // The mask byte weighs the effect (a partly selected pixel changes less), so 1 is not 255.
    bool gradedMask = false;
    // Where the mask byte is 0 nothing is written (the destination keeps what the caller placed).
    bool leavesUnselected = false;
};

// A clone or paint effect needs a layer to act; those have tests of their own.
const FamilyRow kRows[] = {
    {0, -1, false, true}, {1, -1, false, true}, {2, -1, false, true}, {3, -1, false, true}, {4, -1, false, true},
    {5, -1, false, true}, {6, 0, false, true}, {6, 1, false, true}, {7, 0, false, true}, {8, -1, false, true},
    {8, 0, false, true}, {9, 0, false, true}, {10, -1, false, true}, {10, 0, false, true}, {11, 0, false, true},
    {12, -1, false, false}, {13, -1, false, false}, {13, 0, false, false},
    {14, -1, false, false}, {15, -1, false, false}, {15, 0, false, false}, {16, -1, false, false},
    {16, 0, false, false}, {17, -1, false, false}, {18, -1, false, false}, {18, 0, false, false},
    {19, -1, false, false}, {19, 0, false, false}, {20, -1, false, false}, {21, -1, false, false},
    {22, -1, false, false}, {23, -1, false, false}, {23, 0, false, false}, {24, -1, true, false}, {24, 0, true, false}, {25, 0, false, false, false, true, true},
    {26, -1, false, false, false, true}, {27, -1, false, false, false, true}, {28, -1, false, false, false, true},
    {29, -1, false, false}, {30, -1, false, false}, {31, -1, false, false}, {31, 0, false, false},
    {32, -1, false, false}, {32, 0, false, false}, {33, -1, false, false}, {35, -1, false, false}, {37, -1, false, false},
    {37, 0, false, false}, {38, -1, false, true, true}, {39, -1, false, true},
    {40, -1, false, true}, {40, 0, false, true}, {41, -1, false, true}, {42, -1, false, true}, {44, -1, false, false},
    {45, -1, false, false, false, true}, {46, -1, false, false},
    {47, -1, false, false, false, true}, {47, 9, false, false, false, true},
    {50, -1, true, false}, {50, 0, true, false}, {51, 0, false, true}, {53, -1, false, false}, {53, 0, false, false},
    {54, -1, false, false}, {54, 0, false, false}, {55, -1, true, false}, {56, 0, false, false}, {57, -1, false, false},
    {57, 0, false, false},
};

class EffectFamily : public ::testing::TestWithParam<FamilyRow> {
protected:
    std::unique_ptr<PM::Effect> make() { return std::unique_ptr<PM::Effect>(srv.createEffect(GetParam().id, GetParam().preset)); }
    EffectSrv srv;
};

constexpr int W = 23, H = 17;
const GRect kRect(3, 2, 19, 15);

bool inside(int x, int y)
{
    return x >= kRect.left && x < kRect.right && y >= kRect.top && y < kRect.bottom;
}

} // namespace

TEST_P(EffectFamily, SameResultTwiceAndNothingOutsideTheRectangle)
{
    auto fx = make();
    ASSERT_NE(fx, nullptr);
    const PixMapARGB32 src = patternMap(W, H, 3);
    PixMapARGB32 a(src), b(src);
    fx->apply(kRect, a, src, nullptr);
    fx->apply(kRect, b, src, nullptr);
    EXPECT_EQ(pixels(a), pixels(b));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!inside(x, y)) {
                ASSERT_EQ(a.data()[y * W + x], src.data()[y * W + x]) << x << "," << y;
            }
        }
    }
    if (!GetParam().writesAlpha) {
        for (int i = 0; i < W * H; ++i)
            ASSERT_EQ(a.data()[i] >> 24, src.data()[i] >> 24) << i;
    }
}

TEST_P(EffectFamily, AlphaOfTheDestinationStaysEvenWhereSourceDiffers)
{
    if (GetParam().writesAlpha)
        GTEST_SKIP() << "this effect writes alpha";
    auto fx = make();
    const PixMapARGB32 src = patternMap(W, H, 5);
    PixMapARGB32 dst = filledMap(W, H, 0x3C000000u);
    fx->apply(kRect, dst, src, nullptr);
    for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(dst.data()[i] >> 24, 0x3Cu) << i;
}

TEST_P(EffectFamily, MaskZeroCopiesTheSourceAndAnyOtherByteActsAsFull)
{
    auto fx = make();
    const PixMapARGB32 src = patternMap(W, H, 7);
    PixChannel full(GSize(W, H)), one(GSize(W, H)), zero(GSize(W, H));
    std::fill(full.data(), full.data() + W * H, 255);
    std::fill(one.data(), one.data() + W * H, 1);
    std::fill(zero.data(), zero.data() + W * H, 0);
    PixMapARGB32 withFull(src), withOne(src), withNone(src), unmasked(src);
    fx->apply(kRect, withFull, src, &full);
    fx->apply(kRect, withOne, src, &one);
    fx->apply(kRect, unmasked, src, nullptr);
    // The destination starts different from the source, so a copy is seen.
    PixMapARGB32 blank = filledMap(W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            blank.data()[y * W + x] = src.data()[y * W + x] & 0xFF000000u;
    fx->apply(kRect, blank, src, &zero);
    if (!GetParam().gradedMask) {
        EXPECT_EQ(pixels(withOne), pixels(withFull));
    }
    EXPECT_EQ(pixels(withFull), pixels(unmasked));
    const uint32_t copied = GetParam().copiesRedOnly ? 0x00FF0000u : 0x00FFFFFFu;
    for (int y = kRect.top; y < kRect.bottom; ++y) {
        for (int x = kRect.left; x < kRect.right; ++x) {
            if (GetParam().leavesUnselected)
                ASSERT_EQ(blank.data()[y * W + x], src.data()[y * W + x] & 0xFF000000u) << x << "," << y;
            else
                ASSERT_EQ(blank.data()[y * W + x] & copied, src.data()[y * W + x] & copied) << x << "," << y;
        }
    }
}

TEST_P(EffectFamily, PointOperationsWorkInPlace)
{
    if (!GetParam().pointOp)
        GTEST_SKIP() << "a neighbourhood filter";
    auto fx = make();
    const PixMapARGB32 src = patternMap(W, H, 9);
    PixMapARGB32 apart(src), inPlace(src);
    fx->apply(kRect, apart, src, nullptr);
    fx->apply(kRect, inPlace, inPlace, nullptr);
    EXPECT_EQ(pixels(inPlace), pixels(apart));
}

INSTANTIATE_TEST_SUITE_P(Rows, EffectFamily, ::testing::ValuesIn(kRows), [](const auto& info) {
    return "Id" + std::to_string(info.param.id) + (info.param.preset >= 0 ? "Preset" + std::to_string(info.param.preset) : "");
});

// ---- outside parameters at the extremes of their types ------------------------------------------

namespace {

// One value for every kind a parameter set holds; each row sets every parameter of an effect to it.
struct Extreme {
    const char* name;
    int32_t i;
    float f;
    double d;
    uint32_t u;
    unsigned char byte;
    bool flag;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const Extreme kExtremes[] = {
    {"Lowest", INT32_MIN, std::numeric_limits<float>::lowest(), std::numeric_limits<double>::lowest(), 0, 0, false},
    {"Highest", INT32_MAX, std::numeric_limits<float>::max(), std::numeric_limits<double>::max(), UINT32_MAX, 255, true},
    {"NaN", INT32_MIN, kNaN, double(kNaN), UINT32_MAX, 255, true},
    {"Infinite", INT32_MAX, kInf, double(kInf), 0x80000000u, 128, false},
    {"MinusInfinite", INT32_MIN, -kInf, -double(kInf), 0x7FFFFFFFu, 1, true},
    {"Zero", 0, 0.0f, 0.0, 0, 0, false},
    {"MinusOne", -1, -1.0f, -1.0, UINT32_MAX, 255, true},
};

// Every effect the service makes by id.
const int kEffectIds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                          19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                          38, 39, 40, 41, 42, 44, 45, 46, 47, 50, 51, 53, 54, 55, 56, 57};

template <class Kind, class T>
void fillParam(GParamSet& set, const GString& name, const GParam& stored, T value)
{
    const int32_t n = static_cast<const Kind&>(stored).count();
    std::unique_ptr<T[]> values(new T[size_t(n > 0 ? n : 1)]);
    for (int32_t k = 0; k < n; ++k)
        values[size_t(k)] = value;
    set.setValues(name, values.get(), n);
}

// Keys an effect stores besides its declared parameters.
const std::vector<GString> kOwnKeys = {"Kernel", "InLow", "InHigh", "OutLow", "OutHigh", "Gamma", "Mode", "Map", "Data"};

// The effect's own stored set with every value, of every kind and count, set to the extreme
// (texts stay as they are: names of files are checked by their own tests).
GParamSet extremeSet(const PM::Effect& fx, const Extreme& e)
{
    GParamSet stored;
    fx.storeParams(stored);
    GParamSet out(stored);
    std::vector<GString> names = kOwnKeys;
    if (const auto* intern = dynamic_cast<const InternEffect*>(&fx))
        for (const EffectParam* p : intern->params())
            names.push_back(p->key());
    for (const GString& name : names) {
        if (!stored.param(name))
            continue;
        const GParam& p = *stored.param(name);
        switch (p.typeId()) {
        case GParamUChar::kKind: fillParam<GParamUChar>(out, name, p, e.byte); break;
        case GParamInt::kKind: fillParam<GParamInt>(out, name, p, e.i); break;
        case GParamUInt::kKind: fillParam<GParamUInt>(out, name, p, e.u); break;
        case GParamFloat::kKind: fillParam<GParamFloat>(out, name, p, e.f); break;
        case GParamDouble::kKind: fillParam<GParamDouble>(out, name, p, e.d); break;
        case GParamBool::kKind: fillParam<GParamBool>(out, name, p, e.flag); break;
        default: break;
        }
    }
    return out;
}

// The effect's block with every integer and switch value set to the extreme; empty without a block.
std::vector<uint8_t> extremeBlock(PM::Effect& fx, const Extreme& e)
{
    const uint8_t* fresh = fx.paramBlock();
    if (!fresh)
        return {};
    std::vector<uint8_t> block(fresh, fresh + readBlockInt(fresh));
    size_t at = size_t(kBlockHeaderSize);
    for (int32_t n = readBlockInt(block.data() + 12); n > 0; --n) {
        const int32_t kind = readBlockInt(block.data() + at);
        if (kind == int32_t(BlockEntryKind::Int))
            writeBlockInt(block.data() + at + 12, e.i);
        else if (kind == int32_t(BlockEntryKind::Switch))
            writeBlockInt(block.data() + at + 4, e.i);
        at += size_t(blockEntrySize(BlockEntryKind(kind)));
    }
    return block;
}

// Applies the effect to maps of 1 x 1 and odd sizes, with and without a mask of 0, 128 and 255
// bytes: the same result twice, nothing written outside the rectangle.
void applyToSmallMaps(PM::Effect& fx, const std::string& what)
{
    for (const GSize size : {GSize(1, 1), GSize(1, 5), GSize(5, 1), GSize(3, 7), GSize(13, 9)}) {
        const int w = size.width, h = size.height;
        const PixMapARGB32 src = patternMap(w, h, 13);
        PixChannel mask(size);
        for (int k = 0; k < w * h; ++k)
            mask.data()[k] = uint8_t((k % 3) * 255 / 2);
        // The larger maps keep a border of one pixel outside the rectangle.
        const GRect rect = w > 2 && h > 2 ? GRect(1, 1, w - 1, h - 1) : GRect(0, 0, w, h);
        for (const PixChannel* m : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
            const std::string where = what + " on " + std::to_string(w) + " x " + std::to_string(h) + (m ? " masked" : "");
            PixMapARGB32 a(src), b(src);
            (void)fx.apply(rect, a, src, m);
            (void)fx.apply(rect, b, src, m);
            EXPECT_EQ(pixels(a), pixels(b)) << where;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
                        ASSERT_EQ(a.data()[y * w + x], src.data()[y * w + x]) << where << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

class ExtremeParams : public ::testing::TestWithParam<std::tuple<int, Extreme>> {
protected:
    static void SetUpTestSuite() { loadStrings(); }
    std::unique_ptr<PM::Effect> make() { return std::unique_ptr<PM::Effect>(srv.createEffect(std::get<0>(GetParam()))); }
    EffectSrv srv;
};

} // namespace

TEST_P(ExtremeParams, FromAParameterSetAndABlockEveryEffectStaysSound)
{
    const Extreme& e = std::get<1>(GetParam());
    auto fromSet = make();
    ASSERT_NE(fromSet, nullptr);
    fromSet->loadParams(extremeSet(*fromSet, e));
    applyToSmallMaps(*fromSet, std::string("parameter set at ") + e.name);

    auto fromBlock = make();
    const std::vector<uint8_t> block = extremeBlock(*fromBlock, e);
    if (block.empty())
        return;
    ASSERT_TRUE(takeStoredBlock(*fromBlock, block.data(), block.size()));
    applyToSmallMaps(*fromBlock, std::string("block at ") + e.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtremeParams, ::testing::Combine(::testing::ValuesIn(kEffectIds), ::testing::ValuesIn(kExtremes)),
                         [](const auto& info) {
                             return "Id" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// The even and the bump map take every integer parameter held to its range, from a set and a block.
TEST(ExtremeParamsHeld, EvenWavesAndBumpMapHoldEveryIntegerToItsRange)
{
    loadStrings();
    EffectSrv srv;
    for (int id : {28, 44}) {
        for (const Extreme& e : kExtremes) {
            for (bool viaBlock : {false, true}) {
                std::unique_ptr<PM::Effect> fx(srv.createEffect(id));
                if (viaBlock) {
                    const std::vector<uint8_t> block = extremeBlock(*fx, e);
                    if (block.empty())
                        continue;
                    ASSERT_TRUE(takeStoredBlock(*fx, block.data(), block.size()));
                } else {
                    fx->loadParams(extremeSet(*fx, e));
                }
                for (const EffectParam* p : dynamic_cast<InternEffect&>(*fx).params()) {
                    EXPECT_GE(p->get(), p->min()) << id << " " << p->key() << " at " << e.name << (viaBlock ? " from a block" : "");
                    EXPECT_LE(p->get(), p->max()) << id << " " << p->key() << " at " << e.name << (viaBlock ? " from a block" : "");
                }
            }
        }
    }
}
