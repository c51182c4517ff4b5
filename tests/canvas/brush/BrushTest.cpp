// The brush: parameters, the tip pipeline, names, notification and the preview.
#include "canvas/brush/Brush.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

BrushParams paramsOf(int size, int tipSize)
{
    BrushParams p;
    p.size = size;
    p.tipSize = tipSize;
    p.workSize = tipSize;
    return p;
}

// The product is formed in size_t so a large side cannot overflow int before the vector is sized;
// for example, full(300) gives 90000 bytes.
std::vector<uint8_t> full(int n, uint8_t v = 255)
{
    return std::vector<uint8_t>(size_t(n) * n, v);
}

// Reads the working tip row by row with a stride of workSize(), so x and y must stay below the
// current work size, which rotation or cropping can change.
int at(const PM::Brush& b, int x, int y)
{
    return b.workingTip()[size_t(y) * b.workSize() + x];
}

// Counts each call of the brush's change callback through the int it points to, so a test can tell
// which setters notify.
struct Counter : GFunctorBase1_void<PM::Brush*> {
    explicit Counter(int* n) : n(n) {}
    void operator()(PM::Brush*) override { ++*n; }
    int* n;
};

} // namespace

TEST(Brush, PressureScalesTheResample)
{
    const std::vector<uint8_t> tip = full(8);
    BrushParams p = paramsOf(8, 8);
    p.flat = 0;
    PM::Brush strong(p, tip.data(), "b");
    // Flattening at 0 means each row with the next; inner rows stay full.
    EXPECT_EQ(at(strong, 3, 3), 255);
    EXPECT_EQ(at(strong, 3, 7), 127) << "the last row is halved";
    // The same full tip at pressure 1 comes out almost empty inside, while the work size does not
    // change.
    p.pressure = 1;
    PM::Brush weak(p, tip.data(), "b");
    EXPECT_EQ(at(weak, 3, 3), 2) << "pressure 1 gives k = 2";
    EXPECT_EQ(weak.workSize(), 8);
}

TEST(Brush, FlatHundredLeavesOneRow)
{
    for (int s : {5, 8, 9}) {
        const std::vector<uint8_t> tip = full(s);
        BrushParams p = paramsOf(s, s);
        p.flat = 100;
        PM::Brush b(p, tip.data(), "b");
        // Integer division puts the row at the middle: S 5 gives row 2, S 8 gives row 3 and S 9
        // gives row 4.
        const int row = (s - 1) / 2;
        for (int y = 0; y < s; ++y) {
            // The one row averages all S source rows over S + 1 rows.
            const int expected = y == row ? 255 * s / (s + 1) : 0;
            EXPECT_EQ(at(b, 0, y), expected) << "S " << s << " row " << y;
        }
    }
}

TEST(Brush, RotateCropsToASquareHoldingTheTip)
{
    // For a side of 10 turned 45 degrees the square is 16, which bounds the cropped work size
    // checked below.
    EXPECT_EQ(PM::Brush::rotatedSide(10, 45), 16);
    const std::vector<uint8_t> tip = full(10);
    BrushParams p = paramsOf(10, 10);
    p.rotate = 45;
    PM::Brush b(p, tip.data(), "b");
    const int n = b.workSize();
    EXPECT_LE(n, 16);
    // The box starts empty, with top and left past the end and bottom and right before the start,
    // so the first painted pixel sets all four.
    int top = n, bottom = -1, left = n, right = -1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (at(b, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_TRUE(left == 0 || top == 0) << "cropped to the painted pixels";
    EXPECT_TRUE(right == n - 1 || bottom == n - 1);

    // A wide bar turned by 90 degrees stands upright in a square, centred across.
    std::vector<uint8_t> bar(100, 0);
    // Rows 4 and 5, columns 1 to 8, form a flat bar 8 wide and 2 high.
    for (int x = 1; x < 9; ++x)
        bar[4 * 10 + x] = bar[5 * 10 + x] = 255;
    p.flat = 0;
    p.rotate = 90;
    PM::Brush turned(p, bar.data(), "bar");
    const int m = turned.workSize();
    int cols = 0, rows = 0;
    // Counts painted pixels along the middle row and along the middle column; after the turn the
    // column should hold more of them.
    for (int x = 0; x < m; ++x)
        cols += at(turned, x, m / 2) != 0;
    for (int y = 0; y < m; ++y)
        rows += at(turned, m / 2, y) != 0;
    EXPECT_GT(rows, cols) << "the bar stands upright";

    // An all-zero tip has nothing to crop to, so it shrinks to a single 1 by 1 pixel of value 0.
    const std::vector<uint8_t> zeros = full(10, 0);
    PM::Brush empty(p, zeros.data(), "zero");
    EXPECT_EQ(empty.workSize(), 1);
    EXPECT_EQ(at(empty, 0, 0), 0);
}

TEST(Brush, SofteningKeepsTheFootprintAndTakesWideWindows)
{
    // A tip larger than 254 with high softness: the softening window is wider than 256 columns.
    const int s = 300;
    std::vector<uint8_t> tip(size_t(s) * s, 0);
    for (int y = 50; y < 250; ++y)
        for (int x = 50; x < 250; ++x)
            tip[size_t(y) * s + x] = 255;
    BrushParams p = paramsOf(s, s);
    p.soft = 100;
    PM::Brush b(p, tip.data(), "big");
    ASSERT_EQ(b.workSize(), s);
    // Column 10 lies 40 pixels outside the square at 50 to 249, and softening must leave it at 0.
    EXPECT_EQ(at(b, 10, 150), 0) << "the softening never grows the footprint";
    EXPECT_GT(at(b, 150, 150), at(b, 51, 150)) << "the edge is softer than the middle";
    EXPECT_GT(at(b, 51, 150), 0);
}

TEST(Brush, NamesSettersAndNotification)
{
    const std::vector<uint8_t> tip = full(4);
    BrushParams p = paramsOf(4, 4);
    PM::Brush b(p, tip.data(), "a.b");
    // Only the part before the dot is kept as the name.
    EXPECT_EQ(std::string(b.name().c_str()), "a");
    // A 70-character name is cut to 63 characters.
    b.setName(GString(std::string(70, 'x').c_str()));
    EXPECT_EQ(std::string(b.name().c_str()), std::string(63, 'x'));

    int notified = 0;
    b.setChangeCallback(new Counter(&notified));
    const uint8_t before = b.workingTip()[0];
    // These are the values the brush already holds, so none of the calls rebuilds the tip or
    // notifies.
    b.setFlat(0);
    b.setSize(4);
    b.setStep(25);
    EXPECT_EQ(notified, 0) << "present values neither rebuild nor notify";
    EXPECT_EQ(b.workingTip()[0], before);
    b.setFlat(100);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(at(b, 0, 0), 0) << "flat rebuilt the tip at once";
    b.setSpray(10);
    EXPECT_EQ(notified, 2);
    // Marking the brush as user-made changes a flag but does not count as a change that notifies.
    b.setUserMade(true);
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(b.isUserMade());

    // The clone keeps the cut name, flat and spray, and the caller deletes it.
    PM::Brush* copy = b.clone();
    EXPECT_EQ(std::string(copy->name().c_str()), std::string(63, 'x'));
    EXPECT_EQ(copy->flat(), 100);
    EXPECT_EQ(copy->spray(), 10);
    delete copy;
}

TEST(Brush, ASizeWhoseTipCannotBeMadeIsRefusedWhole)
{
    const std::vector<uint8_t> tip = full(8);
    BrushParams p = paramsOf(8, 8);
    p.flat = 0;
    PM::Brush b(p, tip.data(), "b");
    const std::vector<uint8_t> before(b.workingTip(), b.workingTip() + 64);
    int notified = 0;
    b.setChangeCallback(new Counter(&notified));
    // Each refused size leaves the size, the work size, the tip bytes and the notification count
    // just as they were.
    for (int refused : {2000000000, std::numeric_limits<int>::max(), 20000}) {
        SCOPED_TRACE(refused);
        b.setSize(refused);
        EXPECT_EQ(b.size(), 8) << "the size stays the one that made the tip";
        EXPECT_EQ(b.workSize(), 8);
        EXPECT_EQ(std::vector<uint8_t>(b.workingTip(), b.workingTip() + 64), before);
        EXPECT_EQ(notified, 0) << "nothing changed, so nothing is told";
    }
    // With a side that fits, the same setter rebuilds the tip and notifies once.
    b.setSize(12);
    EXPECT_EQ(b.size(), 12);
    EXPECT_EQ(b.workSize(), 12);
    EXPECT_GT(at(b, 5, 5), 240) << "a size that fits is still taken";
    EXPECT_EQ(notified, 1);

    // A brush read with a size that cannot be made takes its source tip's side.
    BrushParams huge = paramsOf(2000000000, 8);
    PM::Brush read(huge, tip.data(), "r");
    EXPECT_EQ(read.size(), 8);
    EXPECT_EQ(read.workSize(), 8);
    EXPECT_EQ(at(read, 7, 6), 255);
}

TEST(Brush, Previews)
{
    // 31 pixels: drawn at scale 1 from offset 16.
    const std::vector<uint8_t> small = full(31);
    BrushParams p = paramsOf(31, 31);
    PM::Brush b(p, small.data(), "b");
    // The preview is a 24-bit bitmap 64 pixels wide, white outside the drawn tip.
    TBitmap bmp;
    b.drawPreview(bmp);
    EXPECT_EQ(bmp.GetWidth(), 64);
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    EXPECT_EQ(bmp.Canvas()->Pixel(15, 20) & 0xFFFFFF, 0xFFFFFF);
    // The offset of 16 plus a side of 31 makes the tip black from column 16 to column 46.
    EXPECT_EQ(bmp.Canvas()->Pixel(16, 20) & 0xFFFFFF, 0x000000);
    EXPECT_EQ(bmp.Canvas()->Pixel(46, 20) & 0xFFFFFF, 0x000000);
    EXPECT_EQ(bmp.Canvas()->Pixel(47, 20) & 0xFFFFFF, 0xFFFFFF);

    // 150 pixels: shrunk by 3 from offset 21, labelled in red.
    const std::vector<uint8_t> large = full(150);
    PM::Brush big(paramsOf(150, 150), large.data(), "big");
    TBitmap bmp2;
    big.drawPreview(bmp2);
    // At column 7, (7 + 21) / 3 is 9 and falls on the tip, while column 6 still maps before it.
    EXPECT_EQ(bmp2.Canvas()->Pixel(6, 30) & 0xFFFFFF, 0xFFFFFF) << "(x + 21) / 3 starts at 7";
    EXPECT_EQ(bmp2.Canvas()->Pixel(7, 30) & 0xFFFFFF, 0x000000);
    int red = 0;
    // Counts pure red pixels in the bottom-right corner, where the scale label is drawn.
    for (int y = 45; y < 64; ++y)
        for (int x = 46; x < 64; ++x)
            red += (bmp2.Canvas()->Pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    EXPECT_GT(red, 10) << "the label 3x";
}
