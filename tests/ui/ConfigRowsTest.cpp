// The 24-bit bitmap rows of pictures' side data, to tight 32-bit rows and back.
#include "ui/Config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 3 x 2 picture: 24-bit rows are 9 bytes of pixels and 3 of padding, the bottom row first.
TEST(ConfigRows, ExpandReadsPaddedBottomUpRowsAndPackWritesThemBack)
{
    const std::vector<uint8_t> rows24 = {
        // bottom row: pixels 10.., padding 0xEE
        10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE,
        // top row
        20, 21, 22, 23, 24, 25, 26, 27, 28, 0xEE, 0xEE, 0xEE,
    };
    std::vector<uint8_t> rows32(3 * 2 * 4, 0x77);
    expandRows24To32(rows24.data(), rows32.data(), 3, 2);
    const std::vector<uint8_t> expected32 = {
        20, 21, 22, 0, 23, 24, 25, 0, 26, 27, 28, 0,
        10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0,
    };
    EXPECT_EQ(rows32, expected32);

    // Padding bytes of the target stay as they were.
    std::vector<uint8_t> back(rows24.size(), 0xEE);
    packRows32To24(rows32.data(), back.data(), 3, 2);
    EXPECT_EQ(back, rows24);
}

TEST(ConfigRows, RowPaddingFollowsTheWidth)
{
    // Widths 1, 2, 4 and 5: rows of 4, 8, 12 and 16 bytes.
    for (int width : {1, 2, 4, 5}) {
        const int stride = width * 3 + width % 4;
        ASSERT_EQ(stride % 4, 0) << width;
        std::vector<uint8_t> rows24(size_t(stride) * 2, 0);
        rows24[size_t(stride)] = 99;   // first byte of the top row
        std::vector<uint8_t> rows32(size_t(width) * 2 * 4, 1);
        expandRows24To32(rows24.data(), rows32.data(), width, 2);
        EXPECT_EQ(rows32[0], 99) << width;
        EXPECT_EQ(rows32[3], 0) << width;
    }
}

} // namespace
