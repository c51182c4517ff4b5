// Tests of the rows stored in undo backups: exact round trips, their size on a photo, and damaged
// or hostile backups that must fail without touching the target.
#include "model/undo/UndoStreams.h"

#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/undo/ClipRect.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GTmpFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Gradients, a hard-edged block and noise of a few levels on every channel, as a camera gives.
void paintPhoto(PixMapARGB32& map, uint32_t seed = 12345)
{
    // The state advances by a linear congruential step that wraps modulo 2^32 through unsigned
    // overflow, so the same seed always paints the same photo.
    uint32_t state = seed;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // Each channel takes three bits of the state, from bits 29, 26 and 23, and shifts them
            // down by 4, so the noise runs from -4 to 3.
            const int noise[3] = {int(state >> 29) - 4, int((state >> 26) & 7) - 4, int((state >> 23) & 7) - 4};
            // Red rises from 40 to 189 across the width, green falls from 200 to 81 down the
            // height, and blue follows a sine between 30 and 150.
            int c[3] = {40 + 150 * x / map.width(), 200 - 120 * y / map.height(),
                        int(90 + 60 * std::sin(x * 0.02 + y * 0.01))};
            // On a 320 x 240 map this sets a red block over columns 107 to 159 and rows 61 to 239,
            // whose sharp edges are hard to compress.
            if (x > map.width() / 3 && x < map.width() / 2 && y > map.height() / 4)
                c[0] = 230, c[1] = 30;
            uint32_t argb = 0xFF000000u;
            for (int i = 0; i < 3; ++i)
                argb |= uint32_t(std::clamp(c[i] + noise[i], 0, 255)) << (16 - 8 * i);
            map.row(y)[x] = argb;
        }
}

std::vector<uint32_t> pixelsOf(const PixMapARGB32& map)
{
    // Reads width x height values straight from data(), so it matches the map only while its rows
    // lie back to back with no padding between them.
    return std::vector<uint32_t>(map.data(), map.data() + size_t(map.width()) * size_t(map.height()));
}

std::vector<uint8_t> bytesOf(GTmpFileStream& stream)
{
    // The buffer is sized from the current position, which is the end when this runs straight
    // after a write; the stream is then rewound and read in full.
    std::vector<uint8_t> bytes(size_t(stream.tell()));
    EXPECT_TRUE(stream.seek(0, 0));
    EXPECT_EQ(stream.read(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    return bytes;
}

} // namespace

TEST(UndoStreams, RowsComeBackExactlyAndAPhotoTakesLessThanTwoAndAHalfBytesAPixel)
{
    struct Row {
        const char* what;
        ClipRect rect;
        std::function<void(PixMapARGB32&)> alter; // applied to the photo before it is stored
    };
    const Row rows[] = {
        {"whole opaque photo", ClipRect(0, 0, 320, 240), nullptr},
        {"inner rectangle", ClipRect(17, 9, 301, 200), nullptr},
        {"one column", ClipRect(5, 0, 6, 240), nullptr},
        {"transparent and half-transparent pixels",
         ClipRect(0, 0, 320, 240),
         [](PixMapARGB32& m) {
             // Every seventh diagonal gets alpha x % 256, which gives fully transparent pixels at
             // x = 0 and 256 and partly transparent ones in between.
             for (int y = 0; y < 240; ++y)
                 for (int x = 0; x < 320; ++x)
                     if ((x + y) % 7 == 0)
                         m.row(y)[x] = (m.row(y)[x] & 0x00FFFFFFu) | (uint32_t(x % 256) << 24);
         }},
        {"a single pixel not opaque", ClipRect(0, 0, 320, 240),
         [](PixMapARGB32& m) { m.row(239)[319] &= 0xFEFFFFFFu; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PixMapARGB32 photo(GSize(320, 240));
        paintPhoto(photo);
        if (row.alter)
            row.alter(photo);
        GTmpFileStream stream;
        ASSERT_TRUE(writeMapRect(stream, photo, row.rect));
        const int64_t stored = stream.tell();
        PixMapARGB32 target(GSize(320, 240));
        // The fill marks every pixel outside the rectangle, so a read that writes past the
        // rectangle's edges shows up in the comparison.
        target.fill(0x12345678u);
        std::vector<uint32_t> expected = pixelsOf(target);
        // The loops treat right and bottom as exclusive; for example (17, 9, 301, 200) covers 284
        // x 191 pixels.
        for (int y = row.rect.top; y < row.rect.bottom; ++y)
            for (int x = row.rect.left; x < row.rect.right; ++x)
                expected[size_t(y) * 320 + size_t(x)] = photo.row(y)[x];
        ASSERT_TRUE(stream.seek(0, 0));
        ASSERT_TRUE(readMapRect(stream, target, row.rect));
        EXPECT_EQ(stream.tell(), stored) << "the stream stands after the rows";
        EXPECT_EQ(pixelsOf(target), expected);
        // The size bound applies only to the unaltered rows wider than one pixel; for the whole
        // photo it allows 2.5 x 76800 = 192000 bytes, against 307200 raw.
        if (!row.alter && row.rect.width() > 1) {
            EXPECT_LE(double(stored), 2.5 * row.rect.width() * row.rect.height());
        }
    }
}

TEST(UndoStreams, MaskRowsComeBackExactly)
{
    PixChannel mask(GSize(300, 200), true);
    // Inside a disc of radius about 77 around (150, 100) the mask is 255; outside it takes (x * y)
    // % 3, so values of 0 to 2.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            mask.row(y)[x] = uint8_t((x - 150) * (x - 150) + (y - 100) * (y - 100) < 6000 ? 255 : (x * y) % 3);
    GTmpFileStream stream;
    const ClipRect rect(10, 20, 290, 180);
    ASSERT_TRUE(writeMaskRect(stream, mask, rect));
    // Less than half a byte per pixel: 280 x 160 = 44800 pixels must fit in fewer than 22400
    // bytes.
    EXPECT_LT(stream.tell(), rect.width() * rect.height() / 2);
    PixChannel target(GSize(300, 200), true);
    ASSERT_TRUE(stream.seek(0, 0));
    ASSERT_TRUE(readMaskRect(stream, target, rect));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(target.row(y)[x], (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) ? mask.row(y)[x] : 0) << x << "," << y;
    PixChannel whole(GSize(rect.width(), rect.height()));
    ASSERT_TRUE(stream.seek(0, 0));
    ASSERT_TRUE(readWholeMask(stream, whole));
    // readWholeMask fills a channel of the rectangle's size from the same bytes, so its (7, 5) is
    // the mask's (17, 25), offset by the rectangle's left of 10 and top of 20.
    EXPECT_EQ(whole.row(5)[7], mask.row(25)[17]);
}

TEST(UndoStreams, ADamagedOrShortBackupFailsAndLeavesTheTargetAsItWas)
{
    // 1100 rows of 1024 pixels are more than one band: damage in the last band must be found before
    // the first band's rows are put into the target.
    constexpr int kWidth = 1024, kHeight = 1100;
    PixMapARGB32 photo(GSize(kWidth, kHeight));
    paintPhoto(photo);
    GTmpFileStream stored;
    ASSERT_TRUE(writeMapRect(stored, photo, ClipRect(0, 0, kWidth, kHeight)));
    const std::vector<uint8_t> good = bytesOf(stored);
    ASSERT_GT(good.size(), 100u);

    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"cut in the first band's head", [](std::vector<uint8_t>& b) { b.resize(3); }},
        {"cut by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"a byte changed in the last band", [](std::vector<uint8_t>& b) { b[b.size() - 40] ^= 0x10; }},
        {"a byte changed in the first band", [](std::vector<uint8_t>& b) { b[200] ^= 0x01; }},
        {"an unknown layout", [](std::vector<uint8_t>& b) { b[0] = 7; }},
        {"a mask's layout for a map", [](std::vector<uint8_t>& b) { b[0] = 1; }},
        {"a frame length of zero", [](std::vector<uint8_t>& b) { std::memset(&b[1], 0, 4); }},
        {"a frame length of 2 GiB", [](std::vector<uint8_t>& b) { b[1] = 0x7F, b[2] = b[3] = b[4] = 0xFF; }},
        {"a frame length one short", [](std::vector<uint8_t>& b) { b[4] = uint8_t(b[4] - 1); }},
        {"a frame length one long", [](std::vector<uint8_t>& b) { b[4] = uint8_t(b[4] + 1); }},
        {"the frames of the first band twice",
         [](std::vector<uint8_t>& b) {
             // Going by the damages above, byte 0 holds the layout and bytes 1 to 4 a big-endian
             // length for the first band's frames, so first is that band's size including its
             // 5-byte head.
             const size_t first = 5 + ((size_t(b[1]) << 24) | (size_t(b[2]) << 16) | (size_t(b[3]) << 8) | b[4]);
             const std::vector<uint8_t> band(b.begin(), b.begin() + long(first));
             b.insert(b.begin() + long(first), band.begin(), band.end());
             // Cutting as many bytes as were inserted keeps the total size unchanged but loses the
             // tail, so only the band structure can reveal the damage.
             b.resize(b.size() - first);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        bytes.reserve(bytes.size() + 1); // never an empty buffer's null pointer
        PixMapARGB32 target(GSize(kWidth, kHeight));
        target.fill(0xFF0000FFu);
        GMemStream stream(bytes.data(), int32_t(bytes.size()), 0);
        EXPECT_FALSE(readMapRect(stream, target, ClipRect(0, 0, kWidth, kHeight)));
        // Checked only after readMapRect; the two reads below must fail as well, but the fill is
        // not checked again after them.
        EXPECT_EQ(pixelsOf(target), std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF0000FFu));
        GMemStream again(bytes.data(), int32_t(bytes.size()), 0);
        EXPECT_FALSE(skipMapRows(again, kWidth, kHeight));
        GMemStream whole(bytes.data(), int32_t(bytes.size()), 0);
        EXPECT_FALSE(readWholeMap(whole, target));
    }
    // Rows stored for another size are refused too.
    std::vector<uint8_t> bytes = good;
    GMemStream other(bytes.data(), int32_t(bytes.size()), 0);
    PixMapARGB32 narrower(GSize(kWidth - 1, kHeight));
    // These are the undamaged bytes, but the target is one pixel narrower than the stored rows.
    EXPECT_FALSE(readMapRect(other, narrower, ClipRect(0, 0, kWidth - 1, kHeight)));
}
