// GCanvas on a control: blits, fills and text land in the window's pixels.
#include "libs/GUI/GCanvas.h"

#include "libs/GUI/GBitmap.h"

#include "platform/vcl/Forms.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A control on a form, painted once, so that later drawing stays in its back buffer.
struct Surface {
    TForm form;
    TCustomControl control;
    Surface(int w, int h)
    {
        // The form is 20 pixels larger in each direction, so the whole control fits inside it.
        form.SetBounds(0, 0, w + 20, h + 20);
        // A black control makes every pixel that was not drawn read 0 in the checks.
        control.SetColor(clBlack);
        control.SetBounds(0, 0, w, h);
        control.SetParent(&form);
        grab();
    }
    // Grabbing the widget paints it, which is why the constructor grabs once before any drawing.
    QImage grab() { return control.Widget()->grab().toImage(); }
    HDC dc() { return control.Canvas->Handle(); }
};

// Alpha is masked off, so only the colour is compared.
unsigned rgb(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(GCanvas, BlitsLandWhereTheyShould)
{
    Surface s(40, 30);
    GCanvas canvas(s.dc());
    // 3 x 2 block, first memory row red, second blue (bytes blue, green, red, fourth).
    const std::uint32_t block[6] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x000000FF, 0x000000FF, 0x000000FF};
    // The target rectangle has the source's size, so the copy is one-to-one at (4, 5) through (6,
    // 6).
    ASSERT_TRUE(canvas.drawPixels(GRect(4, 5, 7, 7), GRect(0, 0, 3, 2), block, GSize(3, 2)));
    // The target is 6 x 4 for a 3 x 2 source, so every source pixel becomes a 2 x 2 square.
    ASSERT_TRUE(canvas.drawPixels(GRect(10, 10, 16, 14), GRect(0, 0, 3, 2), block, GSize(3, 2)));
    QImage img = s.grab();
    EXPECT_EQ(rgb(img, 4, 5), 0xFF0000u) << "first memory row on top";
    EXPECT_EQ(rgb(img, 6, 5), 0xFF0000u);
    EXPECT_EQ(rgb(img, 4, 6), 0x0000FFu);
    EXPECT_EQ(rgb(img, 7, 5), 0u);
    EXPECT_EQ(rgb(img, 3, 5), 0u);
    // Twice the size: rows 10-11 red, 12-13 blue, columns 10-15.
    EXPECT_EQ(rgb(img, 15, 11), 0xFF0000u);
    EXPECT_EQ(rgb(img, 10, 12), 0x0000FFu);
    EXPECT_EQ(rgb(img, 15, 13), 0x0000FFu);
    EXPECT_EQ(rgb(img, 16, 13), 0u);
    EXPECT_EQ(rgb(img, 15, 14), 0u);

    GBitmap b(2, 2);
    std::fill(b.getBits(), b.getBits() + 4, 0x0000FF00u);
    // A 2 x 2 bitmap at (30, 20) covers columns 30-31 and rows 20-21, so column 32 stays black.
    ASSERT_TRUE(canvas.drawBitmap(GPoint(30, 20), b));
    img = s.grab();
    EXPECT_EQ(rgb(img, 31, 21), 0x00FF00u);
    EXPECT_EQ(rgb(img, 32, 21), 0u);

    // The source rectangle is 4 wide but the block only 3, so the call must fail.
    EXPECT_FALSE(canvas.drawPixels(GRect(0, 0, 4, 2), GRect(0, 0, 4, 2), block, GSize(3, 2)))
        << "a source rectangle beyond the block is refused";
}

TEST(GCanvas, FillExcludesRightAndBottomAndIgnoresAlpha)
{
    Surface s(30, 30);
    GCanvas canvas(s.dc());
    // Alpha 0 still paints opaque green: the fill ignores alpha.
    ASSERT_TRUE(canvas.fillRect(GRect(10, 10, 20, 20), GColor(0, 255, 0, 0)));
    QImage img = s.grab();
    EXPECT_EQ(rgb(img, 10, 10), 0x00FF00u);
    EXPECT_EQ(rgb(img, 19, 19), 0x00FF00u);
    // Right and bottom are not included: column 20 and row 20 stay black.
    EXPECT_EQ(rgb(img, 20, 19), 0u);
    EXPECT_EQ(rgb(img, 19, 20), 0u);
    EXPECT_EQ(rgb(img, 9, 9), 0u);
    // The clip rectangle covers the whole 30 x 30 control.
    EXPECT_EQ(canvas.getClipRect(), GRect(0, 0, 30, 30));
}

TEST(GCanvas, TextIsTransparentAndTheSameForAnyAlpha)
{
    Surface a(120, 30), b(120, 30);
    // Two separate surfaces get the same text with alpha 255 and alpha 0, so their grabs can be
    // compared whole.
    GCanvas ca(a.dc()), cb(b.dc());
    EXPECT_EQ(ca.textWidth(""), 0);
    const int w = ca.textWidth("Pix");
    EXPECT_GT(w, 5);
    ASSERT_TRUE(ca.drawText("Pix", GPoint(3, 2), GColor(255, 255, 255, 255)));
    ASSERT_TRUE(cb.drawText("Pix", GPoint(3, 2), GColor(255, 255, 255, 0)));
    QImage ia = a.grab(), ib = b.grab();
    // Identical images show that alpha does not change how text is drawn.
    EXPECT_EQ(ia, ib);
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (rgb(ia, x, y) != 0) {
                ++lit;
                // Every lit pixel lies to the left of the text's measured right end, so no
                // background box was filled.
                EXPECT_LT(x, 3 + w + 1) << "no background box beyond the text";
            }
    EXPECT_GT(lit, 10);
    // drawText leaves the transparent background mode on the device context after it returns.
    EXPECT_EQ(a.dc()->bkMode, TRANSPARENT) << "the mode stays set";
}
