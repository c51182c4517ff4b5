// The paint and retouch tools in a real picture window: what a click, a drag, a line and the
// clone source do to the pixels, and the one undo step each stroke leaves.
#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/CloneToolMode.h"
#include "canvas/tools/FloodFillToolMode.h"
#include "canvas/tools/PaintToolMode.h"
#include "effects/EffectSrv.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "tests/canvas/tools/ShippedBrushes.h"
#include "libs/GUI/GcEdit.h"
#include "toolpanels/PaintToolModeDlg.h"
#include "toolpanels/SelToolPanels.h"

#include <vector>

using namespace frametest;

namespace {

// Paints on the background of a 600 x 400 gradient picture in opaque red. The previous paint
// colour is restored on teardown. The status text is captured, and the pixels before any stroke
// are kept in before.
class PaintTools : public ShippedBrushes, public FrameTest {
protected:
    PaintTools() : frame(nullptr, gradientPicture(600, 400), nullptr)
    {
        savedColour = theConfig.paintColor;
        theConfig.paintColor = GColor(255, 0, 0, 255);
        PM::setSessionStack(&sessions);
        // The captured status text is checked by the line-style readout test and the clone hint
        // test.
        shell.hooks.showStatus = [this](const GString& t) { status = t.c_str(); };
        showFrame(frame);
        EXPECT_TRUE(picture()->startDefaultSession());
        before = pixels();
    }
    ~PaintTools() override
    {
        // Ends every modal session a test left open, so nothing is still running when the session
        // stack is cleared.
        while (picture()->modalSessionCount() > 0)
            picture()->endModalSession(2);
        // Set back to null, because sessions is destroyed with the fixture.
        PM::setSessionStack(nullptr);
        theConfig.paintColor = savedColour;
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    // The tool with the hard round template, whose middle paints at full strength.
    PaintToolMode& use(ToolModeID id)
    {
        tools.setMode(id);
        auto& tool = *dynamic_cast<PaintToolMode*>(tools.mode(id));
        // Choosing the template through the panel replaces the tool's brush, so every stroke in
        // these tests starts from template 1.
        tool.panel().chooseTemplate(1);
        return tool;
    }
    std::vector<uint32_t> pixels()
    {
        const PixMapARGB32* m = picture()->background()->pixMap(false);
        // The product is taken in size_t so the pixel count cannot overflow int.
        return std::vector<uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()));
    }
    // Alpha is masked off, so only the RGB colour is compared. old uses a fixed row stride of 600,
    // the picture's width.
    uint32_t pixel(int x, int y) { return picture()->background()->pixMap(false)->row(y)[x] & 0xFFFFFF; }
    uint32_t old(int x, int y) { return before[size_t(y) * 600 + size_t(x)] & 0xFFFFFF; }
    // The bounding box of the pixels that differ from the picture at the start.
    GRect changed()
    {
        const std::vector<uint32_t> now = pixels();
        // Starts as an inverted rectangle, so the first differing pixel sets every edge. For
        // example, a single changed pixel at (10, 20) gives (10, 20, 11, 21); if nothing changed,
        // an empty GRect is returned.
        GRect r(600, 400, 0, 0);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                if (now[size_t(y) * 600 + size_t(x)] != before[size_t(y) * 600 + size_t(x)]) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r.left < r.right ? r : GRect();
    }
    // Window point of a picture point (the picture is not scrolled and larger than the window).
    void click(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        press(frame, x, y, b);
        release(frame, x, y, b);
    }

    // effects and sessions are declared before frame, so they are built before it and destroyed
    // after it.
    EffectSrv effects;
    PM::SessionSrv sessions;
    TPicFrame frame;
    std::vector<uint32_t> before;
    std::string status;
    GColor savedColour;
};

} // namespace

TEST_F(PaintTools, ThePanelsBlendModeAndTransparencyReachTheStrokesLayer)
{
    ASSERT_TRUE(loaded);
    PaintToolMode& paint = use(tmPaint);
    paint.panel().setMixOp(3);
    paint.panel().setMixTransparency(40);
    press(frame, 100, 100);
    // Session 7 must be open while the button is down; the mix settings are read during the
    // stroke.
    ASSERT_NE(picture()->findModalSession(7), nullptr);
    EXPECT_EQ(picture()->background()->fxMixOp(), 3);
    EXPECT_EQ(picture()->background()->fxMixTransparency(), 40) << "an opacity of 60";
    release(frame, 100, 100);
}

TEST_F(PaintTools, AClickPaintsUnderTheTipOnlyAsOneStep)
{
    ASSERT_TRUE(loaded);
    PaintToolMode& paint = use(tmPaint);
    // View and picture coordinates coincide here, so the frame coordinates below are picture
    // coordinates.
    ASSERT_EQ(frame.viewToPicture(GPoint(100, 100)), GPoint(100, 100));
    const int s = paint.brush()->workSize();
    click(100, 100);
    const GRect r = changed();
    EXPECT_FALSE(r.left == r.right) << "something was painted";
    // The paint must stay inside the tip's square. With s = 21 this spans 90 up to, but not
    // including, 111 on each axis.
    EXPECT_GE(r.left, 100 - s / 2);
    EXPECT_GE(r.top, 100 - s / 2);
    EXPECT_LE(r.right, 100 - s / 2 + s);
    EXPECT_LE(r.bottom, 100 - s / 2 + s);
    EXPECT_EQ(pixel(100, 100), 0xFF0000u) << "red under the middle of the tip";
    EXPECT_EQ(picture()->undoActionName(), GString("Paint"));
    // Only the default session remains after the click.
    EXPECT_EQ(picture()->modalSessionCount(), 1) << "the stroke's session has ended";
    EXPECT_EQ(picture()->background()->effect(), nullptr) << "the paint effect went with it";
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(pixels(), before) << "one step takes the whole click back";
    EXPECT_FALSE(picture()->canUndo());
}

TEST_F(PaintTools, RightClickErasesWhatTheRunningEffectShows)
{
    ASSERT_TRUE(loaded);
    use(tmPaint);
    // Painting an effect in by brush: strokes paint into the open effect session.
    ASSERT_TRUE(picture()->startModalSession(new PM::EffectModalSession(picture()->background(), true, 36, -1)));
    click(100, 100);
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);
    click(100, 100, Qt::RightButton);
    EXPECT_EQ(pixels(), before) << "the erased dab shows the picture again";
}

TEST_F(PaintTools, DragsAndLines)
{
    ASSERT_TRUE(loaded);
    PaintToolMode& paint = use(tmPaint);
    // Free-hand with both buttons held: the pointer is followed, nothing more is painted.
    press(frame, 50, 50);
    // The right button is pressed while the left is held and released first. The test expects only
    // the first press's dab to be painted.
    pmtest::mousePress(frame, at(frame, 50, 50), Qt::RightButton);
    move(frame, 120, 50);
    move(frame, 200, 50);
    pmtest::mouseRelease(frame, at(frame, 200, 50), Qt::RightButton);
    release(frame, 200, 50);
    EXPECT_EQ(pixel(50, 50), 0xFF0000u) << "the press painted its dab";
    EXPECT_EQ(pixel(150, 50), old(150, 50));
    ASSERT_TRUE(picture()->undo());

    // The line style paints nothing before the release, then the whole segment.
    paint.panel().setLineStyle(1);
    press(frame, 50, 200);
    move(frame, 120, 200);
    move(frame, 250, 200);
    EXPECT_EQ(pixels(), before);
    // The status line shows start, end and the offset (200, 0).
    EXPECT_EQ(status, "(50,200)->(250,200)  [200,0] ");
    release(frame, 250, 200);
    for (int x : {50, 100, 150, 200, 240})
        EXPECT_EQ(pixel(x, 200), 0xFF0000u) << x;
    // (150, 240) is 40 px below the line and must keep its old colour.
    EXPECT_EQ(pixel(150, 240), old(150, 240));
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(pixels(), before) << "the line was one step";
}

TEST_F(PaintTools, AnOrbitStrokeUndoesByteForByte)
{
    ASSERT_TRUE(loaded);
    PaintToolMode& paint = use(tmPaint);
    // Two orbits 20 pixels below and above the pointer whose radius swings by the largest step:
    // every fourth dab lands a step past the orbit's radius before the swing turns.
    PM::Brush& brush = *paint.brush();
    brush.setOrbits(true);
    brush.setOrbitNum(2);
    brush.setOrbitRadius(20);
    brush.setOrbitsMiddle(true);
    brush.setOrbitRotSpeed(0);
    brush.setOrbitSpeedGrow(100);
    brush.setOrbitGrowAm(0);
    // Both styles run with the same orbit settings. Each stroke is undone, so every pass starts
    // from the untouched picture and leaves nothing to undo.
    for (bool lineStyle : {false, true}) {
        SCOPED_TRACE(lineStyle ? "line" : "free-hand");
        paint.panel().setLineStyle(lineStyle ? 1 : 0);
        press(frame, 100, 150);
        move(frame, 200, 150);
        move(frame, 300, 150);
        release(frame, 300, 150);
        // (200, 170) lies 20 px below the stroke along y = 150, the orbit's radius.
        EXPECT_EQ(pixel(200, 170), 0xFF0000u) << "the orbit painted";
        ASSERT_TRUE(picture()->undo());
        EXPECT_EQ(pixels(), before) << "undo takes every dab back";
        EXPECT_FALSE(picture()->canUndo());
    }
}

TEST_F(PaintTools, StartTemplatesAndEditedBrushes)
{
    ASSERT_TRUE(loaded);
    // The pen starts with template 23; the other listed tools start with template 0.
    EXPECT_EQ(tools.mode(tmPen)->brush()->name(), srv.brushAt(23)->name());
    for (ToolModeID id : {tmPaint, tmRedEyes, tmSmooth, tmSharpen, tmClone})
        EXPECT_EQ(tools.mode(id)->brush()->name(), srv.brushAt(0)->name()) << int(id);
    auto& paint = *dynamic_cast<PaintToolMode*>(tools.mode(tmPaint));
    EXPECT_EQ(paint.panel().templateText(), srv.brushAt(0)->name());
    EXPECT_EQ(paint.panel().templateNames().size(), srv.brushes().size());
    paint.brush()->setStep(paint.brush()->step() + 7);
    // Editing the brush appends "*" to the template name shown, marking the brush as changed.
    EXPECT_EQ(paint.panel().templateText(), srv.brushAt(0)->name() + "*");
    EXPECT_NE(paint.brush(), srv.brushAt(0)) << "the tool works on a copy";
    paint.panel().chooseTemplate(5);
    EXPECT_EQ(paint.brush()->name(), srv.brushAt(5)->name());
    EXPECT_EQ(paint.panel().templateText(), srv.brushAt(5)->name());
    // A template added to the service appears in the panel's list.
    PM::Brush* extra = srv.brushAt(1)->clone();
    extra->setName("Extra");
    srv.add(extra);
    // The clone added to the service appears at the end of the panel's list.
    EXPECT_EQ(paint.panel().templateNames().back(), GString("Extra"));
}

TEST_F(PaintTools, CloneCopiesFromTheShiftClickedSource)
{
    ASSERT_TRUE(loaded);
    use(tmClone);
    // Without a source the hint shows and a drag paints nothing.
    move(frame, 300, 120);
    // Moving over the picture with no source set shows the hint, and the drag after it neither
    // paints nor files a step.
    EXPECT_NE(status.find("Use Shift + left mouse button to define a (new) source point."), std::string::npos);
    press(frame, 300, 120);
    move(frame, 310, 120);
    release(frame, 310, 120);
    EXPECT_EQ(pixels(), before);
    EXPECT_FALSE(picture()->canUndo());

    // A Shift-click at (100, 100) sets the source, so a press at (300, 120) reads from an offset
    // of (-200, -20).
    pmtest::mouseClick(frame, at(frame, 100, 100), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(pixels(), before) << "defining the source paints nothing";
    press(frame, 300, 120);
    move(frame, 305, 120);
    // The pixel under the press takes the old colour of the source point.
    EXPECT_EQ(pixel(300, 120), old(100, 100));
    release(frame, 305, 120);
    EXPECT_EQ(picture()->undoActionName(), GString("Clone"));
    const std::vector<uint32_t> afterFirst = pixels();
    // The offset stays: a stroke at (50, 50) reads from (-150, 30), outside the picture.
    click(50, 50);
    EXPECT_EQ(pixels(), afterFirst);
}

TEST_F(PaintTools, FloodFillPaintsTheLikeColouredAreaAsOneStep)
{
    // Writes a 50 x 50 green square from (100, 100) to (150, 150) straight into the pixels,
    // redraws, and takes a new snapshot so that the square does not count as a change.
    for (int y = 100; y < 150; ++y)
        for (int x = 100; x < 150; ++x)
            picture()->background()->pixMap(false)->row(y)[x] = 0xFF00FF00u;
    frame.InvalidateAll();
    before = pixels();
    tools.setMode(tmFloodFill);
    auto& fill = *dynamic_cast<FloodFillToolMode*>(tools.mode(tmFloodFill));
    // With every value edit at 0, the fill stays exactly within the square, as the changed() check
    // shows.
    for (GcNumEdit* edit : fill.panel().valueEdit)
        (void)edit->setValue(0);
    // A right-button click must not fill.
    press(frame, 120, 120, Qt::RightButton);
    release(frame, 120, 120, Qt::RightButton);
    EXPECT_EQ(pixels(), before) << "only the left button fills";

    press(frame, 120, 120);
    release(frame, 120, 120);
    EXPECT_EQ(pixel(120, 120), 0xFF0000u) << "the paint colour";
    EXPECT_EQ(changed(), GRect(100, 100, 150, 150)) << "exactly the like-coloured square";
    EXPECT_EQ(picture()->undoActionName(), GString("Fill tool"));
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(pixels(), before);
    EXPECT_FALSE(picture()->canUndo());
}
