// The splitter dragged through the window, the status bar of panels with an owner-drawn panel,
// and the memo's typing and Return.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/WindowInput.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

TEST(Splitter, DraggingResizesTheControlOnItsLeftWithinItsLimits)
{
    TForm form;
    form.SetBounds(0, 0, 400, 200);
    TCustomPanel left;
    left.SetParent(&form);
    left.SetBounds(0, 0, 150, 200);
    TSplitter bar;
    bar.SetParent(&form);
    bar.SetBounds(150, 0, 5, 200);
    // Control is the panel the bar resizes. MinSize bounds both that panel and the room left to
    // the right of the bar.
    bar.Control = &left;
    bar.MinSize = 130;
    int moves = 0;
    // The handler moves the bar to the panel's new right edge, so the bar shifts during the drag.
    // The counter records how many resizes took place.
    bar.OnMoved = [&](TWinControl*) {
        ++moves;
        bar.SetBounds(left.Width(), 0, 5, 200);
    };
    form.Show();
    QCoreApplication::processEvents();
    pmtest::mousePress(bar, TPoint(2, 50));
    // Pressing at x=2 and moving to x=42 drags 40 pixels, so the panel grows from 150 to 190.
    pmtest::mouseMove(bar, TPoint(42, 50));
    EXPECT_EQ(left.Width(), 190);
    // The bar has moved with the control: the pointer's place counts, not the bar's.
    pmtest::mouseMove(bar, TPoint(-100, 50));
    EXPECT_EQ(left.Width(), 130) << "not below MinSize";
    pmtest::mouseMove(bar, TPoint(1000, 50));
    // 400 (form) - 130 (MinSize kept for the rest) - 5 (bar) = 265.
    EXPECT_EQ(left.Width(), 400 - 130 - 5) << "the rest keeps MinSize";
    pmtest::mouseRelease(bar, TPoint(1000, 50));
    const int after = left.Width();
    pmtest::mouseMove(bar, TPoint(-50, 50));
    EXPECT_EQ(left.Width(), after) << "no drag without the button";
    // Each of the three moves made while the button was down fires OnMoved once. The move after
    // the release fires none.
    EXPECT_EQ(moves, 3);
}

TEST(PanelStatusBar, PanelsSideBySideAndOwnerDrawing)
{
    TForm form;
    form.SetBounds(0, 0, 300, 40);
    TPanelStatusBar bar;
    bar.SetParent(&form);
    bar.SetBounds(0, 0, 300, 20);
    bar.Panels.resize(3);
    bar.Panels[0].Width = 100;
    bar.Panels[1].Width = 60;
    bar.Panels[1].OwnerDraw = true;
    bar.Panels[2].Text = "last";
    std::vector<int> drawn;
    bar.OnDrawPanel = [&](TPanelStatusBar* b, int index, const TRect& r) {
        drawn.push_back(index);
        b->Canvas->Brush->Color = clRed;
        b->Canvas->FillRect(r);
    };
    // Panel 0 starts 1 pixel in and is 100 wide, so panel 1 begins at 101. The last panel ignores
    // its unset width and runs to 299, one pixel short of the bar's 300.
    EXPECT_EQ(bar.PanelRect(0).Left, 1);
    EXPECT_EQ(bar.PanelRect(1).Left, 101);
    EXPECT_EQ(bar.PanelRect(1).Right, 159);
    EXPECT_EQ(bar.PanelRect(2).Right, 299) << "the last panel reaches the right edge";
    form.Show();
    // grab() paints the widget, and that paint is when OnDrawPanel runs. It is called only for the
    // owner-drawn panel 1.
    const QImage img = bar.Widget()->grab().toImage();
    EXPECT_EQ(drawn, std::vector<int>{1});
    // x 130 lies within panel 1 (101 to 159) and x 50 within panel 0. The mask drops the alpha
    // byte of the QRgb, so pure red compares as 0xFF0000.
    EXPECT_EQ(img.pixel(130, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(img.pixel(50, 10) & 0xFFFFFF, 0xFF0000u);
}

TEST(Memo, TypingAndReturn)
{
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    TMemo memo;
    memo.SetParent(&form);
    memo.SetBounds(4, 4, 277, 133);
    form.Show();
    QCoreApplication::processEvents();
    // The click gives the memo focus, so the key clicks that follow reach it.
    pmtest::mouseClick(memo, TPoint(20, 20));
    for (Qt::Key k : {Qt::Key_A, Qt::Key_B})
        pmtest::keyClick(memo, k);
    pmtest::keyClick(memo, Qt::Key_Return);
    pmtest::keyClick(memo, Qt::Key_C);
    EXPECT_EQ(memo.Text(), "ab\nc");
    // With WantReturns off, Return inserts nothing. The Backspace after it shows the memo kept
    // focus.
    memo.WantReturns = false;
    pmtest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo.Text(), "ab\nc") << "Return goes on to the form";
    pmtest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Text(), "ab\n");
    // SetText replaces everything typed so far.
    memo.SetText("set");
    EXPECT_EQ(memo.Text(), "set");
}
