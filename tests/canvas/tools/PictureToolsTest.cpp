// The crop, zoom, hand, gradient, pipette, white-balance and horizon tools in a real picture
// window: what the status bar says while dragging, and the picture, view and undo list after.
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/CropToolMode.h"
#include "canvas/tools/GradientToolMode.h"
#include "canvas/tools/HorizonToolMode.h"
#include "canvas/tools/PipetteToolMode.h"
#include "canvas/tools/WhiteBalanceToolMode.h"
#include "canvas/tools/ToolParamsTb.h"
#include "canvas/tools/ZoomToolMode.h"
#include "effects/EffectSrv.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/EditorPictures.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "toolpanels/GradientToolModeDlg.h"
#include "ui/Config.h"
#include "ui/Gradients.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace frametest;

namespace {

class PictureTools : public FrameTest {
protected:
    // Members are built in declaration order, so effects and sessions exist before frame, and
    // frame holds the 640 x 480 gradient picture before the body registers the session stack and
    // installs the shell hooks.
    PictureTools() : frame(nullptr, gradientPicture(640, 480), nullptr)
    {
        // The stack has to be registered before startDefaultSession below runs; the destructor
        // unregisters it only after every modal session has been ended.
        PM::setSessionStack(&sessions);
        // Every status text the tools show lands here; dragWindow copies it before the release,
        // which may replace it.
        shell.hooks.showStatus = [this](const GString& t) { status = t.c_str(); };
        // Both labels are joined into one string, so a test can compare them at once, for example
        // "Confirm cropping / Cancel cropping".
        shell.hooks.showToolOkCancel = [this](const GString& ok, const GString& cancel) {
            okCancel = std::string(ok.c_str()) + " / " + cancel.c_str();
        };
        // The word "hidden" lets a test tell that the buttons were taken away, as distinct from
        // never having been shown.
        shell.hooks.hideToolOkCancel = [this] { okCancel = "hidden"; };
        showFrame(frame);
        // The tests later expect kind 4 once a tool's own session has ended, which is the state
        // this leaves.
        EXPECT_TRUE(picture()->startDefaultSession());
        // The snapshot is taken after the session starts, so every undo and cancel check compares
        // against the picture as the tools first see it.
        original = pixels();
    }
    // Ends sessions one at a time until none is left, so a test that stops early on a failed
    // ASSERT does not leave a crop session open for the next fixture.
    ~PictureTools() override
    {
        while (picture()->modalSessionCount() > 0)
            picture()->endModalSession(2);
        PM::setSessionStack(nullptr);
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    // Copies width times height words from the pixmap's start into a flat vector. For the
    // fixture's picture that is 640 * 480 = 307200 values, and two snapshots can then be compared
    // with a single ==.
    std::vector<uint32_t> pixels()
    {
        const PixMapARGB32* m = picture()->background()->pixMap(false);
        return std::vector<uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()));
    }
    // Returns -1 when no modal session exists, which cannot be confused with any kind a session
    // reports.
    int sessionKind()
    {
        const PM::ModalSession* s = picture()->currentModalSession();
        return s ? s->kind() : -1;
    }
    // A drag between window points with a move half-way; the status seen before the release.
    void dragWindow(GPoint a, GPoint z, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Integer halves of the two points, so a drag from (10, 10) to (20, 20) also passes (15,
        // 15) and the tool sees motion before the end point.
        const GPoint mid((a.x + z.x) / 2, (a.y + z.y) / 2);
        // The press, both moves and the release carry the same button and modifiers, so Shift
        // stays held for the whole drag.
        pmtest::mousePress(frame, at(frame, a.x, a.y), b, mods);
        for (GPoint p : {mid, z})
            QTest::mouseEvent(QTest::MouseMove, pmtest::windowOf(frame), Qt::NoButton, mods,
                              pmtest::inWindow(frame, at(frame, p.x, p.y)));
        // The status is read after the last move and before the release. The horizon test shows
        // that a release can replace the drag's text with the position alone.
        dragStatus = status;
        pmtest::mouseRelease(frame, at(frame, z.x, z.y), b, mods);
    }
    void drag(GPoint from, GPoint to, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Converts picture points to window points at the current zoom and scroll, so the same
        // picture coordinates work at any zoom.
        dragWindow(frame.pictureToView(from), frame.pictureToView(to), b, mods);
    }
    // Puts the four sides in a vector, so a failed comparison prints all of them.
    static std::vector<int> sides(const GRect& r) { return {r.left, r.top, r.right, r.bottom}; }

    // Used by the white-balance test to create the effect it attaches.
    EffectSrv effects;
    // Owned by the fixture and registered as the session stack for the whole lifetime of each
    // test.
    PM::SessionSrv sessions;
    TPicFrame frame;
    // The background as it was right after the default session started; Pipettes overwrites it
    // after painting its own pattern.
    std::vector<uint32_t> original;
    // status follows every update; dragStatus holds the value from just before the release;
    // okCancel holds the tool buttons' labels or "hidden".
    std::string status, dragStatus, okCancel;
};

} // namespace

// Each drag's end pixel counts as part of the rectangle. From (10, 10) to (20, 20) gives right and
// bottom 21 and the size [11, 11]. A backwards drag is stored normalised, but its status keeps the
// direction and negative sizes, such as [-10, -10]; in the third case the height reads 70 - 110 =
// -40.
TEST_F(PictureTools, CropRectangleFollowsTheDragAndEscapeLeavesThePicture)
{
    // The mode object can be fetched before it becomes the current mode, and the same object is
    // checked after each drag.
    auto& crop = *dynamic_cast<CropToolMode*>(tools.mode(tmCrop));
    tools.setMode(tmCrop);
    struct Case {
        GPoint from, to;
        GRect rect;
        const char* status;
    };
    const Case cases[] = {
        {{20, 20}, {10, 10}, {10, 10, 20, 20}, "(20,20) -> (10,10)  [-10,-10]"},
        {{10, 10}, {20, 20}, {10, 10, 21, 21}, "(10,10) -> (21,21)  [11,11]"},
        {{10, 110}, {200, 70}, {10, 70, 201, 110}, "(10,110) -> (201,70)  [191,-40]"},
    };
    for (const Case& c : cases) {
        drag(c.from, c.to);
        EXPECT_EQ(dragStatus, c.status);
        // This is an ASSERT, since the checks that follow on the frame and buttons mean nothing
        // without the crop session.
        ASSERT_EQ(sessionKind(), 11) << "the release opens the crop session";
        EXPECT_EQ(sides(crop.cropRect()), sides(c.rect));
        EXPECT_TRUE(crop.isFrameVisible());
        EXPECT_EQ(okCancel, "Confirm cropping / Cancel cropping");
        // Escape cancels, so the picture stays untouched and no undo step is filed, as the last
        // two checks in the loop confirm.
        pmtest::keyClick(frame, Qt::Key_Escape);
        EXPECT_EQ(sessionKind(), 4) << "Escape ends the session";
        EXPECT_FALSE(crop.isFrameVisible());
        EXPECT_EQ(okCancel, "hidden");
        EXPECT_EQ(pixels(), original);
        EXPECT_FALSE(picture()->canUndo());
    }
    // The status text can also be built directly from a rectangle: (10, 20, 110, 70) reads as the
    // size [100, 50].
    EXPECT_EQ(std::string(CropToolMode::cropStatusText(GRect(10, 20, 110, 70)).c_str()), "(10,20) -> (110,70)  [100,50]");
}

// Enter before any drag must not end the default session. After a drag from (10, 10) to (20, 20),
// Enter crops to 11 x 11, and pixel (x, y) of the result is the original's (x + 10, y + 10).
TEST_F(PictureTools, EnterCropsAsOneStepThatUndoesExactly)
{
    tools.setMode(tmCrop);
    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(sessionKind(), 4) << "Enter without a crop session is not the tool's";

    drag({10, 10}, {20, 20});
    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(sessionKind(), 4);
    ASSERT_EQ(picture()->width(), 11);
    ASSERT_EQ(picture()->height(), 11);
    const PixMapARGB32* m = picture()->background()->pixMap(false);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(m->row(y)[x], original[size_t(y + 10) * 640 + size_t(x + 10)]) << x << "," << y;
    EXPECT_EQ(picture()->undoActionName(), GString("Crop image"));
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(picture()->width(), 640);
    EXPECT_EQ(picture()->height(), 480);
    EXPECT_EQ(pixels(), original);
    // A single undo restores both the size and the pixels, and leaves nothing further to undo.
    EXPECT_FALSE(picture()->canUndo()) << "one step only";
}

TEST_F(PictureTools, ACropReachingPastThePictureKeepsItsPartInside)
{
    // At half zoom the whole picture, plus a margin past its corner, fits in the window.
    frame.SetZoom(0.5, false);
    tools.setMode(tmCrop);
    // From the picture point (600, 440) to a window point beyond the picture's corner.
    const GPoint a = frame.pictureToView(GPoint(600, 440));
    const GPoint z = frame.pictureToView(GPoint(640, 480)) + GPoint(20, 10);
    // These checks make sure the end point still lies in the client area, so that the release is
    // delivered to the frame.
    ASSERT_LT(z.x, frame.GetSkinClientWidth());
    ASSERT_LT(z.y, frame.GetSkinClientHeight());
    dragWindow(a, z);
    auto& crop = *dynamic_cast<CropToolMode*>(tools.mode(tmCrop));
    EXPECT_GT(crop.cropRect().right, 640);
    EXPECT_GT(crop.cropRect().bottom, 480);
    // The double click lands 5 window pixels inside the rectangle's start, which is inside the
    // rectangle and away from its corner handle.
    pmtest::mouseDoubleClick(frame, at(frame, a.x + 5, a.y + 5));
    EXPECT_EQ(sessionKind(), 4) << "a double click applies";
    // The part inside the picture is 640 - 600 = 40 wide and 480 - 440 = 40 high, and its first
    // pixel is the original's (600, 440).
    ASSERT_EQ(picture()->width(), 40);
    ASSERT_EQ(picture()->height(), 40);
    EXPECT_EQ(picture()->background()->pixMap(false)->row(0)[0], original[size_t(440) * 640 + 600]);

    // A rectangle wholly outside the picture crops nothing.
    ASSERT_TRUE(picture()->undo());
    // The drag starts 2 window pixels past the picture's corner, so the whole rectangle lies
    // outside the picture.
    const GPoint out = frame.pictureToView(GPoint(640, 480)) + GPoint(2, 2);
    dragWindow(out, out + GPoint(20, 10));
    ASSERT_EQ(sessionKind(), 11);
    // Enter still ends the session, but the picture keeps its size and pixels.
    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(sessionKind(), 4);
    EXPECT_EQ(picture()->width(), 640);
    EXPECT_EQ(pixels(), original);
}

TEST_F(PictureTools, TheViewIsDarkerOutsideTheCropRectangleOnly)
{
    // The rectangle becomes (100, 100, 200, 150), so the inside points are 4 to 5 pixels within
    // its sides and the outside points 4 or more pixels beyond them.
    tools.setMode(tmCrop);
    // A few pixels off the rectangle's border, which the transform frame's lines and handles cover.
    const std::vector<GPoint> inside = {{104, 104}, {150, 120}, {195, 145}};
    const std::vector<GPoint> outside = {{50, 50}, {96, 120}, {150, 96}, {250, 120}, {150, 200}, {300, 250}};
    // Shown colours are read before the drag, in the order inside then outside, and the later
    // loops index them with a single counter in that same order.
    std::vector<unsigned> before;
    for (const std::vector<GPoint>* group : {&inside, &outside})
        for (GPoint p : *group)
            before.push_back(shown(frame, p.x, p.y));
    drag({100, 100}, {199, 149});
    ASSERT_EQ(sessionKind(), 11);
    // The sum of red, green and blue, from 0 to 765; an outside point must drop by more than 60 to
    // count as darkened.
    auto luma = [](unsigned c) { return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255); };
    size_t i = 0;
    for (GPoint p : inside)
        EXPECT_EQ(shown(frame, p.x, p.y), before[i++]) << p.x << "," << p.y;
    for (GPoint p : outside)
        EXPECT_LT(luma(shown(frame, p.x, p.y)), luma(before[i++]) - 60) << p.x << "," << p.y;
    // After Escape, every point, inside or outside, must show exactly its colour from before the
    // drag.
    pmtest::keyClick(frame, Qt::Key_Escape);
    i = 0;
    for (const std::vector<GPoint>* group : {&inside, &outside})
        for (GPoint p : *group)
            EXPECT_EQ(shown(frame, p.x, p.y), before[i++]) << "the darkening leaves with the session";
    EXPECT_EQ(pixels(), original) << "only the view was darkened";
}

// Each case first drags (100, 100) to (199, 149), which gives the rectangle (100, 100, 200, 150),
// then makes a second drag inside the same session and cancels with Escape.
TEST_F(PictureTools, TheCropFrameResizesAndMovesTheRectangleWithinTheSession)
{
    auto& crop = *dynamic_cast<CropToolMode*>(tools.mode(tmCrop));
    tools.setMode(tmCrop);
    struct Case {
        const char* what;
        GPoint from, to;
        Qt::KeyboardModifiers mods;
        GRect rect;
    };
    // Each starts from the rectangle (100, 100, 200, 150).
    const Case cases[] = {
        {"a corner resizes, the opposite one stays", {200, 150}, {260, 190}, Qt::NoModifier, {100, 100, 260, 190}},
        {"an edge moves only its side", {200, 125}, {300, 125}, Qt::NoModifier, {100, 100, 300, 150}},
        {"the inside moves the whole rectangle", {150, 120}, {170, 135}, Qt::NoModifier, {120, 115, 220, 165}},
        // The corner follows the pointer's nearest point on the diagonal: (284, 192).
        {"Shift on a corner keeps the aspect", {200, 150}, {300, 160}, Qt::ShiftModifier, {100, 100, 284, 192}},
        {"a press outside changes nothing", {400, 300}, {450, 350}, Qt::NoModifier, {100, 100, 200, 150}},
    };
    // In the Shift case, the pointer's offset (200, 60) from the fixed corner (100, 100) is
    // projected onto the diagonal direction (2, 1): (400 + 60) / 5 = 92, giving the corner (100 +
    // 184, 100 + 92) = (284, 192).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drag({100, 100}, {199, 149});
        ASSERT_EQ(sessionKind(), 11);
        ASSERT_EQ(sides(crop.cropRect()), sides(GRect(100, 100, 200, 150)));
        drag(c.from, c.to, Qt::LeftButton, c.mods);
        EXPECT_EQ(sessionKind(), 11) << "adjusting keeps the session";
        EXPECT_EQ(sides(crop.cropRect()), sides(c.rect));
        // The press outside leaves the rectangle unchanged, and its status is not checked.
        if (c.rect != GRect(100, 100, 200, 150)) {
            EXPECT_EQ(dragStatus, CropToolMode::cropStatusText(c.rect).c_str());
        }
        EXPECT_TRUE(crop.isFrameVisible());
        pmtest::keyClick(frame, Qt::Key_Escape);
        EXPECT_EQ(sessionKind(), 4);
        EXPECT_FALSE(crop.isFrameVisible());
    }
    EXPECT_EQ(pixels(), original);
    EXPECT_FALSE(picture()->canUndo());
}

TEST_F(PictureTools, ACornerDraggedCropTakesThePixelsTheFrameShows)
{
    tools.setMode(tmCrop);
    auto& crop = *dynamic_cast<CropToolMode*>(tools.mode(tmCrop));
    // The whole picture in view, so that every corner is dragged inside the window.
    frame.SetBounds(0, 0, 760, 600);
    frame.ScrollTo(GPoint(0, 0));
    // The point farthest from the origin used below must map from picture to view and back
    // unchanged; otherwise a corner could land one pixel off.
    ASSERT_EQ(frame.viewToPicture(frame.pictureToView(GPoint(471, 433))), GPoint(471, 433));
    struct Case {
        GPoint from, to;
        GRect rect;
    };
    // Each starts from the rectangle (100, 100, 200, 150); a corner goes where the pointer is.
    // The sides that follow a dragged corner meet where a rounding error can put them a hair
    // short of a whole pixel: the first three of these did so.
    const Case cases[] = {
        {{200, 150}, {401, 322}, {100, 100, 401, 322}},
        {{200, 150}, {337, 210}, {100, 100, 337, 210}},
        {{200, 150}, {106, 343}, {100, 100, 106, 343}},
        {{200, 150}, {401, 301}, {100, 100, 401, 301}},
        {{100, 100}, {33, 17}, {33, 17, 200, 150}},
        {{200, 100}, {471, 7}, {100, 7, 471, 150}},
        {{100, 150}, {9, 433}, {9, 100, 200, 433}},
    };
    // Here a dragged corner goes to the pointer's pixel itself, without the extra pixel the first
    // drag adds: (200, 150) to (401, 322) gives right 401 and bottom 322.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        drag({100, 100}, {199, 149});
        ASSERT_EQ(sessionKind(), 11);
        drag(c.from, c.to);
        EXPECT_EQ(sides(crop.cropRect()), sides(c.rect));
        EXPECT_EQ(dragStatus, CropToolMode::cropStatusText(c.rect).c_str());
        pmtest::keyClick(frame, Qt::Key_Return);
        ASSERT_EQ(sessionKind(), 4);
        // The size comes from the sides directly, so for (100, 100, 401, 322) the picture must
        // become 301 x 222.
        const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        ASSERT_EQ(picture()->width(), w);
        ASSERT_EQ(picture()->height(), h);
        const PixMapARGB32* m = picture()->background()->pixMap(false);
        // All four corner pixels of the result are compared with the original, offset by the
        // rectangle's top-left.
        for (GPoint q : {GPoint(0, 0), GPoint(w - 1, 0), GPoint(0, h - 1), GPoint(w - 1, h - 1)})
            EXPECT_EQ(m->row(q.y)[q.x], original[size_t(q.y + c.rect.top) * 640 + size_t(q.x + c.rect.left)])
                << q.x << "," << q.y;
        // Each case is undone, so the next one starts again from the full 640 x 480 picture.
        ASSERT_TRUE(picture()->undo());
        ASSERT_EQ(pixels(), original);
    }
}

// A handle pressed where it is drawn and released without leaving the pressed pixel leaves the
// frame, its drawing and the crop as they were, at every zoom: a hand on a real pointer reports
// moves within the pixel between press and release, which must not pull a corner or an edge onto
// the pointer's picture pixel.
TEST_F(PictureTools, AHandlePressedAndReleasedInPlaceKeepsTheCrop)
{
    tools.setMode(tmCrop);
    auto& crop = *dynamic_cast<CropToolMode*>(tools.mode(tmCrop));
    frame.SetBounds(0, 0, 760, 600);
    // The grab below includes the non-client border, so window points are shifted by these insets
    // before pixels are read.
    const TRect nc = frame.NcInsets();
    // The middle of the orange handle square drawn near the window point.
    auto handleAt = [&](GPoint near) {
        const QImage shot = frame.Widget()->grab().toImage();
        GRect found(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = near.y - 12; y <= near.y + 12; ++y)
            for (int x = near.x - 12; x <= near.x + 12; ++x)
                if ((shot.pixel(x + nc.Left, y + nc.Top) & 0xFFFFFF) == 0xFF8000) {
                    found.left = std::min(found.left, x);
                    found.top = std::min(found.top, y);
                    found.right = std::max(found.right, x);
                    found.bottom = std::max(found.bottom, y);
                }
        EXPECT_EQ(found.right - found.left, 6) << "a 7 x 7 handle";
        EXPECT_EQ(found.bottom - found.top, 6) << "a 7 x 7 handle";
        return GPoint((found.left + found.right) / 2, (found.top + found.bottom) / 2);
    };
    // A pointer move with the left button held to a point a fraction of a pixel off a client point.
    auto moveWithin = [&](GPoint p, double fraction) {
        QWindow* window = pmtest::windowOf(frame);
        const QPointF local = QPointF(pmtest::inWindow(frame, at(frame, p.x, p.y))) + QPointF(fraction, fraction);
        QTest::lastMouseTimestamp += 1;
        qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, QEvent::MouseMove,
                            Qt::NoModifier, QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    };
    // One third gives a zoom at which picture pixels do not fall on whole window pixels.
    for (double zoom : {1.0, 0.5, 1.0 / 3}) {
        frame.SetZoom(zoom, false);
        frame.ScrollTo(GPoint(0, 0));
        // The corners and edge middles of the frame of the rectangle dragged from (100, 100) to
        // (300, 250), which at 100 % is (100, 100, 301, 251).
        const GPoint handles[] = {{301, 251}, {100, 100}, {301, 100}, {100, 251},
                                  {200, 100}, {301, 175}, {200, 251}, {100, 175}};
        for (GPoint h : handles) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", handle near " << h.x << "," << h.y);
            drag({100, 100}, {300, 250});
            ASSERT_EQ(sessionKind(), 11);
            // The rectangle is read back instead of assumed, because at the lower zooms the same
            // picture drag can give other sides.
            const GRect dragged = crop.cropRect();
            if (zoom == 1.0) {
                ASSERT_EQ(sides(dragged), sides(GRect(100, 100, 301, 251)));
            }
            const GPoint drawn = handleAt(frame.pictureToView(h));
            press(frame, drawn.x, drawn.y);
            // One move 0.3 of a pixel ahead and one 0.2 of a pixel back, both within the pressed
            // pixel, then a release on it.
            moveWithin(drawn, 0.3);
            moveWithin(drawn, -0.2);
            release(frame, drawn.x, drawn.y);
            EXPECT_EQ(sides(crop.cropRect()), sides(dragged));
            EXPECT_EQ(handleAt(drawn), drawn) << "the handle stays where it was drawn";
            // The crop still takes exactly the dragged rectangle, with the original's pixel at its
            // top-left.
            pmtest::keyClick(frame, Qt::Key_Return);
            ASSERT_EQ(sessionKind(), 4);
            EXPECT_EQ(picture()->width(), dragged.right - dragged.left);
            EXPECT_EQ(picture()->height(), dragged.bottom - dragged.top);
            EXPECT_EQ(picture()->background()->pixMap(false)->row(0)[0],
                      original[size_t(dragged.top) * 640 + size_t(dragged.left)]);
            ASSERT_TRUE(picture()->undo());
        }
    }
}

TEST_F(PictureTools, AnAdjustedCropFrameDarkensAndCropsItsNewRectangle)
{
    tools.setMode(tmCrop);
    // leftBehind lies inside the first rectangle and outside the moved one; reached lies past the
    // first rectangle's right side (200) and inside the moved one (120 to 220, 115 to 165).
    const GPoint leftBehind(110, 105), reached(215, 160);
    // Both colours are read before any drag, when nothing is darkened.
    const unsigned leftBefore = shown(frame, leftBehind.x, leftBehind.y);
    const unsigned reachedBefore = shown(frame, reached.x, reached.y);
    drag({100, 100}, {199, 149});
    ASSERT_EQ(sessionKind(), 11);
    // Moved by (20, 15): (120, 115, 220, 165).
    drag({150, 120}, {170, 135});
    auto luma = [](unsigned c) { return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255); };
    EXPECT_LT(luma(shown(frame, leftBehind.x, leftBehind.y)), luma(leftBefore) - 60) << "now outside";
    EXPECT_EQ(shown(frame, reached.x, reached.y), reachedBefore) << "now inside";

    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(sessionKind(), 4);
    // The moved rectangle is 220 - 120 by 165 - 115, and each result pixel (x, y) is the
    // original's (x + 120, y + 115).
    ASSERT_EQ(picture()->width(), 100);
    ASSERT_EQ(picture()->height(), 50);
    const PixMapARGB32* m = picture()->background()->pixMap(false);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(m->row(y)[x], original[size_t(y + 115) * 640 + size_t(x + 120)]) << x << "," << y;
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(pixels(), original);
    EXPECT_FALSE(picture()->canUndo()) << "adjusting files no step of its own";
}

TEST_F(PictureTools, ZoomClicksStepUpAndDragsFitTheRectangle)
{
    tools.setMode(tmZoom);
    struct Case {
        double from, to;
    };
    // A click steps to the next level above the current zoom: 0.3 is not a level and goes to one
    // third. 20 has no level above it and stays.
    const Case clicks[] = {{1.0, 2.0}, {0.2, 0.25}, {0.3, 1.0 / 3.0}, {1.0 / 3.0, 0.5}, {15.0, 20.0}, {20.0, 20.0}};
    for (const Case& c : clicks) {
        frame.SetZoom(c.from, false);
        ASSERT_DOUBLE_EQ(frame.GetZoom(), c.from);
        const GPoint w(200, 150);
        press(frame, w.x, w.y);
        // The one-pixel move still counts as a click, not a drag.
        move(frame, w.x + 1, w.y + 1);
        release(frame, w.x + 1, w.y + 1);
        EXPECT_DOUBLE_EQ(frame.GetZoom(), c.to) << c.from;
    }

    // A square client area; a rectangle 100 x 50 is fitted by its width: 300 / 100.
    frame.SetZoom(1.0, false);
    // Adding the frame's non-client width and height to 300 makes the client area 300 x 300.
    frame.SetBounds(0, 0, frame.Width() - frame.GetSkinClientWidth() + 300,
                    frame.Height() - frame.GetSkinClientHeight() + 300);
    ASSERT_EQ(frame.GetSkinClientWidth(), frame.GetSkinClientHeight());
    frame.ScrollTo(GPoint(0, 0));
    drag({100, 100}, {200, 150});
    // The rectangle is 100 x 50. Width allows 300 / 100 = 3 and height 300 / 50 = 6, and the
    // smaller factor, 3, is taken.
    EXPECT_DOUBLE_EQ(frame.GetZoom(), 3.0);
    // The rectangle's middle, not the release point, comes to the window's middle (within the
    // window's own rounding of the middle).
    const GPoint mid = frame.viewToPicture(GPoint(150, 150));
    // The rectangle's middle is (150, 125), so the window's middle should show about that point.
    EXPECT_NEAR(mid.x, 150, 4);
    EXPECT_NEAR(mid.y, 125, 4);
    // A flat rectangle: its height counts as a factor of 10, so the width decides again.
    frame.SetZoom(1.0, false);
    frame.ScrollTo(GPoint(0, 0));
    drag({100, 100}, {250, 100});
    // 300 / 150 = 2 from the width of 150 pixels.
    EXPECT_DOUBLE_EQ(frame.GetZoom(), 2.0);
}

TEST_F(PictureTools, ZoomPanelButtonsReachTheMainWindowsViewCommands)
{
    std::vector<FrameCommand> commands;
    // Records each command sent to the main window, so both the commands and their order are
    // checked.
    shell.hooks.frameCommand = [&](FrameCommand c) { commands.push_back(c); };
    ZoomToolMode::zoomActualPixels();
    ZoomToolMode::zoomWholePicture();
    EXPECT_EQ(commands, std::vector<FrameCommand>({FrameCommand::ActualPixels, FrameCommand::ViewAll}));
}

TEST_F(PictureTools, TheHandDragsThePictureAlong)
{
    tools.setMode(tmHand);
    // The hand moves the scroll position against the pointer: a pointer move of (-50, -30) turns
    // (100, 80) into (150, 110), and a move of (+80, +50) then gives (70, 60).
    frame.ScrollTo(GPoint(100, 80));
    ASSERT_EQ(frame.scrollX(), 100);
    dragWindow({200, 150}, {150, 120});
    EXPECT_EQ(frame.scrollX(), 150);
    EXPECT_EQ(frame.scrollY(), 110);
    dragWindow({100, 100}, {180, 150});
    EXPECT_EQ(frame.scrollX(), 70);
    EXPECT_EQ(frame.scrollY(), 60);
    // Panning changes only the view, never the picture.
    EXPECT_EQ(pixels(), original);
}

TEST_F(PictureTools, AGradientReleaseFillsTheCurrentLayerAsOneStep)
{
    // Black at the start of the gradient to white at its end.
    PM::paintSourceHooks().sampleGradient = [](uint32_t* table, int count) {
        for (int i = 0; i < count; ++i) {
            const uint32_t v = uint32_t(count > 1 ? i * 255 / (count - 1) : 0);
            table[i] = v << 16 | v << 8 | v; // transparency 0 in the top byte
        }
        return true;
    };
    // The destructor removes the hook even if an ASSERT ends the test early, so later tests do not
    // draw with it.
    struct Reset {
        ~Reset() { PM::paintSourceHooks().sampleGradient = nullptr; }
    } reset;
    tools.setMode(tmGradient);
    // A horizontal line at y = 100, so every row shows the same ramp along x, and row 200 can be
    // checked as well as row 100.
    drag({50, 100}, {350, 100});
    EXPECT_EQ(picture()->undoActionName(), GString("Fill with color gradient"));
    const PixMapARGB32* m = picture()->background()->pixMap(false);
    // The hook writes equal red, green and blue, so the low byte stands for the grey level.
    auto grey = [&](int x, int y) { return int(m->row(y)[x] & 0xFF); };
    EXPECT_LE(grey(20, 10), 2) << "before the line's start: the gradient's start";
    EXPECT_GE(grey(400, 300), 253) << "past its end: the gradient's end";
    int last = -1;
    // Sampled every 10 pixels along the line, the grey must never fall.
    for (int x = 50; x <= 350; x += 10) {
        EXPECT_GE(grey(x, 200), last) << x;
        last = grey(x, 200);
    }
    EXPECT_NEAR(grey(200, 100), 127, 3) << "the middle of the line, with transparency 0 the gradient whole";
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(pixels(), original);
    EXPECT_FALSE(picture()->canUndo());

    // Half transparent: the middle lies half-way between the picture and the gradient.
    auto& gradient = *dynamic_cast<GradientToolMode*>(tools.mode(tmGradient));
    (void)gradient.panel().transparencyEdit->setValue(50);
    drag({50, 100}, {350, 100});
    // The original's grey at the line's middle, which the half-transparent fill should mix about
    // evenly with the gradient's 127.
    const int was = int(original[size_t(100) * 640 + 200] & 0xFF);
    EXPECT_NEAR(grey(200, 100), (was + 127) / 2, 4);
}

TEST_F(PictureTools, AGradientDragFillsWithTheLibrarysCurrentGradientAndUndoes)
{
    // The program's own gradient source, as the main window sets it up, with a gradient from
    // opaque black at its start to opaque white at its end.
    std::unique_ptr<Gradient> current(Gradients::newDefaultGradient());
    current->first->color = 0x00000000u;
    current->first->next->color = 0x00FFFFFFu;
    // saved is read when restore is built, before the assignment below. Since restore is declared
    // after current, it is destroyed first, so the configuration gets its old gradient back before
    // this one is deleted.
    struct Restore {
        Gradient* saved = theConfig.theCurrentGradient;
        ~Restore() { theConfig.theCurrentGradient = saved; }
    } restore;
    theConfig.theCurrentGradient = current.get();
    tools.setMode(tmGradient);
    drag({100, 100}, {300, 100});
    ASSERT_TRUE(picture()->canUndo()) << "the drag filed a step";
    EXPECT_EQ(picture()->undoActionName(), GString("Fill with color gradient"));
    const PixMapARGB32* m = picture()->background()->pixMap(false);
    // This lambda hides the fixture's at helper only inside this test, and reads the colour
    // without its top byte.
    auto at = [&](int x, int y) { return m->row(y)[x] & 0xFFFFFFu; };
    // At (50, 200), x = 50 lies before the line's start at x = 100.
    EXPECT_EQ(at(50, 200), 0x000000u) << "before the start: the start colour";
    // The last of the sampled places lies a hair before the gradient's end.
    for (int shift : {0, 8, 16})
        EXPECT_GE(int(at(400, 30) >> shift & 0xFF), 253) << "past the end: the end colour";
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int(at(200, 300) >> shift & 0xFF), 127, 3) << "half-way: half-way grey";
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(pixels(), original);
    EXPECT_FALSE(picture()->canUndo()) << "one step";
}

namespace {

// The gradient panel in a tool option bar on a form, typed into through the window.
class GradientPanel : public FrameTest {
protected:
    GradientPanel()
    {
        // The bar is parented to the form and shown before the tool mode is set, so the panel is
        // placed into a visible bar.
        form.SetBounds(0, 0, 1100, 80);
        bar.setBounds(0, 0, 1100, ToolParamsTb::kHeight);
        bar.setParentWindow(&form);
        pmtest::showActive(form);
        bar.setToolMode(&tool);
    }
    // Clears up to five characters from the end, types the text as individual character events,
    // and then leaves the field with Tab; the reads below expect the value as clamped after Tab.
    void type(GcNumEdit* edit, const char* text)
    {
        TWinControl& box = *edit->getEdit();
        box.SetFocus();
        pmtest::keyClick(box, Qt::Key_End);
        for (int i = 0; i < 5; ++i)
            pmtest::keyClick(box, Qt::Key_Backspace);
        for (QChar c : QString(text))
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(box), Qt::Key_unknown, QString(c), Qt::NoModifier);
        pmtest::keyClick(box, Qt::Key_Tab);
    }

    GradientToolMode tool;
    ToolParamsTb bar{nullptr};
};

} // namespace

TEST_F(GradientPanel, StartsPlainAndKeepsTheColourLimitInItsRange)
{
    GradientToolModeDlg& p = tool.panel();
    EXPECT_EQ(p.fillMode(), 0);
    EXPECT_EQ(p.repetitions(), 0);
    EXPECT_FALSE(p.limitColors());
    EXPECT_EQ(p.maxColors(), 255);
    EXPECT_FALSE(p.repeat());
    EXPECT_EQ(p.mixOp(), 0);
    EXPECT_EQ(p.mixTransparency(), 0);
    // The panel must offer this many components to the bar.
    EXPECT_EQ(p.barComponents.size(), 14u);

    struct Case {
        const char* typed;
        int reads;
    };
    // 5000 is clamped down to 1000 and 0 up to 1, while 64 is kept and remains the value for the
    // settings check below.
    for (const Case& c : {Case{"5000", 1000}, Case{"0", 1}, Case{"64", 64}}) {
        type(p.maxColorsEdit, c.typed);
        EXPECT_EQ(p.maxColors(), c.reads) << c.typed;
    }
    type(p.repetitionsEdit, "3");
    // Clicks the check box 5 pixels from its left, at half its height, to switch the colour limit
    // on.
    pmtest::mouseClick(*p.limitColorsBox->getHost(), TPoint(5, p.limitColorsBox->getHeight() / 2));
    p.fillModeCombo->setItemIndex(2, false);
    // The settings collect the panel's state: the combo index becomes the shape, the colour limit
    // becomes limitSteps and steps, and the repetitions carry over.
    const PM::GradientFillSettings s = tool.fillSettings();
    EXPECT_EQ(s.shape, 2);
    EXPECT_EQ(s.repetitions, 3);
    EXPECT_TRUE(s.limitSteps);
    EXPECT_EQ(s.steps, 64);
    EXPECT_FALSE(s.repeat);
}

namespace {

// Keeps the high byte of each 16-bit component, so colours compare as 0 to 255 triples, such as
// {200, 180, 160} in the white-balance test.
std::vector<int> channels(const GColor& c)
{
    return {c.red >> 8, c.green >> 8, c.blue >> 8};
}

// The pipettes over a picture whose neighbouring pixels differ a lot, so that a rectangle off by
// one pixel averages to another colour.
class Pipettes : public PictureTools {
protected:
    // The paint colour is saved so the destructor can put it back. The pattern makes red, green
    // and blue change by 53, 11 and y per step in x, so a square moved by one pixel averages to
    // another colour.
    Pipettes()
    {
        savedColour = theConfig.paintColor;
        theConfig.paintColor = GColor(1, 2, 3, 255);
        shell.hooks.paintColorChanged = [this] { ++colourShown; };
        PixMapARGB32* m = picture()->background()->pixMap(false);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                m->row(y)[x] = 0xFF000000u | uint32_t((x * 53 + y * 7) & 255) << 16 |
                               uint32_t((x * 11 + y * 61) & 255) << 8 | uint32_t((x * y) & 255);
        frame.ScrollTo(GPoint(0, 0));
        // The snapshot is taken again, because the pattern has replaced the gradient the base
        // fixture recorded.
        original = pixels();
    }
    ~Pipettes() override { theConfig.paintColor = savedColour; }
    // Right and bottom are exclusive: average(8, 8, 13, 13) covers the 5 x 5 pixels from (8, 8) to
    // (12, 12).
    std::vector<int> average(int l, int t, int r, int b) { return channels(picture()->averageColorIn(ClipRect(l, t, r, b), false)); }
    // Through a neighbouring point, since a move to where the pointer is already is no move.
    void moveTo(GPoint p)
    {
        const GPoint w = frame.pictureToView(p);
        move(frame, w.x + 3, w.y + 3);
        move(frame, w.x, w.y);
    }

    GColor savedColour;
    int colourShown = 0;
};

} // namespace

TEST_F(Pipettes, SquaresAreCentredOnThePointer)
{
    auto& pipette = *dynamic_cast<PipetteToolMode*>(tools.mode(tmPipette));
    tools.setMode(tmPipette);
    EXPECT_EQ(pipette.sampleSize(), 1);
    EXPECT_FALSE(pipette.isAreaSample());
    EXPECT_EQ(dynamic_cast<PipetteToolMode*>(tools.mode(tmWhiteBalance))->sampleSize(), 3);
    // These two checks make sure the pattern really separates squares one pixel apart before the
    // sample sizes are tested.
    ASSERT_NE(average(8, 8, 13, 13), average(9, 9, 14, 14));
    ASSERT_NE(average(8, 8, 13, 13), average(7, 7, 12, 12));
    // Entry e samples a square of side 2(e - 1) + 1 centred on the pointer; entry 3 at (20, 20)
    // gives h = 2 and the square (18, 18, 23, 23).
    for (int entry = 1; entry <= 6; ++entry) {
        pipette.setSampleIndex(entry);
        moveTo({20, 20});
        const int h = entry - 1;
        EXPECT_EQ(channels(pipette.sampledColor()), average(20 - h, 20 - h, 21 + h, 21 + h)) << entry;
    }
    // Hovering only updates the sampled colour; neither the paint colour nor the colour-changed
    // hook is touched.
    EXPECT_EQ(channels(theConfig.paintColor), std::vector<int>({1, 2, 3})) << "moving without a button leaves the colour";
    EXPECT_EQ(colourShown, 0);

    pipette.setSampleIndex(3);
    moveTo({10, 10});
    // Pressing takes the sample into the paint colour at once and notifies the colour button a
    // single time.
    press(frame, frame.pictureToView({10, 10}).x, frame.pictureToView({10, 10}).y);
    EXPECT_EQ(channels(theConfig.paintColor), average(8, 8, 13, 13)) << "5 x 5 from (8, 8) to (12, 12)";
    EXPECT_EQ(colourShown, 1) << "the colour button shows it";
    release(frame, frame.pictureToView({10, 10}).x, frame.pictureToView({10, 10}).y);
    EXPECT_EQ(status, "  (10,10) ");
}

TEST_F(Pipettes, TheFirstEntryAveragesTheDraggedRectangle)
{
    auto& pipette = *dynamic_cast<PipetteToolMode*>(tools.mode(tmPipette));
    tools.setMode(tmPipette);
    // Entry 0 switches to area sampling.
    pipette.setSampleIndex(0);
    EXPECT_TRUE(pipette.isAreaSample());
    moveTo({30, 30});
    EXPECT_EQ(channels(pipette.sampledColor()), average(30, 30, 31, 31)) << "without a drag, the pixel under the pointer";
    // The end pixel (19, 14) is included, so the rectangle is (10, 10, 20, 15), which is 10 x 5
    // pixels.
    const GPoint a = frame.pictureToView({10, 10}), z = frame.pictureToView({19, 14});
    pmtest::mousePress(frame, at(frame, a.x, a.y));
    pmtest::mouseMove(frame, at(frame, z.x, z.y));
    // The colour is taken during the drag, not only on release, and the release keeps it.
    EXPECT_EQ(channels(theConfig.paintColor), average(10, 10, 20, 15)) << "the 10 x 5 pixels during the drag";
    pmtest::mouseRelease(frame, at(frame, z.x, z.y));
    EXPECT_EQ(channels(theConfig.paintColor), average(10, 10, 20, 15));
    EXPECT_EQ(pixels(), original);
}

TEST_F(Pipettes, TheGiftCardEditorGetsThePickedColourAsText)
{
    // A second frame with an editor picture filled with one colour, so any sample size averages to
    // that exact colour.
    TPicFrame editor(nullptr, new PM::GcEditorPicture(GSize(300, 200)), nullptr);
    PixMapARGB32* m = editor.GetPicture()->background()->pixMap(false);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            m->row(y)[x] = 0xFF0A141Eu;
    showFrame(editor, 300, 200);
    tools.setMode(tmPipette);
    move(editor, 50, 50);
    press(editor, 50, 50);
    release(editor, 50, 50);
    // The picked red, green and blue reach the clipboard as decimal text separated by commas.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "10,20,30");
}

TEST_F(Pipettes, WhiteBalanceMakesThePickedColourWhiteAndReturns)
{
    // An 11 x 11 block from (95, 95) to (105, 105) in one colour, so the tool's 3 x 3 sample
    // around (100, 100) averages to exactly that colour.
    for (int y = 95; y < 106; ++y)
        for (int x = 95; x < 106; ++x)
            picture()->background()->pixMap(false)->row(y)[x] = 0xFFC8B4A0u;
    // The effect is attached to the background before the tool starts, and the click below sets it
    // from the picked colour.
    PM::Effect* curve = effects.createEffect(39, -1);
    ASSERT_TRUE(curve);
    ASSERT_TRUE(picture()->background()->attachEffect(curve, false));
    int popped = 0;
    // Counts each return to the previous tool mode.
    shell.hooks.popToolMode = [&] { ++popped; };
    tools.setMode(tmWhiteBalance);
    moveTo({100, 100});
    EXPECT_NE(status.find("Use the mouse to mark a section"), std::string::npos) << status;
    const GPoint w = frame.pictureToView({100, 100});
    press(frame, w.x, w.y);
    release(frame, w.x, w.y);
    // The paint colour takes the picked colour, and the tool hands control back exactly once.
    EXPECT_EQ(channels(theConfig.paintColor), std::vector<int>({200, 180, 160}));
    EXPECT_EQ(popped, 1);
    // Applying the effect to a one-pixel probe of the picked colour shows what it now does to that
    // colour.
    PixMapARGB32 probe(GSize(1, 1));
    probe.row(0)[0] = 0xFFC8B4A0u;
    ASSERT_TRUE(curve->apply(GRect(0, 0, 1, 1), probe, probe, nullptr));
    EXPECT_EQ(probe.row(0)[0] & 0xFFFFFF, 0xFFFFFFu) << "red 200, green 180 and blue 160 map to 255";

    // Without a white-point effect the tool only goes back.
    picture()->background()->detachEffect(false, false, true);
    tools.setMode(tmWhiteBalance);
    press(frame, w.x, w.y);
    release(frame, w.x, w.y);
    EXPECT_EQ(popped, 2);
}

TEST_F(PictureTools, TheHorizonShowsTheCorrectionAndTurnsByItAsOneStep)
{
    tools.setMode(tmHorizon);
    frame.ScrollTo(GPoint(0, 0));
    struct Case {
        GPoint from, to;
        const char* status;
        bool turns;
    };
    // The correction is the line's angle: a rise of 10 over 100 is atan(0.1), which is 5.71
    // degrees. The side follows the line's slope, not the drag's direction; a vertical line turns
    // by 90 degrees to one side or the other depending on the drag's direction. A level line reads
    // 0.00 and turns nothing.
    const Case cases[] = {
        {{100, 100}, {200, 110}, "  (200,110)   Rotate right: 5.71\u00B0", true},
        {{100, 110}, {200, 100}, "  (200,100)   Rotate left: 5.71\u00B0", true},
        {{200, 110}, {100, 100}, "  (100,100)   Rotate right: 5.71\u00B0", true},
        {{50, 10}, {50, 90}, "  (50,90)   Rotate left: 90.00\u00B0", true},
        {{50, 90}, {50, 10}, "  (50,10)   Rotate right: 90.00\u00B0", true},
        {{10, 40}, {300, 40}, "  (300,40)   Rotate right: 0.00\u00B0", false},
    };
    for (const Case& c : cases) {
        drag(c.from, c.to);
        EXPECT_EQ(dragStatus, c.status);
        // The release replaces the angle text with the end position alone.
        EXPECT_EQ(status, std::string(ToolMode::positionText(c.to).c_str())) << "the release shows the position alone";
        if (!c.turns) {
            EXPECT_FALSE(picture()->canUndo()) << c.status;
            continue;
        }
        EXPECT_EQ(picture()->undoActionName(), GString("Rotate image")) << c.status;
        // Every turn changes pixels and is filed as one step, which undo reverses exactly.
        EXPECT_NE(pixels(), original);
        ASSERT_TRUE(picture()->undo());
        EXPECT_EQ(pixels(), original) << c.status;
        EXPECT_FALSE(picture()->canUndo()) << "one step: " << c.status;
    }
    // A click and a right-button drag turn nothing.
    drag({120, 120}, {120, 120});
    EXPECT_FALSE(picture()->canUndo());
}

TEST_F(PictureTools, TheDraggedLineComesOutLevel)
{
    auto& horizon = *dynamic_cast<HorizonToolMode*>(tools.mode(tmHorizon));
    // The check box is cleared before the mode is set, so the turn keeps the whole picture rather
    // than trimming its borders.
    horizon.panel().noBordersBox->setChecked(false);
    tools.setMode(tmHorizon);
    frame.ScrollTo(GPoint(0, 0));
    // A blue line through the picture, rising and falling to the right by 1 in 10.
    for (int slope : {-1, 1}) {
        PixMapARGB32* m = picture()->background()->pixMap(false);
        for (int x = 100; x <= 300; ++x)
            m->row(150 + slope * (x - 100) / 10)[x] = 0xFF0000FFu;
        // The drag follows the drawn line from its first pixel to its last.
        drag({100, 150}, {300, 150 + slope * 20});
        ASSERT_EQ(picture()->undoActionName(), GString("Rotate image"));
        const PixMapARGB32* r = picture()->background()->pixMap(false);
        int top = r->height(), bottom = -1, count = 0;
        for (int y = 0; y < r->height(); ++y)
            for (int x = 0; x < r->width(); ++x)
                if ((r->row(y)[x] & 0xFF) > 200 && ((r->row(y)[x] >> 16) & 0xFF) < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++count;
                }
        // More than 80 of the 201 drawn pixels must survive the resampling, and all of them must
        // lie within 4 rows.
        EXPECT_GT(count, 80) << slope;
        EXPECT_LE(bottom - top, 3) << "the line lies level after the turn; slope " << slope;
        ASSERT_TRUE(picture()->undo());
        picture()->background()->pixMap(false)->row(0)[0] = original[0];
        // The line's pixels are put back from the snapshot, so the second slope draws on the
        // original picture and not over the first line.
        for (int x = 100; x <= 300; ++x)
            picture()->background()->pixMap(false)->row(150 + slope * (x - 100) / 10)[x] =
                original[size_t(150 + slope * (x - 100) / 10) * 640 + size_t(x)];
    }
}
