// Windowed controls: messages from Qt events, replaced window procedures, painting, capture.
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <QImage>
#include "tests/support/WindowInput.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
    std::vector<std::string> events;
};

// Counts each Paint call and fills a red square from (2,2) up to but not including (6,6). So pixel
// (3,3) is red, and (0,0) keeps whatever the background erase left.
class PaintingControl : public TCustomControl {
public:
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        Canvas->Brush->Color = clRed;
        Canvas->FillRect(TRect(2, 2, 6, 6));
    }
};

// Masks off the alpha byte so tests compare only the 24-bit colour; an opaque red 0xFFFF0000
// becomes 0xFF0000.
QRgb rgbAt(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

} // namespace

// A replacement WindowProc sees messages in arrival order. Everything it does not handle is
// chained to the saved method, so default handling such as OnMouseDown and mouse capture still
// runs.
TEST(Controls, ReplacedWindowProcSeesMessagesAndChainsTheRest)
{
    TForm form;
    form.SetBounds(0, 0, 100, 80);
    TCustomControl control;
    control.SetBounds(10, 10, 40, 30);
    control.SetParent(&form);

    std::vector<unsigned> seen;
    // The previous method is kept before the assignment below; without it the lambda could not
    // chain, and the press would never reach OnMouseDown or set capture.
    TWndMethod old = control.WindowProc;
    control.WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_ERASEBKGND) {
            m.Result = 1;   // handled here, not passed on
            return;
        }
        old(m);
    };
    int downX = -1, downY = -1;
    // Starts as mbMiddle so that reading mbLeft afterwards proves the handler ran for a left
    // press.
    TMouseButton downButton = mbMiddle;
    control.OnMouseDown = [&](TWinControl*, TMouseButton b, TShiftState, int x, int y) {
        downButton = b;
        downX = x;
        downY = y;
    };
    pmtest::showActive(form);
    pmtest::mouseMove(control, TPoint(7, 9));
    seen.clear();   // the first paint and the move
    pmtest::mousePress(control, TPoint(7, 9));
    EXPECT_EQ(downButton, mbLeft);
    EXPECT_EQ(downX, 7);
    EXPECT_EQ(downY, 9);
    EXPECT_EQ(GetCapture(), control.Handle()) << "a press captures while csCaptureMouse is set";
    pmtest::mouseRelease(control, TPoint(7, 9));
    EXPECT_EQ(GetCapture(), 0u);

    // Guards the indexing of seen[0] and seen[1], so a short list stops the test instead of
    // reading past the end.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], WM_MOUSEACTIVATE);
    EXPECT_EQ(seen[1], WM_LBUTTONDOWN);
    // Perform goes through WindowProc, so the replacement answers 1 itself without calling the old
    // method.
    EXPECT_EQ(control.Perform(WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(seen.back(), WM_ERASEBKGND);
}

TEST(Controls, SetBoundsSendsSizeAndMoveOnlyForChanges)
{
    TCustomControl control;
    std::vector<unsigned> seen;
    TWndMethod old = control.WindowProc;
    control.WindowProc = [&](TMessage& m) { seen.push_back(m.Msg); old(m); };
    int resizes = 0;
    control.OnResize = [&](TWinControl*) { ++resizes; };

    control.SetBounds(5, 6, 30, 20);
    // Moving from the default bounds to new position and size sends WM_MOVE before WM_SIZE, and
    // fires OnResize once.
    EXPECT_EQ(seen, (std::vector<unsigned>{WM_MOVE, WM_SIZE}));
    EXPECT_EQ(resizes, 1);
    seen.clear();
    control.SetBounds(5, 6, 30, 20);
    // Identical bounds send no message at all.
    EXPECT_TRUE(seen.empty());
    control.SetBounds(9, 6, 30, 20);
    // Only the left edge changed, so only WM_MOVE is sent.
    EXPECT_EQ(seen, (std::vector<unsigned>{WM_MOVE}));

    // The width is 30 here, so a maximum of 25 shrinks it at once. The later SetBounds asks for
    // 100 x 3 and gets 25 x 3; a minimum height of 10 then raises 3 to 10.
    control.Constraints.SetMaxWidth(25);
    EXPECT_EQ(control.Width(), 25) << "a new limit takes effect at once";
    control.SetBounds(0, 0, 100, 3);
    EXPECT_EQ(control.Width(), 25);
    control.Constraints.SetMinHeight(10);
    EXPECT_EQ(control.Height(), 10);
}

TEST(Controls, PaintMessageDrawsIntoTheGrabbedImage)
{
    TForm form;
    form.SetBounds(0, 0, 50, 50);
    PaintingControl control;
    // Blue is the colour the background erase fills with, checked at (0,0) outside the red square.
    control.SetColor(clBlue);
    control.SetBounds(0, 0, 10, 10);
    control.SetParent(&form);
    form.Show();

    QImage img = control.Widget()->grab().toImage();
    ASSERT_EQ(img.width(), 10);
    EXPECT_EQ(rgbAt(img, 3, 3), 0xFF0000u) << "painted red";
    EXPECT_EQ(rgbAt(img, 0, 0), 0x0000FFu) << "background erased in the control's colour";
    EXPECT_GE(control.paints, 1);

    // Drawing outside a paint message lands in the back buffer and shows without a new paint.
    int paintsBefore = control.paints;
    control.Canvas->Brush->Color = clLime;
    control.Canvas->FillRect(TRect(8, 8, 10, 10));
    img = control.Widget()->grab().toImage();
    EXPECT_EQ(rgbAt(img, 9, 9), 0x00FF00u);
    EXPECT_EQ(rgbAt(img, 3, 3), 0xFF0000u);
    // The paint count is unchanged, so the lime pixels came from the back buffer, not from a
    // repaint.
    EXPECT_EQ(control.paints, paintsBefore);

    // Invalidate asks for a paint message again, which repaints over the outside drawing.
    control.Invalidate();
    img = control.Widget()->grab().toImage();
    // After Invalidate, the erase refills (9,9) with blue, over the lime drawn outside a paint.
    EXPECT_EQ(rgbAt(img, 9, 9), 0x0000FFu);
    form.Hide();
}

TEST(Controls, LeaveTrackingPostsOneLeaveWhenThePointerIsOutside)
{
    TForm form;
    form.SetBounds(0, 0, 200, 100);
    TCustomControl c;
    c.SetBounds(0, 0, 50, 50);
    c.SetParent(&form);
    pmtest::showActive(form);
    int leaves = 0;
    TWndMethod old = c.WindowProc;
    c.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_MOUSELEAVE)
            ++leaves;
        old(m);
    };
    // Puts the pointer inside the 50 x 50 control before tracking is armed, so arming finds it
    // inside.
    pmtest::mouseMove(c, TPoint(10, 10));
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = c.Handle();
    ASSERT_TRUE(TrackMouseEvent(&t));
    QCoreApplication::processEvents();
    EXPECT_EQ(leaves, 0) << "the pointer is inside";
    // Cancelling clears the request, so the later move outside cannot deliver a leave for it.
    t.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&t));
    t.dwFlags = TME_LEAVE;

    // Pointer moves outside (a move reaching the window only under capture), then tracking is
    // armed again: the leave is posted and arrives once through the event loop.
    SetCapture(c.Handle());
    // (80,10) lies outside the 50-wide control; the move reaches it only through the capture set
    // above.
    pmtest::mouseMove(c, TPoint(80, 10));
    ReleaseCapture();
    // Arming while the pointer is already outside queues a leave rather than calling WindowProc
    // directly.
    ASSERT_TRUE(TrackMouseEvent(&t));
    EXPECT_EQ(leaves, 0) << "posted, not sent";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(leaves, 1);

    // A cancelled request delivers nothing.
    ASSERT_TRUE(TrackMouseEvent(&t));
    // The request armed just above is cancelled before the event loop runs, so the count stays at
    // 1.
    t.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&t));
    QCoreApplication::processEvents();
    EXPECT_EQ(leaves, 1);
}

TEST(Controls, HandlesAreUniqueAndForgottenOnDestruction)
{
    HWND h;
    {
        TCustomControl a, b;
        EXPECT_NE(a.Handle(), 0u);
        EXPECT_NE(a.Handle(), b.Handle());
        EXPECT_EQ(FindControl(a.Handle()), &a);
        // The handle value outlives both controls, only to check that FindControl no longer maps
        // it.
        h = a.Handle();
    }
    EXPECT_EQ(FindControl(h), nullptr);
}

TEST(Controls, DestroyingAParentLeavesChildrenAliveAndDetached)
{
    // Declared outside the form's scope, so the child outlives its parent.
    TCustomControl child;
    {
        TForm form;
        child.SetParent(&form);
        EXPECT_EQ(form.Controls().size(), 1u);
    }
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(child.Widget()->parentWidget(), nullptr);
}

TEST(Controls, CursorsByIdAndOnTheMouseWindow)
{
    // An id with no cursor behind it gives null.
    EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(CursorId(hand), unsigned(IDC_HAND));

    TForm form;
    form.SetBounds(0, 0, 100, 100);
    TCustomControl c;
    c.SetBounds(0, 0, 50, 50);
    c.SetParent(&form);
    pmtest::showActive(form);
    // Putting the pointer on c makes it the window SetCursor applies to.
    pmtest::mouseMove(c, TPoint(5, 5));
    SetCursor(hand);
    EXPECT_EQ(c.Widget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(GetCursor(), hand);
}

TEST(Controls, TheHintsShortPartIsTheTipAndTheLongPartTheApplicationsHint)
{
    TForm form;
    form.SetBounds(0, 0, 300, 100);
    TCustomControl open, plain, inner;
    open.SetBounds(0, 0, 50, 50);
    open.SetParent(&form);
    // Text before '|' becomes the tooltip; text after it becomes Application->Hint while the
    // pointer is over the control.
    open.SetHint("Open image|Open existing image from disk");
    open.SetShowHint(true);
    plain.SetBounds(60, 0, 50, 50);
    plain.SetParent(&form);
    // Without '|', the tooltip is the whole text.
    plain.SetHint("File Browser");
    plain.SetShowHint(true);
    // A control without a hint shows its parent's.
    inner.SetBounds(5, 5, 20, 20);
    inner.SetParent(&plain);
    ASSERT_TRUE(pmtest::showActive(form));
    EXPECT_EQ(open.Widget()->toolTip(), "Open image");
    EXPECT_EQ(plain.Widget()->toolTip(), "File Browser");
    std::vector<std::string> hints;
    // Per the expected list, a new entry comes only on a change of hint. The second move within
    // open adds nothing, the form gives "", and inner shows plain's hint.
    Application->OnHint = [&] { hints.push_back(Application->Hint()); };
    pmtest::mouseMove(open, TPoint(10, 10));
    pmtest::mouseMove(open, TPoint(12, 10));
    pmtest::mouseMove(form, TPoint(200, 50));
    pmtest::mouseMove(inner, TPoint(3, 3));
    // A Leave sent to the form clears the application's hint, giving the final "".
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form.Widget(), &leave);
    Application->OnHint = nullptr;
    EXPECT_EQ(hints, (std::vector<std::string>{"Open existing image from disk", "", "File Browser", ""}));
    form.Hide();
}
