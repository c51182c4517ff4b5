// The image kit: GIF written three ways and read back, transparency, frame offsets and interlaced
// rows, foreign files, icons with masks, alpha and PNG entries, and the size limit of icons.
#include "platform/cximage/CxImage.h"
#include "platform/cximage/GifCodec.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t opaque(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A picture with runs of every length from 1 to 40 and a long run, in 4 colours.
std::vector<uint32_t> runsPicture(int w, int h)
{
    const uint32_t colours[] = {opaque(255, 0, 0), opaque(0, 128, 0), opaque(0, 0, 255), opaque(10, 20, 30)};
    std::vector<uint32_t> px;
    int run = 1, c = 0;
    while (px.size() < size_t(w) * size_t(h)) {
        for (int i = 0; i < run && px.size() < size_t(w) * size_t(h); ++i) px.push_back(colours[c]);
        c = (c + 1) % 4;
        run = run >= 40 ? 1 : run + 1;
        if (px.size() > size_t(w) * size_t(h) / 2 && px.size() < size_t(w) * size_t(h) / 2 + 100) run = 6000;
    }
    return px;
}

Bytes exactPalette(const std::vector<uint32_t>& colours)
{
    Bytes pal(1024, 0);
    for (size_t i = 0; i < colours.size(); ++i) std::memcpy(&pal[4 * i], &colours[i], 3);
    return pal;
}

std::vector<uint32_t> drawn(const CxImage& im, uint32_t background = 0)
{
    std::vector<uint32_t> out(size_t(im.width()) * size_t(im.height()), background);
    EXPECT_TRUE(im.draw(out.data(), im.width()));
    return out;
}

} // namespace

TEST(CxImageGif, ThreeCompressionsReadBackExactly)
{
    pmtest::ScratchDir dir;
    const int w = 181, h = 97;
    auto px = runsPicture(w, h);
    Bytes pal = exactPalette({opaque(255, 0, 0), opaque(0, 128, 0), opaque(0, 0, 255), opaque(10, 20, 30)});
    size_t sizes[3];
    for (int option : {CxImage::GifLzw, CxImage::GifUncompressed, CxImage::GifRunLength}) {
        CxImage im;
        ASSERT_TRUE(im.createFromArgb32(px.data(), w, h));
        ASSERT_TRUE(im.decreaseBpp8(pal.data(), true));
        im.setCodecOption(option);
        std::string file = dir.file("p" + std::to_string(option) + ".gif");
        ASSERT_TRUE(im.save(file, CxImage::TypeGif));
        sizes[option] = pmtest::ScratchDir::read(file).size();
        CxImage back(file, CxImage::TypeGif);
        ASSERT_TRUE(back.isValid()) << option << " " << back.lastError();
        EXPECT_EQ(back.bpp(), 8);
        EXPECT_EQ(back.width(), w);
        EXPECT_EQ(back.height(), h);
        EXPECT_EQ(drawn(back), px) << "option " << option;
    }
    // Literal codes stay 9 bits wide, with a clear code every 254 codes: about 9/8 byte a pixel.
    size_t codes = size_t(w) * h + size_t(w) * h / 253 + 2;
    EXPECT_NEAR(double(sizes[CxImage::GifUncompressed]), 800.0 + double(codes) * 9 / 8 * 256 / 255, 64.0);
    EXPECT_LT(sizes[CxImage::GifRunLength], sizes[CxImage::GifUncompressed] / 2);
}

TEST(CxImageGif, RunEncoderKeepsLongRunsAndTableClears)
{
    // One colour for 3 million pixels, then alternating pixels: the run codes grow to the table's
    // end and start again after clears.
    std::vector<uint8_t> index(3000000, 7);
    for (int i = 0; i < 9000; ++i) index.push_back(uint8_t(i % 3));
    CxImage::Pixels px;
    px.width = 3009;
    px.height = 1000;
    px.bpp = 8;
    px.index = index;
    for (int i = 0; i < 256; ++i) px.palette[i] = opaque(unsigned(i), 0, 0);
    Bytes file;
    ASSERT_TRUE(cxgif::encode(px, CxImage::GifRunLength, file));
    EXPECT_LT(file.size(), 40000u);
    pmtest::ScratchDir dir;
    CxImage back(dir.write("r.gif", str(file)), CxImage::TypeGif);
    ASSERT_TRUE(back.isValid()) << back.lastError();
    auto out = drawn(back);
    for (size_t i = 0; i < index.size(); i += 997) ASSERT_EQ(out[i], opaque(index[i], 0, 0)) << i;
    EXPECT_EQ(out.back(), opaque(index.back(), 0, 0));
}

TEST(CxImageGif, TransparencyFrameOffsetAndInterlacedRows)
{
    // Screen 3 x 4; a 2 x 4 frame at x = 1, interlaced (stored rows 0, 2, 1, 3), index 1 transparent.
    Bytes f = bytesOf("GIF89a");
    f.insert(f.end(), {3, 0, 4, 0, 0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(255 - i), 9});
    f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, 1, 0});
    f.insert(f.end(), {0x2C, 1, 0, 0, 0, 2, 0, 4, 0, 0x40});
    const uint8_t stored[] = {10, 1, 30, 31, 20, 21, 40, 1};
    Bytes codes = cxgif::encodeCodes(stored, 8, false);
    f.insert(f.end(), codes.begin(), codes.end());
    f.push_back(0x3B);
    pmtest::ScratchDir dir;
    CxImage im(dir.write("t.gif", str(f)), CxImage::TypeGif);
    ASSERT_TRUE(im.isValid()) << im.lastError();
    EXPECT_EQ(im.width(), 3);
    EXPECT_EQ(im.height(), 4);
    uint32_t bg = 0x11223344;
    auto px = drawn(im, bg);
    auto c = [](int i) { return opaque(unsigned(i), unsigned(255 - i), 9); };
    std::vector<uint32_t> expected = {bg, c(10), bg, bg, c(20), c(21), bg, c(30), c(31), bg, c(40), bg};
    EXPECT_EQ(px, expected);
}

TEST(CxImageGif, ForeignFileNamedGif)
{
    pmtest::ScratchDir dir;
    CxImage im(dir.write("x.gif", "BM this is no gif at all"), CxImage::TypeGif);
    EXPECT_FALSE(im.isValid());
    EXPECT_FALSE(im.lastError().empty());
    CxImage missing(dir.file("none.gif"), CxImage::TypeGif);
    EXPECT_FALSE(missing.isValid());
    // A GIF cut inside its picture data.
    CxImage src;
    auto px = runsPicture(20, 20);
    ASSERT_TRUE(src.createFromArgb32(px.data(), 20, 20));
    Bytes pal = exactPalette({opaque(255, 0, 0), opaque(0, 128, 0), opaque(0, 0, 255), opaque(10, 20, 30)});
    ASSERT_TRUE(src.decreaseBpp8(pal.data(), false));
    ASSERT_TRUE(src.save(dir.file("whole.gif"), CxImage::TypeGif));
    std::string whole = pmtest::ScratchDir::read(dir.file("whole.gif"));
    CxImage cut(dir.write("cut.gif", whole.substr(0, whole.size() - 30)), CxImage::TypeGif);
    EXPECT_FALSE(cut.isValid());
}

TEST(CxImageGif, ReductionDiffusesErrors)
{
    // A flat grey of 128 with a black-and-white palette: about half the pixels become white.
    std::vector<uint32_t> px(64 * 64, opaque(128, 128, 128));
    CxImage im;
    ASSERT_TRUE(im.createFromArgb32(px.data(), 64, 64));
    Bytes pal(1024, 0);
    for (int i = 1; i < 256; ++i) std::memset(&pal[4 * size_t(i)], 255, 3);
    ASSERT_TRUE(im.decreaseBpp8(pal.data(), true));
    EXPECT_EQ(im.bpp(), 8);
    auto out = drawn(im);
    size_t white = 0;
    for (uint32_t p : out) white += (p & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_NEAR(double(white), 64.0 * 64 / 2, 64.0);
    // The bitmap for the palette builder: header, 256 entries, 8-bit rows padded to 4 bytes.
    Bytes dib = im.dib();
    EXPECT_EQ(dib.size(), 40u + 1024u + 64u * 64u);
    EXPECT_EQ(dib[14], 8);
}

namespace {

// An icon file with one bitmap entry of w x h at the given depth: XOR rows, AND mask rows.
Bytes iconFile(int w, int h, int bits, const Bytes& palette, const Bytes& xorRows, const Bytes& andRows)
{
    Bytes body(40, 0);
    auto put32 = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    put32(body, 0, 40);
    put32(body, 4, uint32_t(w));
    put32(body, 8, uint32_t(2 * h));
    body[12] = 1;
    body[14] = uint8_t(bits);
    body.insert(body.end(), palette.begin(), palette.end());
    body.insert(body.end(), xorRows.begin(), xorRows.end());
    body.insert(body.end(), andRows.begin(), andRows.end());
    Bytes f = {0, 0, 1, 0, 1, 0, uint8_t(w), uint8_t(h), 0, 0, 1, 0, uint8_t(bits), 0};
    f.resize(22, 0);
    put32(f, 14, uint32_t(body.size()));
    put32(f, 18, 22);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

} // namespace

TEST(CxImageIco, BitmapEntriesWithMasks)
{
    // 2 x 2 at 8 bits: bottom row first; AND mask bit set = transparent (top-left pixel).
    Bytes palette(1024, 0);
    palette[4 * 5 + 2] = 200; // entry 5 red
    palette[4 * 6 + 1] = 100; // entry 6 green
    Bytes xorRows = {6, 6, 0, 0, 5, 6, 0, 0};
    Bytes andRows = {0x00, 0, 0, 0, 0x80, 0, 0, 0};
    pmtest::ScratchDir dir;
    CxImage im(dir.write("a.ico", str(iconFile(2, 2, 8, palette, xorRows, andRows))), CxImage::TypeIco);
    ASSERT_TRUE(im.isValid()) << im.lastError();
    EXPECT_EQ(im.bpp(), 8);
    uint32_t bg = 0xFF010203;
    auto px = drawn(im, bg);
    EXPECT_EQ(px, (std::vector<uint32_t>{bg, opaque(0, 100, 0), opaque(0, 100, 0), opaque(0, 100, 0)}));

    // A directory entry that points past the file's end leaves no entry to read.
    Bytes bad = iconFile(2, 2, 8, palette, xorRows, andRows);
    bad[18] = 0xF0;
    CxImage b(dir.write("b.ico", str(bad)), CxImage::TypeIco);
    EXPECT_FALSE(b.isValid());
    CxImage n(dir.write("n.ico", "not an icon"), CxImage::TypeIco);
    EXPECT_FALSE(n.isValid());
}

TEST(CxImageIco, WrittenIconsKeepAlphaAndSizeLimit)
{
    std::vector<uint32_t> px = {0x00000000u, opaque(1, 2, 3), 0x80FF0000u, opaque(9, 8, 7), opaque(4, 5, 6), 0x00FFFFFFu};
    CxImage im;
    ASSERT_TRUE(im.createFromArgb32(px.data(), 3, 2));
    pmtest::ScratchDir dir;
    ASSERT_TRUE(im.save(dir.file("w.ico"), CxImage::TypeIco));
    CxImage back(dir.file("w.ico"), CxImage::TypeIco);
    ASSERT_TRUE(back.isValid()) << back.lastError();
    EXPECT_EQ(back.bpp(), 24); // 32-bit entries report 24 bits with alpha apart
    auto out = drawn(back, 0xFF000000u);
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], opaque(1, 2, 3));
    EXPECT_EQ(out[2], 0xFF800000u); // half of red over black
    EXPECT_EQ(out[5], 0xFF000000u);

    std::vector<uint32_t> big(300 * 200, opaque(1, 1, 1));
    CxImage large;
    ASSERT_TRUE(large.createFromArgb32(big.data(), 300, 200));
    EXPECT_FALSE(large.save(dir.file("big.ico"), CxImage::TypeIco));
    std::vector<uint32_t> edge(256 * 256, opaque(1, 1, 1));
    CxImage full;
    ASSERT_TRUE(full.createFromArgb32(edge.data(), 256, 256));
    ASSERT_TRUE(full.save(dir.file("edge.ico"), CxImage::TypeIco));
    CxImage edgeBack(dir.file("edge.ico"), CxImage::TypeIco);
    EXPECT_EQ(edgeBack.width(), 256);
}

TEST(CxImageIco, PngEntries)
{
    // A 2 x 1 PNG with alpha inside an icon directory.
    uint32_t pixels[2] = {opaque(10, 20, 30), 0x00000000u};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr));
    Bytes png(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr));
    Bytes f = {0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 32, 0};
    f.resize(22, 0);
    uint32_t n = uint32_t(size), at = 22;
    std::memcpy(&f[14], &n, 4);
    std::memcpy(&f[18], &at, 4);
    f.insert(f.end(), png.begin(), png.begin() + long(size));
    pmtest::ScratchDir dir;
    CxImage im(dir.write("p.ico", str(f)), CxImage::TypeIco);
    ASSERT_TRUE(im.isValid()) << im.lastError();
    auto out = drawn(im, 0xFF000000u);
    EXPECT_EQ(out[0], opaque(10, 20, 30));
    EXPECT_EQ(out[1], 0xFF000000u);
}

TEST(CxImageGif, FullScreenPictureWithTransparentIndex)
{
    // A 3 x 1 picture covering its screen, index 1 transparent: drawing leaves the background
    // there, and drawing over black gives 0 with every alpha byte 0.
    Bytes f = bytesOf("GIF89a");
    f.insert(f.end(), {3, 0, 1, 0, 0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), 7, 9});
    f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, 1, 0});
    f.insert(f.end(), {0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0});
    const uint8_t stored[] = {5, 1, 6};
    Bytes codes = cxgif::encodeCodes(stored, 3, true);
    f.insert(f.end(), codes.begin(), codes.end());
    f.push_back(0x3B);
    pmtest::ScratchDir dir;
    CxImage im(dir.write("f.gif", str(f)), CxImage::TypeGif);
    ASSERT_TRUE(im.isValid()) << im.lastError();
    auto px = drawn(im, 0x11223344u);
    EXPECT_EQ(px, (std::vector<uint32_t>{opaque(5, 7, 9), 0x11223344u, opaque(6, 7, 9)}));
    std::vector<uint32_t> black(3, 0xDEADBEEFu);
    EXPECT_TRUE(im.drawOverBlack(black.data(), 3));
    EXPECT_EQ(black, (std::vector<uint32_t>{0x050709u, 0u, 0x060709u}));
}
