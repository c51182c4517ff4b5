// Canvases, bitmaps and the device-context calls: pixel blits, fills, text.
#include "platform/vcl/Graphics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Builds the header for a block stored top row first. A negative biHeight marks a top-down bitmap,
// so the first w values in memory become the target's top row.
BITMAPINFO topDown(int w, int h)
{
    BITMAPINFO info;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    return info;
}

// Reads pixel (x, y) of a 32-bit bitmap and masks off the top byte. A stored 0xFF000005 then
// compares as 5, so the checks ignore the alpha a blit writes.
std::uint32_t at(TBitmap& bmp, int x, int y)
{
    return static_cast<const std::uint32_t*>(bmp.ScanLine(y))[x] & 0xFFFFFF;
}

// Returns a new 32-bit bitmap filled black, so any pixel no call touches reads 0. The caller owns
// it, and each test holds it in a unique_ptr.
TBitmap* newBitmap(int w, int h)
{
    auto* b = new TBitmap;
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    b->Canvas()->Brush->Color = clBlack;
    b->Canvas()->FillRect(TRect(0, 0, w, h));
    return b;
}

} // namespace

TEST(Graphics, StretchDIBitsCopiesAndStretchesTopDownRows)
{
    // 3 x 2 block: first row of memory 1, 2, 3; second 4, 5, 6 (blue byte only).
    const std::uint32_t block[6] = {1, 2, 3, 4, 5, 6};
    BITMAPINFO info = topDown(3, 2);
    std::unique_ptr<TBitmap> bmp(newBitmap(8, 6));
    HDC dc = bmp->Canvas()->Handle();

    // The call returns the rows copied, here both source rows. Placed at (1, 1), source (0, 0) = 1
    // lands at (1, 1), source (2, 0) = 3 at (3, 1) and source (1, 1) = 5 at (2, 2). Target (0, 0)
    // lies outside the block and stays black.
    ASSERT_EQ(StretchDIBits(dc, 1, 1, 3, 2, 0, 0, 3, 2, block, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(at(*bmp, 1, 1), 1u) << "first memory row on top";
    EXPECT_EQ(at(*bmp, 3, 1), 3u);
    EXPECT_EQ(at(*bmp, 2, 2), 5u);
    EXPECT_EQ(at(*bmp, 0, 0), 0u);

    // Twice the size doubles every pixel.
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 6, 4, 0, 0, 3, 2, block, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    // A 3 x 2 source drawn into 6 x 4 turns each source pixel into a 2 x 2 square: target (4, 3)
    // is source (2, 1), which holds 6.
    const std::uint32_t expect[4][6] = {{1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(at(*bmp, x, y), expect[y][x]) << x << "," << y;

    // A part of the block, placed so that it hangs over the target's edge, is clipped there.
    ASSERT_EQ(StretchDIBits(dc, 7, 5, 2, 1, 1, 1, 2, 1, block, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(at(*bmp, 7, 5), 5u);
}

// Skin strips are one column or one row of a bitmap stretched along itself: every target row is
// that column's pixel filled across, or the row again.
TEST(Graphics, StretchDIBitsStretchesOneLineAlongItself)
{
    const std::uint32_t block[6] = {1, 2, 3, 4, 5, 6};
    BITMAPINFO info = topDown(3, 2);
    std::unique_ptr<TBitmap> bmp(newBitmap(8, 6));
    HDC dc = bmp->Canvas()->Handle();

    // The middle column, five wide from x 5: clipped at the right edge.
    ASSERT_EQ(StretchDIBits(dc, 5, 0, 5, 2, 1, 0, 1, 2, block, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    // The second row, three rows down from y 3.
    ASSERT_EQ(StretchDIBits(dc, 1, 3, 3, 3, 0, 1, 3, 1, block, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    // Source column x 1 holds 2 and 5 and is stretched from x 5 but cut at x 7. Source row 1,
    // holding 4 5 6, is repeated in rows 3 to 5 from x 1, and row 2 stays black. The second call
    // returns 1 because it reads one source row, though it fills three.
    const std::uint32_t expect[6][8] = {{0, 0, 0, 0, 0, 2, 2, 2}, {0, 0, 0, 0, 0, 5, 5, 5}, {0, 0, 0, 0, 0, 0, 0, 0},
                                        {0, 4, 5, 6, 0, 0, 0, 0}, {0, 4, 5, 6, 0, 0, 0, 0}, {0, 4, 5, 6, 0, 0, 0, 0}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(*bmp, x, y), expect[y][x]) << x << "," << y;
    // The block holds no top byte, yet the pixel's top byte reads 0xFF, so the copied pixels are
    // written fully opaque.
    EXPECT_EQ(static_cast<const std::uint32_t*>(bmp->ScanLine(0))[5] >> 24, 0xFFu) << "opaque, as every blit";
}

TEST(Graphics, StretchDIBitsRefusesWhatItCannotRead)
{
    const std::uint32_t block[6] = {};
    BITMAPINFO info = topDown(3, 2);
    std::unique_ptr<TBitmap> bmp(newBitmap(4, 4));
    HDC dc = bmp->Canvas()->Handle();
    // xs, ys, ws and hs give the source rectangle within the 3 x 2 block, and wd, hd the target
    // size. Each case reads outside the block or has an empty target, and only the returned 0 is
    // checked.
    struct Case {
        int xs, ys, ws, hs, wd, hd;
    } cases[] = {
        {0, 0, 4, 2, 4, 2},    // wider than the block
        {0, 1, 3, 2, 3, 2},    // reaches below the block
        {-1, 0, 2, 2, 2, 2},   // starts left of it
        {0, 0, 3, 2, 0, 2},    // empty destination
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchDIBits(dc, 0, 0, c.wd, c.hd, c.xs, c.ys, c.ws, c.hs, block, &info, DIB_RGB_COLORS, SRCCOPY), 0);
    BITMAPINFO b24 = info;
    b24.bmiHeader.biBitCount = 24;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, block, &b24, DIB_RGB_COLORS, SRCCOPY), 0);
    // A bitmap that was never sized has no pixels, and a call on its canvas's device context also
    // returns 0.
    TBitmap empty;
    EXPECT_EQ(StretchDIBits(empty.Canvas()->Handle(), 0, 0, 3, 2, 0, 0, 3, 2, block, &info, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Graphics, FillRectExcludesRightAndBottom)
{
    std::unique_ptr<TBitmap> bmp(newBitmap(30, 30));
    // RGB(0, 0, 255) is pure blue, and the 0xFF read back shows that blue sits in the pixel's low
    // byte.
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    TRect r(10, 10, 20, 20);
    // The rectangle (10, 10, 20, 20) fills columns and rows 10 to 19 only. (20, 19) and (19, 20)
    // stay black, as does (9, 10) left of it.
    ASSERT_TRUE(FillRect(bmp->Canvas()->Handle(), &r, brush));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(at(*bmp, 10, 10), 0xFFu);
    EXPECT_EQ(at(*bmp, 19, 19), 0xFFu);
    EXPECT_EQ(at(*bmp, 20, 19), 0u);
    EXPECT_EQ(at(*bmp, 19, 20), 0u);
    EXPECT_EQ(at(*bmp, 9, 10), 0u);
}

TEST(Graphics, FontSizeIsPointsWhenPositiveAndPixelsWhenNegative)
{
    // Positive sizes are points, converted at 4/3 pixel per point and rounded: 12 gives 16, 9
    // gives 12, and 20 gives 26.67, so 27. Negative sizes are pixel heights used as they are, so
    // -30 gives 30.
    const struct { int size, pixels; } cases[] = {{12, 16}, {9, 12}, {20, 27}, {-30, 30}, {-1, 1}};
    for (const auto& c : cases) {
        TFont f;
        f.Size = c.size;
        EXPECT_EQ(f.PixelHeight(), c.pixels) << "size " << c.size;
    }
    // A caption asked for 30 pixels high is drawn about that high, not a third larger.
    std::unique_ptr<TBitmap> bmp(newBitmap(200, 80));
    TCanvas* c = bmp->Canvas();
    c->Font->Size = -30;
    TSize hh{};
    // The extent of a 30-pixel font must be at least 30 and under 40 high. Reading 30 as points
    // (40 pixels) would fail this.
    ASSERT_TRUE(GetTextExtentPoint32(c->Handle(), "H", 1, &hh));
    EXPECT_GE(hh.cy, 30);
    EXPECT_LT(hh.cy, 40);
}

TEST(Graphics, TextExtentAndTransparentText)
{
    std::unique_ptr<TBitmap> bmp(newBitmap(200, 40));
    TCanvas* c = bmp->Canvas();
    c->Font->Size = 20;
    // empty starts at -1, so the check proves the call wrote a width of 0 for empty text.
    TSize empty{-1, -1}, abc{}, abcabc{};
    ASSERT_TRUE(GetTextExtentPoint32(c->Handle(), "", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    ASSERT_TRUE(GetTextExtentPoint32(c->Handle(), "abc", 3, &abc));
    ASSERT_TRUE(GetTextExtentPoint32(c->Handle(), "abcabc", 6, &abcabc));
    EXPECT_GT(abc.cx, 10);
    EXPECT_NEAR(abcabc.cx, 2 * abc.cx, 2);
    EXPECT_GE(abc.cy, c->Font->PixelHeight());

    // With a transparent background and white text on black, any non-black pixel afterwards
    // belongs to a glyph.
    SetBkMode(c->Handle(), TRANSPARENT);
    SetTextColor(c->Handle(), RGB(255, 255, 255));
    ASSERT_TRUE(ExtTextOut(c->Handle(), 5, 5, 0, nullptr, "HH", 2, nullptr));
    int lit = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            if (at(*bmp, x, y) == 0)
                continue;
            // The box is the extent measured for "abc", placed at the drawing origin (5, 5).
            bool inBox = x >= 5 && x < 5 + abc.cx && y >= 5 && y < 5 + abc.cy;
            (inBox ? lit : outside) += 1;
        }
    EXPECT_GT(lit, 20) << "glyph pixels drawn";
    EXPECT_EQ(outside, 0) << "nothing drawn beyond the text's box; the background stays";
}

TEST(Graphics, BitmapRowsAndDrawing)
{
    TBitmap b24;
    b24.SetPixelFormat(pf24bit);
    b24.SetSize(5, 2);
    // Five 3-byte pixels take 15 bytes, and each row rounds up to a multiple of 4, giving 16.
    EXPECT_EQ(b24.BytesPerLine(), 16) << "rows padded to 4 bytes";
    auto* row = static_cast<unsigned char*>(b24.ScanLine(1));
    // A 24-bit row stores blue, green, red in that order, so these bytes read back through Pixel
    // as RGB(0x30, 0x20, 0x10).
    row[0] = 0x10;   // blue
    row[1] = 0x20;   // green
    row[2] = 0x30;   // red
    EXPECT_EQ(b24.Canvas()->Pixel(0, 1), TColor(RGB(0x30, 0x20, 0x10)));
    // Row 2 is past the last of two rows, so ScanLine returns nullptr.
    EXPECT_EQ(b24.ScanLine(2), nullptr);

    std::unique_ptr<TBitmap> src(newBitmap(2, 2));
    static_cast<std::uint32_t*>(src->ScanLine(0))[1] = 0x00ABCDEF;
    std::unique_ptr<TBitmap> dst(newBitmap(8, 8));
    // Draw copies at full size: source pixel (1, 0) lands at (3 + 1, 4 + 0) = (4, 4).
    dst->Canvas()->Draw(3, 4, src.get());
    EXPECT_EQ(at(*dst, 4, 4), 0xABCDEFu);
    // Stretching 2 x 2 to 8 x 8 makes each source pixel a 4 x 4 square. Source (1, 0) covers x 4
    // to 7 and y 0 to 3, so (7, 0) shows it, while (3, 3) shows the black source (0, 0).
    dst->Canvas()->StretchDraw(TRect(0, 0, 8, 8), src.get());
    EXPECT_EQ(at(*dst, 7, 0), 0xABCDEFu);
    EXPECT_EQ(at(*dst, 3, 3), 0u);
}
