// The transform frame: which zone a pointer hits, what a drag of each zone does to the frame's
// deformation in each transform mode, the cursor codes it answers and the pixels it draws.
#include "canvas/overlay/DeformationOvOb.h"
#include "canvas/tools/DeformToolMode.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace canvastest;

namespace {

// Expected corners in the order corner(i) returns them; for a frame from fromRect that is
// top-left, top-right, bottom-right, bottom-left, as the rows show.
struct Corners {
    P2D c[4];
};

// One row of the table below: a frame, a mode, a shift value, a press and a move, with the codes
// expected back and, when set, the corners the move must give.
struct Gesture {
    const char* what;
    GRect rect;
    TransformMode mode;
    uint8_t shift;
    GPoint press;
    GPoint to;
    uint8_t pressCode;   // the code beginDrag answers: which zone was hit
    uint8_t dragCode;    // the code after the move
    // Left empty where only the codes are checked.
    std::optional<Corners> expected;
};

LayerDeformation fromRect(const GRect& r)
{
    LayerDeformation d;
    d.setFromRect(r);
    return d;
}

class TransformFrame : public ::testing::Test {
protected:
    TransformFrame() : picture(GSize(600, 600)), window(&picture) { frame.setFrame(&window); }
    ShellHooksGuard guard;
    PM::Picture picture;
    FakeWindow window;
    DeformationOvOb frame;
};

} // namespace

TEST_F(TransformFrame, GesturesGiveTheirZoneAndDeformation)
{
    const GRect wide(100, 100, 300, 200);
    const GRect square(100, 100, 300, 300);
    // Proportional example: the move to (500, 200), taken from corner 0, is (400, 100); projected
    // on the diagonal (200, 100) it gives t = 90000 / 50000 = 1.8, so corner 2 lands at (100 +
    // 360, 100 + 180) = (460, 280).
    const Gesture gestures[] = {
        // A corner within 10 px wins over the two edges and the inside it also lies on.
        {"corner beats edges", wide, 0, 0, {108, 93}, {108, 93}, 2, 2,
         Corners{{{108, 93}, {300, 93}, {300, 200}, {108, 200}}}},
        {"edge in scale mode", wide, 0, 0, {200, 105}, {200, 105}, 1, 1, std::nullopt},
        {"rotate mode hits no edge", wide, 1, 0, {200, 105}, {200, 105}, 14, 14, std::nullopt},
        {"rotate mode, edge away from the frame is outside", wide, 1, 0, {200, 95}, {200, 95}, 15, 15,
         std::nullopt},
        {"perspective edge is hit", wide, 4, 0, {200, 108}, {220, 108}, 12, 12,
         Corners{{{120, 100}, {320, 100}, {300, 200}, {100, 200}}}},
        {"scale corner keeps a rectangle, opposite corner fixed", wide, 0, 0, {300, 200}, {350, 260}, 2, 2,
         Corners{{{100, 100}, {350, 100}, {350, 260}, {100, 260}}}},
        // The target is the foot of the perpendicular on the diagonal: aspect 2:1 stays.
        {"proportional corner keeps the aspect", wide, 0, 1, {300, 200}, {500, 200}, 2, 2,
         Corners{{{100, 100}, {460, 100}, {460, 280}, {100, 280}}}},
        {"proportional edge past the opposite one mirrors", wide, 0, 1, {200, 100}, {200, 250}, 1, 1,
         Corners{{{250, 250}, {150, 250}, {150, 200}, {250, 200}}}},
        {"free distortion across the opposite edge is invalid", wide, 3, 0, {100, 100}, {350, 250}, 12, 16,
         std::nullopt},
        {"free distortion moves one corner", wide, 3, 0, {100, 100}, {80, 90}, 12, 12,
         Corners{{{80, 90}, {300, 100}, {300, 200}, {100, 200}}}},
        {"skew corner slides the nearer edge", wide, 2, 0, {300, 100}, {330, 98}, 12, 12,
         Corners{{{130, 100}, {330, 100}, {300, 200}, {100, 200}}}},
        {"perspective corner slides its neighbour the other way", wide, 4, 0, {300, 100}, {330, 98}, 12, 12,
         Corners{{{70, 100}, {330, 100}, {300, 200}, {100, 200}}}},
        {"inside moves the whole frame", wide, 0, 0, {150, 150}, {170, 140}, 14, 14,
         Corners{{{120, 90}, {320, 90}, {320, 190}, {120, 190}}}},
        // A 90° clockwise turn of a square about its centre takes corner 0 to corner 1's place.
        {"rotate drag of 90 degrees", square, 1, 0, {100, 100}, {300, 100}, 8 + 3, 4 + 1,
         Corners{{{300, 100}, {300, 300}, {100, 300}, {100, 100}}}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        // Each row gets a fresh frame so no drag state carries over from the row before.
        DeformationOvOb f;
        f.setFrame(&window);
        f.setTransformMode(g.mode);
        f.setDeformation(fromRect(g.rect));
        EXPECT_EQ(f.beginDrag(g.press, false), g.pressCode);
        LayerDeformation out;
        EXPECT_EQ(f.dragTo(g.to, true, g.shift, out), g.dragCode);
        if (g.expected) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(out.corner(i).x, g.expected->c[i].x, 1e-6) << "corner " << i;
                EXPECT_NEAR(out.corner(i).y, g.expected->c[i].y, 1e-6) << "corner " << i;
            }
            // Moves are computed from the press, never from the previous move.
            LayerDeformation again;
            f.dragTo(g.to, true, g.shift, again);
            EXPECT_TRUE(again.equals(out));
        }
    }
}

TEST_F(TransformFrame, InvalidDragRevertsAndCursorsMapToWindowCursors)
{
    // Mode 3 is the free-distortion mode of the table; dragging corner 0 to (350, 250) crosses the
    // opposite edge, as in the row of that name.
    frame.setTransformMode(3);
    frame.setDeformation(fromRect(GRect(100, 100, 300, 200)));
    frame.beginDrag(GPoint(100, 100), false);
    LayerDeformation out;
    ASSERT_EQ(frame.dragTo(GPoint(350, 250), true, 0, out), ZoneCursor::invalid);
    // Afterwards the deformation equals the starting rectangle again.
    frame.revertIfInvalid();
    EXPECT_TRUE(frame.deformation().equals(fromRect(GRect(100, 100, 300, 200))));
    EXPECT_EQ(frame.dragKind(), 2);

    struct {
        uint8_t code;
        GMouseCursorIcon icon;
    } const cursors[] = {{0, -12}, {1, -10}, {2, -11}, {3, -9}, {4, 12}, {11, 19}, {12, 20},
                         {13, 21}, {14, -8}, {15, -3}, {16, -7}, {99, -3}};
    for (const auto& c : cursors)
        EXPECT_EQ(DeformToolMode::cursorIcon(c.code), c.icon) << int(c.code);
}

TEST_F(TransformFrame, ReferencePointSnapsAndOnlyExistsInRotateMode)
{
    // A small frame: corner 0, the middle of edge 0 and the centre all lie within 10 px.
    frame.setDeformation(fromRect(GRect(100, 100, 116, 110)));
    frame.setTransformMode(1);
    // In rotate mode a press at the centre (108, 105) hits the reference point.
    ASSERT_EQ(frame.beginDrag(GPoint(108, 105), false), ZoneCursor::refPoint);
    EXPECT_EQ(frame.dragKind(), 1);
    LayerDeformation out;
    // The centre is picked although corner 0 and edge 0's middle are nearer to (104, 101), about
    // 4.1 px against 5.7.
    frame.dragTo(GPoint(104, 101), true, 0, out);
    EXPECT_EQ(frame.refPointKind(), 1) << "the centre wins";

    frame.setDeformation(fromRect(GRect(100, 100, 300, 200)));
    frame.beginDrag(GPoint(200, 150), false);
    // (296, 196) is about 5.7 px from corner 2 at (300, 200), so the point snaps to it.
    frame.dragTo(GPoint(296, 196), true, 0, out);
    EXPECT_EQ(frame.refPointKind(), 6) << "near corner 2";
    // (230, 130) is more than 10 px from every corner, every edge middle and the centre (200,
    // 150), so it stays free at exactly that point.
    frame.dragTo(GPoint(230, 130), true, 0, out);
    EXPECT_EQ(frame.refPointKind(), 0);
    EXPECT_EQ(frame.refPoint(), P2D(230, 130));

    // A corner turn now goes about the free point.
    frame.beginDrag(GPoint(300, 200), false);
    EXPECT_EQ(frame.activeZone()->cursorCode(frame), 4 + 3) << "corner 2 lies south-east of (230, 130)";

    // Back in scale mode there is no reference point to hit at (230, 130).
    frame.setTransformMode(0);
    EXPECT_NE(frame.beginDrag(GPoint(230, 130), false), ZoneCursor::refPoint);
}

TEST_F(TransformFrame, DrawsHandlesEdgesAndMarkerByTheirRules)
{
    frame.setDeformation(fromRect(GRect(20, 20, 120, 80)));
    PixMapARGB32 buffer(GSize(256, 256));
    buffer.fill(0x11223344u);
    BlockContext block;
    block.buffer = &buffer;
    block.blockRect = GRect(0, 0, 256, 256);
    frame.render(block);
    // Corner handles are 7 x 7 in 0xFFFF8000, reaching 3 px each way from the corner: (17, 23) is
    // inside, (21, 24) one row past.
    EXPECT_EQ(buffer.row(20)[20], 0xFFFF8000u) << "corner handle";
    EXPECT_EQ(buffer.row(23)[17], 0xFFFF8000u);
    EXPECT_EQ(buffer.row(24)[21], 0x11223344u) << "7 x 7 only";
    EXPECT_EQ(buffer.row(20)[70], 0xFFFF8000u) << "edge middle handle in scale mode";
    EXPECT_EQ(buffer.row(20)[40], ~0x11223344u) << "edge inverted";
    // Four pixels of margin round the frame: 20 - 4 = 16 and 120 + 4 = 124.
    EXPECT_EQ(frame.windowRect(), GRect(16, 16, 124, 84));

    // Perspective: no middle handles; rotate: the 53-pixel marker at the centre (70, 50).
    for (TransformMode mode : {TransformMode(4), TransformMode(1)}) {
        buffer.fill(0x11223344u);
        frame.setTransformMode(mode);
        frame.render(block);
        // (70, 20) is the top edge's middle: without a middle handle it shows the inverted edge.
        EXPECT_EQ(buffer.row(20)[70], ~0x11223344u) << int(mode);
    }
    // The buffer still holds the rotate-mode drawing from the loop's last pass; only inverted
    // pixels in the 21 x 21 square about (70, 50) are counted.
    int marker = 0;
    for (int y = 40; y <= 60; ++y)
        for (int x = 60; x <= 80; ++x)
            marker += buffer.row(y)[x] == ~0x11223344u;
    EXPECT_EQ(marker, 53);
}
