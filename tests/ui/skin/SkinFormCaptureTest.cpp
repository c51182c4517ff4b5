// A skinned form's press that loses its end: the capture taken away in the middle of a held
// scroll arrow or a title drag, and a release the form never hears, so that plain moves come.
#include "tests/support/CaptureThieves.h"
#include "tests/support/TestClock.h"
#include "tests/ui/skin/ModalDialogSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>

using namespace skinformtest;

namespace {

// A move with no button held, as the window system sends it after a release that went
// elsewhere.
void plainMove(SkinForm& f, int x, int y)
{
    QWindow* w = pmtest::windowOf(f);
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// QTest remembers the button it pressed: a release away from every button clears it.
void forgetHeldButton(SkinForm& f)
{
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        release(f, f.GetWidth() / 2, f.GetHeight() / 2);
}

struct Sizeable : TestForm {
    Sizeable()
    {
        frame(true, true, false, true);
        buttons(false, true, true, true);
        ApplySkin(guiContext().skinSrv->pictureWindowSkin);
        SetBounds(30, 40, 300, 200);
    }
};

} // namespace

TEST_F(SkinForms, AHeldArrowStopsScrollingWhenItsCaptureIsTaken)
{
    pmtest::TestClock clock;
    TestForm form;
    form.ApplySkin(picwin());
    form.SetBounds(0, 0, 300, 200);
    form.GetHorzScrollBar()->SetVisible(true);
    form.GetVertScrollBar()->SetVisible(true);
    form.SetScrollState(GPoint(10000, 0), GPoint(0, 0));
    const int step = 10000 * 16 / 1000;
    NcGcButton* right = form.GetArrowButton(1);
    const int ax = right->x + right->width / 2, ay = right->y + right->height / 2;
    for (const pmtest::CaptureThief& thief : pmtest::captureThieves()) {
        SCOPED_TRACE(thief.what);
        form.SetScrollState(GPoint(10000, 0), GPoint(0, 0));
        pmtest::showActive(form);
        moveTo(form, ax, ay);
        press(form, ax, ay);
        clock.advance(300);
        ASSERT_EQ(form.GetHorzScrollBar()->position, 2 * step);
        thief.take();
        clock.advance(1000);
        EXPECT_EQ(form.GetHorzScrollBar()->position, 2 * step) << "no scrolling after the press ended";
        EXPECT_EQ(right->state, 0) << "the arrow is drawn released";
        EXPECT_EQ(form.GetDragMode(), ndNone);
        EXPECT_EQ(GetCapture(), 0u);
        // The form takes the next click as a new press.
        pmtest::showActive(form);
        forgetHeldButton(form);
        moveTo(form, ax, ay);
        press(form, ax, ay);
        release(form, ax, ay);
        EXPECT_EQ(form.GetHorzScrollBar()->position, 3 * step);
        clock.advance(500);
        EXPECT_EQ(form.GetHorzScrollBar()->position, 3 * step);
    }
}

TEST_F(SkinForms, ATitleDragEndsWhenItsCaptureIsTakenAndTheFrameTakesClicksAgain)
{
    Sizeable f;
    for (const pmtest::CaptureThief& thief : pmtest::captureThieves()) {
        SCOPED_TRACE(thief.what);
        f.SetBounds(30, 40, 300, 200);
        pmtest::showActive(f);
        moveTo(f, 100, 10);
        press(f, 100, 10);
        ASSERT_EQ(f.GetDragMode(), ndMoving);
        moveTo(f, 110, 15);
        ASSERT_EQ(f.GetPosition(), GPoint(40, 45));
        thief.take();
        EXPECT_EQ(f.GetDragMode(), ndNone);
        EXPECT_EQ(GetCapture(), 0u);
        pmtest::showActive(f);
        plainMove(f, 150, 60);
        EXPECT_EQ(f.GetPosition(), GPoint(40, 45)) << "a plain move moves nothing";
        forgetHeldButton(f);
        // A click on the close button acts.
        const int closings = f.closings;
        clickCloseButton(f);
        EXPECT_EQ(f.closings, closings + 1);
    }
}

TEST_F(SkinForms, APressWhoseReleaseWentElsewhereEndsAtThePlainMove)
{
    // The window system declines the move and the resize (as Qt's offscreen platform does), so
    // the form drags by itself; then the release goes to another program and only plain moves
    // come. Neither a move nor a resize follows them.
    struct Case {
        const char* what;
        int x, y;
        NcDragMode mode;
    };
    for (const Case c : {Case{"title", 100, 10, ndMoving}, Case{"left edge", 1, 100, ndResizing}}) {
        SCOPED_TRACE(c.what);
        Sizeable f;
        pmtest::showActive(f);
        moveTo(f, c.x, c.y);
        press(f, c.x, c.y);
        ASSERT_EQ(f.GetDragMode(), c.mode);
        plainMove(f, c.x + 40, c.y + 30);
        EXPECT_EQ(f.GetDragMode(), ndNone);
        EXPECT_EQ(GetCapture(), 0u);
        EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
        plainMove(f, c.x + 60, c.y + 50);
        EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
        forgetHeldButton(f);
    }
}
