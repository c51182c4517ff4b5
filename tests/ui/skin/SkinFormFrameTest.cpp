// The skinned form's frame: insets, hit zones, window region, caption buttons, title bar and
// the painting of its active look.
#include "tests/ui/skin/SkinFormFixture.h"

using namespace skinformtest;

namespace {

// Each case pairs a window point with both answers a hit test gives: the code the form returns and
// the zone the form keeps afterwards.
struct HitCase {
    const char* where;
    int x, y;   // window point; negative counts from the right / bottom edge
    NcZone zone;
    int ht;
};

} // namespace

TEST_F(SkinForms, FramedFormHitZonesCoverFrameTitleAndClient)
{
    TestForm form;
    form.frame(true, true, false, true);
    ASSERT_TRUE(form.ApplySkin(picwin()));
    form.SetBounds(20, 20, 300, 200);
    form.Show();
    const GFormSkin& k = *picwin();
    // The insets add the title bar to the top border, so the client area starts below the title.
    EXPECT_EQ(form.GetInsets(), GRect(k.borderLeft, k.borderTop + k.titleBarHeight, k.borderRight, k.borderBottom));
    EXPECT_EQ(form.ClientRect(), TRect(0, 0, 300 - 6, 200 - 3 - 21 - 3)) << "the client area lies inside the frame";
    EXPECT_TRUE(form.HasWindowRegion());

    // The title-bar case at y 12 and the left-edge case beside the title at (0, 10) show that the
    // left frame column wins over the title bar on the same row.
    const HitCase cases[] = {
        {"top-left corner", 0, 0, nzTopLeft, HTTOPLEFT},
        {"top edge", 100, 1, nzTop, HTTOP},
        {"top-right corner", -1, 0, nzTopRight, HTTOPRIGHT},
        {"left edge", 1, 100, nzLeft, HTLEFT},
        {"left edge beside the title", 0, 10, nzLeft, HTLEFT},
        {"right edge", -2, 100, nzRight, HTRIGHT},
        {"bottom-left corner", 0, -1, nzBottomLeft, HTBOTTOMLEFT},
        {"bottom edge", 100, -1, nzBottom, HTBOTTOM},
        {"bottom-right corner", -1, -1, nzBottomRight, HTBOTTOMRIGHT},
        {"title bar", 100, 12, nzTitleBar, HTCAPTION},
        {"client", 100, 100, nzClient, HTCLIENT},
        {"client's last pixel", -4, -4, nzClient, HTCLIENT},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.where);
        // A negative coordinate counts back from the 300 by 200 form, so the top-right corner at
        // -1 becomes x 299 and the client's last pixel at (-4, -4) becomes (296, 196).
        const int x = c.x < 0 ? 300 + c.x : c.x, y = c.y < 0 ? 200 + c.y : c.y;
        EXPECT_EQ(hitAt(form, x, y), c.ht);
        // GetHitZone reports the zone of the last hit test, so it is read right after hitAt for
        // the same point.
        EXPECT_EQ(form.GetHitZone(), c.zone);
    }
}

TEST_F(SkinForms, FixedOrMaximizedFormAnswersBorderAndDoesNotResize)
{
    TestForm fixed;
    fixed.frame(true, true, false, false);
    fixed.ApplySkin(picwin());
    fixed.SetBounds(10, 10, 200, 150);
    pmtest::showActive(fixed);
    // A form that is not sizeable answers HTBORDER on every edge and corner, so the window system
    // offers no resize there.
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {199, 75}, {199, 149}, {0, 149}}) {
        EXPECT_EQ(hitAt(fixed, x, y), HTBORDER) << x << "," << y;
    }
    // Dragging the right edge leaves the size alone.
    press(fixed, 199, 75);
    moveTo(fixed, 150, 75);
    release(fixed, 150, 75);
    EXPECT_EQ(fixed.Width(), 200);
    EXPECT_EQ(fixed.GetDragMode(), ndNone);

    TestForm maximized;
    maximized.frame(true, true, false, true);
    maximized.buttons(false, false, true, true);
    maximized.ApplySkin(picwin());
    maximized.SetBounds(10, 10, 200, 150);
    maximized.Show();
    // Once maximized, a sizeable form answers HTBORDER at its edges like a fixed one, while its
    // title still answers HTCAPTION.
    maximized.Maximize();
    const int w = maximized.Width(), h = maximized.Height();
    EXPECT_EQ(hitAt(maximized, w - 1, h / 2), HTBORDER);
    EXPECT_EQ(hitAt(maximized, 0, 0), HTBORDER);
    EXPECT_EQ(hitAt(maximized, w / 2, 12), HTCAPTION);
}

TEST_F(SkinForms, BaseKindIsFramelessWithOnlyClientScrollAndCornerZones)
{
    TestForm form;   // no border, title bar or menu bar
    ASSERT_TRUE(form.ApplySkin(picwin()));
    form.SetBounds(0, 0, 200, 150);
    form.Show();
    EXPECT_TRUE(form.IsFrameless());
    EXPECT_EQ(form.GetInsets(), GRect(0, 0, 0, 0));
    EXPECT_FALSE(form.HasWindowRegion());
    EXPECT_EQ(hitAt(form, 0, 0), HTCLIENT);
    EXPECT_EQ(hitAt(form, 199, 149), HTCLIENT);

    form.GetHorzScrollBar()->SetVisible(true);
    form.GetVertScrollBar()->SetVisible(true);
    form.SetScrollState(GPoint(1000, 1000), GPoint(0, 0));
    const int s = picwin()->scrollBarSize;
    ASSERT_TRUE(form.GetHorzScrollBar()->shown);
    ASSERT_TRUE(form.GetVertScrollBar()->shown);
    EXPECT_EQ(form.GetInsets(), GRect(0, 0, s, s));
    // With both scroll bars shown, the square where they meet answers HTNOWHERE; the form keeps
    // the separate zone nzBetweenBars for it.
    EXPECT_EQ(hitAt(form, 199 - s / 2, 149 - s / 2), HTNOWHERE);
    EXPECT_EQ(form.GetHitZone(), nzBetweenBars);
    EXPECT_EQ(hitAt(form, 100, 149), HTHSCROLL);
    EXPECT_EQ(hitAt(form, 199, 75), HTVSCROLL);
    EXPECT_EQ(hitAt(form, 0, 0), HTCLIENT);
    // Pending paints run before the grab, so the image shows the scroll bars just made visible.
    QCoreApplication::processEvents();
    const QImage shown = grab(form);
    // The mask drops the alpha byte, which the RGB32 conversion may fill, so only the colour is
    // compared.
    EXPECT_EQ(shown.pixel(199 - s / 2, 149 - s / 2) & 0xFFFFFF, 0xE4E4E4u) << "the square between the bars";
}

TEST_F(SkinForms, SquareBetweenBarsResizesAFramedForm)
{
    TestForm form;
    form.frame(true, true, false, true);
    form.ApplySkin(picwin());
    form.SetBounds(0, 0, 200, 150);
    form.GetHorzScrollBar()->SetVisible(true);
    form.GetVertScrollBar()->SetVisible(true);
    form.SetScrollState(GPoint(1000, 1000), GPoint(0, 0));
    form.Show();
    const int s = picwin()->scrollBarSize;
    // On a framed, sizeable form the same square, inset by the 3-pixel frame here, works as a
    // bottom-right resize grip instead of a dead zone.
    EXPECT_EQ(hitAt(form, 200 - 3 - s / 2, 150 - 3 - s / 2), HTBOTTOMRIGHT);
    EXPECT_EQ(form.GetHitZone(), nzBottomRight);
}

TEST_F(SkinForms, CaptionButtonsStandInFixedSlots)
{
    const GFormSkin& k = *picwin();
    const int step = k.getCloseButtonWidth() + k.titleBarButtonGap;
    // The checks below use these values: with a step of 17 and a right offset of 4, the close
    // button sits at 300 - 4 - 17 = 279, maximize one step left at 262, and minimize two steps
    // left at 245.
    ASSERT_EQ(step, 17);
    ASSERT_EQ(k.titleBarButtonOffsetRight, 4);

    TestForm all;
    all.frame(true, true, false, true);
    all.buttons(false, true, true, true);
    all.ApplySkin(picwin());
    all.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(all.GetCloseButton()->x, 300 - 4 - 17);
    EXPECT_EQ(all.GetMaximizeButton()->x, 300 - 4 - 17 - 17);
    EXPECT_EQ(all.GetMinimizeButton()->x, 300 - 4 - 17 - 34);
    EXPECT_EQ(all.GetCloseButton()->y, k.titleBarButtonOffsetTop);

    TestForm noMaximize;
    noMaximize.frame(true, true, false, true);
    noMaximize.buttons(false, true, false, true);
    noMaximize.ApplySkin(picwin());
    noMaximize.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(noMaximize.GetMaximizeButton(), nullptr);
    // Without a maximize button, minimize still sits at 245 and does not move right into the empty
    // slot.
    EXPECT_EQ(noMaximize.GetMinimizeButton()->x, 300 - 4 - 17 - 34) << "the minimize button keeps slot 3";
}

TEST_F(SkinForms, CaptionTextStartsAfterIconLogoAndGap)
{
    GFormSkin& k = *picwin();
    // A left logo 30 pixels wide for this test; the shipped skin centres none.
    GBorderPhases* savedLogo = k.logo;
    const bool savedShow = k.logoShow, savedCenter = k.logoCenter;
    GBorderPhases logo;
    logo.active = new GBitmap(30, 10);
    logo.inactive = new GBitmap(30, 10);
    k.logo = &logo;
    k.logoShow = true;
    k.logoCenter = false;
    const int w = k.getCloseButtonWidth();
    {
        TestForm form;
        form.frame(true, true, false, false);
        form.buttons(true, false, false, true);
        form.ApplySkin(&k);
        form.SetBounds(0, 0, 300, 200);
        form.SetCaption("Levels");
        // The expected start grows with the close-button width w, because the icon button and the
        // close button both affect where the caption text begins.
        EXPECT_EQ(form.GetCaptionTextStart(), 20 + w + 30 + 6 + w + 10);

        TestForm noClose;
        noClose.frame(true, true, false, false);
        noClose.buttons(false, false, false, false);
        noClose.ApplySkin(&k);
        noClose.SetBounds(0, 0, 300, 200);
        noClose.SetCaption("Levels");
        EXPECT_EQ(noClose.GetCaptionTextStart(), 30 + 3);
    }
    k.logo = savedLogo;
    k.logoShow = savedShow;
    k.logoCenter = savedCenter;
}

TEST_F(SkinForms, ActiveLookChangesOnlyTheFrameAndHoverRepaintsOneButton)
{
    ResizeSkinForm form(nullptr, true);
    form.SetBounds(0, 0, 240, 160);
    form.Show();
    const GRect insets = form.GetInsets();
    EXPECT_EQ(insets.top, picwin()->borderTop + 21) << "the picture-window title is 21 high";
    QCoreApplication::processEvents();
    // The two looks are grabbed one after the other from the same form, so any pixel that differs
    // comes from the change of activation alone.
    form.SetActive(true);
    const QImage activeLook = grab(form);
    form.SetActive(false);
    const QImage inactiveLook = grab(form);
    int framePixelsDiffering = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            // The client box is found from the form's own insets, so a skin with other frame sizes
            // still splits frame from client correctly.
            const bool client = x >= insets.left && x < 240 - insets.right && y >= insets.top && y < 160 - insets.bottom;
            if (activeLook.pixel(x, y) != inactiveLook.pixel(x, y)) {
                ASSERT_FALSE(client) << "client pixel " << x << "," << y << " changed";
                ++framePixelsDiffering;
            }
        }
    EXPECT_GT(framePixelsDiffering, 0) << "the frame shows which window is active";

    // Hovering the close button redraws it and nothing else.
    NcGcButton* close = form.GetCloseButton();
    const QImage before = grab(form);
    // Moving onto the centre of the close button puts it in state 2 and makes it the hovered
    // button; the images before and after must differ only inside its rectangle.
    moveTo(form, close->x + close->width / 2, close->y + close->height / 2);
    EXPECT_EQ(form.GetHoveredButton(), close);
    EXPECT_EQ(close->state, 2);
    const QImage after = grab(form);
    int changed = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ASSERT_TRUE(close->contains(GPoint(x, y))) << "pixel " << x << "," << y << " outside the button";
                ++changed;
            }
    EXPECT_GT(changed, 0);
}

TEST_F(SkinForms, MainWindowTitleIsTallerAndHasAMenuBar)
{
    MainSkinForm main(nullptr, true);
    ASSERT_TRUE(main.ApplySkin(mainSkin()));
    main.SetBounds(0, 0, 640, 480);
    const GFormSkin& k = *mainSkin();
    EXPECT_EQ(k.titleBarHeight, 26);
    EXPECT_EQ(main.GetInsets().top, k.borderTop + 26 + k.menuBarHeight);
    main.Show();
    EXPECT_EQ(hitAt(main, 300, k.borderTop + 26 + 2), HTMENU);
}

TEST_F(SkinForms, CaptionSetThroughTheWindowRepaintsTheTitleAtOnce)
{
    DialogSkinForm d(nullptr, true);
    d.SetFormSize(GSize(300, 120));
    d.Show();
    QCoreApplication::processEvents();
    const QImage before = grab(d);
    // Calling the TForm version skips SkinForm's own SetCaption, so the caption comes in through
    // the window text, as the inline comment says.
    d.TForm::SetCaption("Unsharp mask");   // WM_SETTEXT
    EXPECT_STREQ(d.GetCaption().c_str(), "Unsharp mask");
    const QImage after = grab(d);
    const int titleTop = picwin()->borderTop, titleBottom = titleTop + picwin()->titleBarHeight;
    int changed = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                // Only rows from the top border down to the end of the title bar may change; a
                // repaint that touched the client or the lower frame fails here.
                ASSERT_TRUE(y >= titleTop && y < titleBottom) << x << "," << y;
                ++changed;
            }
    EXPECT_GT(changed, 0);
}

TEST_F(SkinForms, AHiddenFormResizedOftenMakesItsTitleAndMenuStripsOnceItShows)
{
    // One main window sized several times while hidden (placed, then maximised, and so on), one
    // sized once: the first makes no strip until it shows, and both then show the same.
    MainSkinForm often(nullptr, true);
    MainSkinForm once(nullptr, true);
    for (MainSkinForm* f : {&often, &once}) {
        ASSERT_TRUE(f->ApplySkin(mainSkin()));
        f->SetCaption("Picture");
    }
    // StoresMade counts bitmap stores, so a difference from this snapshot shows whether any strip
    // was built.
    const std::uint64_t before = TBitmap::StoresMade();
    for (const GSize& s : {GSize(1024, 768), GSize(300, 200), GSize(1600, 900), GSize(700, 500)})
        often.SetBounds(0, 0, s.width, s.height);
    // Four size changes while hidden must leave the count unchanged, because the strips are built
    // only once the form shows.
    EXPECT_EQ(TBitmap::StoresMade(), before) << "no strip made while hidden";
    once.SetBounds(0, 0, 700, 500);

    // Each grabbed while it is the active window.
    auto shown = [](MainSkinForm& f) {
        pmtest::showActive(f);
        QCoreApplication::processEvents();
        return grab(f);
    };
    const QImage first = shown(often);
    // Showing the form builds at least the two strips, one for the title and one for the menu bar.
    EXPECT_GE(TBitmap::StoresMade(), before + 2) << "the title and menu strips, once shown";
    ASSERT_EQ(first.size(), QSize(700, 500));
    // The form resized four times must look exactly like the one sized once to the same 700 by
    // 500.
    EXPECT_EQ(first, shown(once));

    // The strips follow later changes of the shown form: a new caption, a new size.
    often.SetCaption("Another picture");
    EXPECT_NE(shown(often), first);
    often.SetBounds(0, 0, 760, 540);
    const QImage wider = shown(often);
    ASSERT_EQ(wider.size(), QSize(760, 540));
    // The title bar's right end (its buttons and corner) moves with the right edge.
    const int titleBottom = mainSkin()->borderTop + mainSkin()->titleBarHeight;
    // After widening by 60 pixels, the right 160 columns of the title must match the old right 160
    // columns, so the buttons and corner follow the right edge and are not stretched.
    EXPECT_EQ(wider.copy(760 - 160, 0, 160, titleBottom), first.copy(700 - 160, 0, 160, titleBottom));
}
