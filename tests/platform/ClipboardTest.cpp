// The clipboard: private formats by MIME type, bitmaps as checked packed DIBs.
#include "platform/win32/Ole.h"
#include "platform/win32/PackedDib.h"
#include "platform/win32/QtApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "tests/support/GlobalBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using pmtest::blockOf;
using pmtest::bytesOf;

void put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// A packed 32-bit DIB: header, then rows bottom first (positive height).
std::string dib(int w, int h, const std::uint32_t* pixelsBottomFirst, std::size_t pixelCount)
{
    std::string s;
    put32(s, 40);
    put32(s, std::uint32_t(w));
    put32(s, std::uint32_t(h));
    s += '\1';
    s += '\0';
    s += ' ';
    s += '\0';   // 1 plane, 32 bits
    put32(s, 0);
    put32(s, std::uint32_t(w * h * 4));
    for (int i = 0; i < 4; ++i)
        put32(s, 0);
    for (std::size_t i = 0; i < pixelCount; ++i)
        put32(s, pixelsBottomFirst[i]);
    return s;
}

} // namespace

TEST(Clipboard, PrivateFormatAndBitmapRoundTrip)
{
    const unsigned layer = RegisterClipboardFormatA("PictoMender Layer 1.0");
    ASSERT_NE(layer, 0u);
    EXPECT_EQ(clipboardFormatMimeType(layer), "application/x-pictomender-layer-1.0");
    EXPECT_EQ(RegisterClipboardFormatA("PictoMender Layer 1.0"), layer);

    const std::string layerBytes("PM\0layer\xff", 9);
    // 2 x 2: bottom row blue, white; top row red (alpha 128), green.
    const std::uint32_t px[4] = {0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFF00FF00};
    const std::string bitmap = dib(2, 2, px, 4);
    HGLOBAL blocks[2] = {blockOf(layerBytes), blockOf(bitmap)};
    const CLIPFORMAT formats[2] = {CLIPFORMAT(layer), CF_DIB};
    ASSERT_TRUE(setClipboardBlocks(formats, blocks, 2));
    GlobalFree(blocks[0]);
    GlobalFree(blocks[1]);

    EXPECT_TRUE(isClipboardFormatAvailable(CLIPFORMAT(layer)));
    EXPECT_TRUE(isClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(isClipboardFormatAvailable(CF_TEXT));
    HGLOBAL back = getClipboardBlock(CLIPFORMAT(layer));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytesOf(back), layerBytes);
    GlobalFree(back);
    back = getClipboardBlock(CF_DIB);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytesOf(back), bitmap);
    GlobalFree(back);

    // Other programs see an image with the top row first.
    QImage img = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    ASSERT_EQ(img.size(), QSize(2, 2));
    EXPECT_EQ(img.pixel(0, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(qRed(img.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 128);
}

TEST(Clipboard, BitmapsAreCheckedAgainstTheirRealSize)
{
    const std::uint32_t px[4] = {};
    std::string shortDib = dib(100, 100, px, 4);   // claims 100 x 100, holds 4 pixels
    HGLOBAL b = blockOf(shortDib);
    const CLIPFORMAT f = CF_DIB;
    EXPECT_FALSE(setClipboardBlocks(&f, &b, 1));
    GlobalFree(b);

    // A foreign image/bmp whose header promises more rows than it carries is not read; the
    // clipboard's image is used instead when there is one.
    auto* mime = new QMimeData;
    std::string file = "BM" + std::string(12, '\0') + shortDib;
    mime->setData("image/bmp", QByteArray(file.data(), qsizetype(file.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(getClipboardBlock(CF_DIB), nullptr);

    auto* withImage = new QMimeData;
    withImage->setData("image/bmp", QByteArray(file.data(), qsizetype(file.size())));
    QImage img(3, 1, QImage::Format_ARGB32);
    img.fill(qRgba(1, 2, 3, 255));
    withImage->setImageData(img);
    QGuiApplication::clipboard()->setMimeData(withImage);
    HGLOBAL back = getClipboardBlock(CF_DIB);
    ASSERT_NE(back, nullptr);
    const std::string d = bytesOf(back);
    ASSERT_EQ(d.size(), 40u + 12u);
    EXPECT_EQ(std::uint8_t(d[40]), 3) << "blue byte first";
    EXPECT_EQ(std::uint8_t(d[42]), 1);
    GlobalFree(back);
}

// 24-bit rows of every width from one pixel to past several groups of four, bottom row first: each
// pixel opaque with its own three bytes, however the row splits into groups and a rest.
TEST(PackedDib, TwentyFourBitRowsOfEveryWidthKeepEachPixel)
{
    for (int width = 1; width <= 13; ++width) {
        SCOPED_TRACE(width);
        const int height = 3;
        const int rowBytes = (width * 3 + 3) / 4 * 4;
        std::string d;
        put32(d, 40);
        put32(d, std::uint32_t(width));
        put32(d, std::uint32_t(height));
        d += std::string("\1\0\x18\0", 4);
        for (int i = 0; i < 6; ++i)
            put32(d, 0);
        // Bottom row first in the file; byte k of the pixel bytes is k * 7 + 1 (mod 256), the
        // padding 0xEE, which no pixel may take.
        int k = 0;
        for (int r = 0; r < height; ++r)
            for (int b = 0; b < rowBytes; ++b)
                d += b < width * 3 ? char((k++ * 7 + 1) & 0xFF) : char(0xEE);
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        ASSERT_TRUE(readPackedDib(d.data(), d.size(), w, h, px));
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int first = ((height - 1 - y) * width + x) * 3;
                const auto byte = [&](int i) { return std::uint32_t(((first + i) * 7 + 1) & 0xFF); };
                EXPECT_EQ(px[std::size_t(y) * width + x], 0xFF000000u | byte(2) << 16 | byte(1) << 8 | byte(0))
                    << "pixel " << x << "," << y;
            }
    }
}

TEST(PackedDib, RowsPaddingAndOrder)
{
    // 24-bit, 2 x 2, top row first (negative height): rows of 6 bytes padded to 8.
    std::string d;
    put32(d, 40);
    put32(d, 2);
    put32(d, std::uint32_t(-2));
    d += std::string("\1\0\x18\0", 4);
    for (int i = 0; i < 6; ++i)
        put32(d, 0);
    d += std::string("\x01\x02\x03\x04\x05\x06\0\0", 8);   // top row: (3,2,1), (6,5,4) as R,G,B
    d += std::string("\x07\x08\x09\x0a\x0b\x0c\0\0", 8);
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(readPackedDib(d.data(), d.size(), w, h, px));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}));
    // One byte short of the last row's padding: refused, nothing read.
    std::vector<std::uint32_t> none;
    EXPECT_FALSE(readPackedDib(d.data(), d.size() - 1, w, h, none));
    EXPECT_TRUE(none.empty());
    // What is written reads back the same.
    const std::string again = writePackedDib(2, 2, px.data());
    std::vector<std::uint32_t> back;
    ASSERT_TRUE(readPackedDib(again.data(), again.size(), w, h, back));
    EXPECT_EQ(back, px);
}

TEST(PackedDib, IndexedBitmapsReadTheirPaletteColours)
{
    // 5 x 2, bottom row first; every palette entry is a colour of its own.
    struct Case {
        std::uint16_t bits;
        std::uint32_t colours;        // biClrUsed, 0 for all 2^bits
        std::string rows;             // bottom row, then top row, each padded to 4 bytes
        std::vector<std::uint8_t> indexes;   // top row, then bottom row
    };
    const Case cases[] = {
        {1, 0, std::string("\xA8\0\0\0\x50\0\0\0", 8), {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {4, 16, std::string("\x01\x23\x40\0\xFE\xDC\xB0\0", 8), {15, 14, 13, 12, 11, 0, 1, 2, 3, 4}},
        {8, 3, std::string("\x02\x01\x00\x02\x01\0\0\0\x00\x00\x01\x01\x02\0\0\0", 16), {0, 0, 1, 1, 2, 2, 1, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        const std::uint32_t entries = c.colours ? c.colours : 1u << c.bits;
        std::string d;
        put32(d, 40);
        put32(d, 5);
        put32(d, 2);
        d += std::string("\1\0", 2);
        d += char(c.bits);
        d += '\0';
        for (int i = 0; i < 4; ++i)
            put32(d, 0);
        put32(d, c.colours);
        put32(d, 0);
        for (std::uint32_t i = 0; i < entries; ++i)
            put32(d, 0x00080000u * (i + 1) + 0x0300u * i + 7u);
        d += c.rows;
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        ASSERT_TRUE(readPackedDib(d.data(), d.size(), w, h, px)) << c.bits;
        ASSERT_EQ(px.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_EQ(px[i], 0xFF000000u | (0x00080000u * (c.indexes[i] + 1u) + 0x0300u * c.indexes[i] + 7u))
                << c.bits << " bits, pixel " << i;
        // Rows cut short are refused.
        std::vector<std::uint32_t> none;
        EXPECT_FALSE(readPackedDib(d.data(), d.size() - 1, w, h, none)) << c.bits;
    }
}

TEST(PackedDib, RowsFollowAnOptionalColourTable)
{
    // 32-bit, 1 x 1, with two colour-table entries (biClrUsed 2) before its one pixel.
    std::string d;
    put32(d, 40);
    put32(d, 1);
    put32(d, 1);
    d += std::string("\1\0\x20\0", 4);
    for (int i = 0; i < 4; ++i)
        put32(d, 0);
    put32(d, 2);   // biClrUsed
    put32(d, 0);
    put32(d, 0x00111111);
    put32(d, 0x00222222);
    put32(d, 0x80445566);
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(readPackedDib(d.data(), d.size(), w, h, px));
    EXPECT_EQ(px, (std::vector<std::uint32_t>{0x80445566})) << "the pixel, not the table";
    // The table counts in the size check: without the pixel nothing is read.
    std::vector<std::uint32_t> none;
    EXPECT_FALSE(readPackedDib(d.data(), d.size() - 4, w, h, none));
    EXPECT_TRUE(none.empty());

    // Offered as a BMP file, the file header points past the table to the pixel.
    HGLOBAL b = blockOf(d);
    const CLIPFORMAT f = CF_DIB;
    ASSERT_TRUE(setClipboardBlocks(&f, &b, 1));
    GlobalFree(b);
    const QByteArray file = QGuiApplication::clipboard()->mimeData()->data("image/bmp");
    ASSERT_EQ(file.size(), qsizetype(14 + d.size()));
    const auto* u = reinterpret_cast<const unsigned char*>(file.constData());
    EXPECT_EQ(std::uint32_t(u[10] | u[11] << 8 | u[12] << 16 | u[13] << 24), 14u + 40u + 8u);
}

TEST(Clipboard, ForeignBmpRowsAreReadFromWhereTheFileHeaderPuts)
{
    ASSERT_TRUE(ensureQtApplication());
    // A BMP file with 6 unused bytes between its header and its one pixel.
    const std::uint32_t pixel = 0xFF0A0B0C;
    const std::string d = dib(1, 1, &pixel, 1);
    std::string file = "BM";
    put32(file, std::uint32_t(14 + d.size() + 6));
    put32(file, 0);
    put32(file, 14 + 40 + 6);
    file += d.substr(0, 40) + std::string(6, '\x7F') + d.substr(40);
    auto* mime = new QMimeData;
    mime->setData("image/bmp", QByteArray(file.data(), qsizetype(file.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    HGLOBAL back = getClipboardBlock(CF_DIB);
    ASSERT_NE(back, nullptr);
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    const std::string bytes = bytesOf(back);
    GlobalFree(back);
    ASSERT_TRUE(readPackedDib(bytes.data(), bytes.size(), w, h, px));
    EXPECT_EQ(px, (std::vector<std::uint32_t>{pixel}));
}

TEST(Clipboard, UriListsGiveTheirLocalPathsOnly)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {"two lines, escapes undone", "file:///tmp/a%20b.jpg\r\nfile://localhost/home/x/%C3%A9.png\r\n",
         {"/tmp/a b.jpg", "/home/x/\xC3\xA9.png"}},
        {"comments, other hosts and schemes", "# comment\nfile://host/x\nhttp://a/b\nfile:///ok\n", {"/ok"}},
        {"broken and cut escapes", "file:///a%zz\nfile:///b%4\nfile:///c%\nfile:///d%41\n", {"/dA"}},
        {"an escaped NUL", "file:///a%00b\nfile:///c\n", {"/c"}},
        {"a raw NUL inside a line", "file:///a\0b\nfile:///c\n"s, {"/c"}},
        {"no trailing line break", "file:///last", {"/last"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathsOfUriList(c.list), c.paths) << c.what;
    // What the clipboard writer makes reads back as the same path, whatever bytes it holds.
    for (const std::string& path : {"/tmp/a b%c\r\n#.jpg"s, "/\x01\xFF/x"s, "/"s})
        EXPECT_EQ(pathsOfUriList(fileUri(path)), std::vector<std::string>{path});
}
