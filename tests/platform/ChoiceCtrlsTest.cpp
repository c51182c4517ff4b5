// Radio buttons and groups, track bars and push buttons, driven through the top-level window:
// which changes raise their events, by the user and by code.
#include "platform/vcl/ChoiceCtrls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/WindowInput.h"

#include <gtest/gtest.h>

#include <QSlider>

#include <vector>

namespace {

class ChoiceCtrls : public ::testing::Test {
protected:
    ChoiceCtrls()
    {
        form.SetBounds(0, 0, 320, 240);
        // Each test builds its controls on this 320 x 240 form, shown as the active window.
        pmtest::showActive(form);
    }
    TForm form;
};

} // namespace

TEST_F(ChoiceCtrls, CheckingARadioButtonFromCodeClicksItOnce)
{
    TRadioButton a, b;
    for (TRadioButton* r : {&a, &b})
        r->SetParent(&form);
    std::vector<TWinControl*> clicks;
    a.OnClick = b.OnClick = [&](TWinControl* s) { clicks.push_back(s); };
    a.SetChecked(true);
    a.SetChecked(true); // already checked: no click
    // Checking b unchecks a, which shares its parent, but only the control that becomes checked
    // clicks; unchecking b gives no click, so the log holds a then b.
    b.SetChecked(true);
    b.SetChecked(false);
    EXPECT_EQ(clicks, (std::vector<TWinControl*>{&a, &b}));
    EXPECT_FALSE(a.Checked());
}

TEST_F(ChoiceCtrls, ARadioGroupClicksWhenCodeChoosesAnotherItem)
{
    TRadioGroup group;
    group.SetParent(&form);
    group.SetBounds(10, 10, 150, 90);
    group.SetItemsText("One\r\nTwo\r\nThree");
    int clicks = 0;
    group.OnClick = [&](TWinControl*) { ++clicks; };
    group.SetItemIndex(1);
    // Choosing the current item again does not click.
    group.SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    group.SetItemIndex(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(group.ItemIndex(), 2);
    // Clearing the choice with -1 does not click either, so the count stays at 2.
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ChoiceCtrls, TrackBarsStartWithASelectionBandAndStepByTheirSizes)
{
    TTrackBar bar;
    bar.SetParent(&form);
    bar.SetBounds(10, 120, 200, 25);
    // The selection-range style is already in the window style before any range is set.
    EXPECT_NE(bar.WindowStyle() & TTrackBar::kSelRangeStyle, 0u);
    bar.SetRange(-50, 50);
    bar.SetPosition(0);
    bar.SetLineSize(3);
    bar.SetPageSize(20);
    int changes = 0;
    // The handler is attached after setup, so the earlier SetPosition(0) is not counted.
    bar.OnChange = [&](TWinControl*) { ++changes; };
    bar.SetFocus();
    // Pending events are processed so the focus change is in place before the key is sent.
    QCoreApplication::processEvents();
    pmtest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar.Position(), 3);
    pmtest::keyClick(bar, Qt::Key_PageDown);
    // On a horizontal bar PageDown steps back by the page size: 3 - 20 = -17.
    EXPECT_EQ(bar.Position(), -17);
    bar.SetPosition(10); // code moves raise the change too
    // The right arrow, PageDown and the code move each raise one change.
    EXPECT_EQ(changes, 3);
}

TEST_F(ChoiceCtrls, UprightTrackBarsStepDownwardsFromMinAtTheTop)
{
    TTrackBar bar;
    bar.SetParent(&form);
    bar.SetBounds(10, 10, 25, 120);
    bar.SetRange(0, 100);
    bar.SetPosition(50);
    bar.SetOrientation(trVertical);
    EXPECT_EQ(bar.Orientation(), trVertical);
    EXPECT_EQ(bar.Position(), 50);
    bar.SetFocus();
    QCoreApplication::processEvents();
    // Down moves towards the bottom, where Max stands; Home goes to Min at the top.
    pmtest::keyClick(bar, Qt::Key_Down);
    // Down adds the line size, which defaults to 1 here since none was set: 50 + 1 = 51; two
    // presses of Up give 49.
    EXPECT_EQ(bar.Position(), 51);
    pmtest::keyClick(bar, Qt::Key_Up);
    pmtest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(bar.Position(), 49);
    bar.SetOrientation(trHorizontal);
    pmtest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar.Position(), 50);
}

TEST_F(ChoiceCtrls, TrackBarsWithoutTickStyleDrawNoTicksAndKeepTheirSideForLater)
{
    TTrackBar bar;
    bar.SetParent(&form);
    bar.SetBounds(10, 10, 200, 25);
    EXPECT_EQ(bar.TickStyle(), tsAuto);
    EXPECT_EQ(bar.Slider()->tickPosition(), QSlider::TicksBelow);
    bar.SetTickMarks(tmTopLeft);
    bar.SetTickStyle(tsNone);
    EXPECT_EQ(bar.Slider()->tickPosition(), QSlider::NoTicks);
    // Neither a new side nor turning the bar brings the ticks back.
    bar.SetTickMarks(tmBoth);
    bar.SetOrientation(trVertical);
    EXPECT_EQ(bar.Slider()->tickPosition(), QSlider::NoTicks);
    bar.SetTickStyle(tsAuto);
    // Turning the style back on uses the side chosen while the ticks were hidden, tmBoth.
    EXPECT_EQ(bar.Slider()->tickPosition(), QSlider::TicksBothSides);
    bar.SetTickMarks(tmTopLeft);
    // On a vertical bar the top-left side is QSlider::TicksAbove, which Qt gives the same value as
    // TicksLeft.
    EXPECT_EQ(bar.Slider()->tickPosition(), QSlider::TicksAbove);
}

TEST_F(ChoiceCtrls, ButtonsClickForTheMouseTheSpaceKeyAndCode)
{
    TButton button;
    button.SetParent(&form);
    button.SetBounds(10, 160, 90, 25);
    button.SetCaption("Go");
    int clicks = 0;
    button.OnClick = [&](TWinControl*) { ++clicks; };
    // The point lies inside the 90 x 25 button, in its own coordinates.
    pmtest::mouseClick(button, TPoint(20, 10));
    EXPECT_EQ(clicks, 1);
    button.SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    button.Click();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(button.Caption(), "Go");

    TBitBtn bit;
    bit.SetParent(&form);
    TBitmap glyph;
    glyph.SetSize(16, 16);
    bit.SetGlyph(glyph);
    EXPECT_TRUE(bit.HasGlyph());
    TBitmap empty;
    // Setting an empty bitmap clears the glyph rather than keeping the old one.
    bit.SetGlyph(empty);
    EXPECT_FALSE(bit.HasGlyph());
}
