// The BMP loader: header checks, every depth, run-length codes, alpha and the writer's layout.
#include "imageio/loaders/GImageLoaderBMP.h"

#include "tests/imageio/ImageioTestSupport.h"

#include <gtest/gtest.h>

using namespace imgtest;

namespace {

// Appends the value's low byte and then its next byte, the little-endian order BMP fields use;
// bits above the lowest 16 are dropped.
void le16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
// Appends four bytes, least significant first. A negative width passed through std::uint32_t is
// written in two's complement, so -5 becomes FB FF FF FF, which the loader then reads as a
// negative width.
void le32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i) & 0xFF);
}

// A bitmap with a 40-byte header (or the given size), palette entries of 4 bytes, then `pixels`.
std::string bmp(int width, int height, int bits, std::uint32_t compression, const std::vector<std::uint32_t>& palette,
                const std::string& pixels, std::uint32_t headerSize = 40, int planes = 1, std::uint32_t extraPalette = 0) {
    // Only a 40-byte header gets 4-byte palette entries; every other size gets 3. The 108- and
    // 124-byte cases pass no palette, so this matters only for the 12-byte header.
    const unsigned entry = headerSize == 40 ? 4 : 3;
    // The pixel offset counts the file header, the info header and the palette. For example, a
    // 40-byte header with the 16 entries of palette16() gives 14 + 40 + 16 * 4 = 118.
    const std::uint32_t offset = 14 + headerSize + std::uint32_t(palette.size() + extraPalette) * entry;
    std::string s = "BM";
    // The file size field is the pixel offset plus the pixel bytes exactly as given; callers pad
    // rows themselves.
    le32(s, offset + std::uint32_t(pixels.size()));
    le32(s, 0);
    le32(s, offset);
    le32(s, headerSize);
    // The 12-byte header holds width and height in 16 bits, so le16 would cut off any size above
    // 65535; only small pictures use it.
    if (headerSize == 12) {
        le16(s, std::uint32_t(width));
        le16(s, std::uint32_t(height));
        le16(s, std::uint32_t(planes));
        le16(s, std::uint32_t(bits));
    } else {
        le32(s, std::uint32_t(width));
        le32(s, std::uint32_t(height));
        le16(s, std::uint32_t(planes));
        le16(s, std::uint32_t(bits));
        le32(s, compression);
        le32(s, 0);
        le32(s, 2835); // 72 dpi
        le32(s, 0);
        // The colours-used field stays 0 even when extraPalette adds entries. So for the 300-entry
        // case the only sign of the larger palette is the gap between the header and the pixel
        // offset.
        le32(s, 0);
        le32(s, 0);
        // Headers longer than 40 bytes are filled with zeros, so the 108- and 124-byte headers
        // carry zero masks and fields.
        s.append(headerSize > 40 ? headerSize - 40 : 0, '\0');
    }
    // Entries past the given palette are written as colour 0.
    for (std::uint32_t i = 0; i < palette.size() + extraPalette; ++i) {
        const std::uint32_t c = i < palette.size() ? palette[i] : 0;
        // The lowest byte of each colour goes first: a colour 0x00RRGGBB is stored as blue, green,
        // red.
        s += char(c & 0xFF);
        s += char(c >> 8 & 0xFF);
        s += char(c >> 16 & 0xFF);
        if (entry == 4)
            s += '\0';
    }
    return s + pixels;
}

// Entry i has low byte i * 16, middle byte i and third byte 255 - i; for example, index 5 gives
// 0x00FA0550. Every index differs, so a wrong index shows up as a wrong colour.
std::vector<std::uint32_t> palette16() {
    std::vector<std::uint32_t> p;
    for (int i = 0; i < 16; ++i)
        p.push_back(std::uint32_t(i * 16) | std::uint32_t(i) << 8 | std::uint32_t(255 - i) << 16);
    return p;
}

// This is what the loader gives for a palette index: the colour with alpha forced to 255.
std::uint32_t entry(int i) { return palette16()[std::size_t(i)] | 0xFF000000u; }

} // namespace

TEST(BmpLoader, HeaderChecksGiveTheirCodes) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // One 24-bit pixel is 3 bytes, padded to the 4-byte row length.
    const std::string row(4, '\0');
    struct Case {
        const char* what;
        std::string file;
        ImageIoResult result;
    } cases[] = {
        {"wrong signature", "BX" + bmp(1, 1, 24, 0, {}, row).substr(2), IoResult::BadSignature},
        {"108-byte header", bmp(1, 1, 24, 0, {}, row, 108), IoResult::Unsupported},
        {"124-byte header", bmp(1, 1, 24, 0, {}, row, 124), IoResult::Unsupported},
        {"two planes", bmp(1, 1, 24, 0, {}, row, 40, 2), IoResult::BadHeader},
        {"300 palette entries", bmp(1, 1, 8, 0, {}, row, 40, 1, 300), IoResult::BadHeader},
        {"width 0", bmp(0, 1, 24, 0, {}, row), IoResult::BadHeader},
        {"negative width", bmp(-5, 1, 24, 0, {}, row), IoResult::BadHeader},
        {"height 0", bmp(1, 0, 24, 0, {}, row), IoResult::BadHeader},
        {"bit count 7", bmp(1, 1, 7, 0, {}, row), IoResult::Unsupported},
        {"too many pixels", bmp(70000, 70000, 24, 0, {}, row), IoResult::BadHeader},
        {"cut in the header", bmp(1, 1, 24, 0, {}, row).substr(0, 30), IoResult::ReadWriteFailure},
    };
    // Only open() runs here, so each code comes from the header checks. 70000 x 70000 is about 4.9
    // billion pixels, more than 32 bits can count. Cutting the file at 30 bytes leaves 14 bytes of
    // file header and only 16 of the info header.
    for (const Case& c : cases) {
        GImage image(&pool);
        EXPECT_EQ(image.open(dir.write("h.bmp", c.file).c_str()), c.result) << c.what;
    }
    // Pixel data that ends early fails the decode, not the header.
    Loaded cut = openAndLoad(pool, dir.write("cut.bmp", bmp(4, 4, 24, 0, {}, std::string(20, '\0'))));
    // A 4 x 4 picture at 24 bits needs four rows of 12 bytes, 48 in all. With only 20 present, the
    // header passes but the pixel decode fails.
    EXPECT_EQ(cut.openResult, IoResult::Ok);
    EXPECT_EQ(cut.loadResult, IoResult::ReadWriteFailure);
}

TEST(BmpLoader, DecodesEveryDepth) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    struct Case {
        const char* what;
        std::string file;
        std::int16_t pixelFormat;
        std::vector<std::uint32_t> expect; // top row first
    } cases[] = {
        // 1 bit, 3 x 1: bits 1, 0, 1 from one byte, row padded to 4 bytes.
        {"1 bit", bmp(3, 1, 1, 0, {0x000000, 0xFFFFFF}, std::string("\xA0\0\0\0", 4)), 101,
         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
        // 4 bits, 3 x 1: indices 1, 2, 3.
        {"4 bits", bmp(3, 1, 4, 0, palette16(), std::string("\x12\x30\0\0", 4)), 104, {entry(1), entry(2), entry(3)}},
        // 8 bits, 2 x 2 stored bottom row first.
        {"8 bits", bmp(2, 2, 8, 0, palette16(), std::string("\x01\x02\0\0\x03\x04\0\0", 8)), 108,
         {entry(3), entry(4), entry(1), entry(2)}},
        // 16 bits: 5-5-5 with each value shifted left by 3.
        {"16 bits", bmp(1, 1, 16, 0, {}, std::string("\x1F\x7C\0\0", 4)), 16, {bgra(248, 0, 248)}},
        {"24 bits", bmp(1, 1, 24, 0, {}, std::string("\x01\x02\x03\0", 4)), 24, {bgra(1, 2, 3)}},
        {"32 bits, alpha ignored", bmp(1, 1, 32, 0, {}, std::string("\x01\x02\x03\x40", 4)), 32, {bgra(1, 2, 3)}},
        // A negative height stores the top row first.
        {"top-down", bmp(1, -2, 24, 0, {}, std::string("\x01\x01\x01\0\x02\x02\x02\0", 8)), 24,
         {bgra(1, 1, 1), bgra(2, 2, 2)}},
        // A 12-byte header with 3-byte palette entries.
        {"12-byte header", bmp(2, 1, 8, 0, palette16(), std::string("\x05\x06\0\0", 4), 12), 108, {entry(5), entry(6)}},
    };
    for (const Case& c : cases) {
        // openAndLoad writes the file and runs both open and load, so a header failure would show
        // up before the load result.
        Loaded r = openAndLoad(pool, dir.write("d.bmp", c.file));
        ASSERT_EQ(r.loadResult, IoResult::Ok) << c.what;
        EXPECT_EQ(r.pixelFormat, c.pixelFormat) << c.what;
        // The expected values are listed top row first. In the 8-bit case the stored rows are 01
        // 02 (bottom) and then 03 04 (top), so the expected order is 3, 4, 1, 2. In the 16-bit
        // case, 0x7C1F splits 5-5-5 into 31, 0, 31, which becomes 248, 0, 248.
        EXPECT_EQ(r.pixels[0], c.expect) << c.what;
        // 2835 pixels per metre horizontally is 72 dpi; the missing vertical value takes it over.
        // The 12-byte header holds no resolution.
        const std::uint32_t dpi = std::string(c.what) == "12-byte header" ? 0 : 72;
        EXPECT_EQ(r.xDpi, dpi) << c.what;
        EXPECT_EQ(r.yDpi, dpi) << c.what;
    }
}

TEST(BmpLoader, RunLengthCodes) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    const std::uint32_t untouched = 0xDEADBEEFu; // what openAndLoad's buffers start with
    struct Case {
        const char* what;
        int bits, width, height;
        std::string data;
        // Delta case, bottom line first: 01 02 puts index 2 at column 0. Then 00 02 04 01 moves
        // four columns right and one line up, from column 1 to column 5 of the top line, where 01
        // 03 puts index 3.
        std::vector<std::uint32_t> expect; // top row first
    } cases[] = {
        {"RLE8 run", 8, 4, 1, std::string("\x03\x05\x00\x01", 4), {entry(5), entry(5), entry(5), untouched}},
        {"RLE8 absolute with pad", 8, 4, 1, std::string("\x00\x03\x07\x08\x09\x00\x00\x01", 8),
         {entry(7), entry(8), entry(9), untouched}},
        {"RLE4 run", 4, 5, 1, std::string("\x05\x12\x00\x01", 4), {entry(1), entry(2), entry(1), entry(2), entry(1)}},
        {"RLE4 absolute without pad", 4, 4, 1, std::string("\x00\x03\x12\x30\x01\x40\x00\x01", 8),
         {entry(1), entry(2), entry(3), entry(4)}},
        // Bottom line first: one pixel, a delta of four columns and one line, then one pixel.
        {"delta", 8, 6, 2, std::string("\x01\x02\x00\x02\x04\x01\x01\x03\x00\x01", 10),
         {untouched, untouched, untouched, untouched, untouched, entry(3), entry(2), untouched, untouched, untouched,
          untouched, untouched}},
        {"end of line", 8, 2, 2, std::string("\x01\x01\x00\x00\x02\x02\x00\x01", 8),
         {entry(2), entry(2), entry(1), untouched}},
        {"runs past the width are dropped", 8, 2, 1, std::string("\x09\x04", 2), {entry(4), entry(4)}},
    };
    // For RLE8, 03 05 is three pixels of index 5 and 00 01 ends the bitmap. In absolute mode, 00
    // 03 is followed by three indices and one pad byte, to reach an even length. For RLE4, 05 12
    // gives five pixels alternating 1 and 2. RLE4 absolute 00 03 12 30 holds three nibbles in two
    // bytes, which is already even, so no pad follows.
    for (const Case& c : cases) {
        // Compression 1 is used with 8-bit codes and 2 with 4-bit codes.
        Loaded r = openAndLoad(pool, dir.write("r.bmp", bmp(c.width, c.height, c.bits, c.bits == 8 ? 1 : 2,
                                                           palette16(), c.data)));
        // In the last case, nine pixels in a 2-wide line keep only two, and with no end code the
        // data simply runs out.
        ASSERT_EQ(r.loadResult, IoResult::Ok) << c.what;
        EXPECT_EQ(r.pixels[0], c.expect) << c.what;
    }
}

TEST(BmpLoader, RunLengthDataEndingEarlyEndsTheWork) {
    // The header promises 16 million lines; the codes end after one. Lines no code reached stay as
    // they were, without a pass over each of them.
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // The height 0x00FC0003 is more than 16 million lines. The codes are two pixels of index 5
    // followed by end of bitmap.
    const std::string file = bmp(4, 0x00FC0003, 8, 1, palette16(), std::string("\x02\x05\x00\x01", 4));
    // The buffer starts at 7, so any value left unwritten would still read 7.
    std::vector<std::uint32_t> buffer(64 * 48, 7);
    GPreviewRequest request{64, 48, buffer.data()};
    GImage image(&pool);
    ASSERT_EQ(image.open(dir.write("tall.bmp", file).c_str(), &request), IoResult::Ok);
    EXPECT_EQ(request.height, 48);
    // Scaling 4 columns by 48 / 0x00FC0003 comes to far less than one, and the preview reports a
    // width of 1.
    EXPECT_EQ(request.width, 1);
    for (int y = 0; y < 48; ++y) // the one run lies on the bottom line, which no preview row samples
        EXPECT_EQ(buffer[std::size_t(y) * 64], 0u) << y;
}

TEST(BmpLoader, WritesTwentyFourOrThirtyTwoBitsAndReadsAlphaOnRequest) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = {bgra(1, 2, 3, 10), bgra(4, 5, 6, 20), bgra(7, 8, 9, 30),
                                     bgra(11, 12, 13, 40), bgra(14, 15, 16, 50), bgra(17, 18, 19, 60)};
    ASSERT_EQ(saveAs(pool, GFormat::BMP, dir.file("a.bmp"), px, 3, 2), IoResult::Ok);
    const std::string file = pmtest::ScratchDir::read(dir.file("a.bmp"));
    ASSERT_EQ(file.size(), 78u); // 54 + 2 rows of 12 bytes (9 data, 3 zero)
    // Rows are stored bottom-up, so the first stored row is the source's second row, pixels
    // 11..19. Each is written as three bytes with its alpha dropped, then three zero bytes pad the
    // row from 9 to 12.
    EXPECT_EQ(file.substr(54, 12), std::string("\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\0\0\0", 12));
    Loaded opaque = openAndLoad(pool, dir.file("a.bmp"));
    ASSERT_EQ(opaque.loadResult, IoResult::Ok);
    for (std::size_t i = 0; i < px.size(); ++i)
        EXPECT_EQ(opaque.pixels[0][i], px[i] | 0xFF000000u);

    // This option is kept in the pool, so every later save of BMP through it writes 4 bytes per
    // pixel: 54 + 6 * 4 = 78.
    pool.saveOptions(GFormat::BMP)->setBool("EncodeAlpha", true);
    ASSERT_EQ(saveAs(pool, GFormat::BMP, dir.file("alpha.bmp"), px, 3, 2), IoResult::Ok);
    EXPECT_EQ(pmtest::ScratchDir::read(dir.file("alpha.bmp")).size(), 54u + 24u);
    Loaded noAlpha = openAndLoad(pool, dir.file("alpha.bmp"));
    // The stored alpha is ignored until DecodeAlpha is set on the pool's load options.
    EXPECT_EQ(noAlpha.pixels[0][0], px[0] | 0xFF000000u);
    pool.loadOptions(GFormat::BMP)->setBool("DecodeAlpha", true);
    Loaded withAlpha = openAndLoad(pool, dir.file("alpha.bmp"));
    EXPECT_EQ(withAlpha.pixels[0], px);

    GImage two(&pool);
    two.setFormat(GFormat::BMP);
    two.addLayer(layerOf(px, 3, 2));
    two.addLayer(layerOf(px, 3, 2));
    // The writer refuses a picture with more than one layer.
    EXPECT_EQ(two.save(dir.file("two.bmp").c_str()), IoResult::WrongLayerCount);
    GImage grey(&pool);
    grey.setFormat(GFormat::BMP);
    grey.addLayer(layerOf(px, 3, 2));
    grey.layers[0].pixelFormat = 24;
    // A layer whose pixelFormat is 24 is refused, even though 24 is what a 24-bit file loads as.
    EXPECT_EQ(grey.save(dir.file("g.bmp").c_str()), IoResult::WrongPixelFormat);
}

TEST(BmpLoader, PreviewSamplesTheStoredRows) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // 4 x 4, rows of distinct grey levels, bottom-up; a 2 x 2 box takes rows 0 and 2, columns 0 and 2.
    std::string data;
    for (int storedRow = 0; storedRow < 4; ++storedRow) {
        const int line = 3 - storedRow;
        for (int x = 0; x < 4; ++x)
            data += std::string(3, char(line * 16 + x));
    }
    std::vector<std::uint32_t> buffer(4, 0);
    GPreviewRequest request{2, 2, buffer.data()};
    GImage image(&pool);
    ASSERT_EQ(image.open(dir.write("p.bmp", bmp(4, 4, 24, 0, {}, data)).c_str(), &request), IoResult::Ok);
    EXPECT_EQ(request.width, 2);
    EXPECT_EQ(request.height, 2);
    auto grey = [](int v) { return bgra(v, v, v); };
    EXPECT_EQ(buffer, (std::vector<std::uint32_t>{grey(0), grey(2), grey(32), grey(34)}));
}

namespace {

// A 16 or 32-bit bitmap with bit fields as other writers lay them out: after a 40-byte header
// (three masks, or four with compression 6) or inside a 52 or 56-byte header. `values` are the
// stored pixels of a w x 1 picture.
std::string bitFieldBmp(int bits, std::uint32_t headerSize, std::uint32_t compression,
                        const std::vector<std::uint32_t>& masks, const std::vector<std::uint32_t>& values) {
    std::string pixels;
    for (std::uint32_t v : values)
        bits == 16 ? le16(pixels, v) : le32(pixels, v);
    // The single row is padded to a multiple of 4 bytes.
    while (pixels.size() % 4)
        pixels += '\0';
    // After a 40-byte header the masks follow the header and move the pixel offset by 4 bytes
    // each. Inside a larger header they cost nothing extra.
    const std::uint32_t after = headerSize == 40 ? std::uint32_t(4 * masks.size()) : 0;
    const std::uint32_t offset = 14 + headerSize + after;
    std::string s = "BM";
    le32(s, offset + std::uint32_t(pixels.size()));
    le32(s, 0);
    le32(s, offset);
    le32(s, headerSize);
    // The width is the number of values and the height is 1.
    le32(s, std::uint32_t(values.size()));
    le32(s, 1);
    le16(s, 1);
    le16(s, std::uint32_t(bits));
    le32(s, compression);
    // These are the image size, both resolutions, colours used and colours important, all 0.
    for (int i = 0; i < 5; ++i)
        le32(s, 0);
    // The masks go straight after the first 40 header bytes. Three masks fill a 52-byte header
    // exactly, and four fill a 56-byte one.
    for (std::uint32_t m : masks)
        le32(s, m);
    // This fills from the masks up to the pixel offset. For a 40-byte header with 3 masks, the
    // header ends at 54 and the masks at 66, which equals the offset, so nothing is added. For 108
    // bytes with 3 masks the offset is 122, so 56 zeros are added.
    s.append(offset - s.size(), '\0');
    return s + pixels;
}

} // namespace

TEST(BmpLoader, BitFieldsGiveTheColoursTheirMasksSay) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // White, pure red, pure green, pure blue and one mixed pixel in each layout.
    const std::vector<std::uint32_t> rgb565 = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410};
    // With 5-6-5, 0xFFFF gives 31, 63, 31, shifted to 248, 252, 248. 0x8410 gives 16, 32, 16,
    // which becomes 128 in each channel.
    const std::vector<std::uint32_t> want565 = {bgra(248, 252, 248), bgra(0, 0, 248), bgra(0, 252, 0),
                                                bgra(248, 0, 0), bgra(128, 128, 128)};
    const std::vector<std::uint32_t> rgb555 = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210};
    // With 5-5-5, 0x4210 gives 16 in each channel, which becomes 128; 0x7FFF becomes 248 in all
    // three.
    const std::vector<std::uint32_t> want555 = {bgra(248, 248, 248), bgra(0, 0, 248), bgra(0, 248, 0),
                                                bgra(248, 0, 0), bgra(128, 128, 128)};
    const std::vector<std::uint32_t> m565 = {0xF800, 0x07E0, 0x001F}, m555 = {0x7C00, 0x03E0, 0x001F};
    // 32 bits stored red first (R in the lowest byte), and the usual order with an alpha mask.
    const std::vector<std::uint32_t> rgbx = {0x00332211, 0x000000FF, 0x00FF0000};
    // With red masked to the lowest byte, 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    const std::vector<std::uint32_t> wantRgbx = {bgra(0x33, 0x22, 0x11), bgra(0, 0, 255), bgra(255, 0, 0)};
    const std::vector<std::uint32_t> argb = {0x80112233, 0xFF0000FF};
    // With the usual masks, 0x80112233 gives red 0x11, green 0x22, blue 0x33 and alpha 0x80.
    const std::vector<std::uint32_t> wantArgb = {bgra(0x33, 0x22, 0x11, 0x80), bgra(255, 0, 0, 255)};
    const std::vector<std::uint32_t> argbMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    struct Case {
        const char* what;
        std::string file;
        bool decodeAlpha;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"565 after a 40-byte header", bitFieldBmp(16, 40, 3, m565, rgb565), false, want565},
        {"565 in a 56-byte header", bitFieldBmp(16, 56, 3, {0xF800, 0x07E0, 0x001F, 0}, rgb565), false, want565},
        {"565 in a 52-byte header", bitFieldBmp(16, 52, 3, m565, rgb565), false, want565},
        {"555 after a 40-byte header", bitFieldBmp(16, 40, 3, m555, rgb555), false, want555},
        {"555 without bit fields", bitFieldBmp(16, 40, 0, {}, rgb555), false, want555},
        {"32-bit red first", bitFieldBmp(32, 40, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, rgbx), false, wantRgbx},
        {"32-bit with an alpha mask", bitFieldBmp(32, 56, 3, argbMasks, argb), true, wantArgb},
        {"32-bit alpha mask after a 40-byte header", bitFieldBmp(32, 40, 6, argbMasks, argb), true, wantArgb},
        {"32-bit alpha mask, alpha not wanted", bitFieldBmp(32, 56, 3, argbMasks, argb), false,
         {bgra(0x33, 0x22, 0x11), bgra(255, 0, 0)}},
        {"32-bit without an alpha mask", bitFieldBmp(32, 56, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, argb), true,
         {bgra(0x33, 0x22, 0x11), bgra(255, 0, 0)}},
    };
    for (const Case& c : cases) {
        // DecodeAlpha is set again for every case because the option stays in the pool between
        // opens.
        pool.loadOptions(GFormat::BMP)->setBool("DecodeAlpha", c.decodeAlpha);
        const std::string path = dir.write("fields.bmp", c.file);
        Loaded l = openAndLoad(pool, path);
        ASSERT_EQ(l.openResult, IoResult::Ok) << c.what;
        ASSERT_EQ(l.loadResult, IoResult::Ok) << c.what;
        EXPECT_EQ(l.pixels[0], c.want) << c.what;
    }
    // Headers of 108 and 124 bytes stay refused.
    for (std::uint32_t size : {108u, 124u}) {
        GImage image(&pool);
        // Even with valid masks inside, headers of these sizes fail at open as Unsupported.
        EXPECT_EQ(image.open(dir.write("v4.bmp", bitFieldBmp(16, size, 3, m565, rgb565)).c_str()), IoResult::Unsupported)
            << size;
    }
}
