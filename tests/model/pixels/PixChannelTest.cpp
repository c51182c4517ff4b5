// Tests of the 8-bit channel: bounds, turns, copies from lanes and storage.
#include "libs/GCL/GMemStream.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixMapARGB32SubPixChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies bytes.size() bytes into a fresh width x height channel, so the vector must hold exactly
// width x height bytes.
PixChannel channelOf(int width, int height, const Bytes& bytes)
{
    PixChannel channel(GSize(width, height));
    std::memcpy(channel.data(), bytes.data(), bytes.size());
    return channel;
}

Bytes bytesOf(const PixChannel& channel)
{
    return Bytes(channel.data(), channel.data() + size_t(channel.width()) * size_t(channel.height()));
}

} // namespace

// ClipRect reads left, top, right, bottom with right and bottom exclusive: a lone 9 at (0, 0)
// gives (0, 0, 1, 1), the bytes 1 at (2, 1) and 3 at (1, 2) give (1, 1, 3, 3), and an all-zero
// channel gives (0, 0, 0, 0).
TEST(PixChannel, BoundingRectOfTheNonZeroBytes)
{
    const struct {
        Bytes bytes;
        ClipRect bounds;
    } rows[] = {
        {{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 1}},
        {Bytes(12, 0), {0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0}, {1, 1, 3, 3}},
        {{0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 4, 1}},
        {Bytes(12, 255), {0, 0, 4, 3}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(channelOf(4, 3, row.bytes).boundingRect(), row.bounds);
    // The same bytes as the alpha lane of a map whose other lanes are all set.
    for (const auto& row : rows) {
        PixMapARGB32 map(GSize(4, 3));
        for (size_t i = 0; i < row.bytes.size(); ++i)
            map.data()[i] = uint32_t(row.bytes[i]) << 24 | 0x00FFFFFFu;
        EXPECT_EQ(map.channel(3)->boundingRect(), row.bounds);
    }
}

TEST(PixChannel, TwinsOfTheMapGeometry)
{
    PixChannel channel = channelOf(3, 2, {1, 2, 3, 4, 5, 6});
    // The 3 x 2 bytes 1 2 3 / 4 5 6 turned counter-clockwise put the last column on top, 3 6 / 2 5
    // / 1 4; the clockwise turn restores the original.
    ASSERT_TRUE(channel.rotate90());
    EXPECT_EQ(channel.size(), GSize(2, 3));
    EXPECT_EQ(bytesOf(channel), (Bytes{3, 6, 2, 5, 1, 4}));
    ASSERT_TRUE(channel.rotateClockwise90());
    EXPECT_EQ(bytesOf(channel), (Bytes{1, 2, 3, 4, 5, 6}));
    channel.flipHorizontal();
    EXPECT_EQ(bytesOf(channel), (Bytes{3, 2, 1, 6, 5, 4}));
    // Anchor 8 puts the old 3 x 2 bytes at the bottom right of the 4 x 3 canvas, offset (1, 1),
    // and fills the rest with 7.
    ASSERT_TRUE(channel.resizeCanvas(GSize(4, 3), 8, 7));
    EXPECT_EQ(bytesOf(channel), (Bytes{7, 7, 7, 7, 7, 3, 2, 1, 7, 6, 5, 4}));
    ASSERT_TRUE(channel.crop(GRect(1, 1, 3, 3)));
    EXPECT_EQ(bytesOf(channel), (Bytes{3, 2, 6, 5}));
    EXPECT_EQ(channel.valueAt(GPoint(1, 1)), 5);
    // A point outside the 2 x 2 channel reads as 0.
    EXPECT_EQ(channel.valueAt(GPoint(2, 1)), 0);
}

TEST(PixChannel, CopiesFromChannelsAndLanes)
{
    PixMapARGB32 map(GSize(2, 2));
    const uint32_t words[] = {0x11000000, 0x22000000, 0x33000000, 0x44000000};
    std::memcpy(map.data(), words, sizeof words);
    PixChannel channel = channelOf(3, 2, Bytes(6, 0));
    // The alpha lane's 2 x 2 bytes land from column 1 on; the copy within the channel then moves
    // 0x11 0x22 from the top row to (0, 1).
    channel.copyFromLane(*map.channel(3), GRect(0, 0, 2, 2), GPoint(1, 0));
    EXPECT_EQ(bytesOf(channel), (Bytes{0, 0x11, 0x22, 0, 0x33, 0x44}));
    channel.copyRect(channel, GRect(1, 0, 3, 1), GPoint(0, 1));
    EXPECT_EQ(bytesOf(channel), (Bytes{0, 0x11, 0x22, 0x11, 0x22, 0x44}));
    // Copying the first two bytes of row 1 back into the alpha lane writes 0x11 and 0x22 to the
    // two top pixels.
    map.channel(3)->copyFromChannel(channel, GRect(0, 1, 2, 2), GPoint(0, 0));
    EXPECT_EQ(map.data()[0], 0x11000000u);
    EXPECT_EQ(map.data()[1], 0x22000000u);
}

TEST(PixChannel, AssignAndStreamKeepSizeAndBytes)
{
    PixChannel source = channelOf(2, 2, {1, 2, 3, 4});
    PixChannel target;
    // A default channel is 1 x 1.
    EXPECT_EQ(target.size(), GSize(1, 1));
    ASSERT_TRUE(target.assign(source));
    EXPECT_EQ(target.size(), GSize(2, 2));
    EXPECT_EQ(bytesOf(target), (Bytes{1, 2, 3, 4}));

    uint8_t buffer[32] = {};
    GMemStream out(buffer, sizeof buffer, 1);
    ASSERT_TRUE(source.writeToStream(out));
    // Width and height as big-endian words, the format code 208 as low byte then high byte, the
    // byte count 4 as four bytes lowest first, then the pixels.
    const uint8_t expected[] = {0, 0, 0, 2, 0, 0, 0, 2, 208, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    PixChannel back;
    GMemStream in(buffer, sizeof expected, 0);
    ASSERT_TRUE(back.readFromStream(in));
    EXPECT_EQ(bytesOf(back), (Bytes{1, 2, 3, 4}));
}
