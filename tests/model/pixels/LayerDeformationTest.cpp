// Tests of the layer deformation: corners, validity, mirrors, the stream form and rendering.
#include "libs/GCL/GMemStream.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Both coordinates must match within 1e-9, so results of the floating-point transforms count as
// exact to that tolerance.
void expectPoint(const P2D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Writes into a zeroed 300-byte buffer and trims it to out.tell(), so the vector holds exactly the
// bytes write produced; the buffer must stay larger than kStreamSize for the size check below to
// mean anything.
std::vector<uint8_t> streamOf(const LayerDeformation& d)
{
    std::vector<uint8_t> bytes(300, 0);
    GMemStream out(bytes.data(), int32_t(bytes.size()), 1);
    EXPECT_TRUE(d.write(out));
    bytes.resize(size_t(out.tell()));
    return bytes;
}

} // namespace

TEST(LayerDeformation, FromARectangle)
{
    LayerDeformation d;
    // GRect takes left, top, right and bottom, so this rectangle is 100 wide and 50 high, and
    // forward maps (0, 0) to (100, 50) onto it.
    d.setFromRect(GRect(10, 20, 110, 70));
    EXPECT_EQ(d.width(), 100);
    EXPECT_EQ(d.height(), 50);
    EXPECT_TRUE(d.isValid());
    expectPoint(d.forward().transform(P2D(0, 0)), 10, 20);
    expectPoint(d.forward().transform(P2D(100, 50)), 110, 70);
    // The inverse undoes the offset: (60 - 10, 45 - 20) is (50, 25).
    expectPoint(d.inverse().transform(P2D(60, 45)), 50, 25);
    EXPECT_EQ(d.boundingRect(), GRect(10, 20, 110, 70));
    // Corner indices wrap modulo 4: -1 reaches corner 3 at the bottom left, and 5 reaches corner 1
    // at the top right.
    EXPECT_EQ(d.corner(-1).x, 10);
    EXPECT_EQ(d.corner(-1).y, 70);
    EXPECT_EQ(d.corner(5).x, 110);
    EXPECT_EQ(d.corner(5).y, 20);
}

TEST(LayerDeformation, CrossedOrFlatCornersAreInvalid)
{
    LayerDeformation crossed;
    crossed.setFromRect(GRect(0, 0, 100, 50));
    // Corners 2 and 3 are swapped against the rectangle's order (top left, top right, bottom
    // right, bottom left), so two edges cross.
    crossed.setCorners(0, P2D(0, 0), P2D(100, 0), P2D(0, 50), P2D(100, 50));
    EXPECT_FALSE(crossed.isValid());
    PixMapARGB32 source(GSize(100, 50)), target(GSize(100, 50));
    source.fill(0xFFFFFFFFu);
    target.fill(0x12345678u);
    // Rendering an invalid deformation clears the target: the first and last pixels go from
    // 0x12345678 to zero.
    crossed.render(target, source, 1);
    EXPECT_EQ(target.data()[0], 0u);
    EXPECT_EQ(target.data()[100 * 50 - 1], 0u);

    // Corner 1 at (50, 25) lies on the line from corner 0 at (0, 0) to corner 2 at (100, 50);
    // validity is checked once corner 3 has moved too, and moving corner 1 back to (100, 0) makes
    // the quadrilateral valid.
    LayerDeformation flat;
    flat.setFromRect(GRect(0, 0, 100, 50));
    flat.setCorner(1, P2D(50, 25));
    flat.setCorner(2, P2D(100, 50));
    flat.setCorner(3, P2D(20, 70));
    flat.setCorner(1, P2D(50, 25)); // 0, 1, 2 on one line
    EXPECT_FALSE(flat.isValid());
    flat.setCorner(1, P2D(100, 0));
    EXPECT_TRUE(flat.isValid());
}

TEST(LayerDeformation, PerspectiveCornerAndMoves)
{
    LayerDeformation d;
    d.setFromRect(GRect(0, 0, 100, 100));
    // Only corner 2 moves, so the mapping becomes a perspective one while the other three corners
    // still map as before.
    d.setCorner(2, P2D(150, 150));
    ASSERT_TRUE(d.isValid());
    expectPoint(d.forward().transform(P2D(100, 0)), 100, 0);
    expectPoint(d.forward().transform(P2D(0, 100)), 0, 100);
    expectPoint(d.forward().transform(P2D(100, 100)), 150, 150);
    EXPECT_EQ(d.boundingRect(), GRect(0, 0, 150, 150));
    // Translation moves every corner, so the image of (0, 0) and the bounding box both shift by
    // (5, -5).
    d.translate(5, -5);
    expectPoint(d.forward().transform(P2D(0, 0)), 5, -5);
    EXPECT_EQ(d.boundingRect(), GRect(5, -5, 155, 145));

    LayerDeformation m;
    m.setFromRect(GRect(0, 0, 100, 50));
    // Mirroring horizontally swaps corners 0 and 1 and corners 2 and 3, so x becomes 100 - x and
    // (10, 5) maps to (90, 5); the vertical mirror then turns y into 50 - y, giving (90, 45).
    m.mirrorHorizontal();
    EXPECT_TRUE(m.isValid());
    expectPoint(m.corner(0), 100, 0);
    expectPoint(m.corner(1), 0, 0);
    expectPoint(m.corner(2), 0, 50);
    expectPoint(m.corner(3), 100, 50);
    expectPoint(m.forward().transform(P2D(10, 5)), 90, 5);
    m.mirrorVertical();
    expectPoint(m.corner(0), 100, 50);
    expectPoint(m.forward().transform(P2D(10, 5)), 90, 45);

    LayerDeformation r;
    r.setFromRect(GRect(0, 0, 100, 50));
    r.rotateAbout(std::numbers::pi / 2, P2D(50, 25));
    // rotate turns (x, y) into (x cos - y sin, x sin + y cos) about the centre: (0, 0) goes to (75, -25).
    expectPoint(r.corner(0), 75, -25);
    // Corner 2 at (100, 50) lies (50, 25) from the centre, turns to (-25, 50) and lands on (25,
    // 75); the turned 100 x 50 rectangle has a box 50 wide and 100 high.
    expectPoint(r.corner(2), 25, 75);
    EXPECT_EQ(r.boundingRect(), GRect(25, -25, 75, 75));
}

TEST(LayerDeformation, StreamFormAndEquality)
{
    LayerDeformation d;
    d.setFromRect(GRect(1, 2, 30, 40));
    d.setCorner(3, P2D(-4, 45.5));
    const std::vector<uint8_t> bytes = streamOf(d);
    // The stream has a fixed length, and its first eight bytes hold the width as a double: 30 - 1
    // = 29.
    ASSERT_EQ(bytes.size(), size_t(LayerDeformation::kStreamSize));
    double width;
    std::memcpy(&width, bytes.data(), 8);
    EXPECT_EQ(width, 29.0);
    // Byte 224 is 1 here; the cut stream at the end of this test stops just before it.
    EXPECT_EQ(bytes[224], 1);

    LayerDeformation back;
    std::vector<uint8_t> copy = bytes;
    GMemStream in(copy.data(), int32_t(copy.size()), 0);
    ASSERT_TRUE(back.read(in));
    // Writing what was read yields the same bytes, so the stream form round-trips.
    EXPECT_EQ(streamOf(back), bytes);
    EXPECT_TRUE(back.equals(d));

    // Stale matrices do not count for equality.
    std::vector<uint8_t> stale = bytes;
    // Byte 80 loses or gains one bit, yet equals still holds, so equals does not compare that
    // byte; differs also stays false after a zero translation and turns true once the corners move
    // by (1, 0).
    stale[16 + 64] ^= 0x40;
    GMemStream staleIn(stale.data(), int32_t(stale.size()), 0);
    LayerDeformation other;
    ASSERT_TRUE(other.read(staleIn));
    EXPECT_TRUE(other.equals(d));
    other.translate(0, 0);
    EXPECT_FALSE(other.differs(d));
    other.translate(1, 0);
    EXPECT_TRUE(other.differs(d));

    // A cut stream reads nothing.
    LayerDeformation untouched;
    untouched.setFromRect(GRect(0, 0, 5, 5));
    // Only 224 of the stream's bytes are offered, so read fails and the deformation keeps its 5 x
    // 5 rectangle.
    GMemStream cut(copy.data(), 224, 0);
    EXPECT_FALSE(untouched.read(cut));
    EXPECT_EQ(untouched.width(), 5);
}

TEST(LayerDeformation, RenderNearestAndBilinear)
{
    // Every byte of the two source pixels is 100 and 200 respectively, which lets the blends below
    // be followed one byte at a time.
    const uint32_t pixels[] = {0x64646464, 0xC8C8C8C8};
    PixMapARGB32 source(pixels, 2, 1);
    LayerDeformation same;
    same.setFromRect(GRect(0, 0, 2, 1));
    // With the identity deformation, type 0 and type 1 both copy the pixels unchanged.
    for (int type : {0, 1}) {
        PixMapARGB32 target(GSize(2, 1));
        same.render(target, source, type);
        EXPECT_EQ(target.data()[0], pixels[0]) << type;
        EXPECT_EQ(target.data()[1], pixels[1]) << type;
    }
    // Half a pixel to the right: the target samples at -0.5 and 0.5.
    LayerDeformation half = same;
    half.translate(0.5, 0);
    // A shift of half a pixel leaves the bounding box at (0, 0, 2, 1), so the target keeps two
    // pixels.
    ASSERT_EQ(half.boundingRect(), GRect(0, 0, 2, 1));
    PixMapARGB32 target(GSize(2, 1));
    half.render(target, source, 1);
    // (0 + (100 - 0) x 0.5) = 50 and 100 + (200 - 100) x 0.5 = 150 in every byte.
    EXPECT_EQ(target.data()[0], 0x32323232u);
    EXPECT_EQ(target.data()[1], 0x96969696u);
    // Nearest rounds halves to even: -0.5 and 0.5 both take pixel 0.
    half.render(target, source, 0);
    EXPECT_EQ(target.data()[0], pixels[0]);
    EXPECT_EQ(target.data()[1], pixels[0]);
    target.fill(0x01020304u);
    // Type 2 leaves pixel 0 as it was filled.
    half.render(target, source, 2);
    EXPECT_EQ(target.data()[0], 0x01020304u);
}

TEST(LayerDeformation, BoundingRectOfWholePixelCornersIsExact)
{
    // Corners on whole pixels give the box of exactly those pixels, for skewed and perspective
    // quadrilaterals alike.
    int checked = 0;
    // Forty-nine skewed and perspective quadrilaterals are built from the integer offsets a and b;
    // those that fail isValid are skipped, and more than 20 must remain so that the check cannot
    // pass on almost nothing.
    for (int a = 0; a < 7; ++a)
        for (int b = 0; b < 7; ++b) {
            LayerDeformation d;
            d.setFromRect(GRect(3, 4, 3 + 9 + a, 4 + 7 + b));
            const P2D c0(3 - a, 4 + b), c1(12 + 2 * a, 4 - a), c2(12 + a + b, 11 + 3 * b), c3(3 + b, 11 + a);
            d.setCorners(0, c0, c1, c2, c3);
            if (!d.isValid())
                continue;
            ++checked;
            const double xs[] = {c0.x, c1.x, c2.x, c3.x}, ys[] = {c0.y, c1.y, c2.y, c3.y};
            // The expected box is made of the smallest and largest corner coordinates, with no
            // widening from rounding.
            EXPECT_EQ(d.boundingRect(), GRect(int(*std::min_element(xs, xs + 4)), int(*std::min_element(ys, ys + 4)),
                                              int(*std::max_element(xs, xs + 4)), int(*std::max_element(ys, ys + 4))))
                << a << "," << b;
        }
    EXPECT_GT(checked, 20);
}
