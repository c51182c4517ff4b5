// Integer rectangles, lines and matrices of doubles, the position-addressed random values and the
// byte-order and resolution helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>

#include "libs/GCL/GDLine.h"
#include "libs/GCL/GMatrix3.h"
#include "libs/GCL/GNumeric.h"
#include "libs/GCL/GRandom.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/P2D.h"

namespace {

void expectRect(const GRect& r, int l, int t, int rt, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

void expectNear(const P2D& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

} // namespace

TEST(GRect, ConstructionsAndContainment) {
    const GRect r(GPoint(2, 3), GSize(4, 5));
    expectRect(r, 2, 3, 6, 8);
    EXPECT_EQ(r.size(), GSize(4, 5));
    EXPECT_TRUE(r.contains(GPoint(5, 7)));
    EXPECT_FALSE(r.contains(GPoint(6, 7))); // right is exclusive
    EXPECT_FALSE(r.contains(GPoint(5, 8))); // bottom is exclusive
    EXPECT_TRUE(r.contains(GPoint(2, 3)));

    expectRect(GRect(GSize(7, 9)), 0, 0, 7, 9);
    const GRect dot(GPoint(4, 5));
    expectRect(dot, 4, 5, 4, 5);
    EXPECT_TRUE(dot.isEmpty());
    // Two points are taken as they come, not normalised.
    expectRect(GRect(GPoint(9, 8), GPoint(1, 2)), 9, 8, 1, 2);
    // Doubles are truncated toward zero, not rounded or floored.
    expectRect(GRect(P2D(1.9, -1.9), P2D(-2.5, 3.99)), 1, -1, -2, 3);
    // Values beyond 32 bits saturate instead of being undefined.
    expectRect(GRect(P2D(1e12, -1e12), P2D(NAN, 0)), INT32_MAX, INT32_MIN, 0, 0);
}

TEST(GRect, IntersectAndUnite) {
    struct Case {
        GRect a, b, intersection, union_;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        // Overlap on y only: x is zeroed and y kept, which is empty.
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 0, 0, 10}, {0, 0, 30, 10}},
        // An empty rectangle still takes part as the left side of a union.
        {{0, 0, 0, 0}, {10, 10, 20, 20}, {0, 0, 0, 0}, {0, 0, 20, 20}},
        // An empty other: the union is this rectangle, the intersection all zeros.
        {{10, 10, 20, 20}, {15, 15, 15, 30}, {0, 0, 0, 0}, {10, 10, 20, 20}},
        // One inside the other.
        {{-5, -5, 5, 5}, {-1, -2, 1, 2}, {-1, -2, 1, 2}, {-5, -5, 5, 5}},
        // Touching edges do not overlap.
        {{0, 0, 10, 10}, {10, 10, 20, 20}, {0, 0, 0, 0}, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a=(" << c.a.left << "," << c.a.top << "," << c.a.right << ","
                                        << c.a.bottom << ") b=(" << c.b.left << "," << c.b.top << ","
                                        << c.b.right << "," << c.b.bottom << ")");
        EXPECT_EQ(c.a.intersect(c.b), c.intersection);
        EXPECT_EQ(c.a.unite(c.b), c.union_);
    }
    EXPECT_TRUE(GRect(0, 0, 10, 10).intersect(GRect(20, 0, 30, 10)).isEmpty());
}

TEST(GRect, NormalizeInflateMoveAndEdges) {
    GRect r(10, 10, 0, 0);
    EXPECT_FALSE(r.isEmpty());
    expectRect(r.normalized(), 0, 0, 10, 10);
    expectRect(r, 10, 10, 0, 0); // the copy leaves the original alone
    r.normalize();
    expectRect(r, 0, 0, 10, 10);

    expectRect(r.inflated(2), -2, -2, 12, 12);
    expectRect(r.inflated(-3), 3, 3, 7, 7);
    expectRect(r + GPoint(1, -1), 1, -1, 11, 9);
    expectRect(r - GPoint(1, -1), -1, 1, 9, 11);
    const GRect moved = (r += GPoint(5, 6));
    expectRect(r, 5, 6, 15, 16);
    EXPECT_EQ(moved, r);
    r -= GPoint(5, 6);
    expectRect(r, 0, 0, 10, 10);

    r.setBottomRight(GPoint(3, 4));
    expectRect(r, 0, 0, 3, 4);
    const GRect s(1, 2, 7, 9);
    expectRect(s.leftEdge(), 1, 2, 1, 9);
    expectRect(s.topEdge(), 1, 2, 7, 2);

    EXPECT_TRUE(s.contains(GRect(2, 3, 7, 9)));
    EXPECT_FALSE(s.contains(GRect(2, 3, 8, 9)));
}

TEST(P2D, RotationLengthAndDirectionAngle) {
    EXPECT_DOUBLE_EQ(P2D(3, 4).length(), 5.0);
    // Quarter turn: (x cos a + y sin a, -x sin a + y cos a) of (1, 0) is (0, -1).
    expectNear(P2D(1, 0).rotated(std::numbers::pi / 2), 0, -1);
    expectNear(P2D(2, 3).rotated(0), 2, 3);

    struct Case {
        P2D to;
        double angle;
    };
    const Case cases[] = {
        {{0, -1}, 0.0},
        {{1, 0}, std::numbers::pi / 2},
        {{0, 1}, std::numbers::pi},
        {{-1, 0}, 3 * std::numbers::pi / 2},
        {{0, 0}, 0.0},
        {{1, 1}, 3 * std::numbers::pi / 4},
        {{-1, -1}, 7 * std::numbers::pi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(directionAngle(P2D(0, 0), c.to), c.angle, 1e-12) << c.to.x << "," << c.to.y;
    // Only the difference counts.
    EXPECT_NEAR(directionAngle(P2D(5, 5), P2D(6, 5)), std::numbers::pi / 2, 1e-12);
}

TEST(GDLine, IntersectionClosestPointAndDistance) {
    const GDLine horizontal(P2D(0, 1), P2D(4, 1));
    expectNear(horizontal.normal(), 0, 4);
    EXPECT_DOUBLE_EQ(horizontal.length(), 4.0);
    expectNear(horizontal.direction(), 1, 0);

    P2D out(-7, -7);
    EXPECT_EQ(horizontal.intersect(GDLine(P2D(2, -3), P2D(2, 5)), out), 0);
    expectNear(out, 2, 1);
    // Lines meet outside both segments: the infinite lines count.
    EXPECT_EQ(GDLine(P2D(0, 0), P2D(1, 1)).intersect(GDLine(P2D(10, 0), P2D(9, 1)), out), 0);
    expectNear(out, 5, 5);
    out = P2D(-7, -7);
    EXPECT_EQ(horizontal.intersect(GDLine(P2D(0, 3), P2D(1, 3)), out), 1);
    expectNear(out, -7, -7); // untouched when parallel

    const GDLine diagonal(P2D(0, 0), P2D(2, 2));
    expectNear(diagonal.closestPoint(P2D(0, 2)), 1, 1);
    EXPECT_NEAR(diagonal.distanceTo(P2D(0, 2)), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(horizontal.distanceTo(P2D(10, -2)), 3.0, 1e-12);

    // A line whose points coincide is that point.
    const GDLine dot(P2D(3, 4), P2D(3, 4));
    expectNear(dot.direction(), 0, 0);
    expectNear(dot.closestPoint(P2D(0, 0)), 3, 4);
    EXPECT_DOUBLE_EQ(dot.distanceTo(P2D(0, 0)), 5.0);
}

TEST(GMatrix3, DeterminantInverseAndComposition) {
    GMatrix3 m;
    EXPECT_DOUBLE_EQ(m.determinant(), 1.0);
    m.m[0] = 2;
    m.m[1] = 1;
    m.m[3] = 1;
    m.m[4] = 3;
    m.m[2] = 5; // translation x
    EXPECT_DOUBLE_EQ(m.determinant(), 5.0);
    GMatrix3 inv = m;
    ASSERT_TRUE(inv.invert());
    const P2D p(7, -2);
    expectNear(inv.transform(m.transform(p)), 7, -2);
    GMatrix3 prod = m;
    prod.multiply(inv);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(prod.m[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-12) << i;

    GMatrix3 singular;
    const double rows[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        singular.m[i] = rows[i];
    EXPECT_DOUBLE_EQ(singular.determinant(), 0.0);
    EXPECT_FALSE(singular.invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular.m[i], rows[i]);

    // Steps added from the left happen later: scale (2, 3) first, then move by (10, 20).
    GMatrix3 steps;
    steps.scale(2, 3);
    steps.translate(10, 20);
    expectNear(steps.transform(P2D(1, 1)), 12, 23);
    // A quarter turn after that: (cos·x - sin·y, sin·x + cos·y) of (12, 23) is (-23, 12).
    steps.rotate(std::numbers::pi / 2);
    expectNear(steps.transform(P2D(1, 1)), -23, 12);

    // multiply: the other applies first.
    GMatrix3 scale2;
    scale2.scale(2, 2);
    GMatrix3 move;
    move.translate(1, 0);
    move.multiply(scale2);
    expectNear(move.transform(P2D(1, 1)), 3, 2);

    // w = 0 leaves the point undivided; w = 2 halves it.
    GMatrix3 proj;
    proj.m[8] = 2;
    expectNear(proj.transform(P2D(4, 6)), 2, 3);
    proj.m[8] = 0;
    expectNear(proj.transform(P2D(4, 6)), 4, 6);
}

TEST(GMatrix3, RectToQuad) {
    const GRect rect(10, 20, 110, 70);
    const P2D tl(10, 20), tr(110, 20), bl(10, 70), br(110, 70);

    GMatrix3 same;
    same.setRectToQuad(rect, tl, tr, bl, br);
    for (const P2D& p : {P2D(10, 20), P2D(37.5, 44.25), P2D(-3, 1000), P2D(110, 70)})
        expectNear(same.transform(p), p.x, p.y);

    struct Quad {
        P2D a, b, c, d;
    };
    const Quad quads[] = {
        {{0, 0}, {200, 0}, {0, 100}, {200, 100}},        // scaled
        {{5, 5}, {105, 25}, {-15, 55}, {85, 75}},        // parallelogram
        {{0, 0}, {100, 10}, {-10, 90}, {120, 120}},      // true perspective
        {{50, 0}, {100, 50}, {0, 50}, {50, 100}},        // a diamond
    };
    for (const Quad& q : quads) {
        GMatrix3 m;
        m.setRectToQuad(rect, q.a, q.b, q.c, q.d);
        expectNear(m.transform(tl), q.a.x, q.a.y);
        expectNear(m.transform(tr), q.b.x, q.b.y);
        expectNear(m.transform(bl), q.c.x, q.c.y);
        expectNear(m.transform(br), q.d.x, q.d.y);
    }

    // A degenerate rectangle side uses the factor 1 instead of dividing by zero.
    GMatrix3 flat;
    flat.setRectToQuad(GRect(3, 4, 3, 4), P2D(0, 0), P2D(1, 0), P2D(0, 1), P2D(1, 1));
    expectNear(flat.transform(P2D(4, 5)), 1, 1);
}

TEST(GRandom, ValuesAreFixedByPositionAndSeed) {
    const GRandom r(587733363);
    const uint32_t expected100[] = {86, 25, 55, 42, 0, 27, 85, 99};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.valueAt(100, i), expected100[i]) << "index " << i;
    const uint32_t expected11[] = {0, 3, 10, 4, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.valueAt(11, i), expected11[i]) << "index " << i;

    // The full values, pinned across seeds whose products wrap and indexes at both ends.
    const uint32_t seeds[] = {1u, 7u, 587733363u, 0x80000000u, 0xFFFFFFFFu};
    const int32_t indexes[] = {INT32_MIN, -1000, -1, 0, 1, 13, 12345, INT32_MAX};
    const uint32_t hashes[][8] = {
        {0x9723BBB7u, 0xC185904Du, 0xC185A1E2u, 0xBE7A5E26u, 0xBE7A5E25u, 0xBE7A5E38u, 0xBE7AD3BCu, 0x9723BB93u},
        {0xA9E2A981u, 0x754419D3u, 0x75452110u, 0x0ABADE42u, 0x0ABADE31u, 0x0ABADCA6u, 0x0AB9FDBAu, 0xA9E2A4BFu},
        {0x2F58DF2Du, 0x43D9FA9Fu, 0x9BF5829Cu, 0x6084DD7Au, 0xDE748851u, 0xAEFCE352u, 0x53852146u, 0xD94A1AF7u},
        {0x00000002u, 0x7FFFFC1Au, 0x80000001u, 0x00000002u, 0x00000003u, 0x8000000Fu, 0x8000303Bu, 0x80000001u},
        {0xDD0BE939u, 0xEB2C8D3Bu, 0xEB2C8B48u, 0x94D374B2u, 0x94D374B1u, 0x94D3749Eu, 0x94D33B72u, 0xDD0BE92Fu},
    };
    for (size_t k = 0; k < std::size(seeds); ++k)
        for (size_t j = 0; j < std::size(indexes); ++j)
            EXPECT_EQ(GRandom(seeds[k]).hashAt(indexes[j]), hashes[k][j]) << "seed " << seeds[k] << " index " << indexes[j];

    const GRandom seven(7);
    for (int i : {-1000, -1, 0, 1, 12345, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(seven.valueAt(100, i), seven.valueAt(100, i));
        EXPECT_LT(seven.valueAt(100, i), 100u);
        EXPECT_EQ(seven.valueAt(1, i), 0u);
        EXPECT_EQ(seven.valueAt(0, i), 0u);
    }

    GRandom other(1);
    other.setSeed(587733363);
    EXPECT_EQ(other.valueAt(100, 7), 99u);
    EXPECT_NE(GRandom(0).seed(), 0u);
}

TEST(GNumeric, ByteSwapsAndResolutions) {
    EXPECT_EQ(swapBytes32(0x11223344u), 0x44332211u); // bytes 17, 34, 51, 68
    EXPECT_EQ(swapBytes16(0x1122u), 0x2211u);
    EXPECT_EQ(swapBytes16(swapBytes16(0xABCDu)), 0xABCDu);
    EXPECT_EQ(static_cast<int>(dotsPerCmToDpi(118)), 300);
    EXPECT_EQ(static_cast<int>(dotsPerMeterToDpi(11811)), 300);
    EXPECT_EQ(static_cast<int>(dotsPerMeterToDpi(2835)), 72);
    EXPECT_EQ(static_cast<int>(dotsPerMeterToDpi(0)), 0);
}
