// GBitmap: cutting, quarter turns, drawing as a graphic.
#include "libs/GUI/GBitmap.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

// Reads the word at (x, y), taking rows as packed with exactly width words each and row 0 first.
std::uint32_t at(const GBitmap& b, int x, int y)
{
    return b.getBits()[y * b.getSize().width + x];
}

// A 100 x 30 source whose word i holds i.
std::vector<std::uint32_t> numberedSource()
{
    // 100 x 30 words, so the word at (x, y) is 100 * y + x; each expected value below follows from
    // that.
    std::vector<std::uint32_t> v(100 * 30);
    std::iota(v.begin(), v.end(), 0u);
    return v;
}

std::uint32_t canvasWord(TBitmap& b, int x, int y)
{
    // The top byte is masked off, so only the colour is compared.
    return static_cast<const std::uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFF;
}

} // namespace

TEST(GBitmap, CutTakesTheRectangleRowByRow)
{
    auto src = numberedSource();
    // The rectangle runs from left and top up to right and bottom, not including them: 14 - 10 = 4
    // wide, 21 - 20 = 1 high, and the first word is 20 * 100 + 10 = 2010.
    GBitmap cut(src.data(), 100, 30, GRect(10, 20, 14, 21));
    ASSERT_EQ(cut.getSize(), GSize(4, 1));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(cut, x, 0), 2010u + x);

    GBitmap two(src.data(), 100, 30, GRect(98, 1, 100, 3));
    ASSERT_EQ(two.getSize(), GSize(2, 2));
    // The cut's row 1 is source row 2, so its words are 2 * 100 + 98 = 298 and 299.
    EXPECT_EQ(at(two, 0, 1), 298u);
    EXPECT_EQ(at(two, 1, 1), 299u);
}

TEST(GBitmap, CutRectanglesAreClippedToTheSource)
{
    auto src = numberedSource();
    struct Case {
        GRect rect;
        GSize size;
        std::uint32_t firstWord;   // checked when the cut is not empty
    } cases[] = {
        {GRect(-5, -5, 3, 2), GSize(3, 2), 0},
        {GRect(95, 28, 120, 40), GSize(5, 2), 2895},
        {GRect(200, 0, 210, 5), GSize(0, 5), 0},
        {GRect(10, 10, 5, 12), GSize(0, 2), 0},
        {GRect(0, 50, 10, 60), GSize(10, 0), 0},
    };
    // Clipping traced: (-5,-5,3,2) becomes 0..3 by 0..2, so 3 x 2 from word 0; (95,28,120,40)
    // becomes 95..100 by 28..30, so 5 x 2 from 28 * 100 + 95 = 2895. A left edge past the width,
    // or a right edge before the left, gives width 0 but keeps the height; a top below the source
    // gives height 0.
    for (const Case& c : cases) {
        GBitmap cut(src.data(), 100, 30, c.rect);
        EXPECT_EQ(cut.getSize(), c.size) << c.rect.left << "," << c.rect.top;
        if (c.size.width > 0 && c.size.height > 0) {
            EXPECT_EQ(at(cut, 0, 0), c.firstWord);
        }
    }
}

TEST(GBitmap, QuarterTurnClockwise)
{
    // The word at (x, y) is 10 * y + x, so each value below names its source pixel.
    GBitmap b(2, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            b.getBits()[y * 2 + x] = std::uint32_t(10 * y + x);
    std::unique_ptr<GBitmap> r(GBitmap::createRotated(b));
    // Turning clockwise moves source (x, y) to (2 - y, x), with 2 one less than the source height
    // of 3: (0,0) goes to (2,0), and (1,2), holding 21, goes to (0,1).
    ASSERT_EQ(r->getSize(), GSize(3, 2));
    EXPECT_EQ(at(*r, 2, 0), 0u);    // source (0, 0): the top-left lands top-right
    EXPECT_EQ(at(*r, 0, 1), 21u);   // source (1, 2)
    EXPECT_EQ(at(*r, 0, 0), 20u);   // source (0, 2)
    EXPECT_EQ(at(*r, 2, 1), 1u);    // source (1, 0)
    EXPECT_EQ(r->getHeader().bmiHeader.biWidth, 3);
    // The header gives the new size, with a negative height, the Windows bitmap header's sign for
    // rows stored top-down.
    EXPECT_EQ(r->getHeader().bmiHeader.biHeight, -2);
}

TEST(GBitmap, IsNeverEmptyAndKeepsItsSize)
{
    GBitmap zero(0, 5);
    EXPECT_FALSE(zero.GetEmpty());
    GBitmap b(4, 3);
    b.getBits()[0] = 0x123456;
    // None of these size or load calls may change the bitmap; size and first word are checked
    // right after.
    b.SetWidth(10);
    b.SetHeight(10);
    b.LoadFromStream("abcd", 4);
    b.LoadFromClipboardFormat(8, "abcd", 4);
    EXPECT_EQ(b.getSize(), GSize(4, 3));
    EXPECT_EQ(b.getBits()[0], 0x123456u);
    std::unique_ptr<GBitmap> copy(GBitmap::createCopy(b));
    EXPECT_EQ(copy->getSize(), GSize(4, 3));
    EXPECT_EQ(copy->getBits()[0], 0x123456u);
    // The copy has the same size and contents in a buffer of its own.
    EXPECT_NE(copy->getBits(), b.getBits());
}

TEST(GBitmap, DrawsOneToOneAtAPointAndStretchedIntoALargerRectangle)
{
    GBitmap b(2, 1);
    b.getBits()[0] = 0x0000FF;
    b.getBits()[1] = 0x00FF00;
    TBitmap target;
    target.SetSize(8, 4);
    target.Canvas()->Brush->Color = clBlack;
    // The target is filled black first, so any pixel the drawing does not reach reads 0.
    target.Canvas()->FillRect(TRect(0, 0, 8, 4));

    // Drawn one-to-one at (1, 1): the two pixels land at x = 1 and x = 2, and x = 3 stays black.
    target.Canvas()->Draw(1, 1, &b);
    EXPECT_EQ(canvasWord(target, 1, 1), 0x0000FFu);
    EXPECT_EQ(canvasWord(target, 2, 1), 0x00FF00u);
    EXPECT_EQ(canvasWord(target, 3, 1), 0u);

    // The 2 x 1 bitmap is stretched over 8 x 2, so each source pixel covers 4 columns in both
    // rows.
    target.Canvas()->StretchDraw(TRect(0, 2, 8, 4), &b);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(canvasWord(target, x, 2), x < 4 ? 0x0000FFu : 0x00FF00u) << x;
        EXPECT_EQ(canvasWord(target, x, 3), x < 4 ? 0x0000FFu : 0x00FF00u) << x;
    }
}

TEST(GBitmap, CutFromThePicturesFirstLayer)
{
    PM::Picture picture(GSize(100, 30));
    // The first layer's pixels are filled the same way as numberedSource, so the cuts below expect
    // the same words as a raw source would give.
    PixMapARGB32* map = picture.layer(0)->pixMap(false);
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 100 * 30; ++i)
        map->data()[i] = std::uint32_t(i);
    GBitmap cut(picture, GRect(10, 20, 14, 21));
    ASSERT_EQ(cut.getSize(), GSize(4, 1));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(cut, x, 0), 2010u + x);
    // Clipped to 90..100 by 25..30, giving 10 x 5; its last pixel (9, 4) is source (99, 29), which
    // holds 29 * 100 + 99 = 2999.
    GBitmap clipped(picture, GRect(90, 25, 130, 40));
    EXPECT_EQ(clipped.getSize(), GSize(10, 5));
    EXPECT_EQ(at(clipped, 9, 4), 2999u);
    GBitmap whole(picture);
    ASSERT_EQ(whole.getSize(), GSize(100, 30));
    EXPECT_EQ(at(whole, 99, 29), 2999u);
    // The whole picture's row 1 starts with word 100, which shows a row stride of exactly 100
    // words.
    EXPECT_EQ(at(whole, 0, 1), 100u);
}
