// Tests of the selection: shapes, feathering, growing and shrinking, the magic wand, the stream form.
#include "libs/GCL/GMemStream.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const PixChannel& channel)
{
    return Bytes(channel.data(), channel.data() + size_t(channel.width()) * size_t(channel.height()));
}

// Rows of a selection as text: '#' 255, '.' 0, '+' anything between.
std::vector<std::string> picture(const Selection& s)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s.height(); ++y) {
        std::string row;
        for (int x = 0; x < s.width(); ++x) {
            const uint8_t v = s.row(y)[x];
            row += v == 255 ? '#' : v == 0 ? '.' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

class RecordingDisplay : public EnvProgressDisplay {
public:
    void setProgress(int percent, bool visible) override { shown.push_back(visible ? percent : -1); }
    std::vector<int> shown;
};

} // namespace

TEST(Selection, NewSelectionIsEmptyAndRectanglesSetTheirBounds)
{
    Selection s(GSize(10, 10));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 0, 0));
    ASSERT_TRUE(s.selectRect(SelNew, GRect(2, 2, 5, 4), 0));
    EXPECT_EQ(s.bounds(), ClipRect(2, 2, 5, 4));
    EXPECT_EQ(std::count(s.data(), s.data() + 100, 255), 6);
    ASSERT_TRUE(s.selectRect(SelAdd, GRect(8, 8, 20, 20), 0));
    EXPECT_EQ(s.bounds(), ClipRect(2, 2, 10, 10));
    ASSERT_TRUE(s.selectRect(SelSub, GRect(0, 0, 10, 4), 0));
    EXPECT_EQ(s.bounds(), ClipRect(8, 8, 10, 10));
    ASSERT_TRUE(s.selectRect(SelNew, GRect(0, 0, 1, 1), 0));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 1, 1));
    s.invert();
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 10, 10));
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    s.selectAll();
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 10, 10));
}

// A new selection reads as nothing selected even where its memory held other bytes before: small
// blocks come back from the heap, large ones from the system.
TEST(Selection, NewSelectionsReadZeroWhateverTheirMemoryHeld)
{
    for (const GSize size : {GSize(10, 10), GSize(300, 200), GSize(1200, 1000)}) {
        const size_t n = size_t(size.width) * size_t(size.height);
        {
            PixChannel used(size);
            std::memset(used.data(), 0xAB, n);
        }
        Selection s(size);
        EXPECT_TRUE(s.isEmpty()) << size.width;
        EXPECT_EQ(size_t(std::count(s.data(), s.data() + n, 0)), n) << size.width;
    }
}

TEST(Selection, EllipsesAndPolygons)
{
    Selection s(GSize(6, 5));
    ASSERT_TRUE(s.selectEllipse(SelNew, GRect(4, 4, 0, 0), 0));
    EXPECT_EQ(picture(s), (std::vector<std::string>{".##...", "####..", "####..", ".##...", "......"}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 4, 4));
    // An empty rectangle changes nothing but the clearing of a new selection.
    ASSERT_TRUE(s.selectEllipse(SelAdd, GRect(1, 1, 1, 4), 0));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 4, 4));
    ASSERT_TRUE(s.selectEllipse(SelNew, GRect(1, 1, 5, 1), 0));
    EXPECT_TRUE(s.isEmpty());

    const std::vector<std::string> triangle = {"####..", "###...", "##....", "#.....", "......"};
    ASSERT_TRUE(s.selectPolygon(SelNew, GPolygon{{0, 0}, {4, 0}, {0, 4}}));
    EXPECT_EQ(picture(s), triangle);
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 4, 4));
    // The same edges cut off above and left of the channel.
    ASSERT_TRUE(s.selectPolygon(SelNew, GPolygon{{-2, -2}, {6, -2}, {-2, 6}}));
    EXPECT_EQ(picture(s), triangle);
    ASSERT_TRUE(s.selectPolygon(SelSub, GPolygon{{0, 0}, {6, 0}, {6, 1}, {0, 1}}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 1, 3, 4));
    ASSERT_TRUE(s.selectPolygon(SelAdd, GPolygon{{3, 3}}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 1, 3, 4));
}

TEST(Selection, FeatheringASinglePixel)
{
    // Radius 1: weights 0.000687, 0.086705, 0.087321 (the sampled kernel is not symmetric), so the
    // pixel spreads up and left: 255 w[a] w[b] / S^2 gives 62.80 in place, 63.25 and 63.70 above
    // and to the left, under 1 below and to the right.
    Selection s(GSize(5, 5));
    s.data()[2 * 5 + 2] = 255;
    ASSERT_TRUE(s.feather(1, false));
    EXPECT_EQ(bytesOf(s), (Bytes{0, 0, 0, 0, 0, 0, 63, 63, 0, 0, 0, 63, 62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.bounds(), ClipRect(1, 1, 3, 3));
    ASSERT_TRUE(s.feather(0, false));
    EXPECT_EQ(s.bounds(), ClipRect(1, 1, 3, 3));
}

TEST(Selection, FeatheredRectanglesAddAndSubtractAsMirrorImages)
{
    // With radius 3 the full weight sums to 255.00000000000003 (hand-summed in the same order),
    // so the middle reaches 255.
    const GRect rect(10, 12, 40, 30);
    Selection added(GSize(50, 44));
    ASSERT_TRUE(added.selectRect(SelNew, rect, 3));
    Selection removed(GSize(50, 44));
    removed.selectAll();
    ASSERT_TRUE(removed.selectRect(SelSub, rect, 3));
    for (size_t i = 0; i < 50 * 44; ++i)
        ASSERT_EQ(added.data()[i] + removed.data()[i], 255) << i;
    EXPECT_EQ(added.row(21)[25], 255);
    EXPECT_EQ(added.row(1)[1], 0);
    // The soft edge stays inside the work area: the rectangle grown by radius + 2.
    const ClipRect b = added.bounds();
    EXPECT_LT(b.left, rect.left);
    EXPECT_GE(b.left, rect.left - 5);
    EXPECT_LT(b.top, rect.top);
    EXPECT_GE(b.top, rect.top - 5);
    EXPECT_GT(b.right, rect.right);
    EXPECT_LE(b.right, rect.right + 6);
    EXPECT_GT(b.bottom, rect.bottom);
    EXPECT_LE(b.bottom, rect.bottom + 6);
}

TEST(Selection, FeatheringReportsProgressInStepsOfFive)
{
    RecordingDisplay display;
    setEnvProgressDisplay(&display);
    Selection s(GSize(4, 20));
    s.selectAll();
    ASSERT_TRUE(s.feather(2, true));
    setEnvProgressDisplay(nullptr);
    // Rows 0..19 of 20: 0 (hidden), 5, 10, ... 95 (shown), then 0 again at the end.
    std::vector<int> expected = {-1};
    for (int p = 5; p <= 95; p += 5)
        expected.push_back(p);
    expected.push_back(-1);
    EXPECT_EQ(display.shown, expected);
}

TEST(Selection, GrowAndShrink)
{
    Selection s(GSize(5, 5));
    s.data()[12] = 255;
    ASSERT_TRUE(s.growBy(1));
    EXPECT_EQ(picture(s), (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));
    EXPECT_EQ(s.bounds(), ClipRect(1, 1, 4, 4));
    s.selectAll();
    ASSERT_TRUE(s.growBy(-1));
    EXPECT_EQ(s.bounds(), ClipRect(1, 1, 4, 4));
    EXPECT_EQ(std::count(s.data(), s.data() + 25, 255), 9);
    // A corner pixel grows by a window clipped to the channel.
    Selection c(GSize(4, 3));
    c.data()[0] = 200;
    ASSERT_TRUE(c.growBy(2));
    EXPECT_EQ(c.bounds(), ClipRect(0, 0, 3, 3));
    EXPECT_EQ(c.row(2)[2], 200);
    // Radii past the window rings are cut to what they hold instead of overrunning them.
    Selection big(GSize(300, 3));
    big.data()[150] = 255;
    ASSERT_TRUE(big.growBy(1000));
    EXPECT_EQ(big.bounds(), ClipRect(51, 0, 250, 3));
    ASSERT_TRUE(big.feather(1000, false));
    EXPECT_FALSE(big.isEmpty());
}

TEST(Selection, GrowAndShrinkTakeEveryRadius)
{
    // The extreme radii are cut like any other past the ring: shrinking a full 5 x 5 selection by
    // 3 or more clears it (every window reaches past an edge), growing a single pixel by 3 or
    // more fills it.
    const int radii[] = {INT_MIN, INT_MIN + 1, -1000, 1000, INT_MAX};
    for (int radius : radii) {
        Selection s(GSize(5, 5));
        if (radius < 0)
            s.selectAll();
        else
            s.data()[12] = 255;
        ASSERT_TRUE(s.growBy(radius)) << radius;
        EXPECT_EQ(std::count(s.data(), s.data() + 25, radius < 0 ? 0 : 255), 25) << radius;
        EXPECT_EQ(s.isEmpty(), radius < 0) << radius;
    }
}

TEST(Selection, MagicWandTakesTheFourConnectedAreaOfTheStartColour)
{
    const uint32_t A = 0xFF102030, B = 0xFF102031;
    // The A area at the left touches the A pixel at (3, 1) only diagonally.
    const uint32_t colours[] = {A, A, B, B, B,
                                A, A, B, A, B,
                                B, A, B, B, B};
    PixMapARGB32 map(colours, 5, 3);
    Selection s(GSize(5, 3));
    ASSERT_TRUE(s.selectFloodFill(SelNew, map, GPoint(0, 0), FloodFillSettings{}));
    EXPECT_EQ(picture(s), (std::vector<std::string>{"##...", "##...", ".#..."}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 2, 3));
    EXPECT_EQ(s.seedColor().toARGB(), A);
    // Blue within 1 of the seed reaches everything.
    ASSERT_TRUE(s.selectFloodFill(SelNew, map, GPoint(0, 0), FloodFillSettings{0, 0, 1, false}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 5, 3));
    // An already selected pixel stops the fill; both add and subtract add.
    ASSERT_TRUE(s.selectRect(SelNew, GRect(2, 0, 3, 3), 0));
    ASSERT_TRUE(s.selectFloodFill(SelSub, map, GPoint(4, 0), FloodFillSettings{}));
    EXPECT_EQ(picture(s), (std::vector<std::string>{"..###", "..#.#", "..###"}));
    // A start outside only clears a new selection.
    ASSERT_TRUE(s.selectFloodFill(SelAdd, map, GPoint(9, 9), FloodFillSettings{}));
    EXPECT_EQ(s.bounds(), ClipRect(2, 0, 5, 3));
    ASSERT_TRUE(s.selectFloodFill(SelNew, map, GPoint(-1, 0), FloodFillSettings{}));
    EXPECT_TRUE(s.isEmpty());
}

TEST(Selection, MagicWandHueToleranceWrapsAround)
{
    // Hues of about 0.99 and 0.01 of a turn: red with a little blue, and red with a little green.
    const uint32_t colours[] = {0xFFFF000F, 0xFFFF0F00, 0xFF00FF00};
    PixMapARGB32 map(colours, 3, 1);
    Selection s(GSize(3, 1));
    ASSERT_TRUE(s.selectFloodFill(SelNew, map, GPoint(0, 0), FloodFillSettings{10, 5, 5, true}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 2, 1));
    ASSERT_TRUE(s.selectFloodFill(SelNew, map, GPoint(0, 0), FloodFillSettings{1, 5, 5, true}));
    EXPECT_EQ(s.bounds(), ClipRect(0, 0, 1, 1));
}

TEST(Selection, MagicWandFillsPicturesWiderAndTallerThan65535Pixels)
{
    for (GSize size : {GSize(70000, 2), GSize(2, 70000)}) {
        PixMapARGB32 map(size);
        map.fill(0xFF808080u);
        map.row(size.height - 1)[size.width - 1] = 0xFF000000u;
        Selection s(size);
        ASSERT_TRUE(s.selectFloodFill(SelNew, map, GPoint(size.width - 2, size.height - 1), FloodFillSettings{}));
        EXPECT_EQ(s.bounds(), ClipRect(0, 0, size.width, size.height));
        EXPECT_EQ(s.row(size.height - 1)[size.width - 1], 0);
        EXPECT_EQ(std::count(s.data(), s.data() + 140000, 255), 139999);
    }
}

TEST(Selection, StreamFormIsBoundsThenThePixelMap)
{
    Selection s(GSize(3, 2));
    ASSERT_TRUE(s.selectRect(SelNew, GRect(1, 0, 2, 2), 0));
    uint8_t buffer[64] = {};
    GMemStream out(buffer, sizeof buffer, 1);
    ASSERT_TRUE(s.writeToStream(out));
    const uint8_t expected[] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 2,
                                208, 0, 6, 0, 0, 0, 0, 255, 0, 0, 255, 0};
    ASSERT_EQ(out.tell(), int32_t(sizeof expected));
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    bool ok = false;
    GMemStream in(buffer, sizeof expected, 0);
    Selection back(in, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.size(), GSize(3, 2));
    EXPECT_EQ(back.bounds(), ClipRect(1, 0, 2, 2));
    GMemStream cut(buffer, 20, 0);
    Selection broken(cut, ok);
    EXPECT_FALSE(ok);
}

// Mazes of two colours with spirals, dead ends and runs that split and join again: the wand's area
// must be exactly what a plain pixel-by-pixel four-connected search from the same start finds.
TEST(Selection, MagicWandMatchesAPlainFourConnectedSearch)
{
    const int w = 37, h = 23;
    uint32_t state = 12345;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        PixMapARGB32 map(GSize(w, h));
        for (int i = 0; i < w * h; ++i) {
            state = state * 1103515245u + 12345u;
            map.data()[i] = ((state >> 16) % 100) < uint32_t(35 + round) ? 0xFF000000u : 0xFFFFFFFFu;
        }
        const GPoint start(int(state % w), int((state >> 8) % h));
        Bytes expected(size_t(w * h), 0);
        const uint32_t seed = map.data()[start.y * w + start.x];
        std::vector<GPoint> stack{start};
        while (!stack.empty()) {
            const GPoint p = stack.back();
            stack.pop_back();
            if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h || expected[size_t(p.y * w + p.x)] ||
                map.data()[p.y * w + p.x] != seed)
                continue;
            expected[size_t(p.y * w + p.x)] = 255;
            stack.insert(stack.end(), {GPoint(p.x + 1, p.y), GPoint(p.x - 1, p.y), GPoint(p.x, p.y + 1), GPoint(p.x, p.y - 1)});
        }
        Selection s(GSize(w, h));
        ASSERT_TRUE(s.selectFloodFill(SelNew, map, start, FloodFillSettings{}));
        EXPECT_TRUE(Bytes(s.data(), s.data() + w * h) == expected);
    }
}
