// Window states, moving and resizing by the frame, closing, and the five kinds' placement.
#include "platform/vcl/WindowSystem.h"
#include "tests/ui/skin/SkinFormFixture.h"

#include <QCoreApplication>

#include <string>
#include <vector>

using namespace skinformtest;

namespace {

// Records the frame callbacks in the order they arrive, so the tests can compare them. The
// picture-window test expects the form's maximised bounds to equal getSize's 420 by 310.
struct Panel : SkinFramePanel {
    GSize getSize() const override { return GSize(420, 310); }
    void frameMaximized(SkinForm*) override { calls.push_back("maximized"); }
    void frameRestored(SkinForm*) override { calls.push_back("restored"); }
    void frameClosing(SkinForm*) override { calls.push_back("closing"); }
    std::vector<std::string> calls;
};

// A dialog that may grow beyond the screen (a dialog's limits are the screen's by default).
struct RoomyDialog : DialogSkinForm {
    RoomyDialog() : DialogSkinForm(nullptr, true) {}
    // With limits of up to 10000 by 10000, SetFormSize can keep a size larger than the work area.
    // The placement cases assert this on their own before placing.
    GSizeConstraints GetSizeLimits() override { return GSizeConstraints(0, 0, 10000, 10000); }
};

// Sets the frame and button flags, double-click maximising and the skin, then the bounds last.
// GRect is left, top, right, bottom: SetBounds(30, 40, 300, 200) reads back as GRect(30, 40, 330,
// 240).
TestForm* sizeable(TestForm& f, int l, int t, int w, int h)
{
    f.frame(true, true, false, true);
    f.buttons(false, true, true, true);
    f.setDblClickMaximizes(true);
    f.ApplySkin(guiContext().skinSrv->pictureWindowSkin);
    f.SetBounds(l, t, w, h);
    return &f;
}

} // namespace

TEST_F(SkinForms, StatesChangeOnlyAlongTheirPaths)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    pmtest::showActive(f);

    f.SetWindowState(swsNormal);
    EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240)) << "a restore while normal does nothing";

    f.Maximize();
    // Five rounds of event processing let the window system's resize for the maximise arrive
    // before the size is checked.
    for (int i = 0; i < 5; ++i)   // the window system's answer
        QCoreApplication::processEvents();
    const TRect work = GetWorkArea();
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    EXPECT_EQ(f.GetSize(), GSize(work.Width(), work.Height()));
    // The pre-maximise rectangle is saved here. The restore from minimised later returns to it.
    EXPECT_EQ(f.GetSavedBounds(), GRect(30, 40, 330, 240));
    EXPECT_EQ(f.GetMaximizeButton()->phases, picwin()->restore);

    f.SetWindowState(swsMinimized);
    EXPECT_EQ(f.GetWindowState(), swsMinimized);
    EXPECT_EQ(f.TForm::WindowState(), wsMinimized) << "minimising reaches the window system";
    f.SetWindowState(swsMaximized);
    // A maximise requested while minimised is refused, and the state stays minimised.
    EXPECT_EQ(f.GetWindowState(), swsMinimized) << "no maximise from minimised";
    f.SetWindowState(swsNormal);
    EXPECT_EQ(f.GetWindowState(), swsNormal);
    EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240)) << "back to the rectangle of the last maximise";
    EXPECT_EQ(f.GetMaximizeButton()->phases, picwin()->maximize);

    // Minimised without a maximise before: restoring keeps the window's own rectangle.
    TestForm g;
    sizeable(g, 50, 60, 200, 150);
    g.Show();
    g.SetWindowState(swsMinimized);
    g.SetWindowState(swsNormal);
    EXPECT_EQ(g.GetBoundsRect(), GRect(50, 60, 250, 210));

    // Activating the program again brings a minimised form back to normal, bounds untouched.
    g.SetWindowState(swsMinimized);
    // An application activation with wParam 1 takes the minimised form back to normal.
    g.Perform(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(g.GetWindowState(), swsNormal);
}

TEST_F(SkinForms, MaximiseAndRestoreCommandsStayWithTheSkinnedForm)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    f.Show();
    f.Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    f.Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(f.GetWindowState(), swsNormal);
    EXPECT_EQ(f.TForm::WindowState(), wsNormal);
    EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
    // vclSysCommands holds what was passed on to the VCL. Staying empty shows the skinned form
    // handled maximise and restore itself.
    EXPECT_TRUE(f.vclSysCommands.empty()) << "SC_MAXIMIZE and SC_RESTORE never reach the VCL";
    f.Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(f.GetWindowState(), swsMinimized);
    EXPECT_EQ(f.TForm::WindowState(), wsMinimized);
    ASSERT_FALSE(f.vclSysCommands.empty()) << "SC_MINIMIZE does";
    // Every command passed on must be the minimise; nothing else may leak through with it.
    for (unsigned command : f.vclSysCommands)
        EXPECT_EQ(command, SC_MINIMIZE);
}

TEST_F(SkinForms, TitleDragMovesByTheDragDistanceButNotWhenMaximized)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    pmtest::showActive(f);
    moveTo(f, 100, 10);
    EXPECT_EQ(hitAt(f, 100, 10), HTCAPTION);
    press(f, 100, 10);
    EXPECT_EQ(f.GetDragMode(), ndMoving);
    EXPECT_EQ(hitAt(f, 100, 10), HTNOWHERE) << "no hit test while dragging";
    EXPECT_EQ(f.GetHitZone(), nzTitleBar);
    moveTo(f, 130, 25);
    // The pointer moved by (+30, +15), so the form goes from (30, 40) to (60, 55).
    EXPECT_EQ(f.GetPosition(), GPoint(60, 55));
    release(f, 100, 10);   // the window moved under the pointer
    EXPECT_EQ(f.GetDragMode(), ndNone);
    EXPECT_EQ(GetCapture(), 0u);

    // Double-clicking the title maximises; dragging the maximised title moves nothing.
    dblClick(f, 100, 10);
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    // Ends the press left over from the double-click before the drag attempt on the maximised
    // title.
    release(f, 100, 10);
    const GPoint at = f.GetPosition();
    press(f, 100, 10);
    moveTo(f, 160, 40);
    release(f, 160, 40);
    EXPECT_EQ(f.GetPosition(), at);
}

TEST_F(SkinForms, ResizeBelowTheMinimumKeepsTheOppositeEdge)
{
    TestForm f;
    sizeable(f, 100, 50, 300, 200);
    // The limits are set after sizeable, so they apply only to the resizes that follow: minimum
    // 150 wide, 120 high.
    f.limits = GSizeConstraints(150, 120, 1000, 1000);
    pmtest::showActive(f);
    moveTo(f, 1, 100);
    EXPECT_EQ(hitAt(f, 1, 100), HTLEFT);
    press(f, 1, 100);
    EXPECT_EQ(f.GetDragMode(), ndResizing);
    // Taking the left edge from x 1 to 250 would leave 300 - 249 = 51 pixels, below the minimum.
    // The width stops at 150, and the left edge ends at 400 - 150 = 250.
    moveTo(f, 250, 100);
    release(f, 250, 100);
    EXPECT_EQ(f.GetWidth(), 150);
    EXPECT_EQ(f.GetLeft() + f.GetWidth(), 400) << "the right edge stays";

    // The bottom-right corner follows the pointer, keeping the grab distance.
    moveTo(f, 148, 198);
    // The form is now 150 by 200, so (148, 198) lies two pixels inside the bottom-right corner.
    // Moving by (+20, +20) gives 170 by 220.
    ASSERT_EQ(hitAt(f, 148, 198), HTBOTTOMRIGHT);
    press(f, 148, 198);
    moveTo(f, 168, 218);
    release(f, 168, 218);
    EXPECT_EQ(f.GetSize(), GSize(170, 220));
}

TEST_F(SkinForms, CloseAsksTheFormAndTellsTheFramePanel)
{
    Panel panel;
    TestForm f;
    f.setKind(skPictureFrame);
    f.setPanel(&panel);
    sizeable(f, 0, 0, 200, 150);
    f.Show();
    // With canClose false, CloseForm returns false, the form stays shown and the panel is not
    // told.
    f.canClose = false;
    EXPECT_FALSE(f.CloseForm());
    EXPECT_TRUE(f.IsVisible());
    EXPECT_TRUE(panel.calls.empty());
    f.canClose = true;
    EXPECT_TRUE(f.CloseForm());
    // closings counts one close, even though CloseForm was called twice.
    EXPECT_EQ(f.closings, 1);
    EXPECT_EQ(panel.calls, std::vector<std::string>{"closing"});
    EXPECT_FALSE(f.IsVisible());
}

TEST_F(SkinForms, PictureWindowMaximisesIntoItsPanelFrameless)
{
    Panel panel;
    TForm host;
    host.SetBounds(0, 0, 600, 400);
    PictureFrameSkinForm pic(nullptr, true, &panel);
    pic.SetParent(&host);
    pic.SetBounds(20, 30, 200, 150);
    EXPECT_EQ(pic.GetKind(), skPictureFrame);
    EXPECT_FALSE(pic.IsScreenCentred());
    pic.Maximize();
    // Maximising inside its parent fills the panel's size at the origin, drops the frame and
    // leaves zero insets.
    EXPECT_EQ(pic.GetBoundsRect(), GRect(0, 0, 420, 310));
    EXPECT_TRUE(pic.IsFrameless());
    EXPECT_EQ(pic.GetInsets(), GRect(0, 0, 0, 0));
    // From maximised, the toggle restores (20, 30, 200, 150), which reads back as GRect(20, 30,
    // 220, 180), with the frame back.
    pic.ToggleMaximize();
    EXPECT_EQ(pic.GetBoundsRect(), GRect(20, 30, 220, 180));
    EXPECT_FALSE(pic.IsFrameless());
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"maximized", "restored"}));
}

TEST_F(SkinForms, BrowserPaneNeitherMovesNorResizes)
{
    ScrollSkinForm pane(nullptr, true);
    pane.SetBounds(10, 10, 200, 150);
    pmtest::showActive(pane);
    // The right border at x 199 answers HTBORDER rather than a resize code. The title drag that
    // follows leaves the position at (10, 10).
    EXPECT_EQ(hitAt(pane, 199, 75), HTBORDER);
    moveTo(pane, 80, 10);
    press(pane, 80, 10);
    moveTo(pane, 120, 40);
    release(pane, 120, 40);
    EXPECT_EQ(pane.GetPosition(), GPoint(10, 10));
    EXPECT_EQ(pane.GetCloseButton() != nullptr, true);
    EXPECT_EQ(pane.GetMaximizeButton(), nullptr);
}

TEST_F(SkinForms, DialogIsPlacedOnTheMainWindowWithinTheWorkArea)
{
    const TRect work = GetWorkArea();
    ASSERT_GT(work.Width(), 0);
    {
        // No main window yet: the work area's centre.
        DialogSkinForm d(nullptr, true);
        d.SetFormSize(GSize(200, 100));
        d.PlaceOnMainWindow();
        // With no main window, the dialog is centred: work.Left + (width - 200) / 2, and the same
        // for the top.
        EXPECT_EQ(d.GetPosition(), GPoint(work.Left + (work.Width() - 200) / 2, work.Top + (work.Height() - 100) / 2));
    }
    TForm main;
    main.SetBounds(work.Left + 100, work.Top + 50, 400, 300);
    guiContext().mainWindow = &main;
    struct Case {
        const char* what;
        TRect mainBounds;
        GSize size;
        GPoint expected;
    };
    // Each rectangle is relative to the work area. Centred: 100 + (400 - 200) / 2 = 200 and 50 +
    // (300 - 100) / 2 = 150. Off the left: -300 + 100 = -200 becomes 0. Below: (H - 50) + 100
    // becomes H - 100, so the dialog's bottom meets the work area's. Too large: (-40, -30) puts
    // the right and bottom edges on the work area's.
    const Case cases[] = {
        {"centred on the main window", TRect(100, 50, 500, 350), GSize(200, 100), GPoint(200, 150)},
        {"main window off the left edge", TRect(-300, 50, 100, 350), GSize(200, 100), GPoint(0, 150)},
        {"main window below the bottom", TRect(100, work.Height() - 50, 500, work.Height() + 250), GSize(200, 100),
         GPoint(200, work.Height() - 100)},
        {"larger than the work area", TRect(100, 50, 500, 350), GSize(work.Width() + 40, work.Height() + 30),
         GPoint(-40, -30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves each case's main rectangle into screen coordinates by adding the work area's
        // origin.
        main.SetBounds(work.Left + c.mainBounds.Left, work.Top + c.mainBounds.Top, c.mainBounds.Width(),
                       c.mainBounds.Height());
        RoomyDialog d;
        d.SetFormSize(c.size);
        ASSERT_EQ(d.GetSize(), c.size);
        d.PlaceOnMainWindow();
        EXPECT_EQ(d.GetPosition(), GPoint(work.Left + c.expected.x, work.Top + c.expected.y));
    }
}

namespace {
// Collects the edges handed to the system drag call, in order, for the final comparison.
std::vector<int> g_systemDrags;
bool windowSystemTakesIt(QWindow*, Qt::Edges edges)
{
    g_systemDrags.push_back(int(edges));
    // Returns true, and the test then expects the form to start no drag of its own and take no
    // capture.
    return true;
}
} // namespace

TEST_F(SkinForms, WindowSystemTakesTopLevelMovesAndResizesWhereItCan)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    pmtest::showActive(f);
    g_systemDrags.clear();
    // The previous call is put back before the comparisons, so the tests that follow use it again.
    const auto previous = pmvcl::setSystemDragCall(&windowSystemTakesIt);
    moveTo(f, 100, 10);
    press(f, 100, 10);
    EXPECT_EQ(f.GetDragMode(), ndNone) << "the window system moves it";
    EXPECT_EQ(GetCapture(), 0u);
    release(f, 100, 10);
    moveTo(f, 1, 100);
    press(f, 1, 100);
    EXPECT_EQ(f.GetDragMode(), ndNone);
    release(f, 1, 100);
    pmvcl::setSystemDragCall(previous);
    // A title press hands over no edges (0), meaning a move; the left border hands over the left
    // edge.
    EXPECT_EQ(g_systemDrags, (std::vector<int>{0, int(Qt::LeftEdge)}));
    EXPECT_EQ(f.GetPosition(), GPoint(30, 40));
}

TEST_F(SkinForms, ToolWindowOpensCentredOnTheWorkAreaOnce)
{
    const TRect work = GetWorkArea();
    ResizeSkinForm tool(nullptr, true);
    tool.SetBounds(0, 0, 200, 100);
    tool.Show();
    // The first show centres the tool window on the work area, whatever bounds it was given.
    EXPECT_EQ(tool.GetPosition(), GPoint(work.Left + (work.Width() - 200) / 2, work.Top + (work.Height() - 100) / 2));
    tool.Hide();
    tool.SetPosition(GPoint(5, 6));
    tool.Show();
    EXPECT_EQ(tool.GetPosition(), GPoint(5, 6)) << "later shows keep where the user put it";

    // A dialog placed on the main window keeps that place when it shows.
    TForm main;
    main.SetBounds(work.Left + 10, work.Top + 20, 300, 200);
    guiContext().mainWindow = &main;
    DialogSkinForm d(nullptr, true);
    d.SetFormSize(GSize(100, 80));
    d.PlaceOnMainWindow();
    d.Show();
    // The dialog is centred on the main window: 10 + (300 - 100) / 2 = 110 and 20 + (200 - 80) / 2
    // = 80.
    EXPECT_EQ(d.GetPosition(), GPoint(work.Left + 10 + 100, work.Top + 20 + 60));
}
