// The row loops of per-channel byte-table point operations: every fast loop the processor has gives
// the plain loop's result bit for bit, and whole applies follow the rule (tables on B, G and R, alpha
// of the destination kept, mask 0 copies the source colour) on random pixels and tables.
#include "effects/framework/PointOp.h"
#include "effects/framework/PointTables.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Tables {
    std::array<uint8_t, 256> blue, green, red;
};

Tables randomTables(std::mt19937& random)
{
    Tables t;
    for (auto* table : {&t.blue, &t.green, &t.red})
        for (uint8_t& v : *table)
            v = uint8_t(random());
    return t;
}

// The rule every loop must keep, written out pixel by pixel.
uint32_t expected(uint32_t in, uint32_t before, bool gated, const Tables& t)
{
    const uint32_t colour = gated ? uint32_t(t.blue[in & 0xFF]) | uint32_t(t.green[(in >> 8) & 0xFF]) << 8 |
                                        uint32_t(t.red[(in >> 16) & 0xFF]) << 16
                                  : in & 0x00FFFFFFu;
    return (before & 0xFF000000u) | colour;
}

// Random source pixels, destination pixels before the apply and mask bytes (a third of them 0).
void randomMaps(std::mt19937& random, PixMapARGB32& source, PixMapARGB32& before, PixChannel& mask)
{
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            source.row(y)[x] = uint32_t(random());
            before.row(y)[x] = uint32_t(random());
            mask.row(y)[x] = random() % 3 == 0 ? 0 : uint8_t(random() | 1);
        }
}

std::vector<PointTablePath> fastPaths()
{
    std::vector<PointTablePath> paths;
    for (PointTablePath p : {PointTablePath::Avx2, PointTablePath::Avx512Vbmi})
        if (pointTablePathAvailable(p))
            paths.push_back(p);
    return paths;
}

class PointTables : public ::testing::Test {
protected:
    void TearDown() override { resetPointTablePath(); }
};

} // namespace

// Widths around the vector widths (8 and 16 pixels), with and without a mask whose bytes are 0,
// 1, 255 or anything, into a second row and in place; the row starts at every offset of a vector.
TEST_F(PointTables, FastRowsMatchThePlainRowOnRandomPixels)
{
    if (fastPaths().empty())
        GTEST_SKIP() << "this processor has only the plain loop";
    std::mt19937 random(29);
    const PointTableRow plain = pointTableRowFor(PointTablePath::Plain);
    for (PointTablePath path : fastPaths()) {
        const PointTableRow fast = pointTableRowFor(path);
        ASSERT_NE(fast, plain);
        for (int width : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 100, 257}) {
            for (int offset : {0, 1, 3}) {
                for (bool masked : {false, true}) {
                    for (bool inPlace : {false, true}) {
                        const Tables t = randomTables(random);
                        const PointTableSet tables(t.blue.data(), t.green.data(), t.red.data(), path);
                        const int n = width + offset;
                        std::vector<uint32_t> source(size_t(n) + 1), destination(size_t(n) + 1);
                        std::vector<uint8_t> mask(size_t(n) + 1);
                        for (uint32_t& p : source)
                            p = uint32_t(random());
                        for (uint32_t& p : destination)
                            p = uint32_t(random());
                        for (uint8_t& b : mask) {
                            const uint32_t r = random() % 4;
                            b = r == 0 ? 0 : r == 1 ? 1 : r == 2 ? 255 : uint8_t(random());
                        }
                        std::vector<uint32_t> plainOut = inPlace ? source : destination;
                        std::vector<uint32_t> fastOut = plainOut;
                        const uint8_t* m = masked ? mask.data() + offset : nullptr;
                        plain(plainOut.data() + offset, (inPlace ? plainOut.data() : source.data()) + offset, m,
                              width, tables);
                        fast(fastOut.data() + offset, (inPlace ? fastOut.data() : source.data()) + offset, m,
                             width, tables);
                        SCOPED_TRACE(::testing::Message() << "path " << int(path) << " width " << width << " offset "
                                                          << offset << " masked " << masked << " in place " << inPlace);
                        ASSERT_EQ(fastOut, plainOut);
                        // Nothing before or after the row is written.
                        const std::vector<uint32_t>& before = inPlace ? source : destination;
                        for (int x = 0; x < offset; ++x)
                            EXPECT_EQ(fastOut[size_t(x)], before[size_t(x)]);
                        EXPECT_EQ(fastOut[size_t(n)], before[size_t(n)]);
                    }
                }
            }
        }
    }
}

// Every entry of every table is reached: each byte value in each channel, the three channels'
// values unrelated, so that a loop which looks up a wrong piece of a table, or one channel's bytes
// in another's table, shows.
TEST_F(PointTables, FastRowsReachEveryEntryOfEveryTable)
{
    if (fastPaths().empty())
        GTEST_SKIP() << "this processor has only the plain loop";
    std::mt19937 random(41);
    const Tables t = randomTables(random);
    std::vector<uint32_t> source(256);
    for (uint32_t v = 0; v < 256; ++v)
        source[v] = v | ((v * 97 + 13) & 0xFFu) << 8 | (255 - v) << 16 | uint32_t(random()) << 24;
    for (PointTablePath path : fastPaths()) {
        const PointTableSet tables(t.blue.data(), t.green.data(), t.red.data(), path);
        std::vector<uint32_t> out(256, 0xA5000000u);
        pointTableRowFor(path)(out.data(), source.data(), nullptr, 256, tables);
        for (size_t x = 0; x < 256; ++x)
            ASSERT_EQ(out[x], expected(source[x], 0xA5000000u, true, t)) << "path " << int(path) << " at " << x;
    }
}

// A whole apply on every path against the rule: a rectangle partly outside the map, a mask, and
// alpha in the destination that differs from the source's.
TEST_F(PointTables, ApplyFollowsTheRuleOnEveryPath)
{
    std::mt19937 random(6);
    const GSize size(61, 23);
    PixMapARGB32 source(size), before(size);
    PixChannel mask(size);
    randomMaps(random, source, before, mask);
    const Tables t = randomTables(random);
    const GRect rect(-4, 3, 50, 40);
    std::vector<PointTablePath> paths = fastPaths();
    paths.push_back(PointTablePath::Plain);
    for (PointTablePath path : paths) {
        setPointTablePath(path);
        ASSERT_EQ(pointTablePath(), path);
        for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)}) {
            PixMapARGB32 destination(before);
            ASSERT_TRUE(applyPointTables(nullptr, rect, destination, source, gate, t.blue.data(), t.green.data(),
                                         t.red.data()));
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    const bool inside = x < 50 && y >= 3;
                    const uint32_t want = inside ? expected(source.row(y)[x], before.row(y)[x],
                                                            !gate || gate->row(y)[x] != 0, t)
                                                 : before.row(y)[x];
                    ASSERT_EQ(destination.row(y)[x], want)
                        << "path " << int(path) << " masked " << (gate != nullptr) << " at " << x << "," << y;
                }
        }
    }
    // Maps of different sizes are refused and left alone.
    PixMapARGB32 other(GSize(60, 23));
    const PixMapARGB32 untouched(other);
    EXPECT_FALSE(applyPointTables(nullptr, rect, other, source, nullptr, t.blue.data(), t.green.data(), t.red.data()));
    EXPECT_EQ(std::memcmp(other.data(), untouched.data(), size_t(60 * 23) * 4), 0);
}

// The brightness look-up (each pixel's colour picked by its largest channel, as colorize and the
// brightness gradient map do) on every path against its rule: widths around the vector widths and
// past one stretch of a row, a rectangle partly outside the map, a mask, alpha in the destination
// that differs from the source's, and in place.
TEST_F(PointTables, BrightnessTableFollowsTheRuleOnEveryPath)
{
    std::mt19937 random(17);
    std::array<uint32_t, 256> colours{};
    for (uint32_t& c : colours)
        c = uint32_t(random()) & 0x00FFFFFFu;
    std::vector<PointTablePath> paths = fastPaths();
    paths.push_back(PointTablePath::Plain);
    for (int width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 1030}) {
        const GSize size(width, 5);
        PixMapARGB32 source(size), before(size);
        PixChannel mask(size);
        randomMaps(random, source, before, mask);
        const GRect rect(-2, 1, width, 9);
        for (PointTablePath path : paths) {
            setPointTablePath(path);
            for (const PixChannel* gate : {static_cast<const PixChannel*>(nullptr), static_cast<const PixChannel*>(&mask)})
                for (bool inPlace : {false, true}) {
                    PixMapARGB32 destination(inPlace ? source : before);
                    const PixMapARGB32& from = inPlace ? destination : source;
                    ASSERT_TRUE(applyBrightnessTable(nullptr, rect, destination, from, gate, colours));
                    const PixMapARGB32& prior = inPlace ? source : before;
                    for (int y = 0; y < size.height; ++y)
                        for (int x = 0; x < size.width; ++x) {
                            const uint32_t in = source.row(y)[x];
                            const uint32_t largest = std::max({in & 0xFFu, (in >> 8) & 0xFFu, (in >> 16) & 0xFFu});
                            const bool gated = !gate || gate->row(y)[x] != 0;
                            const uint32_t want = y < 1 ? prior.row(y)[x]
                                                        : (prior.row(y)[x] & 0xFF000000u) |
                                                              (gated ? colours[largest] : in & 0x00FFFFFFu);
                            ASSERT_EQ(destination.row(y)[x], want) << "path " << int(path) << " width " << width
                                                                   << " masked " << (gate != nullptr) << " in place "
                                                                   << inPlace << " at " << x << "," << y;
                        }
                }
        }
    }
}
