// Lines and shapes on the canvas, system colours, scroll bars, speed buttons, timers and messages
// sent to a window's own procedure.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include "tests/support/TestClock.h"
#include "tests/support/WindowInput.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads one pixel through the canvas as an unsigned, so it compares directly with colour constants
// cast the same way.
unsigned at(TBitmap& b, int x, int y)
{
    return unsigned(b.Canvas()->Pixel(x, y));
}

} // namespace

TEST(CanvasShapes, LinesLeaveOutTheirEndAndDotsSkipEveryOtherPixel)
{
    TBitmap b;
    b.SetSize(20, 20);
    TCanvas* c = b.Canvas();
    c->Brush->Color = clWhite;
    // The bitmap is filled white first, so every pixel the pen leaves alone reads as clWhite in
    // the checks below.
    c->FillRect(TRect(0, 0, 20, 20));
    c->Pen->Color = clRed;
    c->MoveTo(2, 3);
    // The line runs from x=2 to x=10. Pixels 2 through 9 take the pen, x=10 stays white, and the
    // pen position ends on the end point.
    c->LineTo(10, 3);
    EXPECT_EQ(at(b, 2, 3), unsigned(clRed));
    EXPECT_EQ(at(b, 9, 3), unsigned(clRed));
    EXPECT_EQ(at(b, 10, 3), unsigned(clWhite)) << "the end point is left out";
    EXPECT_EQ(c->PenPos(), TPoint(10, 3));

    c->Pen->Style = psDot;
    c->Pen->Color = clBlue;
    c->MoveTo(0, 10);
    // A dotted pen from x=0 to x=8 inks the even places and skips the odd ones: 0, 2, 4 and 6 are
    // blue, and 1, 3, 5 and 7 stay white.
    c->LineTo(8, 10);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(b, x, 10), unsigned(x % 2 ? clWhite : clBlue)) << x;

    // a diagonal polyline, and a system colour resolved when drawn
    c->Pen->Style = psSolid;
    c->Pen->Color = clBtnShadow;
    const TPoint pts[] = {{0, 12}, {4, 16}, {8, 12}};
    // Two diagonal segments run from (0,12) to (4,16) and from (4,16) to (8,12). (2,14) and (6,14)
    // lie on them, and the last point (8,12) is left out like any line's end.
    c->Polyline(pts, 3);
    // The pixel holds the RGB that clBtnShadow resolves to when drawn, not the system colour
    // constant itself.
    EXPECT_EQ(at(b, 2, 14), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(b, 6, 14), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(b, 8, 12), unsigned(clWhite));
    EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFFu);
    // A plain RGB value passes through ColorToRGB unchanged.
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);

    // a filled ellipse covers its centre, not its box's corner
    c->Brush->Color = clLime;
    c->Pen->Color = clLime;
    // In the box 10..20, the centre (15,15) lies inside the curve and the corner (10,10) lies
    // outside it, so the corner keeps its white.
    c->Ellipse(10, 10, 20, 20);
    EXPECT_EQ(at(b, 15, 15), unsigned(clLime));
    EXPECT_EQ(at(b, 10, 10), unsigned(clWhite));
}

TEST(ExtCtrls, ScrollBarCodesAndPositions)
{
    TForm form;
    form.SetBounds(0, 0, 100, 300);
    form.Show();
    TScrollBar bar;
    bar.SetKind(sbVertical);
    bar.SetBounds(10, 10, 16, 200);
    bar.SetParent(&form);
    bar.SetMax(30);
    bar.LargeChange = 2;
    // Position 15 in a range up to 30 with LargeChange 2. The traces below step from here: one
    // line down gives 16, then one page up gives 14.
    bar.SetPosition(15);
    QCoreApplication::processEvents();
    std::vector<std::pair<TScrollCode, int>> seen;
    bar.OnScroll = [&](TScrollBar*, TScrollCode code, int& pos) { seen.push_back({code, pos}); };

    // y=195 is near the end of the 200-pixel bar, on the lower arrow. The handler first sees
    // scLineDown with the new position 16, then scEndScroll.
    pmtest::mouseClick(bar, TPoint(8, 195));   // the lower arrow
    EXPECT_EQ(bar.Position(), 16);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(scLineDown, 16));
    EXPECT_EQ(seen[1].first, scEndScroll);

    seen.clear();
    // y=20 lies above the thumb. A page up takes LargeChange off the position: 16 - 2 = 14.
    pmtest::mouseClick(bar, TPoint(8, 20));    // the track above the thumb
    EXPECT_EQ(bar.Position(), 14);
    EXPECT_EQ(seen[0], std::make_pair(scPageUp, 14));

    // dragging the thumb to the bottom tracks and ends at the maximum
    seen.clear();
    // The thumb is located from the bar itself, so the press lands on it wherever the position has
    // put it.
    const TRect thumb = bar.ThumbRect();
    const int middle = (thumb.Top + thumb.Bottom) / 2;
    pmtest::mousePress(bar, TPoint(8, middle));
    // Moving 300 pixels down goes far past the bar's end, so the tracked position stops at the
    // maximum, 30.
    pmtest::mouseMove(bar, TPoint(8, middle + 300));
    pmtest::mouseRelease(bar, TPoint(8, middle + 300));
    EXPECT_EQ(bar.Position(), 30);
    ASSERT_GE(seen.size(), 3u);
    // Drag events arrive in order: scTrack while moving, then scPosition at release, then
    // scEndScroll last.
    EXPECT_EQ(seen[0], std::make_pair(scTrack, 30));
    EXPECT_EQ(seen[seen.size() - 2].first, scPosition);
    EXPECT_EQ(seen.back().first, scEndScroll);

    // the handler may change the position it is handed
    bar.OnScroll = [](TScrollBar*, TScrollCode, int& pos) { pos = 3; };
    // The click near the top of the bar steps the position, but the handler writes 3 into the
    // reference it is handed, and the bar takes that value.
    pmtest::mouseClick(bar, TPoint(8, 5));
    EXPECT_EQ(bar.Position(), 3);
}

// Each arrow points outwards, to the end of the bar it scrolls towards: its three rows narrow
// towards that end, in both kinds of bar.
TEST(ExtCtrls, ScrollBarArrowsPointToTheirEnds)
{
    for (TScrollBarKind kind : {sbVertical, sbHorizontal}) {
        const bool vertical = kind == sbVertical;
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        TForm form;
        form.SetBounds(0, 0, 300, 300);
        form.Show();
        TScrollBar bar;
        bar.SetKind(kind);
        bar.SetBounds(10, 10, vertical ? 16 : 200, vertical ? 200 : 16);
        bar.SetParent(&form);
        QCoreApplication::processEvents();
        // The bar is grabbed as an image so its painted pixels can be counted.
        const QImage img = bar.Widget()->grab().toImage();
        ASSERT_EQ(img.width(), vertical ? 16 : 200);
        // The arrow's pixels across the bar at a place along it.
        auto arrowPixels = [&](int along) {
            int n = 0;
            for (int across = 0; across < 16; ++across)
                n += qGray(vertical ? img.pixel(across, along) : img.pixel(along, across)) < 64;
            return n;
        };
        std::vector<int> fromStart, fromEnd;
        // The loop scans the first and last 16 places along the 200-pixel bar. It keeps only the
        // lines that hold arrow pixels, ordered from each end inwards.
        for (int a = 0; a < 16; ++a) {
            if (const int n = arrowPixels(a))
                fromStart.push_back(n);
            if (const int n = arrowPixels(199 - a))
                fromEnd.push_back(n);
        }
        // From each end the counts grow 1, 3, 5, so the tip sits at the end and the base faces the
        // middle.
        EXPECT_EQ(fromStart, (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(fromEnd, (std::vector<int>{1, 3, 5}));
    }
}

TEST(ExtCtrls, GroupedSpeedButtonsKeepOneDown)
{
    TForm form;
    form.SetBounds(0, 0, 100, 50);
    form.Show();
    TSpeedButton a, b;
    for (TSpeedButton* s : {&a, &b}) {
        s->SetParent(&form);
        // Both buttons share group 1, so pressing one releases the other.
        s->GroupIndex = 1;
    }
    a.SetBounds(0, 0, 21, 21);
    b.SetBounds(30, 0, 21, 21);
    // a starts down, so the click on b has to raise it.
    a.SetDown(true);
    int clicks = 0;
    b.OnClick = [&](TWinControl*) { ++clicks; };
    pmtest::mouseClick(b, TPoint(10, 10));
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(clicks, 1);
    // Clicking b again while it is down leaves it down, and the click still fires OnClick.
    pmtest::mouseClick(b, TPoint(10, 10));
    EXPECT_TRUE(b.Down()) << "a grouped button stays down without AllowAllUp";
    EXPECT_EQ(clicks, 2);
    // Raising the only down button of the group is refused.
    b.SetDown(false);
    EXPECT_TRUE(b.Down());

    // the glyph's bottom-left colour does not show
    TBitmap glyph;
    glyph.SetSize(3, 3);
    glyph.Canvas()->Brush->Color = clLime;
    glyph.Canvas()->FillRect(TRect(0, 0, 3, 3));
    // The glyph is a 3x3 lime square with a red centre. Lime is the bottom-left pixel's colour, so
    // it is drawn as transparent.
    glyph.Canvas()->SetPixel(1, 1, clRed);
    a.Flat = true;
    a.SetGlyph(&glyph);
    form.SetColor(clWhite);
    QImage img = a.Widget()->grab().toImage();
    // The alpha byte is masked off. (10,10) shows the red centre, and (9,9) shows the white form
    // through the transparent lime.
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);   // red in the middle (shown as RGB)
    EXPECT_EQ(img.pixel(9, 9) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ExtCtrls, TimerTicksOnTheSystemTimersAndStopsWhenDisabled)
{
    // The test clock drives the timers, so advance() decides exactly when OnTimer fires.
    pmtest::TestClock clock;
    TTimer timer;
    timer.SetEnabled(false);
    timer.SetInterval(150);
    int ticks = 0;
    timer.OnTimer = [&](TTimer*) { ++ticks; };
    // A disabled timer does not tick, however far the clock moves.
    clock.advance(500);
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    // Enabling starts the 150 ms interval. 149 ms gives no tick, and the 150th ms gives the first.
    clock.advance(149);
    EXPECT_EQ(ticks, 0);
    clock.advance(1);
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(false);
    timer.SetEnabled(true);   // starts the interval afresh
    // Because the interval started afresh, 100 ms brings no tick, and 50 more reach 150 and tick.
    clock.advance(100);
    EXPECT_EQ(ticks, 1);
    clock.advance(50);
    EXPECT_EQ(ticks, 2);
}

TEST(ExtCtrls, SendMessageReachesTheWindowsOwnProcedure)
{
    TCustomControl c;
    std::vector<unsigned> seen;
    TWndMethod old = c.WindowProc;
    // The replacement procedure records each message, sets the result to wParam + 1 and then
    // passes the message on to the procedure it replaced.
    c.WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        m.Result = LRESULT(m.WParam + 1);
        old(m);
    };
    // wParam 41 comes back as 42, so SendMessage returns the Result that the window's own
    // procedure set.
    EXPECT_EQ(SendMessage(c.Handle(), WM_APP + 100, 41, 0), 42);
    EXPECT_EQ(seen, std::vector<unsigned>{WM_APP + 100});
    // Sending to a handle that c did not produce returns 0.
    EXPECT_EQ(SendMessage(0x7FFFFFF0u, WM_APP, 0, 0), 0);
}

TEST(CanvasShapes, DottedNotXorRectanglesMeetEachOutlinePixelOnceAndUndoThemselves)
{
    TBitmap b;
    b.SetSize(20, 20);
    TCanvas* c = b.Canvas();
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, 20, 20));
    // bsClear leaves the inside unfilled, so only the outline is drawn.
    c->Brush->Style = bsClear;
    c->Pen->Color = clBlack;
    // pmNotXor on white inks a pixel, and inking that pixel again restores white. This is what
    // lets the second Rectangle undo the first.
    c->Pen->Mode = pmNotXor;
    c->Pen->Style = psDot;
    // The outline of the 10x6 box has 2*(10+6) - 4 = 28 pixels. The dotted pen inks 14 of them,
    // and each corner is met once, since a second pass would flip it back.
    c->Rectangle(TRect(2, 2, 12, 8));
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            inked += at(b, x, y) != unsigned(clWhite);
    EXPECT_EQ(inked, 14) << "every other of the 28 outline pixels";
    EXPECT_NE(at(b, 2, 2), at(b, 3, 2));
    EXPECT_EQ(at(b, 5, 5), unsigned(clWhite)) << "the inside stays";
    // Drawing the same rectangle again flips exactly the same pixels back, leaving the whole
    // bitmap white.
    c->Rectangle(TRect(2, 2, 12, 8));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(at(b, x, y), unsigned(clWhite)) << x << "," << y;
}

TEST(ExtCtrls, ScrollBoxMovesItsContentAndShowsBarsOnlyForALargerRange)
{
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    TScrollBox box;
    box.SetParent(&form);
    box.SetBounds(0, 0, 200, 100);
    TPaintBox content;
    content.SetParent(&box);
    // Content is the control the box moves as it scrolls.
    box.Content = &content;
    int paints = 0;
    content.OnPaint = [&](TWinControl*) { ++paints; };
    pmtest::showActive(form);

    // Ranges equal to the 200x100 box need no bars, so the content fills the box.
    box.SetRanges(200, 100);
    EXPECT_FALSE(box.HorzScrollBar()->Visible());
    EXPECT_FALSE(box.VertScrollBar()->Visible());
    EXPECT_EQ(content.BoundsRect(), TRect(0, 0, 200, 100));

    // A width of 500 needs a horizontal bar. The bar's height shrinks the view below the 100
    // range, so a vertical bar follows.
    box.SetRanges(500, 100);   // wider: a horizontal bar, which leaves less height
    EXPECT_TRUE(box.HorzScrollBar()->Visible());
    EXPECT_TRUE(box.VertScrollBar()->Visible()) << "the bar's height pushes the range past the view";
    const TRect view = box.ViewRect();
    // Each bar takes 16 pixels: 200 - 16 = 184 wide and 100 - 16 = 84 high.
    EXPECT_EQ(view, TRect(0, 0, 184, 84));
    // Horizontal 1000 is clamped to 500 - 184 = 316. Vertical 5 lies within 100 - 84 = 16 and is
    // kept.
    box.SetScrollPos(1000, 5);
    EXPECT_EQ(box.HorzPosition(), 500 - 184) << "kept within the range";
    EXPECT_EQ(box.VertPosition(), 5);
    // The content sits at minus the scroll position on each axis.
    EXPECT_EQ(content.Left(), -(500 - 184));
    EXPECT_EQ(content.Top(), -5);
    QCoreApplication::processEvents();
    // Pending events are handled before counting starts, so only paints caused by the next scroll
    // are counted.
    paints = 0;
    box.SetScrollPos(10, 0);
    content.Update();
    EXPECT_GT(paints, 0) << "what scrolled into view is painted";
    // Negative positions clamp to 0.
    box.SetScrollPos(-4, -4);
    EXPECT_EQ(box.HorzPosition(), 0);
    EXPECT_EQ(box.VertPosition(), 0);
}
