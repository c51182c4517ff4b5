// The skinned scroll bars: showing, centring, the forced second bar, the minimum box, arrow
// repetition on the test clock, paging ends and BeforeScroll.
#include "tests/support/TestClock.h"
#include "tests/ui/skin/SkinFormFixture.h"

using namespace skinformtest;

namespace {

// A frameless form whose whole window is its page (no frame to count).
struct Frameless : TestForm {
    explicit Frameless(int w, int h)
    {
        ApplySkin(SkinForms_picwin());
        SetBounds(0, 0, w, h);
        GetHorzScrollBar()->SetVisible(true);
        GetVertScrollBar()->SetVisible(true);
    }
    static GFormSkin* SkinForms_picwin() { return guiContext().skinSrv->pictureWindowSkin; }
};

} // namespace

TEST_F(SkinForms, SmallContentIsCentredAndHidesTheBar)
{
    struct Case {
        int range, page;
        bool shown;
        int position;
    };
    const Case cases[] = {
        {300, 401, false, -50},   // half the difference, towards zero
        {401, 401, false, 0},
        {402, 401, true, 0},
        {0, 401, false, -200},    // a bar without content stays hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Frameless form(c.page, 100);
        form.SetScrollState(GPoint(c.range, 0), GPoint(0, 0));
        EXPECT_EQ(form.GetHorzScrollBar()->shown, c.shown);
        EXPECT_EQ(form.GetHorzScrollBar()->position, c.position);
    }
}

TEST_F(SkinForms, HorizontalBarCanForceTheVerticalOne)
{
    const int s = picwin()->scrollBarSize;
    Frameless form(300, 200);
    // The content is 195 high: it fits 200, but not 200 minus the horizontal bar.
    form.SetScrollState(GPoint(500, 195), GPoint(0, 0));
    EXPECT_TRUE(form.GetHorzScrollBar()->shown);
    EXPECT_TRUE(form.GetVertScrollBar()->shown);
    EXPECT_EQ(form.GetInsets(), GRect(0, 0, s, s));
    EXPECT_EQ(form.GetSkinClientSize(), GSize(300 - s, 200 - s));

    Frameless fits(300, 200);
    fits.SetScrollState(GPoint(500, 200 - s), GPoint(0, 0));
    EXPECT_FALSE(fits.GetVertScrollBar()->shown);
}

TEST_F(SkinForms, HugeRangeKeepsATenPixelBox)
{
    Frameless form(300, 200);
    form.SetScrollState(GPoint(10'000'000, 0), GPoint(0, 0));
    const ScrollBarLayout& l = form.GetHorzScrollBar()->layout;
    EXPECT_EQ(l.boxLength, 10);
    EXPECT_EQ(l.boxLengthExtra, 10);
    EXPECT_EQ(l.boxEnd - l.boxStart, 10);
    // At the end of the content the box touches the track's end.
    form.SetScrollState(GPoint(10'000'000, 0), GPoint(10'000'000, 0));
    EXPECT_LE(form.GetHorzScrollBar()->layout.boxEnd, l.trackEnd);
    EXPECT_GE(form.GetHorzScrollBar()->layout.boxEnd, l.trackEnd - 1);
}

TEST_F(SkinForms, ScrollingReachesTheLastPixelOfTheContent)
{
    Frameless form(300, 200);
    form.SetScrollState(GPoint(1000, 0), GPoint(0, 0));
    const int page = form.GetSkinClientWidth();
    form.ScrollBy(-100000, 0);
    EXPECT_EQ(form.GetHorzScrollBar()->position, 0);
    form.ScrollBy(100000, 0);
    EXPECT_EQ(form.GetHorzScrollBar()->position, 1000 - page) << "the same end as a position set with the bounds";
    form.SetScrollState(GPoint(1000, 0), GPoint(100000, 0));
    EXPECT_EQ(form.GetHorzScrollBar()->position, 1000 - page);
}

TEST_F(SkinForms, BeforeScrollTrueMovesTheBarOnly)
{
    Frameless form(300, 200);
    form.Show();
    form.SetScrollState(GPoint(1000, 0), GPoint(0, 0));
    form.Canvas->Brush->Color = clRed;
    form.Canvas->FillRect(TRect(0, 0, 10, 10));
    form.refuseScroll = true;
    form.ScrollBy(40, 0);
    EXPECT_EQ(form.GetHorzScrollBar()->position, 40);
    EXPECT_EQ(form.scrolledBy, -40) << "the content would move against the position";
    EXPECT_EQ(form.afterScrolls, 0);
    EXPECT_EQ(form.Canvas->Pixel(5, 5), clRed) << "the window content did not move";

    form.refuseScroll = false;
    form.ScrollBy(40, 0);
    EXPECT_EQ(form.afterScrolls, 1);
    EXPECT_NE(form.Canvas->Pixel(5, 5), clRed) << "scrolled away";
}

TEST_F(SkinForms, ArrowStepsAtOnceAfter300msThenEvery50msAndPausesOffTheArrow)
{
    pmtest::TestClock clock;
    Frameless form(300, 200);
    form.SetScrollState(GPoint(10000, 0), GPoint(0, 0));
    pmtest::showActive(form);
    const int step = 10000 * 16 / 1000;
    NcGcButton* right = form.GetArrowButton(1);
    ASSERT_TRUE(right->visible);
    const int ax = right->x + right->width / 2, ay = right->y + right->height / 2;
    moveTo(form, ax, ay);
    press(form, ax, ay);
    const SkinScrollBar* bar = form.GetHorzScrollBar();
    EXPECT_EQ(bar->position, step) << "one step at once";
    clock.advance(299);
    EXPECT_EQ(bar->position, step);
    clock.advance(1);
    EXPECT_EQ(bar->position, 2 * step) << "again after 300 ms";
    clock.advance(50);
    EXPECT_EQ(bar->position, 3 * step);
    clock.advance(50);
    EXPECT_EQ(bar->position, 4 * step);
    moveTo(form, 100, 100);   // off the arrow: the repetition pauses
    clock.advance(200);
    EXPECT_EQ(bar->position, 4 * step);
    moveTo(form, ax, ay);     // back on: one step at once, then every 50 ms
    EXPECT_EQ(bar->position, 5 * step);
    clock.advance(50);
    EXPECT_EQ(bar->position, 6 * step);
    release(form, ax, ay);
    clock.advance(200);
    EXPECT_EQ(bar->position, 6 * step);
}

TEST_F(SkinForms, DraggingTheScrollBoxScrollsAlongAndATinyBarScrollsNothing)
{
    Frameless form(300, 200);
    form.SetScrollState(GPoint(1000, 0), GPoint(0, 0));
    pmtest::showActive(form);
    const ScrollBarLayout& l = form.GetHorzScrollBar()->layout;
    const int y = (l.barTop + l.barBottom) / 2;
    const int grab = l.boxStart + 3;
    EXPECT_EQ(hitAt(form, grab, y), HTHSCROLL);
    moveTo(form, grab, y);
    press(form, grab, y);
    EXPECT_EQ(form.GetDragMode(), ndHorzBox);
    moveTo(form, grab + 40, y);
    const int span = l.trackEnd - l.trackStart - l.boxLengthExtra;
    EXPECT_EQ(form.GetHorzScrollBar()->position, 1000 * 40 / span);
    release(form, grab + 40, y);
    EXPECT_EQ(form.GetDragMode(), ndNone);

    // A window too small for a track: the box cannot move, and nothing scrolls or divides by 0.
    // (Its arrows cover the box there, so the press is given as the messages themselves.)
    Frameless tiny(54, 60);   // track 10, all of it the minimum box: nothing left to move along
    tiny.SetScrollState(GPoint(1000, 0), GPoint(0, 0));
    tiny.Show();
    const ScrollBarLayout& t = tiny.GetHorzScrollBar()->layout;
    ASSERT_LE(t.trackEnd - t.trackStart - t.boxLengthExtra, 0);
    const int ty = (t.barTop + t.barBottom) / 2;
    const TPoint at = tiny.TWinControl::ClientToScreen(TPoint(t.boxStart, ty));
    ASSERT_EQ(tiny.Perform(WM_NCHITTEST, 0, MAKELPARAM(at.X, at.Y)), HTHSCROLL);
    ASSERT_EQ(tiny.GetHitZone(), nzHorzBox);
    tiny.Perform(WM_NCLBUTTONDOWN, HTHSCROLL, MAKELPARAM(at.X, at.Y));
    EXPECT_EQ(tiny.GetDragMode(), ndHorzBox);
    tiny.Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(t.boxStart + 20, ty - tiny.GetInsets().top));
    EXPECT_EQ(tiny.GetHorzScrollBar()->position, 0);
    tiny.Perform(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(tiny.GetDragMode(), ndNone);
}
