// Tone-curve channel: table building in both modes, smoothing, stream form, hostile points.
#include "ui/controls/CurveChannel.h"

#include "libs/GCL/GMemStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> tableOf(const CurveChannel& c)
{
    return std::vector<int>(c.table, c.table + 256);
}

std::vector<int> identity()
{
    std::vector<int> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = i;
    return t;
}

} // namespace

TEST(CurveChannel, NewChannelIsIdentityWithTwoPoints)
{
    CurveChannel c(2);
    EXPECT_EQ(c.kind, 2);
    EXPECT_TRUE(c.isIdentity());
    EXPECT_EQ(c.points, (std::vector<GPoint>{{0, 0}, {255, 255}}));
}

TEST(CurveChannel, WhitePointZeroIsAllWhiteAndFullIsIdentity)
{
    CurveChannel c(0);
    c.setWhitePoint(0);
    EXPECT_EQ(c.points, (std::vector<GPoint>{{0, 0}, {0, 255}, {255, 255}}));
    EXPECT_EQ(tableOf(c), std::vector<int>(256, 255));

    c.setWhitePoint(255);
    EXPECT_TRUE(c.isIdentity());

    c.setWhitePoint(51);   // 0..51 rise to 255 in steps of 5
    EXPECT_EQ(c.table[10], 50);
    EXPECT_EQ(c.table[51], 255);
    EXPECT_EQ(c.table[200], 255);
}

TEST(CurveChannel, BothModesPassThroughTheirPointsAndFillTheEnds)
{
    for (uint8_t mode : {uint8_t(CurveLinear), uint8_t(CurveSpline)}) {
        SCOPED_TRACE(int(mode));
        CurveChannel c(0);
        c.points = {{0, 0}, {128, 200}, {255, 255}};
        c.rebuild(mode);
        EXPECT_EQ(c.table[128], 200);
        EXPECT_EQ(c.table[255], 255);
        for (int i = 1; i < 256; ++i)
            EXPECT_GE(c.table[i], c.table[i - 1]) << "rising curve falls at " << i;

        c.points = {{10, 30}, {240, 220}};
        c.rebuild(mode);
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(c.table[i], 30) << i;
        for (int i = 240; i <= 255; ++i)
            EXPECT_EQ(c.table[i], 220) << i;
    }
    CurveChannel lin(0);
    lin.points = {{0, 0}, {128, 200}, {255, 255}};
    lin.rebuild(CurveLinear);
    EXPECT_EQ(lin.table[64], 100);   // 64 * 200 / 128
}

TEST(CurveChannel, SmoothingAveragesFiveEntriesAndKeepsTheEnds)
{
    // On the identity only entry 254 moves: (252 + 253 + 254 + 255 + 255) / 5 is 253.
    CurveChannel c(0);
    c.smooth();
    std::vector<int> expect = identity();
    expect[254] = 253;
    EXPECT_EQ(tableOf(c), expect);

    for (int i = 0; i < 256; ++i)
        c.table[i] = i < 128 ? 0 : 255;
    c.smooth();
    EXPECT_EQ(c.table[125], 0);
    EXPECT_EQ(c.table[126], 51);
    EXPECT_EQ(c.table[127], 102);
    EXPECT_EQ(c.table[128], 153);
    EXPECT_EQ(c.table[129], 204);
    EXPECT_EQ(c.table[130], 255);

    // the ends repeat the edge entry: entry 1 of (9, 0, 0, ...) is (9 + 9 + 0 + 0 + 0) / 5
    CurveChannel e(0);
    for (int i = 0; i < 256; ++i)
        e.table[i] = 0;
    e.table[0] = 9;
    e.smooth();
    EXPECT_EQ(e.table[0], 9);
    EXPECT_EQ(e.table[1], 3);
}

TEST(CurveChannel, ResetTableComesBackOnRestore)
{
    CurveChannel c(1);
    c.setWhitePoint(100);
    c.restoreTable();
    EXPECT_TRUE(c.isIdentity()) << "the whole table of the last reset is restored";
}

TEST(CurveChannel, StreamRoundTripAndTruncatedStreams)
{
    CurveChannel c(3);
    c.points = {{0, 5}, {60, 90}, {200, 180}, {255, 250}};
    c.rebuild(CurveSpline);
    std::vector<uint8_t> bytes(256 + 4 + 8 * 4 + 16, 0xEE);
    {
        GMemStream out(bytes.data(), int32_t(bytes.size()), 1);
        ASSERT_TRUE(c.writeToStream(out));
        EXPECT_EQ(out.tell(), 256 + 4 + 32);
    }
    EXPECT_EQ(bytes[256], 4);   // little-endian count
    EXPECT_EQ(bytes[257], 0);
    EXPECT_EQ(bytes[256 + 4 + 8], 60);   // second point's x

    CurveChannel back(3);
    {
        GMemStream in(bytes.data(), 256 + 4 + 32, 0);
        ASSERT_TRUE(back.readFromStream(in));
    }
    EXPECT_EQ(tableOf(back), tableOf(c));
    EXPECT_EQ(back.points, c.points);

    // ends after one and a half points: false, the first point kept, the table taken as stored
    CurveChannel part(3);
    {
        GMemStream in(bytes.data(), 256 + 4 + 12, 0);
        EXPECT_FALSE(part.readFromStream(in));
    }
    EXPECT_EQ(part.points, (std::vector<GPoint>{{0, 5}}));
    EXPECT_EQ(tableOf(part), tableOf(c));

    CurveChannel shortTable(3);
    GMemStream in(bytes.data(), 100, 0);
    EXPECT_FALSE(shortTable.readFromStream(in));

    std::vector<uint8_t> tiny(8);
    GMemStream full(tiny.data(), 8, 1);
    EXPECT_FALSE(c.writeToStream(full));
}

// A stored channel holds at most the points the editor can make: 20 read back, 21 are refused
// and the channel keeps its points (a count of four billion would otherwise grow the list until
// the data ends).
TEST(CurveChannel, StoredChannelsWithMorePointsThanTheEditorMakesAreRefused)
{
    for (int count : {CurveChannel::kMaxPoints, CurveChannel::kMaxPoints + 1, 1 << 30}) {
        SCOPED_TRACE(count);
        const int written = std::min(count, CurveChannel::kMaxPoints + 1);
        std::vector<uint8_t> bytes(256 + 4 + 8 * size_t(written), 0);
        for (int i = 0; i < 4; ++i)
            bytes[256 + size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
        for (int i = 0; i < written; ++i)
            bytes[260 + 8 * size_t(i)] = uint8_t(i * 12);
        CurveChannel c(0);
        GMemStream in(bytes.data(), int32_t(bytes.size()), 0);
        if (count <= CurveChannel::kMaxPoints) {
            ASSERT_TRUE(c.readFromStream(in));
            EXPECT_EQ(int(c.points.size()), count);
        } else {
            EXPECT_FALSE(c.readFromStream(in));
            EXPECT_EQ(c.points, (std::vector<GPoint>{{0, 0}, {255, 255}}));
        }
    }
}

// Stored points are outside input: a crafted block must neither loop for ages nor overflow, and
// every table entry stays a level.
TEST(CurveChannel, HostilePointsStayBoundedAndValidCurvesAreUnchanged)
{
    const GPoint far[] = {{-2147483647, -2147483647}, {2147483647, 2147483647}, {-5, 300}, {2147483000, -7}};
    for (uint8_t mode : {uint8_t(CurveLinear), uint8_t(CurveSpline)}) {
        CurveChannel c(0);
        c.points = {far[0], {100, 100}, far[1]};
        c.rebuild(mode);   // a linear walk over 2^32 levels would not end within the test's time
        EXPECT_EQ(c.table[100], 100);
        c.points = {far[0], far[1], far[2], far[3]};
        c.rebuild(mode);
    }
    CurveChannel lin(0);
    lin.points = {{-100, 0}, {155, 255}};
    lin.rebuild(CurveLinear);
    EXPECT_EQ(lin.table[0], 100) << "a segment entering from the left is drawn where it crosses the table";
    EXPECT_EQ(lin.table[155], 255);

    // a valid curve gives the table the straightforward walk gives
    CurveChannel v(0);
    v.points = {{3, 7}, {77, 201}, {190, 33}, {250, 250}};
    v.rebuild(CurveLinear);
    std::vector<int> expect = tableOf(v);
    for (size_t s = 0; s + 1 < v.points.size(); ++s) {
        const GPoint a = v.points[s], b = v.points[s + 1];
        double slope = double(b.y - a.y) / double(b.x - a.x), val = a.y;
        for (int x = a.x; x <= b.x; ++x, val += slope)
            expect[x] = std::clamp(int(val + 0.5), 0, 255);
    }
    EXPECT_EQ(tableOf(v), expect);
}
