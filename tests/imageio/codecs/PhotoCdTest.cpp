// Photo CD: the loader's file check, stored resolutions, orientations and YCC conversion, and the
// decoder's selection, 16Base and 64Base building and damaged residual data.
#include "imageio/codecs/PcdCodec.h"
#include "imageio/codecs/PcdImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace codec;

namespace {

using Bytes = std::vector<uint8_t>;

// An image pack of the given size whose stored resolution planes hold one luminance value each
// (chrominance neutral: 156 and 137), "PCD_IPI" at 2048 and the orientation byte.
Bytes pack(size_t size, int orientation, int y1 = 100, int y2 = 100, int y3 = 100)
{
    Bytes f(size, 0);
    std::memcpy(f.data() + 2048, "PCD_IPI", 7);
    f[72] = uint8_t(orientation);
    const size_t offsets[] = {8192, 47104, 196608};
    const int luma[] = {y1, y2, y3};
    for (int res = 0; res < 3; ++res) {
        int c = 192 << res, r = 128 << res;
        if (offsets[res] + size_t(c) * size_t(r) * 3 / 2 > size) break;
        uint8_t* g = f.data() + offsets[res];
        for (int k = 0; k < r / 2; ++k, g += 3 * size_t(c)) {
            std::memset(g, luma[res], 2 * size_t(c));
            std::memset(g + 2 * c, 156, size_t(c / 2));
            std::memset(g + 2 * c + c / 2, 137, size_t(c / 2));
        }
    }
    return f;
}

struct BitWriter {
    Bytes& out;
    size_t pos;
    int bit = 0;
    void put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (bit == 0) out[pos] = 0;
            if ((value >> i) & 1) out[pos] |= uint8_t(0x80 >> bit);
            if (++bit == 8) bit = 0, ++pos;
        }
    }
    void align()
    {
        if (bit) bit = 0, ++pos;
    }
    void sync() { align(), put(0xFFFFFE, 24); }
    void header(int row, int plane) { put(unsigned(row << 1) | unsigned(plane << 14), 16); }
};

} // namespace

TEST(PhotoCdLoader, FileCheck)
{
    bool limit = true;
    EXPECT_EQ(pcdCheckFile(pack(700000, 0), limit), Unsupported);
    Bytes noMark = pack(kPcdBaseFileSize, 0);
    noMark[2048] = 'X';
    EXPECT_EQ(pcdCheckFile(noMark, limit), BadSignature);
    Bytes overview = pack(kPcdBaseFileSize + 10, 0);
    std::memcpy(overview.data(), "PCD_OPA", 7);
    EXPECT_EQ(pcdCheckFile(overview, limit), Unsupported);
    EXPECT_EQ(pcdCheckFile(Bytes(100, 0), limit), ReadFailed);
    EXPECT_EQ(pcdCheckFile(pack(kPcdBaseFileSize, 0), limit), Ok);
    EXPECT_TRUE(limit);
    EXPECT_EQ(pcdCheckFile(pack(kPcdBaseFileSize + 1, 0), limit), Ok);
    EXPECT_FALSE(limit);
    EXPECT_EQ(pcdOrientation(pack(kPcdBaseFileSize, 0x05)), 1);
}

TEST(PhotoCdLoader, YccConversion)
{
    EXPECT_EQ(pcdYccToRgb(100, 156, 137), bgra(141, 141, 141));
    EXPECT_EQ(pcdYccToRgb(255, 156, 137), bgra(255, 255, 255)); // 358.9 limited
    // Y 0 with strong chrominance: red 1.3230336 x 118 + 0.5 = 156.6 -> 156; green and blue go below 0.
    EXPECT_EQ(pcdYccToRgb(0, 0, 255), bgra(156, 0, 0));
}

TEST(PhotoCdLoader, OrientationsPlaceTheFirstStoredPixel)
{
    // Stored row 0, column 0 gets luminance 200; where it lands per orientation (768 x 512).
    struct Row {
        int orientation, x, y;
    } rows[] = {{0, 0, 0}, {1, 0, 767}, {2, 767, 511}, {3, 511, 0}};
    for (const auto& row : rows) {
        Bytes f = pack(kPcdBaseFileSize, row.orientation);
        f[196608] = 200;
        bool turned = row.orientation & 1;
        int w = turned ? 512 : 768;
        std::vector<uint32_t> px(768 * 512, 0xFF000000u);
        ASSERT_EQ(pcdDecodePlanes(f, 3, row.orientation, px.data()), Ok);
        uint32_t bright = bgra(255, 255, 255); // 1.407488 x 200 + 0.5 is above 255
        EXPECT_EQ(px[size_t(row.y) * size_t(w) + size_t(row.x)], bright) << row.orientation;
        EXPECT_EQ(px[size_t(row.y == 0 ? 1 : row.y - 1) * size_t(w) + size_t(row.x)], bgra(141, 141, 141));
    }
    Bytes shortFile = pack(100000, 0);
    std::vector<uint32_t> px(768 * 512);
    EXPECT_EQ(pcdDecodePlanes(shortFile, 3, 0, px.data()), Inconsistent);
}

TEST(PhotoCdLoader, PreviewPicksTheResolutionByBoxWidth)
{
    // The small image holds luminance 50, the 768 x 512 one 100.
    Bytes f = pack(kPcdBaseFileSize, 0, 50, 70, 100);
    std::vector<uint32_t> box(600 * 600);
    PreviewTarget small{256, 256, box.data(), 0, 0};
    ASSERT_EQ(pcdPreview(f, 0, small), Ok);
    EXPECT_EQ(small.width, 192);
    EXPECT_EQ(small.height, 128);
    EXPECT_EQ(box[0], 0x00464646u); // 1.407488 x 50 + 0.5 = 70.9 -> 70, top byte 0
    PreviewTarget large{600, 600, box.data(), 0, 0};
    ASSERT_EQ(pcdPreview(f, 1, large), Ok);
    EXPECT_EQ(large.width, 400);
    EXPECT_EQ(large.height, 600);
    EXPECT_EQ(box[0], 0x008D8D8Du);
}

TEST(PhotoCdDecoder, SelectionRules)
{
    PcdImage im;
    ASSERT_EQ(pcdOpenBytes(im, pack(0xC0000, 0)), 0);
    for (int level = 1; level <= 5; ++level) {
        int l = 0, t = 0, w = 0, h = 0;
        EXPECT_EQ(pcdSelect(im, level, 0, 0, l, t, w, h), level <= 3 ? 0 : -1) << level;
    }
    EXPECT_EQ(pcdOpenBytes(im, Bytes(0xBFFFF, 0)), -1);

    ASSERT_EQ(pcdOpenBytes(im, pack(0xC0001, 1)), 0);
    EXPECT_EQ(pcdRotation(im, 0), 1);
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(pcdSelect(im, 5, 0, 1, l, t, w, h), 0);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 3072);
    l = 5, t = 0, w = 100, h = 0;
    ASSERT_EQ(pcdSelect(im, 4, 0, 0, l, t, w, h), 0);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 1024);
    l = 1500, t = 0, w = 100, h = 0;
    EXPECT_EQ(pcdSelect(im, 4, 0, 0, l, t, w, h), -1); // reaches past the right edge
    l = t = w = h = 0;
    EXPECT_EQ(pcdSelect(im, 6, 0, 0, l, t, w, h), -1);
    EXPECT_EQ(pcdSelect(im, 3, 0, 4, l, t, w, h), -1);

    // An overview pack holds small pictures only, counted in bytes 10-11.
    Bytes ov(0x2800 + 2 * 0x9000, 0);
    std::memcpy(ov.data(), "PCD_OPA", 7);
    ov[11] = 2;
    ov[13] = 3;
    ASSERT_EQ(pcdOpenBytes(im, ov), 2);
    EXPECT_EQ(pcdRotation(im, 1), 3);
    l = t = w = h = 0;
    EXPECT_EQ(pcdSelect(im, 1, 1, 0, l, t, w, h), 0);
    l = t = w = h = 0;
    EXPECT_EQ(pcdSelect(im, 1, 2, 0, l, t, w, h), -1);
    l = t = w = h = 0;
    EXPECT_EQ(pcdSelect(im, 4, 0, 0, l, t, w, h), -1);
}

TEST(PhotoCdDecoder, StoredLevelRowsTurned)
{
    // Level 1 of a pack whose stored 192 x 128 image has luminance 100 except stored (0, 0) = 0:
    // turned 90 degrees counter-clockwise that pixel is the first of the last output row.
    Bytes f = pack(0xC0000, 1);
    f[8192] = 0;
    PcdImage im;
    ASSERT_EQ(pcdOpenBytes(im, f), 0);
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(pcdSelect(im, 1, 0, 1, l, t, w, h), 0);
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 192);
    ASSERT_EQ(pcdDecodeHighResolution(im), 0);
    std::vector<uint8_t> row(3 * 128);
    ASSERT_EQ(pcdReadRow(im, 191, row.data()), 0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[3], 140); // 100 x 360 >> 8; neutral chrominance adds nothing
    ASSERT_EQ(pcdReadRow(im, 0, row.data()), 0);
    EXPECT_EQ(row[0], 140);
    EXPECT_EQ(pcdReadRow(im, 192, row.data()), -1);
}

namespace {

// A pack with Base luminance 200 and a 16Base layer whose row 3 gets +127 and -128 at its first two
// samples (the first clamped at 255).
Bytes sixteenBasePack()
{
    Bytes f = pack(0xC2800 + 1024, 0, 100, 100, 200);
    const uint8_t table[] = {2, 0, 0x00, 0x00, 0, 1, 0x80, 0x00, 127, 1, 0xC0, 0x00, 0x80};
    std::memcpy(f.data() + 0xC2000, table, sizeof table);
    BitWriter b{f, 0xC2800};
    b.sync();
    b.header(3, 0);
    b.put(2, 2);
    b.put(3, 2);
    for (int i = 2; i < 1536; ++i) b.put(0, 1);
    b.sync();
    b.header(1024, 0);
    return f;
}

} // namespace

TEST(PhotoCdDecoder, SixteenBaseResiduals)
{
    PcdImage im;
    ASSERT_EQ(pcdOpenBytes(im, sixteenBasePack()), 0);
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(pcdSelect(im, 4, 0, 0, l, t, w, h), 0);
    ASSERT_EQ(pcdDecodeHighResolution(im), 0);
    std::vector<uint8_t> row(3 * 1536);
    ASSERT_EQ(pcdReadRow(im, 3, row.data()), 0);
    EXPECT_EQ(row[0], 255);           // 255 x 360 >> 8 = 358, limited
    EXPECT_EQ(row[3], 72 * 360 >> 8);  // 200 - 128
    EXPECT_EQ(row[6], 255);           // 200 x 360 >> 8 = 281
    ASSERT_EQ(pcdReadRow(im, 2, row.data()), 0);
    EXPECT_EQ(row[3], 255);
}

TEST(PhotoCdDecoder, SixtyFourBaseFromEmptyResidualLayers)
{
    // Both residual layers end at once; the tables of the 64Base layer sit where the 16Base layer's
    // rounded length puts them.
    Bytes f = pack(0xCA000, 0, 100, 100, 100);
    const uint8_t one[] = {0, 0, 0x00, 0x00, 0};
    std::memcpy(f.data() + 0xC2000, one, 5);
    BitWriter b{f, 0xC2800};
    b.sync();
    b.header(1024, 0);
    // (5 bytes + 0x67FF) rounded down to 0x800 = 0x6800.
    for (size_t at : {0xC9000, 0xC9005, 0xC900A}) std::memcpy(f.data() + at, one, 5);
    BitWriter c{f, 0xC9800};
    c.sync();
    c.header(2048, 0);
    PcdImage im;
    ASSERT_EQ(pcdOpenBytes(im, f), 0);
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(pcdSelect(im, 5, 0, 1, l, t, w, h), 0);
    ASSERT_EQ(pcdDecodeHighResolution(im), 0);
    std::vector<uint8_t> row(3 * 2048);
    for (int y : {0, 1, 3071}) {
        ASSERT_EQ(pcdReadRow(im, y, row.data()), 0);
        EXPECT_EQ(row[0], 140);
        EXPECT_EQ(row[3 * 2047 + 2], 140);
    }
}

TEST(PhotoCdDecoder, DamagedResidualData)
{
    struct Row {
        const char* what;
        void (*damage)(Bytes&);
    } rows[] = {
        {"codes claiming one window twice", [](Bytes& f) { f[0xC2000 + 6] = 0x00; }},
        {"code longer than 16 bits", [](Bytes& f) { f[0xC2000 + 1] = 20; }},
        {"no sync", [](Bytes& f) { std::memset(f.data() + 0xC2800, 0, 1024); }},
        {"row beyond the layer", [](Bytes& f) { f[0xC2800 + 3] = 0x0F; }},
        {"chroma in 16Base", [](Bytes& f) { f[0xC2800 + 3] = 0x40; }},
        {"cut inside the codes", [](Bytes& f) { f.resize(0xC2800 + 40); }},
    };
    for (const auto& row : rows) {
        Bytes f = sixteenBasePack();
        row.damage(f);
        PcdImage im;
        ASSERT_EQ(pcdOpenBytes(im, f), 0);
        int l = 0, t = 0, w = 0, h = 0;
        ASSERT_EQ(pcdSelect(im, 4, 0, 0, l, t, w, h), 0);
        EXPECT_EQ(pcdDecodeHighResolution(im), -1) << row.what;
    }
}
