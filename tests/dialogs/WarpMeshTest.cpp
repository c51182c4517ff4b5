// The warp tool's model: the falloff, dab placement and counts, restoring, sampling at the edges
// and of one-pixel layers, undo steps in the temporary file (their limit, redo, and Reset), and
// the full-size render.
#include "dialogs/picture/WarpMesh.h"
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

bool isIdentity(const WarpMesh& m)
{
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.mapX(x, y) != float(x) || m.mapY(x, y) != float(y))
                return false;
    return true;
}

// A layer whose every byte differs from its neighbours' in both directions, so that a sample taken
// a hair off a whole position shows in the bytes.
PixMapARGB32 risingLayer(int w, int h)
{
    PixMapARGB32 layer(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            layer.row(y)[x] = std::uint32_t(255 - (x + y) % 200) << 24 | std::uint32_t((3 * x + y) & 255) << 16 |
                              std::uint32_t((x + 3 * y) & 255) << 8 | std::uint32_t((5 * x + 2 * y) & 255);
    return layer;
}

std::vector<float> snapshot(const WarpMesh& m)
{
    std::vector<float> v;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) {
            v.push_back(m.mapX(x, y));
            v.push_back(m.mapY(x, y));
        }
    return v;
}

TEST(WarpMesh, FalloffRunsFromOneToNearlyZero)
{
    const float* f = WarpMesh::falloff();
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_NEAR(f[25], 0.7071f, 1e-4);
    EXPECT_NEAR(f[99], 0.0079f, 1e-4);
    for (int k = 1; k < 100; ++k)
        EXPECT_LT(f[k], f[k - 1]) << k;
}

TEST(WarpMesh, ADrawMoveDabsOncePerRadius)
{
    const struct {
        double radius;
        int fromX, toX;
        int dabs;
    } cases[] = {{50, 100, 300, 5}, {50, 100, 149, 1}, {50, 100, 150, 2}, {10, 100, 100, 1}, {100, 50, 450, 5}};
    for (const auto& c : cases) {
        WarpMesh m;
        ASSERT_TRUE(m.create(500, 300));
        m.setRadius(c.radius);
        m.setLastDab(c.fromX, 150);
        const WarpRect r = m.stroke(c.toX, 150);
        EXPECT_EQ(m.dabs(), c.dabs) << c.radius << " " << c.toX;
        // The last dab lies at the target, its window around it.
        EXPECT_EQ(m.lastDabX(), c.toX);
        EXPECT_EQ(r.right, std::min(499, c.toX + int(c.radius)));
    }
}

// A dab keeps its centre a quarter radius inside the edges, and its window inside the map.
TEST(WarpMesh, DabsStayAQuarterRadiusInside)
{
    const struct {
        int w, h, radius, x, y, centreX, centreY;
    } cases[] = {{300, 200, 50, 0, 0, 12, 12},       {300, 200, 50, 299, 199, 286, 186},
                 {300, 200, 20, 0, 100, 5, 100},     {300, 200, 100, 150, 0, 150, 25},
                 {3, 3, 50, 1, 1, 12, 12},           {1, 40, 10, 0, 20, 2, 20}};
    for (const auto& c : cases) {
        WarpMesh m;
        ASSERT_TRUE(m.create(c.w, c.h));
        m.setRadius(c.radius);
        m.mode = WarpMesh::Grow;
        const WarpRect r = m.dab(c.x, c.y, false);
        EXPECT_EQ(m.lastDabX(), c.centreX) << c.w << "x" << c.h << " at " << c.x;
        EXPECT_EQ(m.lastDabY(), c.centreY) << c.w << "x" << c.h << " at " << c.y;
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LT(r.right, c.w);
        EXPECT_LT(r.bottom, c.h);
    }
}

// Restoring moves the cell under the centre a fifth of the way back per dab at amount 100, in
// every mode; "Remove" restores without the right button.
TEST(WarpMesh, RestoringPullsCellsBackAFifthPerDab)
{
    for (int mode = 1; mode <= 10; ++mode) {
        WarpMesh m;
        ASSERT_TRUE(m.create(200, 200));
        m.setRadius(30);
        m.amount = 100;
        m.mode = WarpMesh::Grow;
        (void)m.dab(100, 100, false);
        (void)m.dab(100, 100, false);
        const float before = m.mapX(110, 100);
        ASSERT_NE(before, 110.0f);
        // The brush centred on the moved cell.
        m.mode = mode;
        (void)m.dab(110, 100, true);
        EXPECT_NEAR(m.mapX(110, 100) - 110.0f, (before - 110.0f) * 0.8f, 1e-3) << mode;
    }
    WarpMesh m;
    ASSERT_TRUE(m.create(200, 200));
    m.setRadius(30);
    m.amount = 100;
    m.mode = WarpMesh::Shrink;
    (void)m.dab(100, 100, false);
    const float before = m.mapY(100, 90);
    m.mode = WarpMesh::Remove;
    (void)m.dab(100, 90, false);
    EXPECT_NEAR(m.mapY(100, 90) - 90.0f, (before - 90.0f) * 0.8f, 1e-3);
}

// Each mode moves the cells its way; a switched-off direction stays put.
TEST(WarpMesh, ModesAndDirections)
{
    const struct {
        int mode;
        bool horizontal, vertical;
        // Signs of the X and Y change of the cell 10 to the right and 10 below the centre.
        int signX, signY;
    } cases[] = {{WarpMesh::Grow, true, true, -1, -1},    {WarpMesh::Shrink, true, true, 1, 1},
                 {WarpMesh::Grow, false, true, 0, -1},    {WarpMesh::Grow, true, false, -1, 0},
                 {WarpMesh::RightRotate, true, true, 1, -1}, {WarpMesh::LeftRotate, true, true, -1, 1}};
    for (const auto& c : cases) {
        WarpMesh m;
        ASSERT_TRUE(m.create(200, 200));
        m.setRadius(40);
        m.amount = 100;
        m.mode = c.mode;
        m.horizontal = c.horizontal;
        m.vertical = c.vertical;
        (void)m.dab(100, 100, false);
        const float dx = m.mapX(110, 110) - 110, dy = m.mapY(110, 110) - 110;
        auto sign = [](float v) { return v > 1e-4f ? 1 : v < -1e-4f ? -1 : 0; };
        EXPECT_EQ(sign(dx), c.signX) << c.mode << c.horizontal << c.vertical;
        EXPECT_EQ(sign(dy), c.signY) << c.mode << c.horizontal << c.vertical;
    }
}

// A map one cell wide or high is sampled along its single column or row.
TEST(WarpMesh, OnePixelWideOrHighMapsSampleTheirOnlyColumnOrRow)
{
    const struct {
        int w, h;
    } cases[] = {{1, 30}, {30, 1}, {1, 1}};
    for (const auto& c : cases) {
        WarpMesh m;
        ASSERT_TRUE(m.create(c.w, c.h));
        float sx = -1, sy = -1;
        m.sampleMap(float(c.w - 1), float(c.h - 1), sx, sy);
        EXPECT_FLOAT_EQ(sx, float(c.w - 1));
        EXPECT_FLOAT_EQ(sy, float(c.h - 1));
        // Brushing and rendering such a layer works and keeps its pixels where no brush pulled.
        m.mode = WarpMesh::Grow;
        (void)m.dab(0, 0, false);
        PixMapARGB32 source(GSize(c.w, c.h)), out(GSize(c.w, c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                source.row(y)[x] = 0xFF000000u | std::uint32_t(x * 8 + y * 8);
        m.reset();
        m.render(source, out, [](int) {});
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(out.row(y)[x], source.row(y)[x]) << c.w << "x" << c.h << " at " << x << "," << y;
    }
}

// Samples between pixels round each byte to the nearest value; whole positions, the far edge
// included, give the pixel itself; positions just outside the layer take its edge pixel, and no
// byte wraps around.
TEST(WarpMesh, SamplingRoundsAndTakesTheEdgeOutsideTheLayer)
{
    PixMapARGB32 layer(GSize(2, 2));
    layer.row(0)[0] = layer.row(1)[0] = 0xFF000000;
    layer.row(0)[1] = layer.row(1)[1] = 0xFFFFFFFF;
    const struct {
        float x, y;
        std::uint32_t pixel;
    } cases[] = {{-0.5f, 0, 0xFF000000}, {-0.9f, -0.9f, 0xFF000000}, {0, 0, 0xFF000000},
                 {1.5f, 1.5f, 0xFFFFFFFF},     {1.5f, 0, 0xFFFFFFFF},       {1, 1, 0xFFFFFFFF},
                 {1, 0, 0xFFFFFFFF},           {0.5f, 0.5f, 0xFF808080},     {0.25f, 1, 0xFF404040},
                 {0.75f, 0, 0xFFBFBFBF},       {0.999f, 0, 0xFFFFFFFF},      {0.001f, 0, 0xFF000000}};
    for (const auto& c : cases)
        EXPECT_EQ(WarpMesh::sampleLayer(layer, c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST(WarpMesh, UndoKeepsTheLast1000StepsAndRedoUntilANewStroke)
{
    WarpMesh m;
    ASSERT_TRUE(m.create(64, 64));
    ASSERT_TRUE(m.streamGood());
    m.setRadius(5);
    m.mode = WarpMesh::Grow;
    std::vector<std::vector<float>> states{snapshot(m)};
    for (int i = 0; i < 1001; ++i) {
        const WarpRect r = m.dab(10 + i % 40, 20, false);
        m.recordStep(r);
        states.push_back(snapshot(m));
    }
    EXPECT_EQ(m.stepCount(), 1000);
    int undone = 0;
    while (m.canUndo()) {
        ASSERT_TRUE(m.undo());
        ++undone;
        ASSERT_EQ(snapshot(m), states[states.size() - 1 - std::size_t(undone)]) << undone;
    }
    EXPECT_EQ(undone, 1000);
    EXPECT_FALSE(isIdentity(m)) << "the oldest step is gone";

    // Redo two, undo them again, then a new stroke: nothing to redo.
    ASSERT_TRUE(m.redo());
    ASSERT_TRUE(m.redo());
    EXPECT_EQ(snapshot(m), states[3]);
    ASSERT_TRUE(m.undo());
    ASSERT_TRUE(m.undo());
    EXPECT_TRUE(m.canRedo());
    const WarpRect r = m.dab(30, 30, false);
    m.recordStep(r);
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(m.stepCount(), 1);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(snapshot(m), states[1]) << "undo first takes back the new stroke";

    // With every step undone, a full table takes a new stroke without dropping anything it
    // still needs.
    ASSERT_TRUE(m.redo());
    for (int i = 0; i < 999; ++i)
        m.recordStep(m.dab(10 + i % 40, 40, false));
    ASSERT_EQ(m.stepCount(), 1000);
    while (m.canUndo())
        ASSERT_TRUE(m.undo());
    m.recordStep(m.dab(20, 20, false));
    EXPECT_EQ(m.stepCount(), 1);
    EXPECT_EQ(m.currentStep(), 0);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(snapshot(m), states[1]);
}

// A click without a move is a step of its own that changes nothing.
TEST(WarpMesh, AnEmptyStepUndoesToTheSameMap)
{
    WarpMesh m;
    ASSERT_TRUE(m.create(20, 20));
    m.recordStep(WarpRect{19, 19, 0, 0});
    EXPECT_TRUE(m.canUndo());
    ASSERT_TRUE(m.undo());
    EXPECT_TRUE(isIdentity(m));
}

// Reset makes the identity the state the next step starts from: undoing that step gives the
// reset map, not a mixture with the strokes before Reset.
TEST(WarpMesh, UndoAfterResetGivesTheResetMap)
{
    WarpMesh m;
    ASSERT_TRUE(m.create(100, 100));
    m.setRadius(20);
    m.mode = WarpMesh::Grow;
    m.recordStep(m.dab(50, 50, false));
    m.reset();
    m.recordStep(m.dab(30, 30, false));
    ASSERT_TRUE(m.undo());
    EXPECT_TRUE(isIdentity(m));
}

TEST(WarpMesh, ARenderOfTheIdentityCopiesAndAWarpMovesPixels)
{
    WarpMesh m;
    ASSERT_TRUE(m.create(40, 30));
    PixMapARGB32 source(GSize(40, 30)), out(GSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.row(y)[x] = (x < 20 ? 0xFF0000FFu : 0x80FF0000u);
    int rows = 0;
    m.render(source, out, [&](int row) { EXPECT_EQ(row, rows++); });
    EXPECT_EQ(rows, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(out.row(y)[x], source.row(y)[x]) << x << "," << y;
    // Pulling the right half's colour leftwards over the border.
    m.setRadius(10);
    m.amount = 100;
    m.setLastDab(26, 15);
    (void)m.stroke(18, 15);
    m.render(source, out, [](int) {});
    EXPECT_EQ(out.row(15)[18] >> 24, 0x80u);
    EXPECT_EQ(out.row(15)[5], source.row(15)[5]);
}

// Pixels whose cells no brush reached keep their bytes exactly, in an untouched map and beside a
// stroke; under the stroke the picture moves.
TEST(WarpMesh, PixelsTheMapDoesNotMoveKeepTheirBytes)
{
    const PixMapARGB32 source = risingLayer(64, 48);
    const struct {
        const char* what;
        bool stroke;
    } cases[] = {{"untouched", false}, {"one stroke", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WarpMesh m;
        ASSERT_TRUE(m.create(64, 48));
        WarpRect reach;
        if (c.stroke) {
            m.setRadius(6);
            m.amount = 100;
            m.setLastDab(20, 24);
            reach = m.stroke(34, 26);
            ASSERT_FALSE(reach.isEmpty());
        }
        PixMapARGB32 out(GSize(64, 48));
        m.render(source, out, [](int) {});
        int moved = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool touched = x >= reach.left - 1 && x <= reach.right + 1 && y >= reach.top - 1 &&
                                     y <= reach.bottom + 1;
                if (!touched)
                    ASSERT_EQ(out.row(y)[x], source.row(y)[x]) << x << "," << y;
                else
                    moved += out.row(y)[x] != source.row(y)[x];
            }
        EXPECT_EQ(moved > 0, c.stroke);
    }
}

TEST(WarpMesh, NoMapForSizesThatAreNotPositive)
{
    WarpMesh m;
    EXPECT_FALSE(m.create(0, 10));
    EXPECT_FALSE(m.valid());
    EXPECT_TRUE(m.dab(1, 1, false).isEmpty());
    EXPECT_FALSE(m.canUndo());
}

} // namespace
