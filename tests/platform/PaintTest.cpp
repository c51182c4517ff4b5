// Painting: the update region, WM_PAINT from the event loop, UpdateWindow, BeginPaint's rectangle
// and the clip, scrolling that repaints only the uncovered strip, regions.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records every WM_PAINT: the rectangle BeginPaint hands out and the clip box of its DC; paints
// the whole client area in `fill` (what reaches the window shows what the clip let through).
class RecordingControl : public TCustomControl {
public:
    // One record per WM_PAINT; erasedFirst is true when a WM_ERASEBKGND arrived between the start
    // of the paint handling and the record, which is during BeginPaint.
    struct Paint {
        TRect rcPaint;
        TRect clipBox;
        bool erasedFirst;
    };
    std::vector<Paint> paints;
    TColor fill = clRed;
    int erases = 0;
    // depth counts WM_PAINT handlers running at once; deepest keeps the largest count, so a paint
    // that re-enters itself shows as more than 1.
    int depth = 0, deepest = 0;
    // Runs after the fill and before EndPaint, so a test can invalidate, update or pump events
    // inside a paint.
    std::function<void()> duringPaint;

protected:
    // WM_PAINT is handled here in full; every other message, including the counted erases, goes on
    // to the base procedure.
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_ERASEBKGND)
            ++erases;
        if (m.Msg != WM_PAINT) {
            TCustomControl::WndProc(m);
            return;
        }
        ++depth;
        deepest = std::max(deepest, depth);
        // Comparing the erase count before and after BeginPaint tells whether this paint was
        // erased first.
        const int erasesBefore = erases;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        TRect clip;
        GetClipBox(dc, &clip);
        paints.push_back({ps.rcPaint, clip, erases > erasesBefore});
        dc->Brush->Color = fill;
        // The whole client area is filled on purpose: the image afterwards shows only what the
        // paint clip let through.
        dc->FillRect(ClientRect());
        if (duringPaint)
            duringPaint();
        EndPaint(Handle(), &ps);
        --depth;
    }
};

// Masks out the alpha byte so pixels compare as 0xRRGGBB.
QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// A shown form holding one recording control at (0, 0), painted once and then quiet.
struct Fixture {
    TForm form;
    RecordingControl control;
    explicit Fixture(int w = 200, int h = 100)
    {
        form.SetBounds(0, 0, w, h);
        control.SetBounds(0, 0, w, h);
        control.SetParent(&form);
        // The initial paints are let run and then forgotten, so each test sees only the paints it
        // causes.
        form.Show();
        settle();
        control.paints.clear();
        control.erases = 0;
    }
    static void settle()
    {
        // Several passes give events queued during an earlier pass a chance to run.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QImage grab() { return control.Widget()->grab().toImage(); }
};

} // namespace

TEST(Paint, InvalidationsAccumulateIntoOnePaintClippedToTheirRegion)
{
    Fixture f;
    f.control.fill = clBlue;
    // The two rectangles are bounded by (10, 5, 40, 20): left and top from 10 and 5, right and
    // bottom from 40 and 20.
    TRect a(10, 10, 20, 20), b(30, 5, 40, 15);
    ASSERT_TRUE(InvalidateRect(f.control.Handle(), &a, false));
    ASSERT_TRUE(InvalidateRect(f.control.Handle(), &b, false));
    EXPECT_TRUE(f.control.paints.empty()) << "WM_PAINT waits for the event loop";
    TRect pending;
    EXPECT_TRUE(GetUpdateRect(f.control.Handle(), &pending, false));
    EXPECT_EQ(pending, TRect(10, 5, 40, 20));

    Fixture::settle();
    ASSERT_EQ(f.control.paints.size(), 1u);
    EXPECT_EQ(f.control.paints[0].rcPaint, TRect(10, 5, 40, 20));
    EXPECT_EQ(f.control.paints[0].clipBox, TRect(10, 5, 40, 20)) << "GetClipBox answers what is painted";
    EXPECT_FALSE(f.control.paints[0].erasedFirst) << "invalidated without erasing";
    // After the paint the update region is empty, so GetUpdateRect answers false.
    EXPECT_FALSE(GetUpdateRect(f.control.Handle(), &pending, false));

    // The handler filled the whole client area; only the two rectangles took it.
    const QImage img = f.grab();
    EXPECT_EQ(at(img, 15, 15), 0x0000FFu);
    EXPECT_EQ(at(img, 35, 10), 0x0000FFu);
    // Red comes from the fixture's first paint, since fill starts as clRed.
    EXPECT_EQ(at(img, 25, 12), 0xFF0000u) << "between the rectangles: the earlier paint";
    EXPECT_EQ(at(img, 15, 50), 0xFF0000u);
}

TEST(Paint, ErasingValidatingAndTheWholeWindow)
{
    Fixture f;
    f.control.Invalidate();
    Fixture::settle();
    ASSERT_EQ(f.control.paints.size(), 1u);
    EXPECT_EQ(f.control.paints[0].rcPaint, TRect(0, 0, 200, 100));
    EXPECT_TRUE(f.control.paints[0].erasedFirst);

    // A validated rectangle is not painted; validating everything cancels the paint.
    TRect left(0, 0, 100, 100), right(100, 0, 200, 100);
    // Everything is invalidated and then the left half validated, so only the right half is
    // painted.
    InvalidateRect(f.control.Handle(), nullptr, false);
    ValidateRect(f.control.Handle(), &left);
    Fixture::settle();
    ASSERT_EQ(f.control.paints.size(), 2u);
    EXPECT_EQ(f.control.paints[1].rcPaint, right);
    // The left half is invalidated with erasing and then the whole window validated, so the paint
    // count stays at 2.
    InvalidateRect(f.control.Handle(), &left, true);
    ValidateRect(f.control.Handle(), nullptr);
    Fixture::settle();
    EXPECT_EQ(f.control.paints.size(), 2u);

    // Outside the client area there is nothing to paint.
    TRect outside(300, 300, 310, 310);
    // The rectangle lies outside the 200 x 100 client area, so nothing is added to the update
    // region.
    InvalidateRect(f.control.Handle(), &outside, true);
    EXPECT_FALSE(GetUpdateRect(f.control.Handle(), nullptr, false));
    EXPECT_FALSE(InvalidateRect(0xFFFFFFu, nullptr, true)) << "no such window";
}

TEST(Paint, UpdateWindowPaintsAtOnceAndOnlyWhatIsPending)
{
    Fixture f;
    TRect r(5, 5, 15, 15);
    // UpdateWindow sends the pending paint at once instead of waiting for the event loop.
    InvalidateRect(f.control.Handle(), &r, true);
    ASSERT_TRUE(UpdateWindow(f.control.Handle()));
    ASSERT_EQ(f.control.paints.size(), 1u) << "painted before UpdateWindow returned";
    EXPECT_EQ(f.control.paints[0].rcPaint, r);
    UpdateWindow(f.control.Handle());
    Fixture::settle();
    EXPECT_EQ(f.control.paints.size(), 1u) << "nothing pending, nothing painted";
}

TEST(Paint, AHandlerThatInvalidatesOrRunsTheLoopDoesNotRecurse)
{
    Fixture f;
    // With the post-decrement, again is checked as 2, 1 and 0: the first two paints invalidate (0,
    // 0, 10, 10) and the third does not, giving three paints in all.
    int again = 2;
    f.control.duringPaint = [&] {
        TRect r(0, 0, 10, 10);
        if (again-- > 0)
            InvalidateRect(f.control.Handle(), &r, false);
        UpdateWindow(f.control.Handle());   // inside its own paint: nothing
        QCoreApplication::processEvents();   // a message loop inside the paint
        QCoreApplication::processEvents();
    };
    f.control.Invalidate();
    // Ten passes give room for the three paints the handler causes.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(f.control.deepest, 1);
    ASSERT_EQ(f.control.paints.size(), 3u) << "the first paint and one for each invalidation inside a paint";
    EXPECT_EQ(f.control.paints[1].rcPaint, TRect(0, 0, 10, 10));
}

TEST(Paint, ScrollWindowExRepaintsOnlyTheUncoveredStrip)
{
    Fixture f(200, 120);
    // Paint stripes so that moved pixels can be recognised: rows 0..59 green, 60..119 blue.
    TCanvas* dc = GetDC(f.control.Handle());
    dc->Brush->Color = clLime;
    dc->FillRect(TRect(0, 0, 200, 60));
    dc->Brush->Color = clBlue;
    dc->FillRect(TRect(0, 60, 200, 120));
    ReleaseDC(f.control.Handle(), dc);
    Fixture::settle();
    ASSERT_TRUE(f.control.paints.empty()) << "drawing on the DC is no paint";

    // Scroll the content up by 50: the bottom 50 rows are uncovered.
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    TRect uncoveredBox;
    // Scrolling up by 50 moves rows 50..119 to 0..69 and uncovers rows 70..119; SW_INVALIDATE
    // queues a paint for that strip.
    const int kind = ScrollWindowEx(f.control.Handle(), 0, -50, nullptr, nullptr, uncovered, &uncoveredBox,
                                    SW_INVALIDATE);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(uncoveredBox, TRect(0, 70, 200, 120));
    // Red is set only now, so the strip's paint is told apart from the moved stripes.
    f.control.fill = clRed;
    Fixture::settle();
    ASSERT_EQ(f.control.paints.size(), 1u);
    EXPECT_EQ(f.control.paints[0].rcPaint, TRect(0, 70, 200, 120));
    EXPECT_EQ(f.control.paints[0].clipBox, TRect(0, 70, 200, 120));

    const QImage img = f.grab();
    EXPECT_EQ(at(img, 10, 5), 0x00FF00u) << "green rows 50..59 moved to 0..9";
    EXPECT_EQ(at(img, 10, 9), 0x00FF00u);
    EXPECT_EQ(at(img, 10, 10), 0x0000FFu) << "blue moved up from row 60";
    EXPECT_EQ(at(img, 10, 69), 0x0000FFu);
    EXPECT_EQ(at(img, 10, 70), 0xFF0000u) << "the strip is the only part painted";
    EXPECT_EQ(at(img, 199, 119), 0xFF0000u);
    DeleteObject(uncovered);
}

TEST(Paint, ScrollingMovesPendingPaintsAndChildWindows)
{
    Fixture f(200, 100);
    TCustomControl child;
    child.SetBounds(20, 20, 10, 10);
    child.SetParent(&f.control);
    Fixture::settle();
    f.control.paints.clear();

    TRect pending(100, 40, 110, 50);
    InvalidateRect(f.control.Handle(), &pending, false);
    // The pending (100, 40, 110, 50) moves right by 30 to (130, 40, 140, 50) and the strip (0, 0,
    // 30, 100) is uncovered; together their box is (0, 0, 140, 100), and the child moves from 20
    // to 50.
    ASSERT_TRUE(ScrollWindow(f.control.Handle(), 30, 0, nullptr, nullptr));
    EXPECT_EQ(child.Left(), 50) << "without a scroll rectangle the children move along";
    TRect box;
    ASSERT_TRUE(GetUpdateRect(f.control.Handle(), &box, false));
    EXPECT_EQ(box, TRect(0, 0, 140, 100)) << "the pending rectangle moved by 30, plus the 30-pixel strip";
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    // Two rectangles that do not touch make a complex region.
    EXPECT_EQ(GetUpdateRgn(f.control.Handle(), update, false), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(update, 135, 45));
    EXPECT_FALSE(PtInRegion(update, 105, 45)) << "the old place of the pending paint holds moved pixels";
    EXPECT_TRUE(PtInRegion(update, 29, 99));
    DeleteObject(update);

    // A scroll rectangle limits the move; children outside it stay.
    TRect right(100, 0, 200, 100);
    // Only the right half scrolls; the child, now at x 50, lies outside that rectangle and keeps
    // its top of 20.
    ScrollWindowEx(f.control.Handle(), 0, 10, &right, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    EXPECT_EQ(child.Top(), 20);
}

// With a = (0, 0, 10, 10) and b = (5, 5, 15, 15), the point (7, 7) is in both and (1, 1) only in
// a, which decides each mode's answer.
TEST(Paint, RegionsCombine)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        TRect box;
        bool centre;   // (7, 7) inside
        bool corner;   // (1, 1) inside
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, TRect(5, 5, 10, 10), true, false},
        {RGN_OR, COMPLEXREGION, TRect(0, 0, 15, 15), true, true},
        {RGN_XOR, COMPLEXREGION, TRect(0, 0, 15, 15), false, true},
        {RGN_DIFF, COMPLEXREGION, TRect(0, 0, 10, 10), false, true},
        {RGN_COPY, SIMPLEREGION, TRect(0, 0, 10, 10), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
        TRect box;
        GetRgnBox(r, &box);
        EXPECT_EQ(box, c.box) << c.mode;
        EXPECT_EQ(PtInRegion(r, 7, 7), c.centre) << c.mode;
        EXPECT_EQ(PtInRegion(r, 1, 1), c.corner) << c.mode;
    }
    // A null second source fails the OR with RGN_ERROR.
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_OR), RGN_ERROR);
    // r still holds the RGN_COPY result, a itself; moved right by 100 it covers (100, 0, 110, 10),
    // so (101, 1) is inside.
    OffsetRgn(r, 100, 0);
    EXPECT_TRUE(PtInRegion(r, 101, 1));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(r);
}
