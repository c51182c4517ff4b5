// The crop, zoom, hand, gradient, pipette, white-balance and horizon tools in a real picture
// window: what the status bar says while dragging, and the picture, view and undo list after.
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/CropToolMode.h"
#include "effects/EffectSrv.h"
#include "tests/canvas/frame/FrameTestSupport.h"

#include <QTest>

#include <string>
#include <vector>

using namespace frametest;

namespace {

class PictureTools : public FrameTest {
protected:
    PictureTools() : frame(nullptr, gradientPicture(640, 480), nullptr)
    {
        PM::setSessionStack(&sessions);
        shell.hooks.showStatus = [this](const GString& t) { status = t.c_str(); };
        shell.hooks.showToolOkCancel = [this](const GString& ok, const GString& cancel) {
            okCancel = std::string(ok.c_str()) + " / " + cancel.c_str();
        };
        shell.hooks.hideToolOkCancel = [this] { okCancel = "hidden"; };
        showFrame(frame);
        EXPECT_TRUE(picture()->startDefaultSession());
        original = pixels();
    }
    ~PictureTools() override
    {
        while (picture()->modalSessionCount() > 0)
            picture()->endModalSession(2);
        PM::setSessionStack(nullptr);
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    std::vector<uint32_t> pixels()
    {
        const PixMapARGB32* m = picture()->background()->pixMap(false);
        return std::vector<uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()));
    }
    int sessionKind()
    {
        const PM::ModalSession* s = picture()->currentModalSession();
        return s ? s->kind() : -1;
    }
    // A drag between window points with a move half-way; the status seen before the release.
    void dragWindow(GPoint a, GPoint z, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const GPoint mid((a.x + z.x) / 2, (a.y + z.y) / 2);
        pmtest::mousePress(frame, at(frame, a.x, a.y), b, mods);
        for (GPoint p : {mid, z})
            QTest::mouseEvent(QTest::MouseMove, pmtest::windowOf(frame), Qt::NoButton, mods,
                              pmtest::inWindow(frame, at(frame, p.x, p.y)));
        dragStatus = status;
        pmtest::mouseRelease(frame, at(frame, z.x, z.y), b, mods);
    }
    void drag(GPoint from, GPoint to, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        dragWindow(frame.pictureToView(from), frame.pictureToView(to), b, mods);
    }
    static std::vector<int> sides(const GRect& r) { return {r.left, r.top, r.right, r.bottom}; }

    EffectSrv effects;
    PM::SessionSrv sessions;
    TPicFrame frame;
    std::vector<uint32_t> original;
    std::string status, dragStatus, okCancel;
};

} // namespace

TEST_F(PictureTools, CropRectangleFollowsTheDragAndEscapeLeavesThePicture)
{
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
        ASSERT_EQ(sessionKind(), 11) << "the release opens the crop session";
        EXPECT_EQ(sides(crop.cropRect()), sides(c.rect));
        EXPECT_TRUE(crop.isFrameVisible());
        EXPECT_EQ(okCancel, "Confirm cropping / Cancel cropping");
        pmtest::keyClick(frame, Qt::Key_Escape);
        EXPECT_EQ(sessionKind(), 4) << "Escape ends the session";
        EXPECT_FALSE(crop.isFrameVisible());
        EXPECT_EQ(okCancel, "hidden");
        EXPECT_EQ(pixels(), original);
        EXPECT_FALSE(picture()->canUndo());
    }
    EXPECT_EQ(std::string(CropToolMode::cropStatusText(GRect(10, 20, 110, 70)).c_str()), "(10,20) -> (110,70)  [100,50]");
}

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
    EXPECT_FALSE(picture()->canUndo()) << "one step only";
}

TEST_F(PictureTools, ACropReachingPastThePictureKeepsItsPartInside)
{
    frame.SetZoom(0.5, false);
    tools.setMode(tmCrop);
    // From the picture point (600, 440) to a window point beyond the picture's corner.
    const GPoint a = frame.pictureToView(GPoint(600, 440));
    const GPoint z = frame.pictureToView(GPoint(640, 480)) + GPoint(20, 10);
    ASSERT_LT(z.x, frame.GetSkinClientWidth());
    ASSERT_LT(z.y, frame.GetSkinClientHeight());
    dragWindow(a, z);
    auto& crop = *dynamic_cast<CropToolMode*>(tools.mode(tmCrop));
    EXPECT_GT(crop.cropRect().right, 640);
    EXPECT_GT(crop.cropRect().bottom, 480);
    pmtest::mouseDoubleClick(frame, at(frame, a.x + 5, a.y + 5));
    EXPECT_EQ(sessionKind(), 4) << "a double click applies";
    ASSERT_EQ(picture()->width(), 40);
    ASSERT_EQ(picture()->height(), 40);
    EXPECT_EQ(picture()->background()->pixMap(false)->row(0)[0], original[size_t(440) * 640 + 600]);

    // A rectangle wholly outside the picture crops nothing.
    ASSERT_TRUE(picture()->undo());
    const GPoint out = frame.pictureToView(GPoint(640, 480)) + GPoint(2, 2);
    dragWindow(out, out + GPoint(20, 10));
    ASSERT_EQ(sessionKind(), 11);
    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(sessionKind(), 4);
    EXPECT_EQ(picture()->width(), 640);
    EXPECT_EQ(pixels(), original);
}

TEST_F(PictureTools, TheViewIsDarkerOutsideTheCropRectangleOnly)
{
    tools.setMode(tmCrop);
    const std::vector<GPoint> inside = {{100, 100}, {150, 120}, {199, 149}};
    const std::vector<GPoint> outside = {{50, 50}, {99, 120}, {150, 99}, {250, 120}, {150, 200}, {300, 250}};
    std::vector<unsigned> before;
    for (const std::vector<GPoint>* group : {&inside, &outside})
        for (GPoint p : *group)
            before.push_back(shown(frame, p.x, p.y));
    drag({100, 100}, {199, 149});
    ASSERT_EQ(sessionKind(), 11);
    auto luma = [](unsigned c) { return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255); };
    size_t i = 0;
    for (GPoint p : inside)
        EXPECT_EQ(shown(frame, p.x, p.y), before[i++]) << p.x << "," << p.y;
    for (GPoint p : outside)
        EXPECT_LT(luma(shown(frame, p.x, p.y)), luma(before[i++]) - 60) << p.x << "," << p.y;
    pmtest::keyClick(frame, Qt::Key_Escape);
    i = 0;
    for (const std::vector<GPoint>* group : {&inside, &outside})
        for (GPoint p : *group)
            EXPECT_EQ(shown(frame, p.x, p.y), before[i++]) << "the darkening leaves with the session";
    EXPECT_EQ(pixels(), original) << "only the view was darkened";
}
