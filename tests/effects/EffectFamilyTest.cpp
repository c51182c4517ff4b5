// Promises every effect of the service keeps, one row per effect: the same result twice, alpha
// untouched unless the effect moves it, a mask byte of 0 copies the source, any other byte acts
// as 255, nothing written outside the rectangle. Add a row for each effect the service makes.
#include "effects/EffectSrv.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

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
