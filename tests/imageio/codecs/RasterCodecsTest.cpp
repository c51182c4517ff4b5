// The single-layer raster codecs (Targa, Paintbrush, portable anymaps, Sun raster, IFF): headers,
// run-length and bit layouts, writers' exact bytes, previews and damaged files.
#include "imageio/codecs/IffCodec.h"
#include "imageio/codecs/PcxCodec.h"
#include "imageio/codecs/PnmCodec.h"
#include "imageio/codecs/RasCodec.h"
#include "imageio/codecs/TgaCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace codec;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v) b.push_back(uint8_t(x));
    return b;
}
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

uint32_t rgb(unsigned r, unsigned g, unsigned b) { return bgra(r, g, b, 0); }
uint32_t opaque(uint32_t p) { return p | 0xFF000000u; }

// A Targa header: type, depth, descriptor, width, height, with an optional colour map.
Bytes tgaHeader(int type, int depth, int descriptor, int w, int h, int mapType = 0, int mapFirst = 0,
                int mapLength = 0, int entryBits = 0)
{
    return bytes({0, mapType, type, mapFirst & 255, mapFirst >> 8, mapLength & 255, mapLength >> 8, entryBits, 0, 0, 0,
                  0, w & 255, w >> 8, h & 255, h >> 8, depth, descriptor});
}

std::vector<uint32_t> decodeTga(const Bytes& file, TgaInfo& info)
{
    EXPECT_EQ(tgaReadHeader(file, info), Ok);
    std::vector<uint32_t> px(size_t(info.width) * size_t(info.height), 0);
    EXPECT_EQ(tgaDecode(file, info, px.data(), nullptr), Ok);
    return px;
}

} // namespace

TEST(TgaCodec, SixteenBitPixelsAndAttributeBits)
{
    // 2 x 2 true colour, 16 bits: 0x7FFF white-ish, 0x001F blue, 0x03E0 green, 0x7C00 red; the
    // descriptor decides which corner the first stored pixel lands in.
    Bytes pixels = bytes({0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C});
    uint32_t W = rgb(248, 248, 248), B = rgb(0, 0, 248), G = rgb(0, 248, 0), R = rgb(248, 0, 0);
    struct Row {
        int descriptor;
        std::vector<uint32_t> expected;
    } rows[] = {
        {0x20, {W, B, G, R}}, // top to bottom, left to right: as stored
        {0x00, {G, R, W, B}}, // bottom-up: flipped vertically
        {0x30, {B, W, R, G}}, // top-down, right to left: mirrored only
        {0x10, {R, G, B, W}}, // bottom-up and right to left
    };
    for (const auto& row : rows) {
        TgaInfo info;
        auto px = decodeTga(tgaHeader(2, 16, row.descriptor, 2, 2) + pixels, info);
        EXPECT_EQ(info.pixelFormat, 16);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(px[i] & 0xFFFFFF, row.expected[i]) << "descriptor " << row.descriptor << " pixel " << i;
    }
}

TEST(TgaCodec, RunLengthPacketsRunAcrossRows)
{
    // 3 x 2, 24 bits, run-length: raw packet of 1 pixel, then a run of 5 that starts 2 pixels before
    // the end of row 0 and gives the first 3 pixels of row 1.
    Bytes file = tgaHeader(10, 24, 0x20, 3, 2) + bytes({0x00, 1, 2, 3, 0x84, 10, 20, 30});
    TgaInfo info;
    auto px = decodeTga(file, info);
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(3, 2, 1));
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(px[i] & 0xFFFFFF, rgb(30, 20, 10)) << i;
}

TEST(TgaCodec, ColourMapFromFirstIndexAndEntriesPastTheByteRange)
{
    // First index 2 and 3 entries: indices 0 and 1 are black. A second map starting at 255 with
    // two entries keeps index 255 and drops the entry that would be 256.
    Bytes map = bytes({10, 20, 30, 40, 50, 60, 70, 80, 90});
    Bytes file = tgaHeader(1, 8, 0x20, 5, 1, 1, 2, 3, 24) + map + bytes({0, 1, 2, 3, 4});
    TgaInfo info;
    auto px = decodeTga(file, info);
    EXPECT_EQ(info.pixelFormat, 208);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[1] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[2] & 0xFFFFFF, rgb(30, 20, 10));
    EXPECT_EQ(px[4] & 0xFFFFFF, rgb(90, 80, 70));

    Bytes high = tgaHeader(1, 8, 0x20, 2, 1, 1, 255, 2, 24) + bytes({1, 2, 3, 4, 5, 6}) + bytes({255, 0});
    auto hp = decodeTga(high, info);
    EXPECT_EQ(hp[0] & 0xFFFFFF, rgb(3, 2, 1));
    EXPECT_EQ(hp[1] & 0xFFFFFF, 0u);
}

TEST(TgaCodec, HeaderRefusals)
{
    struct Row {
        const char* what;
        Bytes file;
        Result expected;
    } rows[] = {
        {"short header", bytes({0, 0, 2}), ReadFailed},
        {"image type 4", tgaHeader(4, 24, 0, 1, 1), Unsupported},
        {"zero width", tgaHeader(2, 24, 0, 0, 1), Inconsistent},
        {"true colour with a colour map", tgaHeader(2, 24, 0, 1, 1, 1, 0, 1, 24) + bytes({1, 2, 3}), Unsupported},
        {"15-bit colour map entries", tgaHeader(1, 8, 0, 1, 1, 1, 0, 1, 15) + bytes({1, 2}), Unsupported},
        {"short colour map", tgaHeader(1, 8, 0, 1, 1, 1, 0, 4, 24) + bytes({1, 2, 3}), ReadFailed},
        {"grey with 4 alpha bits", tgaHeader(3, 12, 4, 1, 1), Unsupported},
        {"grey of 24 bits", tgaHeader(3, 24, 0, 1, 1), Unsupported},
    };
    for (const auto& row : rows) {
        TgaInfo info;
        EXPECT_EQ(tgaReadHeader(row.file, info), row.expected) << row.what;
    }
}

TEST(TgaCodec, TruncatedRunLengthDataRepeatsTheLastRow)
{
    // 2 x 3 bottom-up grey, run-length: one run of 2 fills the first stored row, then the data
    // ends; later rows repeat the row buffer, nothing is read past the end.
    Bytes file = tgaHeader(11, 8, 0, 2, 3) + bytes({0x81, 77, 0x85});
    TgaInfo info;
    auto px = decodeTga(file, info);
    for (uint32_t p : px) EXPECT_EQ(p & 0xFFFFFF, rgb(77, 77, 77));
}

TEST(TgaCodec, WriterPicksDepthFromAlphaAndEncodesRuns)
{
    // A A A B C encodes as 82 A, 00 B, 00 C.
    uint32_t A = bgra(1, 2, 3, 0), B = bgra(4, 5, 6, 0), C = bgra(7, 8, 9, 0);
    std::vector<uint32_t> row = {A, A, A, B, C};
    Bytes out = tgaEncode(row.data(), 5, 1, true, nullptr);
    Bytes expected = tgaHeader(10, 24, 0x20, 5, 1) + bytes({0x82, 3, 2, 1, 0x00, 6, 5, 4, 0x00, 9, 8, 7});
    EXPECT_EQ(out, expected);

    // Any alpha byte other than 0 makes a 32-bit file with 8 alpha bits.
    std::vector<uint32_t> opaquePx = {opaque(A), opaque(B)};
    Bytes out32 = tgaEncode(opaquePx.data(), 2, 1, false, nullptr);
    EXPECT_EQ(out32, tgaHeader(2, 32, 0x28, 2, 1) + bytes({3, 2, 1, 255, 6, 5, 4, 255}));

    // Round trip of a picture with runs and literals over several rows.
    std::vector<uint32_t> pic;
    for (int i = 0; i < 7 * 5; ++i) pic.push_back(opaque(rgb(unsigned(i / 3 * 9), 7, unsigned(i % 2))));
    for (bool rle : {false, true}) {
        Bytes f = tgaEncode(pic.data(), 7, 5, rle, nullptr);
        TgaInfo info;
        auto back = decodeTga(f, info);
        EXPECT_EQ(back, pic) << "rle " << rle;
    }
}

TEST(TgaCodec, PreviewSamplesUprightPixels)
{
    // 4 x 2 bottom-up 8-bit grey into a 2 x 2 box: columns 0 and 2 of each row.
    Bytes file = tgaHeader(3, 8, 0, 4, 2) + bytes({10, 11, 12, 13, 20, 21, 22, 23});
    TgaInfo info;
    ASSERT_EQ(tgaReadHeader(file, info), Ok);
    uint32_t box[4];
    PreviewTarget t{2, 2, box, 0, 0};
    ASSERT_EQ(tgaPreview(file, info, t), Ok);
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 1);
    EXPECT_EQ(box[0] & 0xFF, 20u);
    EXPECT_EQ(box[1] & 0xFF, 22u);
}

namespace {

Bytes pcxHeader(int encoding, int bits, int planes, int xmin, int xmax, int ymin, int ymax, int bytesPerLine)
{
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = uint8_t(encoding);
    h[3] = uint8_t(bits);
    auto put16 = [&](int at, int v) {
        h[size_t(at)] = uint8_t(v);
        h[size_t(at + 1)] = uint8_t(v >> 8);
    };
    put16(4, xmin);
    put16(6, ymin);
    put16(8, xmax);
    put16(10, ymax);
    put16(12, 300);
    put16(14, 150);
    h[65] = uint8_t(planes);
    put16(66, bytesPerLine);
    return h;
}

} // namespace

TEST(PcxCodec, RunsSpillAcrossLinesAndRows)
{
    // 24-bit, 2 x 2 with lines of 2 bytes: C5 10 gives five bytes 0x10 spilling over three lines,
    // C0 22 gives 256 bytes 0x22 for everything that follows.
    Bytes file = pcxHeader(1, 8, 3, 5, 6, 0, 1, 2) + bytes({0xC5, 0x10, 0xC0, 0x22});
    PcxInfo info;
    ASSERT_EQ(pcxReadHeader(file, info), Ok);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.xDpi, 300);
    EXPECT_EQ(info.pixelFormat, 24);
    std::vector<uint32_t> px(4);
    ASSERT_EQ(pcxDecode(file, info, px.data(), nullptr), Ok);
    // Row 0: red line 10 10, green 10 10, blue 10 22. Row 1: all 22.
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(0x10, 0x10, 0x10));
    EXPECT_EQ(px[1] & 0xFFFFFF, rgb(0x10, 0x10, 0x22));
    EXPECT_EQ(px[2] & 0xFFFFFF, rgb(0x22, 0x22, 0x22));
}

TEST(PcxCodec, BitPlanesAndPalettes)
{
    // 1 plane of bits: set is white. 4 planes: index from one bit of each line, header palette.
    Bytes mono = pcxHeader(0, 1, 1, 0, 2, 0, 0, 2) + bytes({0xA0, 0});
    PcxInfo info;
    ASSERT_EQ(pcxReadHeader(mono, info), Ok);
    std::vector<uint32_t> px(3);
    ASSERT_EQ(pcxDecode(mono, info, px.data(), nullptr), Ok);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[1] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[2] & 0xFFFFFF, 0xFFFFFFu);

    Bytes planar = pcxHeader(0, 1, 4, 0, 0, 0, 0, 1) + bytes({0x80, 0x00, 0x80, 0x00});
    planar[16 + 3 * 5] = 11; // entry 5 = bits of lines 0 and 2
    planar[16 + 3 * 5 + 1] = 22;
    planar[16 + 3 * 5 + 2] = 33;
    ASSERT_EQ(pcxReadHeader(planar, info), Ok);
    EXPECT_EQ(info.pixelFormat, 104);
    ASSERT_EQ(pcxDecode(planar, info, px.data(), nullptr), Ok);
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(11, 22, 33));

    // 8 bits through the 256 colours at the file's end.
    Bytes indexed = pcxHeader(0, 8, 1, 0, 0, 0, 0, 1) + bytes({7, 12});
    Bytes palette(768, 0);
    palette[21] = 40;
    palette[22] = 50;
    palette[23] = 60;
    indexed = indexed + palette;
    ASSERT_EQ(pcxReadHeader(indexed, info), Ok);
    ASSERT_EQ(pcxDecode(indexed, info, px.data(), nullptr), Ok);
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(40, 50, 60));
}

TEST(PcxCodec, HeaderRefusals)
{
    struct Row {
        const char* what;
        Bytes file;
        Result expected;
    } rows[] = {
        {"empty", Bytes{}, ReadFailed},
        {"manufacturer", Bytes(128, 0), BadSignature},
        {"2 bits in 1 plane", pcxHeader(1, 2, 1, 0, 0, 0, 0, 1), Unsupported},
        {"xmax below xmin", pcxHeader(1, 8, 3, 5, 3, 0, 0, 4), Inconsistent},
        {"lines shorter than the width", pcxHeader(1, 8, 3, 0, 9, 0, 0, 4), Inconsistent},
        {"bit lines shorter than the width", pcxHeader(1, 1, 1, 0, 16, 0, 0, 2), Inconsistent},
        {"8 bits without room for the palette", pcxHeader(1, 8, 1, 0, 0, 0, 0, 1) + bytes({1}), Inconsistent},
    };
    for (const auto& row : rows) {
        PcxInfo info;
        EXPECT_EQ(pcxReadHeader(row.file, info), row.expected) << row.what;
    }
}

TEST(PcxCodec, WriterLinesAndRoundTrip)
{
    ByteWriter w;
    uint8_t single = 0xC8;
    pcxEncodeLine(w, &single, 1);
    EXPECT_EQ(w.bytes(), bytes({0xC1, 0xC8}));
    ByteWriter w2;
    Bytes seventy(70, 5);
    pcxEncodeLine(w2, seventy.data(), 70);
    EXPECT_EQ(w2.bytes(), bytes({0xFF, 5, 0xC7, 5}));

    std::vector<uint32_t> pic = {opaque(rgb(1, 2, 3)), opaque(rgb(1, 200, 3)), opaque(rgb(250, 2, 3)),
                                 opaque(rgb(9, 9, 9)), opaque(rgb(9, 9, 9)), opaque(rgb(0xC0, 0xC1, 0xFF))};
    Bytes file = pcxEncode(pic.data(), 3, 2, 72, 96, nullptr);
    EXPECT_EQ(file[66] | (file[67] << 8), 3); // not rounded up to even
    PcxInfo info;
    ASSERT_EQ(pcxReadHeader(file, info), Ok);
    EXPECT_EQ(info.yDpi, 96);
    std::vector<uint32_t> back(6);
    ASSERT_EQ(pcxDecode(file, info, back.data(), nullptr), Ok);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(back[i] & 0xFFFFFF, pic[i] & 0xFFFFFF) << i;
}

namespace {

std::vector<uint32_t> decodePnm(const std::string& file, PnmKind kind, Result expected = Ok)
{
    Bytes b = text(file);
    PnmInfo info;
    EXPECT_EQ(pnmReadHeader(b, kind, info), expected) << file;
    if (expected != Ok) return {};
    std::vector<uint32_t> px(size_t(info.width) * size_t(info.height), 0);
    EXPECT_EQ(pnmDecode(b, info, px.data(), nullptr), Ok);
    return px;
}

} // namespace

TEST(PnmCodec, ReadsTextAndBinaryForms)
{
    auto grey = decodePnm("P2 2 1 255 300 7", PnmKind::Greymap);
    EXPECT_EQ(grey, (std::vector<uint32_t>{opaque(rgb(44, 44, 44)), opaque(rgb(7, 7, 7))}));

    // Width 10 reads 2 bytes a row; the last six bits of the second byte are ignored.
    auto bits = decodePnm(std::string("P4\n10 1\n") + char(0x81) + char(0x7F), PnmKind::Bitmap);
    ASSERT_EQ(bits.size(), 10u);
    EXPECT_EQ(bits[0] & 0xFF, 0u);
    EXPECT_EQ(bits[6] & 0xFF, 255u);
    EXPECT_EQ(bits[7] & 0xFF, 0u);
    EXPECT_EQ(bits[8] & 0xFF, 255u);
    EXPECT_EQ(bits[9] & 0xFF, 0u);

    // A comment line between width and height; 0 is white in text bitmaps.
    auto text1 = decodePnm("P1\n3 # the width\n2\n0 1 0\n1 1 0\n", PnmKind::Bitmap);
    ASSERT_EQ(text1.size(), 6u);
    EXPECT_EQ(text1[0] & 0xFF, 255u);
    EXPECT_EQ(text1[1] & 0xFF, 0u);
    EXPECT_EQ(text1[5] & 0xFF, 255u);

    // Binary data starts after the one character that ends the maximum value.
    auto pix = decodePnm(std::string("P6 1 1 255\n") + "\x0A\x14\x1E", PnmKind::Pixmap);
    EXPECT_EQ(pix, (std::vector<uint32_t>{opaque(rgb(10, 20, 30))}));
}

TEST(PnmCodec, TextBitmapsReadOneDigitPerPixel)
{
    // Writers differ in the separators between the samples of P1: none, blanks, line breaks,
    // comments; the pixels are the same. "1" is black, "0" white; a missing sample is black.
    const std::vector<uint32_t> want = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu,
                                        0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"no separators", "P1\n4 2\n01101000"},
        {"one row a line", "P1\n4 2\n0110\n1000\n"},
        {"blanks", "P1 4 2 0 1 1 0 1 0 0 0"},
        {"comment inside the data", "P1\n4 2\n011# a note\n01000"},
        {"carriage returns and tabs", "P1\r\n4 2\r\n0\t110\r\n1000\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px = decodePnm(c.file, PnmKind::Bitmap);
        for (auto& p : px) p |= 0xFF000000u;
        EXPECT_EQ(px, want) << c.name;
    }
    std::vector<uint32_t> cut = decodePnm("P1\n4 2\n0110100", PnmKind::Bitmap);
    EXPECT_EQ(cut.back() & 0xFFFFFF, 0u) << "a missing last sample";
}

TEST(PnmCodec, HeaderRefusals)
{
    decodePnm(" P5 1 1 255 x", PnmKind::Greymap, BadSignature);
    decodePnm("P6 1 1 255 xyz", PnmKind::Greymap, Unsupported);
    decodePnm("P5 1 1 65535 xx", PnmKind::Greymap, Inconsistent);
    decodePnm("P6 1 1 ", PnmKind::Pixmap, Inconsistent);
    decodePnm("P5 0 1 255 ", PnmKind::Greymap, Inconsistent);
    decodePnm("P5 99999999999999999999 99999 255 ", PnmKind::Greymap, Inconsistent);
}

TEST(PnmCodec, WriterHeadersAndWrapping)
{
    std::vector<uint32_t> pic(640 * 480, opaque(rgb(1, 2, 3)));
    Bytes ppm = pnmEncode(pic.data(), 640, 480, PnmKind::Pixmap, true, nullptr);
    std::string head = "P6\n# Created by Picto Mender \n640 480\n255\n";
    ASSERT_GT(ppm.size(), head.size());
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(head.size())), head);
    EXPECT_EQ(ppm.size(), head.size() + 640u * 480u * 3u);

    std::vector<uint32_t> one = {opaque(rgb(30, 60, 91))};
    Bytes pgm = pnmEncode(one.data(), 1, 1, PnmKind::Greymap, true, nullptr);
    EXPECT_EQ(pgm.back(), 60);

    // "255 " is four characters: the line feed comes after the 18th value (72 characters), and the
    // count runs on across rows. 20 white pixels in 2 rows give 60 values.
    std::vector<uint32_t> white(20, opaque(rgb(255, 255, 255)));
    Bytes t = pnmEncode(white.data(), 10, 2, PnmKind::Pixmap, false, nullptr);
    std::string body(t.begin() + long(std::string("P3\n# Created by Picto Mender \n10 2\n255\n").size()), t.end());
    std::string line;
    for (int i = 0; i < 18; ++i) line += "255 ";
    EXPECT_EQ(body, line + "\n" + line + "\n" + line + "\n" + "255 255 255 255 255 255 ");
}

namespace {

Bytes rasHeader(int w, int h, int depth, int type, int mapType, int mapLength)
{
    Bytes b;
    auto put = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    };
    put(0x59A66A95);
    put(uint32_t(w));
    put(uint32_t(h));
    put(uint32_t(depth));
    put(0);
    put(uint32_t(type));
    put(uint32_t(mapType));
    put(uint32_t(mapLength));
    return b;
}

std::vector<uint32_t> decodeRas(const Bytes& file)
{
    RasInfo info;
    EXPECT_EQ(rasReadHeader(file, info), Ok);
    std::vector<uint32_t> px(size_t(info.width) * size_t(info.height), 0);
    EXPECT_EQ(rasDecode(file, info, px.data(), nullptr), Ok);
    return px;
}

} // namespace

TEST(RasCodec, ByteEncodingRunsAcrossRows)
{
    // 8-bit grey ramp, 3 x 2 (rows of 4 bytes): 80 00 is one 0x80, 80 04 11 five bytes 0x11 that
    // run into the second row, then 05 and two more bytes.
    Bytes file = rasHeader(3, 2, 8, 2, 0, 0) + bytes({0x80, 0x00, 0x80, 0x04, 0x11, 0x05, 0x06, 0x07});
    auto px = decodeRas(file);
    EXPECT_EQ(px[0] & 0xFF, 0x80u);
    EXPECT_EQ(px[1] & 0xFF, 0x11u);
    EXPECT_EQ(px[2] & 0xFF, 0x11u);
    // Row 0 took 80 11 11 11 (pad); row 1 takes 11 11 05 06.
    EXPECT_EQ(px[3] & 0xFF, 0x11u);
    EXPECT_EQ(px[5] & 0xFF, 0x05u);
}

TEST(RasCodec, ColourMapPlanesAndBits)
{
    // A 48-byte colour map has 16 entries: red at bytes 0-15, green 16-31, blue 32-47.
    Bytes map(48, 0);
    map[3] = 100;
    map[16 + 3] = 110;
    map[32 + 3] = 120;
    Bytes file = rasHeader(1, 1, 8, 1, 1, 48) + map + bytes({3, 0});
    EXPECT_EQ(decodeRas(file)[0] & 0xFFFFFF, rgb(100, 110, 120));

    // A 1-bit image 20 pixels wide has rows of 4 bytes; a set bit is black.
    Bytes bits = rasHeader(20, 2, 1, 1, 0, 0) + bytes({0x80, 0, 0, 0, 0x7F, 0xFF, 0xF0, 0});
    auto px = decodeRas(bits);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[1] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[20] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[21] & 0xFFFFFF, 0u);

    // 24 bits: type 3 stores red first, the others blue first.
    EXPECT_EQ(decodeRas(rasHeader(1, 1, 24, 3, 0, 0) + bytes({1, 2, 3, 0}))[0] & 0xFFFFFF, rgb(1, 2, 3));
    EXPECT_EQ(decodeRas(rasHeader(1, 1, 24, 1, 0, 0) + bytes({1, 2, 3, 0}))[0] & 0xFFFFFF, rgb(3, 2, 1));
}

TEST(RasCodec, HeaderRefusalsAndWriter)
{
    RasInfo info;
    EXPECT_EQ(rasReadHeader(Bytes{}, info), ReadFailed);
    EXPECT_EQ(rasReadHeader(bytes({0x59, 0xA6, 0x6A, 0x95, 0}), info), Inconsistent);
    Bytes bad = rasHeader(1, 1, 24, 1, 0, 0);
    bad[0] = 0;
    EXPECT_EQ(rasReadHeader(bad, info), BadSignature);
    EXPECT_EQ(rasReadHeader(rasHeader(1, 1, 32, 1, 0, 0), info), Unsupported);
    EXPECT_EQ(rasReadHeader(rasHeader(1, 1, 4, 1, 0, 0), info), Unsupported);
    EXPECT_EQ(rasReadHeader(rasHeader(1, 1, 7, 1, 0, 0), info), Inconsistent);

    // A 24-bit image 3 pixels wide has rows of 10 bytes; the length field is 10 x height.
    std::vector<uint32_t> pic = {opaque(rgb(1, 2, 3)), opaque(rgb(4, 5, 6)), opaque(rgb(7, 8, 9)),
                                 opaque(rgb(10, 11, 12)), opaque(rgb(13, 14, 15)), opaque(rgb(16, 17, 18))};
    Bytes file = rasEncode(pic.data(), 3, 2, nullptr);
    EXPECT_EQ(file.size(), 32u + 20u);
    EXPECT_EQ(file[19], 20);
    EXPECT_EQ(file[23], 1);
    EXPECT_EQ(decodeRas(file), pic);
}

namespace {

Bytes chunk(const char* id, const Bytes& data)
{
    Bytes b = text(std::string(id, 4));
    uint32_t n = uint32_t(data.size());
    b = b + bytes({int(n >> 24), int((n >> 16) & 255), int((n >> 8) & 255), int(n & 255)}) + data;
    if (n & 1) b.push_back(0);
    return b;
}

Bytes bmhd(int w, int h, int planes, int compression, size_t size = 20)
{
    Bytes d(size, 0);
    d[0] = uint8_t(w >> 8);
    d[1] = uint8_t(w);
    d[2] = uint8_t(h >> 8);
    d[3] = uint8_t(h);
    d[8] = uint8_t(planes);
    d[10] = uint8_t(compression);
    return chunk("BMHD", d);
}

Bytes form(const char* type, const Bytes& chunks) { return text("FORM") + bytes({0, 0, 0, 0}) + text(type) + chunks; }

} // namespace

TEST(IffCodec, ByteRun1)
{
    struct Row {
        Bytes in;
        Bytes expected;
    } rows[] = {
        {bytes({0xFD, 0x07}), bytes({7, 7, 7, 7})},
        {bytes({0x02, 0x0A, 0x0B, 0x0C, 0x80, 0xFF, 0x01}), bytes({0x0A, 0x0B, 0x0C, 1, 1})},
    };
    for (const auto& row : rows) {
        ByteReader in(row.in);
        Bytes out(row.expected.size());
        EXPECT_EQ(unpackBitsRow(in, out.data(), out.size()), out.size());
        EXPECT_EQ(out, row.expected);
    }
    // Data that ends inside a row stops the row.
    Bytes cut = bytes({0x05, 1, 2});
    ByteReader in(cut);
    Bytes out(6);
    EXPECT_EQ(unpackBitsRow(in, out.data(), 6), 2u);
}

TEST(IffCodec, ChunksArePaddedAndSkipped)
{
    // A header chunk of 21 bytes, an odd-sized unknown chunk, a colour map of 2 entries and a
    // planar body of 2 planes, 3 pixels wide (lines of 2 bytes), ByteRun1-compressed.
    Bytes cmap = chunk("CMAP", bytes({0, 0, 0, 10, 20, 30, 40, 50, 60}));
    Bytes body = chunk("BODY", bytes({0x03, 0xA0, 0x00, 0x60, 0x00}));
    Bytes file = form("ILBM", bmhd(3, 1, 2, 1, 21) + chunk("CRNG", bytes({1, 2, 3})) + cmap + chunk("DPPS", bytes({9})) + body);
    IffInfo info;
    ASSERT_EQ(iffReadHeader(file, info), Ok);
    EXPECT_EQ(info.pixelFormat, 102);
    std::vector<uint32_t> px(3);
    ASSERT_EQ(iffDecode(file, info, px.data(), nullptr), Ok);
    // Pixel 0: plane 0 bit 1, plane 1 bit 0 -> index 1; pixel 1: plane 1 -> 2; pixel 2: both -> 3.
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(10, 20, 30));
    EXPECT_EQ(px[1] & 0xFFFFFF, rgb(40, 50, 60));
    EXPECT_EQ(px[2] & 0xFFFFFF, 0u); // past the short colour map
}

TEST(IffCodec, ChunkyAndTrueColourRows)
{
    // "PBM " 5 pixels wide: rows of 6 bytes. 24-plane "PBM ": blue, green, red per pixel.
    Bytes map(768, 0);
    map[3 * 4] = 7;
    Bytes file = form("PBM ", bmhd(5, 2, 8, 0) + chunk("CMAP", map) + chunk("BODY", bytes({0, 0, 0, 0, 0, 9, 4, 4, 4, 4, 4, 9})));
    IffInfo info;
    ASSERT_EQ(iffReadHeader(file, info), Ok);
    std::vector<uint32_t> px(10);
    ASSERT_EQ(iffDecode(file, info, px.data(), nullptr), Ok);
    EXPECT_EQ(px[5] & 0xFFFFFF, rgb(7, 0, 0));

    Bytes tc = form("PBM ", bmhd(1, 1, 24, 0) + chunk("BODY", bytes({1, 2, 3, 0})));
    ASSERT_EQ(iffReadHeader(tc, info), Ok);
    EXPECT_EQ(info.pixelFormat, 24);
    ASSERT_EQ(iffDecode(tc, info, px.data(), nullptr), Ok);
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(3, 2, 1));

    // 24-plane ILBM: planes 0-7 red, 8-15 green, 16-23 blue. One pixel: red 0x80 is plane 7 set.
    Bytes planes(48, 0);
    planes[7 * 2] = 0x80;
    planes[15 * 2] = 0x80;
    planes[16 * 2] = 0x80;
    Bytes il = form("ILBM", bmhd(1, 1, 24, 0) + chunk("BODY", planes));
    ASSERT_EQ(iffReadHeader(il, info), Ok);
    ASSERT_EQ(iffDecode(il, info, px.data(), nullptr), Ok);
    EXPECT_EQ(px[0] & 0xFFFFFF, rgb(0x80, 0x80, 0x01));
}

TEST(IffCodec, AFileWithoutBodyIsNoPicture)
{
    // The chunks end (or the file is cut inside one) before any "BODY": nothing can be decoded, so
    // neither the picture nor its preview may come back as a success.
    Bytes cmap = chunk("CMAP", bytes({10, 20, 30, 40, 50, 60}));
    Bytes whole = form("ILBM", bmhd(2, 2, 1, 0) + cmap + chunk("BODY", bytes({0x80, 0, 0x40, 0})));
    struct Row {
        const char* what;
        Bytes file;
        Result expected;
    } rows[] = {
        {"with a body", whole, Ok},
        {"no body", form("ILBM", bmhd(2, 2, 1, 0) + cmap + chunk("DPPS", bytes({1, 2}))), Inconsistent},
        {"cut right after the header", Bytes(whole.begin(), whole.begin() + 40), Inconsistent},
        {"cut inside the body's id", Bytes(whole.begin(), whole.end() - 10), Inconsistent},
    };
    for (const auto& row : rows) {
        IffInfo info;
        ASSERT_EQ(iffReadHeader(row.file, info), Ok) << row.what;
        std::vector<uint32_t> px(4, 0x12345678u);
        EXPECT_EQ(iffDecode(row.file, info, px.data(), nullptr), row.expected) << row.what;
        if (row.expected == Ok) {
            // Row 0: pixel 0 index 1, pixel 1 index 0; row 1: pixel 0 index 0, pixel 1 index 1.
            EXPECT_EQ(px[0] & 0xFFFFFF, rgb(40, 50, 60)) << row.what;
            EXPECT_EQ(px[1] & 0xFFFFFF, rgb(10, 20, 30)) << row.what;
            EXPECT_EQ(px[3] & 0xFFFFFF, rgb(40, 50, 60)) << row.what;
        }
        std::vector<uint32_t> preview(4, 0);
        PreviewTarget t{2, 2, preview.data(), 0, 0};
        EXPECT_EQ(iffPreview(row.file, info, t), row.expected) << row.what;
    }
}

TEST(IffCodec, HeaderRefusals)
{
    struct Row {
        const char* what;
        Bytes file;
        Result expected;
    } rows[] = {
        {"no FORM", text("LIST"), BadSignature},
        {"another form", form("8SVX", bmhd(1, 1, 8, 0)), Unsupported},
        {"header not first", form("ILBM", chunk("CMAP", bytes({1, 2, 3})) + bmhd(1, 1, 8, 0)), Inconsistent},
        {"header of 18 bytes", form("ILBM", bmhd(1, 1, 8, 0, 18)), Inconsistent},
        {"12 planes", form("ILBM", bmhd(1, 1, 12, 0)), Inconsistent},
        {"compression 2", form("ILBM", bmhd(1, 1, 8, 2)), Unsupported},
    };
    for (const auto& row : rows) {
        IffInfo info;
        EXPECT_EQ(iffReadHeader(row.file, info), row.expected) << row.what;
    }
}

TEST(PreviewSampling, BoxSizes)
{
    struct Row {
        int w, h, box, tw, th;
    } rows[] = {{4000, 1000, 100, 100, 25}, {10, 10, 100, 10, 10}, {1, 5000, 100, 1, 100}};
    for (const auto& row : rows) {
        int tw, th;
        previewSize(row.w, row.h, row.box, row.box, tw, th);
        EXPECT_EQ(tw, row.tw);
        EXPECT_EQ(th, row.th);
    }
}
