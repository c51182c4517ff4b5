// The painting effect's gray maps: BMP files of every depth read as gray values or palette
// indices, refused headers leave an empty map, and crafted files stay inside the map.
#include "effects/painting/CharMap.h"
#include "tests/effects/PaintingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Appends the low two bytes of v, least significant first, so put16(s, 1) adds the bytes 1 and 0
// as a little-endian BMP field needs.
void put16(std::string& s, uint32_t v)
{
    s += char(v & 255);
    s += char((v >> 8) & 255);
}

// Appends all four bytes of v least significant first; put32(s, 0x12345678) adds 0x78, 0x56, 0x34,
// 0x12.
void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 255);
}

struct BmpSpec {
    int32_t width = 1;
    int32_t height = 1;
    int bits = 24;
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    int paletteEntries = 0;
    // Palette entry i is (i * 7, i * 3, 255 - i): not a gray ramp.
    std::string pixels;
};

// Lays the file out in order: 14-byte file header, info header padded to headerSize, four bytes
// per palette entry, then pixels exactly as given, so any row padding or RLE stream must already
// be in pixels.
std::string bmp(const BmpSpec& b)
{
    std::string out = "BM";
    // Offset of the pixel bytes from the file start; with the 40-byte header and 256 entries it is
    // 14 + 40 + 256 * 4 = 1078.
    const uint32_t offset = 14 + b.headerSize + uint32_t(b.paletteEntries) * 4;
    put32(out, offset + uint32_t(b.pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, b.headerSize);
    put32(out, uint32_t(b.width));
    // A negative height keeps its two's-complement bits, so -1 is written as 0xFFFFFFFF, the form
    // the top-down case relies on.
    put32(out, uint32_t(b.height));
    put16(out, 1);
    put16(out, uint32_t(b.bits));
    put32(out, b.compression);
    put32(out, uint32_t(b.pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    out.append(b.headerSize - 40, '\0');
    for (int i = 0; i < b.paletteEntries; ++i) {
        out += char(i * 7);
        out += char(i * 3);
        out += char(255 - i);
        out += char(0);
    }
    return out + b.pixels;
}

// Copies width times height values, top row first as the tables expect; a refused file matches its
// empty expectation only if the map then reports a zero size, and the size_t casts keep the
// product out of int arithmetic.
std::vector<uint8_t> valuesOf(const std::string& file)
{
    CharMap map;
    map.loadBmpBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    return std::vector<uint8_t>(map.bytes(), map.bytes() + size_t(map.width()) * size_t(map.height()));
}

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int v : list)
        s += char(v);
    return s;
}

struct MapCase {
    const char* what;
    BmpSpec spec;
    // Top row first; empty for a refused file.
    std::vector<uint8_t> expected;
};

class GrayMapCases : public ::testing::TestWithParam<MapCase> {};

// Worked values: 24 bits gives (10 + 20 + 31) / 3 = 20 with the fraction dropped, the last 0
// padding the row to four bytes; 16 bits reads 0x7FFF as 31 per channel, scaled by 8 to 248, and
// 0x001F as blue 248 alone, so (248 + 0 + 0) / 3 = 82; 0xA0 is the bits 1 0 1; in RLE8, 3 5 writes
// three 5s on the bottom row, 0 0 ends that line, 0 3 copies 1 2 3 plus a pad byte and 0 1 ends
// the bitmap; the delta 0 2 1 1 moves one right and one up before 1 9.
const MapCase kMapCases[] = {
    {"24 bits: the mean of the three bytes", {1, 1, 24, 0, 40, 0, bytes({10, 20, 31, 0})}, {20}},
    {"32 bits: the mean of the first three bytes", {2, 1, 32, 0, 40, 0, bytes({3, 6, 9, 200, 255, 255, 255, 0})},
     {6, 255}},
    {"16 bits: 5-5-5", {2, 1, 16, 0, 40, 0, bytes({0xFF, 0x7F, 0x1F, 0x00})}, {248, 82}},
    {"1 bit: the indices 0 and 1", {3, 1, 1, 0, 40, 2, bytes({0xA0, 0, 0, 0})}, {1, 0, 1}},
    {"4 bits: the indices", {3, 1, 4, 0, 40, 16, bytes({0x1F, 0x70, 0, 0})}, {1, 15, 7}},
    {"8 bits, a coloured palette: the indices", {2, 1, 8, 0, 40, 256, bytes({200, 3, 0, 0})}, {200, 3}},
    {"rows bottom-up", {1, 2, 8, 0, 40, 256, bytes({10, 0, 0, 0, 20, 0, 0, 0})}, {20, 10}},
    {"a short file keeps the rest 0", {2, 2, 24, 0, 40, 0, bytes({30, 30, 30})}, {0, 0, 30, 0}},
    {"RLE8 runs, absolute run, end of line",
     {4, 2, 8, 1, 40, 256, bytes({3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1})}, {1, 2, 3, 0, 5, 5, 5, 0}},
    {"RLE4 nibbles alternate", {4, 1, 4, 2, 40, 16, bytes({4, 0x12, 0, 1})}, {1, 2, 1, 2}},
    {"RLE delta moves right and up", {3, 2, 8, 1, 40, 256, bytes({0, 2, 1, 1, 1, 9, 0, 1})}, {0, 9, 0, 0, 0, 0}},
    {"RLE absolute run past the row end is cut at the row",
     {2, 1, 8, 1, 40, 256, bytes({0, 6, 1, 2, 3, 4, 5, 6, 0, 1})}, {1, 2}},
    {"RLE run past the last row ends", {1, 1, 8, 1, 40, 256, bytes({0, 0, 0, 0, 1, 7, 0, 2, 0, 9, 1, 8})}, {0}},
    {"a 108-byte header is refused", {1, 1, 24, 0, 108, 0, bytes({10, 20, 30, 0})}, {}},
    {"257 palette entries are refused", {1, 1, 8, 0, 40, 257, bytes({1, 0, 0, 0})}, {}},
    {"a top-down file is refused", {1, -1, 24, 0, 40, 0, bytes({10, 20, 30, 0})}, {}},
    {"a width of 0 is refused", {0, 1, 24, 0, 40, 0, bytes({10, 20, 30, 0})}, {}},
    {"2^31 pixels are refused", {65536, 32768, 8, 0, 40, 256, bytes({1, 2, 3, 4})}, {}},
    {"more than 8192 a side is refused", {8193, 1, 8, 0, 40, 256, bytes({1, 2, 3, 4})}, {}},
    {"another depth keeps its size, all 0", {2, 1, 2, 0, 40, 4, bytes({0xFF, 0, 0, 0})}, {0, 0}},
};

} // namespace

TEST_P(GrayMapCases, ReadsAsExpected)
{
    const MapCase& c = GetParam();
    EXPECT_EQ(valuesOf(bmp(c.spec)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(PaintingGrayMap, GrayMapCases, ::testing::ValuesIn(kMapCases), painttest::CaseName());

TEST(PaintingGrayMap, CraftedRunLengthFilesStayInsideTheMap)
{
    // Every count, escape and delta over a tiny map, as a fuzzer would: AddressSanitizer watches.
    for (int bits : {1, 4, 8}) {
        for (int first = 0; first < 256; first += 3) {
            // Depth 4 uses compression 2 and depths 1 and 8 use 1, each with a full palette of 2,
            // 16 or 256 entries; first steps by 3 from 0 to 255, so the leading escape 0 first is
            // end of line at 0 and otherwise an absolute run of first bytes, most longer than the
            // 17 bytes supplied, followed by a delta and a second escape built from first.
            BmpSpec spec{3, 2, bits, uint32_t(bits == 4 ? 2 : 1), 40, 1 << bits,
                         bytes({0, first, 255, 255, 0, 2, 200, 0, first, 7, 0, 0, 0, 255, 1, 2, 3})};
            const std::vector<uint8_t> v = valuesOf(bmp(spec));
            // The header asks for a 3 by 2 map, so six values come back whatever the stream does
            // to the pixels.
            EXPECT_EQ(v.size(), 6u);
        }
    }
}

TEST(PaintingGrayMap, NamesResolveInTheirFolderAndPathsStand)
{
    const GFileName fx("/opt/pm/fx/");
    EXPECT_EQ(std::string(CharMap::resolve("t_brush2.bmp", CharMap::Brush, fx).c_str()),
              "/opt/pm/fx/pnv_brushes/t_brush2.bmp");
    EXPECT_EQ(std::string(CharMap::resolve("canvas.bmp", CharMap::Paper, fx).c_str()), "/opt/pm/fx/pnv_paper/canvas.bmp");
    EXPECT_EQ(std::string(CharMap::resolve("/x/b.bmp", CharMap::Brush, fx).c_str()), "/x/b.bmp");
    CharMap missing("no-such-brush.bmp", CharMap::Brush, fx);
    EXPECT_TRUE(missing.empty());
}

TEST(PaintingGrayMap, ShippedBrushesAndPapersLoad)
{
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* folder : {"fx/pnv_brushes", "fx/pnv_paper"}) {
        // The folders are relative to the working directory, so the test must run where fx exists;
        // directory_iterator throws on a missing folder, which fails the test.
        for (const auto& entry : fs::directory_iterator(folder)) {
            CharMap map;
            map.loadBmp(entry.path().string().c_str());
            EXPECT_FALSE(map.empty()) << entry.path();
            ++files;
        }
    }
    EXPECT_TRUE(fs::exists("fx/pnv_brushes/t_brush2.bmp"));
    EXPECT_TRUE(fs::exists("fx/pnv_paper/canvas.bmp"));
    EXPECT_GT(files, 2);
}
