// Tests of the histogram and of automatic contrast and colour.
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Words = std::vector<uint32_t>;

Words wordsOf(const PixMapARGB32& map)
{
    return Words(map.data(), map.data() + size_t(map.width()) * size_t(map.height()));
}

uint32_t grey(int v)
{
    return 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

} // namespace

// A is ignored: the transparent pixel and the half-transparent one are counted like the opaque
// one, so three pixels give nine counts, one per colour channel.
TEST(ToneCorrection, HistogramCountsEachChannel)
{
    const uint32_t pixels[] = {0x80010203, 0xFF010204, 0x00FF0203};
    PixMapARGB32 map(pixels, 3, 1);
    // Every entry starts at 99, so a total of exactly 9 shows that histogram clears the whole
    // table rather than adding to it.
    std::vector<int32_t> counts(768, 99);
    map.histogram(counts.data());
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[255], 1);
    EXPECT_EQ(counts[256 + 2], 3);
    EXPECT_EQ(counts[512 + 3], 2);
    EXPECT_EQ(counts[512 + 4], 1);
    int64_t total = 0;
    for (int32_t c : counts)
        total += c;
    EXPECT_EQ(total, 9);
}

TEST(ToneCorrection, FlatAndSmallMapsAreUnchanged)
{
    // The three colours are one opaque colour, one grey and one fully transparent white; none of
    // them may move under either call.
    for (uint32_t colour : {0xFF0A64C8u, grey(77), 0x00FFFFFFu}) {
        PixMapARGB32 flat(GSize(20, 10));
        flat.fill(colour);
        ASSERT_TRUE(flat.autoContrast());
        EXPECT_EQ(wordsOf(flat), Words(200, colour));
        ASSERT_TRUE(flat.autoColor());
        EXPECT_EQ(wordsOf(flat), Words(200, colour));
    }
    // Ten pixels: limit 0, so low 0 and high 255 everywhere.
    Words ten;
    // XOR with i changes the low bits of blue alone, so the three channels are not quite equal,
    // yet both calls are still expected to return the input.
    for (int i = 0; i < 10; ++i)
        ten.push_back(grey(40 + i * 10) ^ uint32_t(i));
    PixMapARGB32 small(ten.data(), 10, 1);
    ASSERT_TRUE(small.autoContrast());
    ASSERT_TRUE(small.autoColor());
    EXPECT_EQ(wordsOf(small), ten);
}

TEST(ToneCorrection, GreyRampIsStretched)
{
    // 64..191 once each: n 128, limit 2, low 65, high 190, factor 65536 / 125 = 524.
    Words ramp;
    // Clearing the top bit leaves alpha at 0x7F; the expected values keep that alpha, so the
    // stretch must leave alpha as it was.
    for (int v = 64; v < 192; ++v)
        ramp.push_back(grey(v) & 0x7FFFFFFF);
    // Red, green and blue are equal along the ramp, so the per-channel and shared stretches must
    // give the same pixels.
    for (bool colour : {false, true}) {
        PixMapARGB32 map(ramp.data(), 128, 1);
        ASSERT_TRUE(colour ? map.autoColor() : map.autoContrast());
        EXPECT_EQ(map.data()[0], grey(0) & 0x7FFFFFFF);    // 64: (-1 x 524) >> 8 < 0
        EXPECT_EQ(map.data()[1], grey(0) & 0x7FFFFFFF);    // 65
        EXPECT_EQ(map.data()[64], grey(128) & 0x7FFFFFFF); // 128: 63 x 524 >> 8 = 128
        EXPECT_EQ(map.data()[126], grey(255) & 0x7FFFFFFF); // 190: 65500 >> 8 = 255
        EXPECT_EQ(map.data()[127], grey(255) & 0x7FFFFFFF); // 191 clips
    }
}

TEST(ToneCorrection, ColourStretchesChannelsApart)
{
    // Red and green half 0 and half 255; blue 100..199 once each. n 100, limit 2:
    // blue low 101, high 198, factor 65536 / 97 = 675.
    Words pixels;
    // The first fifty pixels have red and green at 0, the last fifty at 255, and blue rises by one
    // per pixel.
    for (int i = 0; i < 100; ++i) {
        const uint32_t rg = i < 50 ? 0 : 0xFFFF;
        pixels.push_back(0xFF000000u | rg << 8 | uint32_t(100 + i));
    }
    PixMapARGB32 contrast(pixels.data(), 100, 1);
    // The test expects the shared stretch to leave every pixel as it was, blue's narrow 100..199
    // range included.
    ASSERT_TRUE(contrast.autoContrast());
    EXPECT_EQ(wordsOf(contrast), pixels);

    PixMapARGB32 colour(pixels.data(), 100, 1);
    // Each channel is stretched alone: red and green already reach 0 and 255 and stay, while blue
    // widens.
    ASSERT_TRUE(colour.autoColor());
    EXPECT_EQ(colour.data()[0], 0xFF000000u);           // blue 100 clips to 0
    EXPECT_EQ(colour.data()[50], 0xFFFFFF00u | 129u);   // blue 150: 49 x 675 >> 8 = 129
    EXPECT_EQ(colour.data()[99], 0xFFFFFFFFu);          // blue 199 clips to 255
}
