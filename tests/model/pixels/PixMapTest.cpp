// Tests of the 32-bit pixel map: stream form, turns and mirrors, crops, canvases, copies, queries.
#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GMemStream.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixMapARGB32SubPixChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Words = std::vector<uint32_t>;

// Builds a map from words, which must hold width x height entries.
PixMapARGB32 mapOf(int width, int height, const Words& words)
{
    return PixMapARGB32(words.data(), width, height);
}

Words wordsOf(const PixMapARGB32& map)
{
    return Words(map.data(), map.data() + size_t(map.width()) * size_t(map.height()));
}

// A 3 x 2 map whose pixels name their position: 0xXY.
const Words kSixPixels = {0x00, 0x10, 0x20, 0x01, 0x11, 0x21};

} // namespace

// Codes outside the table, such as 0, 33 and 209, give 0 bits.
TEST(PixMap, BitsPerPixelOfTheFormatCodes)
{
    const struct {
        int code, bits;
    } rows[] = {{15, 15}, {16, 16}, {216, 16}, {316, 16}, {24, 24}, {32, 32}, {400, 32}, {48, 48}, {64, 64},
                {101, 1}, {201, 1}, {301, 1}, {102, 2}, {302, 2}, {103, 3}, {104, 4}, {204, 4}, {105, 5},
                {106, 6}, {107, 7}, {108, 8}, {208, 8}, {308, 8}, {0, 0}, {33, 0}, {209, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(bitsPerPixel(row.code), row.bits) << row.code;
}

TEST(PixMap, StreamFormOfAOneByOneMap)
{
    const uint8_t pixel[] = {0x10, 0x20, 0x30, 0x40};
    PixMapARGB32 map(pixel, 1, 1);
    uint8_t buffer[32] = {};
    GMemStream out(buffer, sizeof buffer, 1);
    ASSERT_TRUE(map.writeToStream(out));
    // The same header layout as the channel stream, with format 32 and a count of 4, then the
    // pixel bytes in memory order.
    const uint8_t expected[] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x20,
                                0x00, 0x04, 0x00, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40};
    ASSERT_EQ(out.tell(), int32_t(sizeof expected));
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    // The target starts at 5 x 7; reading replaces its size with the stream's 1 x 1.
    PixMapARGB32 back(GSize(5, 7));
    GMemStream in(buffer, sizeof expected, 0);
    ASSERT_TRUE(back.readFromStream(in));
    EXPECT_EQ(back.size(), GSize(1, 1));
    // The bytes 10 20 30 40 read back as the word 0x40302010, their order in memory as a
    // little-endian word.
    EXPECT_EQ(back.data()[0], 0x40302010u);
}

TEST(PixMap, ReadingRefusesForeignFormatsAndMismatchedCountsWithoutChangingTheMap)
{
    // A 1 x 1 header with a chosen format low byte and byte count, followed by eight pixel bytes.
    auto stream = [](uint8_t formatLow, uint8_t count) {
        return std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, formatLow, 0, count, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    };
    // Format 208 is refused by the 32-bit map, and counts 8, 3 and 0 disagree with the 4 bytes a 1
    // x 1 map needs; every refusal must leave size and pixels alone.
    const struct {
        uint8_t format, count;
    } bad[] = {{208, 4}, {32, 8}, {32, 3}, {32, 0}};
    for (const auto& b : bad) {
        auto bytes = stream(b.format, b.count);
        PixMapARGB32 map = mapOf(2, 1, {0xA, 0xB});
        GMemStream in(bytes.data(), int32_t(bytes.size()), 0);
        EXPECT_FALSE(map.readFromStream(in)) << int(b.format) << " " << int(b.count);
        EXPECT_EQ(map.size(), GSize(2, 1));
        EXPECT_EQ(wordsOf(map), (Words{0xA, 0xB}));
    }
    // A size whose byte count does not fit is refused before anything is allocated.
    std::vector<uint8_t> huge = {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 32, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    // 0x7FFFFFFF by 0x7FFFFFFF pixels at 4 bytes each cannot be counted, so the read fails and the
    // map stays 1 x 1.
    PixMapARGB32 map = mapOf(1, 1, {7});
    GMemStream in(huge.data(), int32_t(huge.size()), 0);
    EXPECT_FALSE(map.readFromStream(in));
    EXPECT_EQ(map.size(), GSize(1, 1));
}

TEST(PixMap, ReadingAStreamWithoutPixelBytesKeepsThePixels)
{
    // A sound header of this very size and format, then the stream ends: no byte arrives, the read
    // fails, and the map must still hold what it held (for the same size and for another size).
    std::vector<uint8_t> sameSize = {0, 0, 0, 2, 0, 0, 0, 1, 32, 0, 8, 0, 0, 0};
    // A 1 x 1 header with its 4-byte count and no pixel bytes, covering the case where the read
    // would change the size.
    std::vector<uint8_t> otherSize = {0, 0, 0, 1, 0, 0, 0, 1, 32, 0, 4, 0, 0, 0};
    for (auto* bytes : {&sameSize, &otherSize}) {
        PixMapARGB32 map = mapOf(2, 1, {0xA, 0xB});
        GMemStream in(bytes->data(), int32_t(bytes->size()), 0);
        EXPECT_FALSE(map.readFromStream(in));
        EXPECT_EQ(map.size(), GSize(2, 1));
        EXPECT_EQ(wordsOf(map), (Words{0xA, 0xB}));
    }
    // One byte is enough to succeed; the rest of the map reads as zero.
    std::vector<uint8_t> oneByte = {0, 0, 0, 2, 0, 0, 0, 1, 32, 0, 8, 0, 0, 0, 0x44};
    PixMapARGB32 map = mapOf(2, 1, {0xA, 0xB});
    GMemStream in(oneByte.data(), int32_t(oneByte.size()), 0);
    // A single arriving byte is enough: pixel 0 gets 0x44 in its lowest byte and the rest of the
    // map reads as zero.
    EXPECT_TRUE(map.readFromStream(in));
    EXPECT_EQ(wordsOf(map), (Words{0x44, 0}));
}

TEST(PixMap, SizesPastTheCapAndNegativeSizesThrow)
{
    // 40000 x 40000 x 4 overflows 32 bits; it must be refused, not wrapped into a small buffer.
    EXPECT_THROW(PixMapARGB32(GSize(40000, 40000)), GExNoMemory);
    // 40000 x 40000 x 4 is 6.4 billion, above 2^32 = 4 294 967 296; a negative side is refused the
    // same way, and 70000 x 70000 x 4 = 19.6 billion overflows as well.
    EXPECT_THROW(PixMapARGB32(GSize(-1, 10)), GExNoMemory);
    EXPECT_THROW(PixMapARGB32(GSize(70000, 70000)), GExNoMemory);
    PixMapARGB32 map(GSize(2, 2));
    // A refused resize returns false and keeps the 2 x 2 map, whose byte size stays 2 x 2 x 4 =
    // 16.
    EXPECT_FALSE(map.resize(GSize(65536, 65536)));
    EXPECT_EQ(map.size(), GSize(2, 2));
    EXPECT_EQ(map.byteSize(), 16);
}

TEST(PixMap, QuarterTurnsHalfTurnAndMirrors)
{
    // The 2 x 1 map A B turned counter-clockwise is B above A.
    PixMapARGB32 pair = mapOf(2, 1, {0xA, 0xB});
    ASSERT_TRUE(pair.rotate90());
    EXPECT_EQ(pair.size(), GSize(1, 2));
    EXPECT_EQ(wordsOf(pair), (Words{0xB, 0xA}));

    // Each row turns a fresh copy of the 3 x 2 map; clockwise gives target (x, y) = source (y,
    // height - 1 - x), the half turn source (width - 1 - x, height - 1 - y), and each flip mirrors
    // one axis.
    const struct {
        const char* name;
        bool (*turn)(PixMapARGB32&);
        GSize size;
        Words pixels;
    } rows[] = {
        // Counter-clockwise: target (x, y) = source (width - 1 - y, x).
        {"ccw", [](PixMapARGB32& m) { return m.rotate90(); }, {2, 3}, {0x20, 0x21, 0x10, 0x11, 0x00, 0x01}},
        {"cw", [](PixMapARGB32& m) { return m.rotateClockwise90(); }, {2, 3}, {0x01, 0x00, 0x11, 0x10, 0x21, 0x20}},
        {"180", [](PixMapARGB32& m) { return m.rotate180(); }, {3, 2}, {0x21, 0x11, 0x01, 0x20, 0x10, 0x00}},
        {"flipH", [](PixMapARGB32& m) { m.flipHorizontal(); return true; }, {3, 2}, {0x20, 0x10, 0x00, 0x21, 0x11, 0x01}},
        {"flipV", [](PixMapARGB32& m) { m.flipVertical(); return true; }, {3, 2}, {0x01, 0x11, 0x21, 0x00, 0x10, 0x20}},
    };
    for (const auto& row : rows) {
        PixMapARGB32 map = mapOf(3, 2, kSixPixels);
        ASSERT_TRUE(row.turn(map)) << row.name;
        EXPECT_EQ(map.size(), row.size) << row.name;
        EXPECT_EQ(wordsOf(map), row.pixels) << row.name;
    }
    // A single row is its own vertical mirror.
    PixMapARGB32 line = mapOf(3, 1, {1, 2, 3});
    line.flipVertical();
    EXPECT_EQ(wordsOf(line), (Words{1, 2, 3}));
}

TEST(PixMap, CropClampsToTheMap)
{
    PixMapARGB32 map = mapOf(3, 2, kSixPixels);
    // The rectangle is clamped to the map first: (-5, -5, 10, 10) keeps everything, and (1, -3, 3,
    // 1) becomes (1, 0, 3, 1), leaving 0x10 and 0x20.
    ASSERT_TRUE(map.crop(GRect(-5, -5, 10, 10)));
    EXPECT_EQ(wordsOf(map), kSixPixels);
    ASSERT_TRUE(map.crop(GRect(1, -3, 3, 1)));
    EXPECT_EQ(map.size(), GSize(2, 1));
    EXPECT_EQ(wordsOf(map), (Words{0x10, 0x20}));
}

TEST(PixMap, ResizeCanvasPlacesTheOldPixelsByTheAnchor)
{
    const uint32_t fill = 0xFF123456;
    const struct {
        int anchor;
        int dx, dy;
    } rows[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 3}, {3, 1, 0}, {4, 1, 1}, {5, 1, 3}, {6, 3, 0}, {7, 3, 1}, {8, 3, 3}};
    // Anchors 0 to 8 are 3 x horizontal + vertical, each 0, 1 or 2 for start, centre or end;
    // growing from 3 to 6 leaves 3 spare pixels, so the offset is 0, 3 / 2 = 1 or 3, and anchor 5
    // gives (1, 3): centred across, at the bottom.
    for (const auto& row : rows) {
        PixMapARGB32 map = mapOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // GColor takes red, green, blue and alpha, and the filled word is 0xFF123456 in ARGB
        // order.
        ASSERT_TRUE(map.resizeCanvas(GSize(6, 6), row.anchor, GColor(0x12, 0x34, 0x56, 0xFF)));
        ASSERT_EQ(map.size(), GSize(6, 6));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const int sx = x - row.dx, sy = y - row.dy;
                const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                EXPECT_EQ(map.row(y)[x], inside ? uint32_t(sy * 3 + sx + 1) : fill)
                    << "anchor " << row.anchor << " at " << x << "," << y;
            }
        }
    }
    // Shrinking crops by the same rule: the centre of 3 x 3 is the middle pixel.
    PixMapARGB32 map = mapOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Shrinking 3 to 1 gives the centre an offset of -1, so the middle pixel 5 survives; anchor 8
    // shrinking to 2 x 1 keeps the bottom right, 8 and 9.
    ASSERT_TRUE(map.resizeCanvas(GSize(1, 1), 4, GColor()));
    EXPECT_EQ(wordsOf(map), (Words{5}));
    PixMapARGB32 corner = mapOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(corner.resizeCanvas(GSize(2, 1), 8, GColor()));
    EXPECT_EQ(wordsOf(corner), (Words{8, 9}));
}

TEST(PixMap, CopyRectClipsAndHandlesOverlapInOneMap)
{
    PixMapARGB32 target = mapOf(3, 2, Words(6, 0));
    PixMapARGB32 source = mapOf(3, 2, kSixPixels);
    // The source rectangle is clipped to (0, 1, 2, 2) first and its corner lands on (2, 0); of its
    // pixels 0x01 and 0x11, only 0x01 fits inside the target.
    target.copyRect(source, GRect(-1, 1, 2, 5), GPoint(2, 0));
    EXPECT_EQ(wordsOf(target), (Words{0, 0, 0x01, 0, 0, 0}));

    // Moving down and right within one map must read each row before it is overwritten.
    PixMapARGB32 map = mapOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The block 1 2 / 4 5 lands at (1, 1), giving rows 4 1 2 and 7 4 5; below, the block 5 6 / 8 9
    // moved to the origin gives 5 6 and 8 9 on the top two rows.
    map.copyRect(map, GRect(0, 0, 2, 2), GPoint(1, 1));
    EXPECT_EQ(wordsOf(map), (Words{1, 2, 3, 4, 1, 2, 7, 4, 5}));
    PixMapARGB32 up = mapOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    up.copyRect(up, GRect(1, 1, 3, 3), GPoint(0, 0));
    EXPECT_EQ(wordsOf(up), (Words{5, 6, 3, 8, 9, 6, 7, 8, 9}));
}

TEST(PixMap, FillRectNormalisesAndClamps)
{
    PixMapARGB32 map = mapOf(3, 2, Words(6, 0));
    // The rectangle (5, 2, 1, -4) is normalised to x 1 to 5 and y -4 to 2, then clamped to columns
    // 1 and 2 of both rows; GColor(0, 0, 0xFF, 0x80) is the word 0x800000FF.
    map.fillRect(GRect(5, 2, 1, -4), GColor(0, 0, 0xFF, 0x80));
    EXPECT_EQ(wordsOf(map), (Words{0, 0x800000FF, 0x800000FF, 0, 0x800000FF, 0x800000FF}));
}

TEST(PixMap, ColourQueries)
{
    PixMapARGB32 map = mapOf(2, 2, {0xFF0A1420, 0x80000000, 0xFF0B1521, 0xFF0C1622});
    // A point outside the map reads as opaque black.
    EXPECT_EQ(map.colorAt(GPoint(-1, 0)).toARGB(), 0xFF000000u);
    EXPECT_EQ(map.colorAt(GPoint(1, 0)).toARGB(), 0x80000000u);
    EXPECT_EQ(map.alphaAt(GPoint(1, 0)), 0x80);
    // A rectangle wholly outside averages to opaque black; the next one is clamped to all four
    // pixels, the transparent pixel adds zero colour, the fraction is dropped (99 / 4 = 24.75
    // gives 24), and the result is opaque.
    EXPECT_EQ(map.averageColor(GRect(5, 5, 9, 9)).toARGB(), 0xFF000000u);
    // Red (10 + 0 + 11 + 12) / 4 = 8, green (20 + 0 + 21 + 22) / 4 = 15, blue (32 + 0 + 33 + 34) / 4 = 24.
    EXPECT_EQ(map.averageColor(GRect(-3, -3, 9, 9)).toARGB(), 0xFF080F18u);
}

TEST(PixMap, PixelBlocksOnlyForRectanglesInside)
{
    PixMapARGB32 map = mapOf(3, 2, kSixPixels);
    uint8_t buffer[64] = {};
    GMemStream out(buffer, sizeof buffer, 1);
    // The rectangle (2, 0, 4, 2) runs past the 3-pixel width, so nothing is written; (1, 0, 3, 2)
    // writes 2 x 2 pixels of 4 bytes, 16 in all.
    EXPECT_FALSE(map.writeRect(out, GRect(2, 0, 4, 2)));
    ASSERT_TRUE(map.writeRect(out, GRect(1, 0, 3, 2)));
    EXPECT_EQ(out.tell(), 16);
    PixMapARGB32 back = mapOf(3, 2, Words(6, 0));
    GMemStream in(buffer, 16, 0);
    // The block lands in the top-left 2 x 2 of a zeroed map, leaving column 2 at 0.
    ASSERT_TRUE(back.readRect(in, GRect(0, 0, 2, 2)));
    EXPECT_EQ(wordsOf(back), (Words{0x10, 0x20, 0, 0x11, 0x21, 0}));
    GMemStream shortIn(buffer, 12, 0);
    // Twelve bytes are short of the 16 a 2 x 2 block needs, so readRect fails.
    EXPECT_FALSE(back.readRect(shortIn, GRect(0, 0, 2, 2)));
}

TEST(PixMap, LinesAndOutlinesInvertAndRestore)
{
    PixMapARGB32 map = mapOf(4, 1, Words(4, 0));
    // A line inverts the pixels it touches and stops before its end point: 0 to 3 flips pixels 0,
    // 1 and 2, and drawing it again restores them.
    map.drawLine(0, 0, 3, 0);
    EXPECT_EQ(wordsOf(map), (Words{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
    map.drawLine(0, 0, 3, 0);
    EXPECT_EQ(wordsOf(map), Words(4, 0));

    // A line billions of pixels long crosses the map in no time, and only its pixels inside change.
    map.drawLine(-2000000000, 0, 2000000000, 0);
    EXPECT_EQ(wordsOf(map), Words(4, ~0u));
    map.drawLine(2000000000, 0, -2000000000, 0);
    EXPECT_EQ(wordsOf(map), Words(4, 0));

    // Slope 2 x 65536 / 4 = 32768 from 32768: rows 0, 1, 1, then 2, which lies outside.
    PixMapARGB32 grid = mapOf(4, 2, Words(8, 0));
    grid.drawLine(0, 0, 4, 2);
    EXPECT_EQ(wordsOf(grid), (Words{~0u, 0, 0, 0, 0, ~0u, ~0u, 0}));

    // No pixel of an outline is inverted twice.
    PixMapARGB32 box = mapOf(4, 3, Words(12, 0));
    // Each corner pixel belongs to two edges yet ends up inverted, and the two inner pixels of the
    // middle row stay zero.
    box.drawRectOutline(GRect(0, 0, 4, 3));
    EXPECT_EQ(wordsOf(box), (Words{~0u, ~0u, ~0u, ~0u, ~0u, 0, 0, ~0u, ~0u, ~0u, ~0u, ~0u}));

    PixMapARGB32 oval = mapOf(7, 7, Words(49, 0));
    oval.drawEllipse(GRect(0, 0, 7, 7));
    // Centre (3, 3), semi-axes 2: the four axis points are set exactly once.
    EXPECT_EQ(oval.row(1)[3], ~0u);
    EXPECT_EQ(oval.row(5)[3], ~0u);
    EXPECT_EQ(oval.row(3)[1], ~0u);
    EXPECT_EQ(oval.row(3)[5], ~0u);
    EXPECT_EQ(oval.row(3)[3], 0u);
    // Drawing the same ellipse again returns every pixel to zero.
    oval.drawEllipse(GRect(0, 0, 7, 7));
    EXPECT_EQ(wordsOf(oval), Words(49, 0));
}

TEST(PixMap, AlphaViewFollowsTheMapSize)
{
    PixMapARGB32 map = mapOf(3, 2, {0, 0, 0x01000000, 0, 0, 0});
    // Lane 3, the alpha byte, has a view; lane 0 gives nullptr.
    EXPECT_EQ(map.channel(0), nullptr);
    PixMapARGB32SubPixChannel* alpha = map.channel(3);
    ASSERT_NE(alpha, nullptr);
    // The alpha 0x01 at (2, 0) bounds to (2, 0, 3, 1); the counter-clockwise turn moves it to (0,
    // 0), and cropping away row 0 leaves no non-zero alpha.
    EXPECT_EQ(alpha->boundingRect(), ClipRect(2, 0, 3, 1));
    ASSERT_TRUE(map.rotate90());
    EXPECT_EQ(map.channel(3)->size(), GSize(2, 3));
    EXPECT_EQ(map.channel(3)->boundingRect(), ClipRect(0, 0, 1, 1));
    ASSERT_TRUE(map.crop(GRect(0, 1, 2, 3)));
    EXPECT_EQ(map.channel(3)->size(), GSize(2, 2));
    EXPECT_TRUE(map.channel(3)->boundingRect().isEmpty());
    // A copy of the cropped map keeps its 2 x 2 size.
    PixMapARGB32 copy(map);
    EXPECT_EQ(copy.size(), GSize(2, 2));
}

TEST(PixMap, AlphaLaneScaleAndCopies)
{
    PixMapARGB32 map = mapOf(2, 1, {0x80112233, 0xFF445566});
    // Scaling by 128 halves each alpha with the fraction dropped: 0x80 gives 0x40, and 0xFF gives
    // 127.5, stored as 0x7F; the colour bytes stay.
    map.channel(3)->scale(128);
    EXPECT_EQ(wordsOf(map), (Words{0x40112233, 0x7F445566}));
    PixMapARGB32 other = mapOf(2, 1, {0x01000000, 0x02000000});
    // The other map's 2 x 1 alpha lane is placed at (1, 0), so only its first alpha, 1, fits; it
    // lands on pixel 1, whose colour bytes stay.
    map.channel(3)->copyFromLane(*other.channel(3), GRect(0, 0, 2, 1), GPoint(1, 0));
    EXPECT_EQ(wordsOf(map), (Words{0x40112233, 0x01445566}));
}
