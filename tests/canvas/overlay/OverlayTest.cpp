// Overlay objects: their window rectangles, drawing by inversion and the repaints they ask for.
#include "canvas/overlay/OverlayObject.h"
#include "canvas/brush/Brush.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace canvastest;

namespace {

// Every overlay draws into a 256 x 256 buffer of one fill colour covering the whole block, so any
// pixel it touches shows up in changed().
struct Block {
    Block() : buffer(GSize(256, 256))
    {
        buffer.fill(0x11223344u);
        ctx.buffer = &buffer;
        ctx.blockRect = GRect(0, 0, 256, 256);
    }
    std::vector<GPoint> changed() const
    {
        std::vector<GPoint> v;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (buffer.row(y)[x] != 0x11223344u)
                    v.push_back(GPoint(x, y));
        return v;
    }
    PixMapARGB32 buffer;
    BlockContext ctx;
};

} // namespace

TEST(Overlay, RectOnOnePixelFramesThreeByThreeAndDrawingTwiceRestores)
{
    ShellHooksGuard guard;
    PM::Picture p(GSize(50, 50));
    FakeWindow w(&p);
    RectOvOb rect;
    rect.setFrame(&w);
    // A one-pixel rectangle gets one pixel of margin before it and, with right and bottom
    // exclusive, two after: 9 to 12 each way.
    rect.setRect(GRect(10, 10, 10, 10));
    EXPECT_EQ(rect.windowRect(), GRect(9, 9, 12, 12));
    Block b;
    rect.render(b.ctx);
    const std::vector<GPoint> frame = b.changed();
    // The nine pixels of the 3 x 3 frame less the untouched middle give 8.
    ASSERT_EQ(frame.size(), 8u) << "a 3 x 3 frame";
    EXPECT_EQ(b.buffer.row(10)[10], 0x11223344u) << "the middle stays";
    EXPECT_EQ(b.buffer.row(9)[9], ~0x11223344u);
    // Inversion flips every bit, so a second pass returns each pixel to the fill.
    rect.render(b.ctx);
    EXPECT_TRUE(b.changed().empty());

    // Drawn relative to the block origin.
    Block shifted;
    // An origin of 5 moves the drawing 5 px left, so the corner at (9, 9) lands at x = 4.
    shifted.ctx.originX = 5;
    rect.render(shifted.ctx);
    EXPECT_EQ(shifted.buffer.row(9)[4], ~0x11223344u);
}

TEST(Overlay, UpdatesRepaintOnlyWhenMovedOrShownAgain)
{
    ShellHooksGuard guard;
    PM::Picture p(GSize(50, 50));
    FakeWindow w(&p, 2.0);
    RectOvOb rect;
    rect.setFrame(&w);
    EXPECT_FALSE(rect.isVisible());
    rect.setRect(GRect(1, 1, 5, 5));
    // The first setRect shows the object and asks for one repaint.
    ASSERT_EQ(w.invalidated.size(), 1u);
    EXPECT_EQ(w.invalidated[0], GRect(1, 1, 12, 12));
    rect.setRect(GRect(1, 1, 5, 5));
    EXPECT_EQ(w.invalidated.size(), 1u) << "unmoved while visible: nothing to repaint";
    rect.setRect(GRect(3, 1, 5, 5));
    ASSERT_EQ(w.invalidated.size(), 2u);
    EXPECT_EQ(w.invalidated[1], GRect(1, 1, 12, 12)) << "union of the old and the new rectangle";
    // Hiding asks for a repaint, and the same rectangle given again while hidden shows the object
    // and asks for another.
    rect.setVisible(false);
    EXPECT_EQ(w.invalidated.size(), 3u);
    rect.setRect(GRect(3, 1, 5, 5));
    EXPECT_TRUE(rect.isVisible());
    EXPECT_EQ(w.invalidated.size(), 4u);

    // Without a window and without an active one nothing is repainted, but the state changes.
    RectOvOb loose;
    loose.setRect(GRect(0, 0, 2, 2));
    EXPECT_TRUE(loose.isVisible());
}

TEST(Overlay, EllipseLinePolygonAndCross)
{
    ShellHooksGuard guard;
    PM::Picture p(GSize(100, 100));
    FakeWindow w(&p);
    // The objects below get no setFrame, so their repaints go to w through this hook.
    guard.hooks.activeWindow = [&w]() -> PictureWindow* { return &w; };

    RectOvOb ellipse;
    ellipse.setEllipse(true);
    ellipse.setRect(GRect(20, 20, 30, 25));
    EXPECT_EQ(ellipse.windowRect(), GRect(9, 14, 32, 27)) << "about (20, 20) out to (30, 25), outline form";

    LineOvOb line;
    line.setSegment(GPoint(10, 10), GPoint(20, 10));
    Block b;
    line.render(b.ctx);
    // From x = 10 up to but not including 20: ten pixels.
    EXPECT_EQ(b.changed().size(), 10u) << "end point excluded";

    PolygonOvOb poly;
    poly.append(GPoint(5, 5));
    EXPECT_EQ(poly.windowRect(), GRect(4, 4, 7, 7));
    Block one;
    poly.render(one.ctx);
    EXPECT_TRUE(one.changed().empty()) << "one point draws nothing";
    poly.append(GPoint(5, 9));
    poly.append(GPoint(9, 9));
    Block two;
    poly.render(two.ctx);
    // (5, 5) to (5, 9) and (5, 9) to (9, 9) give four pixels each with their ends left out, and no
    // closing segment is drawn.
    EXPECT_EQ(two.changed().size(), 8u) << "two open segments, ends excluded";
    const size_t before = w.invalidated.size();
    // The last point is set to where it already is, yet a repaint is still asked for.
    poly.setLast(GPoint(9, 9));
    EXPECT_EQ(w.invalidated.size(), before + 1) << "polygons always repaint";

    CloneSrcOvOb cross;
    cross.setPosition(50, 50);
    EXPECT_EQ(cross.windowRect(), GRect(40, 40, 59, 59));
    Block c;
    cross.render(c.ctx);
    // The shared centre pixel counts in both 19-pixel lines but ends back at the fill, so 2 is
    // taken off.
    EXPECT_EQ(c.changed().size(), 19u + 19u - 2u) << "row and column cross once: inverted twice";
}

TEST(Overlay, BrushOutlineTracesTheTip)
{
    ShellHooksGuard guard;
    PM::Picture p(GSize(100, 100));
    FakeWindow w(&p);
    BrushParams params;
    params.size = 5;
    params.tipSize = 5;
    params.workSize = 5;
    // Twenty-five tip values of 255 make a fully covered 5 x 5 tip.
    std::vector<uint8_t> tip(25, 255);
    PM::Brush brush(params, tip.data(), "square");
    // A full square tip with flattening halves the last row, which stays inside.
    BrushOutlineOvOb outline;
    outline.setFrame(&w);
    outline.setBrush(&brush);
    outline.setPosition(20, 20);
    EXPECT_EQ(outline.windowRect(), GRect(17, 17, 23, 23));
    Block b;
    outline.render(b.ctx);
    const std::vector<GPoint> ring = b.changed();
    // The 5 x 5 tip less its 3 x 3 inside leaves 25 - 9 = 16 pixels, and the centre stays at the
    // fill.
    EXPECT_EQ(ring.size(), 16u) << "the one-pixel border of the 5 x 5 tip";
    EXPECT_EQ(b.buffer.row(20)[20], 0x11223344u);
}
