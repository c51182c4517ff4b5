// The mover in a real picture window: grabbing and moving objects, frame drags that turn the
// frame inside out, proportional scaling switched by Shift mid-drag, and its option panel.
#include "canvas/tools/DeformationToolMode.h"
#include "model/undo/ModalSession.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "toolpanels/DeformationToolModeDlg.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace frametest;
using canvastest::samePixels;

namespace {

// Shows a 600 x 400 gradient picture in a 500 x 350 frame with the mover installed. It holds two
// objects: a, 100 x 80 at (50, 50), made current, and b, 80 x 80 at (250, 100). steps0 marks the
// undo count once setup is done.
class Mover : public FrameTest {
protected:
    Mover() : frame(nullptr, gradientPicture(600, 400), nullptr)
    {
        shell.hooks.activeWindow = [this]() -> PictureWindow* { return &frame; };
        // exchangeMode hands back the previous mode, which is deleted here. The tool set then
        // holds the new mover, and the fixture keeps only a raw pointer to it.
        delete tools.exchangeMode(mover = new DeformationToolMode);
        showFrame(frame, 500, 350);
        EXPECT_TRUE(picture()->startDefaultSession());
        a = addObject(GRect(50, 50, 150, 130), 0xFF2040A0u);
        b = addObject(GRect(250, 100, 330, 180), 0xFF00C000u);
        EXPECT_TRUE(picture()->setCurrentLayer(picture()->layerIndexOf(a)));
        // The mover is selected only after a is current, so it takes a on activation, as the first
        // test asserts.
        tools.setMode(tmMover);
        // Taken last, so that the steps filed while adding the objects are not counted by any
        // test.
        steps0 = steps();
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    PM::Object* addObject(GRect r, uint32_t colour)
    {
        auto* o = new PM::Object(GPoint(0, 0), GSize(r.right - r.left, r.bottom - r.top), picture());
        // Each pixel is colour XOR (3x + y), so neighbouring pixels differ, and a byte-for-byte
        // comparison after an undo catches a shifted or resampled image.
        for (int y = 0; y < o->height(); ++y)
            for (int x = 0; x < o->width(); ++x)
                o->pixMap()->row(y)[x] = colour ^ uint32_t(x * 3 + y);
        EXPECT_TRUE(picture()->addLayer(o, false, r.left, r.top, -1));
        // Reads the layer with the highest index, which the -1 position passed to addLayer is
        // expected to make the new one.
        return static_cast<PM::Object*>(picture()->layer(picture()->layerCount() - 1));
    }
    size_t steps() { return picture()->currentModalSession()->undoList().size(); }
    GString lastStepName() { return picture()->currentModalSession()->undoList().back()->name(); }
    // Press, moves in steps of at most 10 px, release (unless kept pressed).
    void drag(GPoint from, GPoint to, bool releaseAtEnd = true)
    {
        press(frame, from.x, from.y);
        // Takes one step per 10 px of the longer axis, at least one. With integer division, (290,
        // 140) to (320, 160) gives n = 3 and moves to (300, 146), (310, 153) and (320, 160).
        const int n = std::max(1, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 10);
        for (int i = 1; i <= n; ++i)
            move(frame, from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n);
        // Keeping the button down lets a test inspect the frame in mid-drag or press Shift before
        // the release.
        if (releaseAtEnd)
            release(frame, to.x, to.y);
    }
    GSize frameSize()
    {
        // Measures the transform frame rather than the object, so the size can be read while the
        // drag is still running.
        const GRect r = mover->transformFrame()->deformation().boundingRect();
        return GSize(r.right - r.left, r.bottom - r.top);
    }

    TPicFrame frame;
    DeformationToolMode* mover = nullptr;
    PM::Object* a = nullptr;
    PM::Object* b = nullptr;
    size_t steps0 = 0;
};


} // namespace

TEST_F(Mover, PressOnSecondObjectGrabsAndMovesItInOneGesture)
{
    ASSERT_EQ(mover->object(), a);
    EXPECT_TRUE(mover->transformFrame()->isVisible());
    // (290, 140) lies inside b (250..330, 100..180), so one gesture both picks b and moves it by
    // (30, 20), which takes it to (280, 120).
    drag(GPoint(290, 140), GPoint(320, 160));
    EXPECT_EQ(picture()->currentObject(), b);
    EXPECT_EQ(mover->object(), b);
    EXPECT_EQ(b->position(), GPoint(280, 120));
    EXPECT_EQ(a->position(), GPoint(50, 50));
    ASSERT_EQ(steps(), steps0 + 1);
    EXPECT_EQ(lastStepName(), LoadRStrG(49844)) << "Move object";
    EXPECT_EQ(mover->transformFrame()->deformation().corner(0), P2D(280, 120));

    // Undo puts it back, and the frame follows.
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(b->position(), GPoint(250, 100));
    EXPECT_EQ(mover->transformFrame()->deformation().corner(0), P2D(250, 100));

    // A press on empty canvas makes no object current and hides the frame.
    press(frame, 450, 300);
    release(frame, 450, 300);
    EXPECT_EQ(picture()->currentObject(), nullptr);
    EXPECT_FALSE(mover->transformFrame()->isVisible());
}

TEST_F(Mover, InvalidDistortionIsUndoneAtTheReleaseByteForByte)
{
    const PixMapARGB32 before(*a->pixMap());
    const LayerDeformation def = a->deformation();
    // Mode 3 drags a single corner freely, which files the "Distort object" step checked below.
    mover->setTransformMode(3);
    // Corner 0 is pulled from (50, 50) past corner 2 at (150, 130), which folds the frame over
    // itself.
    drag(GPoint(50, 50), GPoint(200, 190), false);
    EXPECT_FALSE(mover->transformFrame()->deformation().isValid()) << "dragged across the opposite corner";
    // On release, the invalid frame must leave pixels, position, deformation and undo list exactly
    // as they were.
    release(frame, 200, 190);
    EXPECT_TRUE(samePixels(*a->pixMap(), before));
    EXPECT_EQ(a->position(), GPoint(50, 50));
    EXPECT_TRUE(a->deformation().equals(def));
    EXPECT_EQ(a->deformationBase(), nullptr);
    EXPECT_EQ(steps(), steps0);

    // A valid distortion files one step; its undo brings the pixels back.
    drag(GPoint(50, 50), GPoint(30, 40));
    ASSERT_EQ(steps(), steps0 + 1);
    EXPECT_EQ(lastStepName(), GString("Distort object"));
    EXPECT_EQ(a->position(), GPoint(30, 40));
    ASSERT_TRUE(picture()->undo());
    EXPECT_TRUE(samePixels(*a->pixMap(), before));
    EXPECT_EQ(a->position(), GPoint(50, 50));
}

TEST_F(Mover, ShiftSwitchesProportionalScalingMidDrag)
{
    // The keep-aspect button is pressed straight on the panel, in the mode the fixture starts
    // with.
    mover->panel()->keepAspectButton->setDown(true);
    ASSERT_TRUE(mover->panel()->keepAspectRatio());
    // Corner 2 of the 100 x 80 object dragged right only: proportional keeps 5:4.
    drag(GPoint(150, 130), GPoint(250, 130), false);
    const GSize kept = frameSize();
    EXPECT_NEAR(double(kept.width) / kept.height, 100.0 / 80.0, 0.03);
    EXPECT_GT(kept.width, 150);

    // Shift is pressed with no further mouse move, and the frame must change at once: width 100 +
    // 100, height left at 80.
    QTest::keyPress(pmtest::windowOf(frame), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(frameSize(), GSize(200, 80)) << "Shift scales freely";
    QTest::keyRelease(pmtest::windowOf(frame), Qt::Key_Shift, Qt::NoModifier);
    // Releasing Shift must give exactly the proportional size measured before.
    EXPECT_EQ(frameSize(), kept) << "releasing Shift scales proportionally again";

    release(frame, 250, 130);
    ASSERT_EQ(steps(), steps0 + 1);
    EXPECT_EQ(lastStepName(), LoadRStrG(49841)) << "Scale object";
    EXPECT_EQ(a->size(), kept);
}

TEST_F(Mover, PanelFollowsTheObjectAndTurnsIt)
{
    DeformationToolModeDlg* panel = mover->panel();
    // The panel has twenty widgets, and with an object current all of them start enabled.
    ASSERT_EQ(panel->barComponents.size(), 20u);
    for (GcComponent* c : panel->barComponents)
        EXPECT_TRUE(c->isEnabled());

    // Mode 1 disables keep-aspect, and going back to mode 0 enables it again.
    panel->transformButtons[1]->press();
    EXPECT_EQ(mover->transformMode(), 1);
    EXPECT_FALSE(panel->keepAspectButton->isEnabled());
    panel->transformButtons[0]->press();
    EXPECT_TRUE(panel->keepAspectButton->isEnabled());

    (void)panel->angleEdit->setValue(360);
    EXPECT_DOUBLE_EQ(panel->angle(), 359.99);
    (void)panel->angleEdit->setValue(90);
    panel->rotateRightButton->press();
    ASSERT_EQ(steps(), steps0 + 1);
    EXPECT_EQ(lastStepName(), LoadRStrG(50392)) << "Rotate right";
    // A quarter turn clockwise about the centre (100, 90): corner 0 goes to (140, 40).
    const LayerDeformation& d = a->deformation();
    EXPECT_NEAR(d.corner(0).x, 140, 1e-6);
    EXPECT_NEAR(d.corner(0).y, 40, 1e-6);
    EXPECT_NEAR(directionAngle(d.corner(0), d.corner(1)), std::numbers::pi, 1e-9);
    // The frame must show the same deformation as the turned object.
    EXPECT_TRUE(mover->transformFrame()->deformation().equals(d));

    // No current object: all twenty widgets are disabled.
    ASSERT_TRUE(picture()->setCurrentLayer(0));
    mover->currentObjectChanged(&frame);
    for (GcComponent* c : panel->barComponents)
        EXPECT_FALSE(c->isEnabled());
    // The press on a disabled button must file nothing.
    panel->rotate90LeftButton->press();
    EXPECT_EQ(steps(), steps0 + 1) << "nothing without an object";
}

TEST_F(Mover, APanelMadeAfterTheToolChangedShowsItsModeAndWhetherItHoldsAnObject)
{
    // The mover's panel is made when first asked for: the mode the tool took and the object it
    // holds by then must show in it as in a panel that was there all along.
    struct Case {
        const char* what;
        bool onObject;
        TransformMode mode;
    } cases[] = {
        {"an object, the start mode", true, 0},
        {"an object, another mode", true, 3},
        {"no object, another mode", false, 1},
        {"no object, the start mode", false, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh mover whose panel has not been made yet, so the mode and object
        // are set before the panel exists. The previous mover is deleted by the exchange.
        auto* late = new DeformationToolMode;
        delete tools.exchangeMode(late);
        mover = late;
        ASSERT_TRUE(picture()->setCurrentLayer(c.onObject ? picture()->layerIndexOf(a) : 0)) << c.what;
        tools.setMode(tmMover);
        // The mode is set before the first call to panel(), so the new panel must pick it up
        // rather than show the start mode.
        late->setTransformMode(c.mode);
        ASSERT_EQ(late->object() != nullptr, c.onObject) << c.what;

        DeformationToolModeDlg* panel = late->panel();
        ASSERT_NE(panel, nullptr) << c.what;
        EXPECT_EQ(late->optionPanel(), panel) << c.what << ": one panel, made once";
        // Exactly the button of the current mode among the five is down.
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(panel->transformButtons[m]->isDown(), m == c.mode) << c.what << ", mode button " << m;
        for (GcComponent* w : panel->barComponents) {
            if (w == panel->keepAspectButton)
                continue;
            EXPECT_EQ(w->isEnabled(), c.onObject) << c.what;
        }
        // Keep-aspect is enabled only when there is an object and the mode is 0; the other widgets
        // depend on the object alone.
        EXPECT_EQ(panel->keepAspectButton->isEnabled(), c.onObject && c.mode == 0) << c.what;

        // From then on the panel follows the tool.
        late->setTransformMode(2);
        EXPECT_TRUE(panel->transformButtons[2]->isDown()) << c.what;
        // The object state is reversed for the case, so the rotate button's enabled state must
        // flip with it.
        ASSERT_TRUE(picture()->setCurrentLayer(c.onObject ? 0 : picture()->layerIndexOf(a))) << c.what;
        late->currentObjectChanged(&frame);
        EXPECT_EQ(panel->rotate90LeftButton->isEnabled(), !c.onObject) << c.what;
    }
}
