// The task assistant in the real main window with pictures open: its menu session, the Tasks
// menu and the one-click button, request 3, the page sessions with their tools and effects, the
// numbered commands and parameters, and Apply and Cancel as one undo step or no change at all.
#include "app/CopyDataRequest.h"
#include "tests/support/BuildPaths.h"
#include "app/Core.h"
#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/ToolModeSrv.h"
#include "canvas/tools/TextToolMode.h"
#include "dialogs/picture/TMergeImagesDialog.h"
#include "dialogs/picture/TWarpForm.h"
#include "dialogs/tutor/EditTitleDlg.h"
#include "dialogs/tutor/PenvaraDlg.h"
#include "dialogs/tutor/SizePages.h"
#include "dialogs/tutor/Tutor.h"
#include "dialogs/tutor/TutorPages.h"
#include "effects/EffectSrv.h"
#include "effects/painting/TFxPenvaraDlg.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/ColorConversion.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/undo/ModalSession.h"
#include "platform/vcl/Menus.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestClock.h"
#include "ui/controls/ColorWheel.h"
#include "ui/controls/DirectionControl.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/controls/FileListView.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace mainwintest;

namespace {

// Builds the main window on a real Core, with its own tool mode, effect and session services
// instead of the base fixture's, and opens a 64 × 48 picture filled with a single colour. Tutor
// pages then run against real tool and effect switching.
class TutorCommandsTest : public MainWindowTest {
protected:
    TutorCommandsTest()
    {
        core.toolModeSrv = new ToolModeSrv;
        core.effectSrv = new EffectSrv;
        core.sessionSrv = new PM::SessionSrv;
        // The session stack is installed for the whole program before the window is built. The
        // destructor removes it only after the window is gone.
        PM::setSessionStack(core.sessionSrv);
        // The hook can run while window is still null, during construction before make_unique
        // returns, or after the reset in the destructor, so it checks window first.
        core.windowHooks.showToolOptions = [this](ToolModeID id) {
            if (window)
                window->ShowToolOptions(id);
        };
        MainServices s = services();
        s.sessions = core.sessionSrv;
        s.toolModes = core.toolModeSrv;
        // The window's tool mode and effect requests go through the core built above, so pages
        // start real tools and effects.
        s.setToolMode = [this](ToolModeID id, bool force) { return core.setToolMode(id, force); };
        s.endEffectSession = [this](int mode, bool switching) { return core.endEffectSession(mode, switching); };
        s.startEffect = [this](ToolModeID mode, int id, int preset) { return core.startEffect(mode, id, preset); };
        window = std::make_unique<TMainForm>(nullptr, s);
        EXPECT_TRUE(window->StartDefaultSession());
        pmtest::showActive(*window);
        // The rotation test finds the drawn picture in the window by this fill colour, ignoring
        // alpha.
        picture = openPicture(64, 48, 0xFF406080u);
    }
    ~TutorCommandsTest() override
    {
        // Pages and effects still open are ended on every picture until each picture has one modal
        // session left, before the window is destroyed.
        for (PM::Picture* p : window->AllPictures())
            while (p->modalSessionCount() > 1)
                (void)p->endModalSession(2);
        window.reset();
        // Events posted while the window was destroyed are handled while the session stack is
        // still installed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        PM::setSessionStack(nullptr);
    }
    PM::Picture* openPicture(int w, int h, std::uint32_t fill)
    {
        auto* p = new PM::Picture(GSize(w, h));
        p->background()->pixMap(false)->fill(fill);
        EXPECT_NE(window->AddPictureWindow(p), nullptr);
        return p;
    }
    Tutor* tutor() const { return window->TutorPanel(); }
    PM::SessionSrv& stack() { return *core.sessionSrv; }
    // Returns 1 while a session with id 3 is on the stack, otherwise 0.
    int menuSessions() { return stack().hasSession(3) ? 1 : 0; }
    // Returns null when the picture has no current layer, so tests can expect "no effect".
    PM::Effect* effect() const { return picture->currentLayer() ? picture->currentLayer()->effect() : nullptr; }
    // Stores all of the current effect's parameters into a fresh set and reads one integer from
    // it. If the key is missing, the EXPECT fails and -99999 is returned. It needs a current
    // effect, because the pointer is used without a check.
    int param(const char* key) const
    {
        GParamSet set;
        effect()->storeParams(set);
        std::int32_t v = -99999;
        EXPECT_TRUE(set.getInt(key, v)) << key;
        return v;
    }
    std::vector<std::uint32_t> pixels(PM::Picture* p) const
    {
        const PixMapARGB32* map = p->background()->pixMap(false);
        // Copies width × height values from the start of the background's data. The count is
        // computed in size_t.
        return std::vector<std::uint32_t>(map->data(), map->data() + std::size_t(map->width()) * map->height());
    }
    // Counts the undo list of the picture's current modal session only. Tests therefore compare
    // counts taken while the same session is current.
    static std::size_t steps(PM::Picture* p) { return p->currentModalSession()->undoList().size(); }
    void click(GcComponent* c)
    {
        // A failed ASSERT returns from click only, and the calling test goes on with the failure
        // recorded.
        ASSERT_NE(c, nullptr);
        pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2));
    }
    // Looks up a control of the open page by its name in the page's component map. It returns null
    // when no page is open, when the name is unknown, or when the control has another type.
    template <class T>
    T* control(const char* name) const
    {
        TutorPageDlg* page = tutor()->currentPage();
        return page ? dynamic_cast<T*>(page->componentMap.valueOr(name, nullptr)) : nullptr;
    }

    // Members are built in declaration order, so the clock exists before the core and the window
    // and is destroyed after them.
    pmtest::TestClock clock;
    Core core;
    std::unique_ptr<TMainForm> window;
    PM::Picture* picture = nullptr;
};

} // namespace

TEST_F(TutorCommandsTest, TheMenuSessionIsPushedOnceShowsThePanelAndCloseTakesItAway)
{
    EXPECT_FALSE(tutor()->isVisible());
    click(window->button(Bt::OneClick));
    EXPECT_EQ(menuSessions(), 1);
    EXPECT_TRUE(tutor()->isVisible());
    const int depth = stack().count();
    // OpenTutorPage(0) succeeds but pushes no session and leaves no page open.
    EXPECT_TRUE(window->OpenTutorPage(0));
    EXPECT_EQ(stack().count(), depth);
    EXPECT_EQ(tutor()->currentPage(), nullptr);

    click(tutor()->menuFooter()->closeButton);
    EXPECT_EQ(menuSessions(), 0);
    EXPECT_FALSE(tutor()->isVisible());
    // With the panel already closed, there is nothing left for CloseTutor to close.
    EXPECT_FALSE(window->CloseTutor());
}

TEST_F(TutorCommandsTest, TheTasksMenuFollowsItsControlsAndItsItemsOpenTheirPages)
{
    // MenuOpened recomputes the Tasks items' Enabled states, so it is called again each time
    // before they are read.
    window->MenuOpened(Mi::TasksMI);
    EXPECT_TRUE(window->menuItem(Mi::OpenTutorMI)->Enabled);
    EXPECT_TRUE(window->menuItem(Mi::Tutor04MI)->Enabled);
    TMenuItem* scale = window->menuItem(Mi::Tutor0404MI);
    // The item's Tag is the id of the page it opens.
    EXPECT_EQ(scale->Tag, 18);
    ASSERT_TRUE(scale->OnClick);
    scale->OnClick(scale);
    ASSERT_NE(tutor()->currentPage(), nullptr);
    EXPECT_EQ(tutor()->currentPage()->pageId(), 18);
    EXPECT_EQ(picture->currentModalSession()->kind(), 5);
    // While the page runs the pages cannot be asked for again.
    window->MenuOpened(Mi::TasksMI);
    EXPECT_FALSE(window->menuItem(Mi::Tutor04MI)->Enabled);
    // EndTutorPage(false) ends the page, and the Tasks items become available again.
    window->EndTutorPage(false);
    window->MenuOpened(Mi::TasksMI);
    EXPECT_TRUE(window->menuItem(Mi::Tutor04MI)->Enabled);
    // The panorama and warp items open their pages with the form docked.
    for (Mi::Id id : {Mi::Tutor0201MI, Mi::Tutor0301MI}) {
        TMenuItem* item = window->menuItem(id);
        EXPECT_TRUE(item->Enabled);
        ASSERT_TRUE(item->OnClick);
        item->OnClick(item);
        ASSERT_NE(tutor()->currentPage(), nullptr);
        EXPECT_EQ(tutor()->currentPage()->pageId(), item->Tag);
        EXPECT_NE(window->EmbeddedForm(), nullptr);
        window->EndTutorPage(false);
        EXPECT_EQ(window->EmbeddedForm(), nullptr);
    }
}

TEST_F(TutorCommandsTest, AssistantNumbersOpenTheirPagesAndOthersOnlyTheMenu)
{
    struct Case {
        int number;
        int page;
    };
    // Each pair is an assistant number and the page it maps to. Numbers outside the table,
    // including 0 and negative numbers, map to 0.
    const Case cases[] = {{1, 0}, {9, 1}, {2, 7}, {12, 2}, {20, 19}, {21, 0}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(TMainForm::AssistantPageOfNumber(c.number), c.page);
    }
    // Number 1 opens no page. It expands snap panel 1 and collapses panel 0.
    EXPECT_TRUE(window->StartAssistantPage(1));
    EXPECT_FALSE(tutor()->snapPanel(1)->isCollapsed());
    EXPECT_TRUE(tutor()->snapPanel(0)->isCollapsed());
    EXPECT_EQ(tutor()->currentPage(), nullptr);
    // Numbers mapping to page 0 still succeed, but they only show the menu, and the picture's
    // current session kind stays 4.
    for (int n : {21, 0}) {
        EXPECT_TRUE(window->StartAssistantPage(n));
        EXPECT_EQ(tutor()->currentPage(), nullptr);
        EXPECT_EQ(picture->currentModalSession()->kind(), 4);
    }
    EXPECT_TRUE(window->StartAssistantPage(9));
    ASSERT_NE(tutor()->currentPage(), nullptr);
    EXPECT_EQ(tutor()->currentPage()->pageId(), 1);
    // Number 9 opened page 1, and that is the page whose usage counter rises.
    EXPECT_EQ(usage.counts["Tutor001"], 1);
}

TEST_F(TutorCommandsTest, RequestThreeOpensItsPictureWithThePage)
{
    PM::Picture source(GSize(6, 5));
    const std::string path = dir.file("asked.png");
    // A small picture is saved to the test directory so that the request has a real file to open.
    ASSERT_EQ(setup->loader.loader.save(path.c_str(), source, 10, nullptr), kLoadDone);
    // The request carries the file's path and assistant number 9, which the table above maps to
    // page 1.
    EXPECT_NE(CopyDataRequest::assistant(path.c_str(), 9)->send(window->Handle()), 0);
    // The sent request is handled through the event loop, so the loop runs a few times before the
    // results are checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    TPicFrame* frame = window->FindPictureFrame(path.c_str());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(tutor()->currentPage(), nullptr);
    EXPECT_EQ(tutor()->currentPage()->pageId(), 1);
    // The page's session is on the newly opened picture, not on the fixture's.
    EXPECT_NE(frame->GetPicture()->findModalSession(5), nullptr);
}

TEST_F(TutorCommandsTest, SlidersAndButtonsOfAPageReachItsEffect)
{
    // Page 2: colour balance; "Mid tones" moves the three medium keys together.
    ASSERT_TRUE(window->OpenTutorPage(2));
    ASSERT_NE(effect(), nullptr);
    EXPECT_EQ(effect()->effectId(), 41);
    // Parameter number 1 sets all three medium keys to the same value.
    window->SetTutorEffectParam(1, 40);
    for (const char* key : {"MedRed", "MedGreen", "MedBlue"})
        EXPECT_EQ(param(key), 40);
    EXPECT_EQ(param("LowRed"), 0);
    // Dragging "Shadow:" carries the low keys along with the slider.
    GcTrackBar* shadow = control<GcTrackBar>("TbBrightness");
    ASSERT_NE(shadow, nullptr);
    TWinControl& host = *shadow->getHost();
    // The drag starts 4 px inside the thumb and moves one pixel at a time. It stops at position 50
    // or at the bar's right edge, whichever comes first. The low keys are then compared with the
    // final position, whatever it turned out to be.
    int x = shadow->getThumbX() + 4;
    pmtest::mousePress(host, TPoint(x, 8));
    while (shadow->getPosition() < 50 && x < shadow->getWidth())
        pmtest::mouseMove(host, TPoint(++x, 8));
    pmtest::mouseRelease(host, TPoint(x, 8));
    for (const char* key : {"LowRed", "LowGreen", "LowBlue"})
        EXPECT_EQ(param(key), shadow->getPosition());
    click(tutor()->pageFooter()->cancelButton);
    // Cancel takes the picture back to session kind 4.
    EXPECT_EQ(picture->currentModalSession()->kind(), 4);

    // Page 4: sharpen; Medium gives "Sharp" 1.
    ASSERT_TRUE(window->OpenTutorPage(4));
    // The page starts the effect with Sharp at 2. The button sets it to 1, and command 8 sets it
    // back to 2.
    EXPECT_EQ(param("Sharp"), 2);
    click(control<GcButton>("BtSharpMedium"));
    EXPECT_EQ(param("Sharp"), 1);
    window->RunTutorCommand(8);
    EXPECT_EQ(param("Sharp"), 2);
    click(tutor()->pageFooter()->cancelButton);

    // Page 6: the lasso, polygon at first, magnetic by its button.
    ASSERT_TRUE(window->OpenTutorPage(6));
    auto* lasso = dynamic_cast<SelLassoToolMode*>(core.toolModeSrv->current(false));
    ASSERT_NE(lasso, nullptr);
    EXPECT_FALSE(lasso->isMagnetic());
    click(control<GcButton>("BtMagneticLasso"));
    EXPECT_TRUE(lasso->isMagnetic());
    click(tutor()->pageFooter()->cancelButton);
}

TEST_F(TutorCommandsTest, BrushPagesGiveTheirToolACopyOfTheChosenBrush)
{
    // The list is loaded from the build's brush file. It must still exist when each page is
    // cancelled, which happens inside the loop.
    BrushSrv brushes(GFileName(pmtest::binPath("/Brushes/brshs.dat").c_str()));
    ASSERT_TRUE(brushes.load());
    // The ASSERT_EQ shows that brushSrv() now returns this local list.
    ASSERT_EQ(brushSrv(), &brushes);
    ASSERT_NE(brushes.brushAt(4), nullptr);
    // Brushes 4 and 6 differ in size, so the brush button's effect is visible in the tool's brush.
    ASSERT_NE(brushes.brushAt(4)->size(), brushes.brushAt(6)->size());
    for (int page : {1, 10}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(window->OpenTutorPage(std::uint8_t(page)));
        ToolMode* tool = core.toolModeSrv->current(false);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->brush(), nullptr);
        EXPECT_NE(tool->brush(), brushes.brushAt(4)) << "a copy, not the list's own brush";
        EXPECT_EQ(tool->brush()->size(), brushes.brushAt(4)->size());
        // On both pages BrushButton4 gives the tool a brush of brush 6's size, as the next check
        // requires.
        click(control<GcButton>("BrushButton4"));
        EXPECT_EQ(tool->brush()->size(), brushes.brushAt(6)->size());
        click(tutor()->pageFooter()->cancelButton);
    }
}

TEST_F(TutorCommandsTest, AnUnknownCommandIsOnlyReported)
{
    // Message boxes are captured for as long as boxes exists, so the report is read instead of
    // being shown.
    pmtest::RecordedBoxes boxes;
    const std::vector<std::uint32_t> before = pixels(picture);
    window->RunTutorCommand(17);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("[Tutor] Unkown tutor page control command: 17"), std::string::npos);
    // An unknown command leaves the picture's pixels untouched.
    EXPECT_EQ(pixels(picture), before);
}

TEST_F(TutorCommandsTest, CommandsAndParametersWithoutTheirEffectOrToolDoNothing)
{
    // Page 15 sets up the zoom tool and no effect.
    ASSERT_TRUE(window->OpenTutorPage(15));
    // The reference pixels are taken after the page is open, so only the commands and parameters
    // below are under test.
    const std::vector<std::uint32_t> before = pixels(picture);
    pmtest::RecordedBoxes boxes;
    // Commands 4 to 10 and parameter numbers 0 to 24 must neither change pixels, add undo steps
    // nor show a box while no effect is running.
    for (int command : {4, 5, 6, 7, 8, 9, 10})
        window->RunTutorCommand(std::int8_t(command));
    for (int number = 0; number <= 24; ++number)
        window->SetTutorEffectParam(std::uint8_t(number), 7);
    EXPECT_EQ(effect(), nullptr);
    EXPECT_EQ(pixels(picture), before);
    EXPECT_EQ(steps(picture), 0u);
    EXPECT_TRUE(boxes.boxes.empty());
    click(tutor()->pageFooter()->cancelButton);
}

TEST_F(TutorCommandsTest, ApplyOverAnEffectSessionEndsItAppliedThenThePageAsOneUndoStep)
{
    // The count is taken in the picture's base session. After Apply the page's sessions are gone,
    // and the one new step is found in the base session's list.
    const std::size_t baseSteps = steps(picture);
    ASSERT_TRUE(window->OpenTutorPage(2));
    // Page 2 leaves a session of kind 6 on top.
    ASSERT_EQ(picture->currentModalSession()->kind(), 6);
    window->SetTutorEffectParam(0, 120);
    // The effect's new parameters are rendered once the panel's preview time has passed.
    clock.advance(350);
    // Advancing the test clock alone draws nothing. The event loop has to run so that the due
    // preview is handled.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    click(tutor()->pageFooter()->applyButton);
    EXPECT_EQ(picture->currentModalSession()->kind(), 4);
    EXPECT_EQ(tutor()->currentPage(), nullptr);
    ASSERT_EQ(steps(picture), baseSteps + 1);
    EXPECT_EQ(std::string(picture->currentModalSession()->undoList().back()->name().c_str()),
              "Optimize lighting (Task Assistant)");
    // The first pixel no longer has the fill colour, so the parameter change reached the
    // background on Apply.
    EXPECT_NE(pixels(picture)[0], 0xFF406080u);
}

TEST_F(TutorCommandsTest, CancelLeavesEveryPixelAsItWas)
{
    // A stripe so that mirroring changes pixels.
    PixMapARGB32* map = picture->background()->pixMap(false);
    for (int y = 0; y < map->height(); ++y)
        map->row(y)[0] = 0xFFFF0000u;
    const std::vector<std::uint32_t> before = pixels(picture);
    const std::size_t baseSteps = steps(picture);
    ASSERT_TRUE(window->OpenTutorPage(16));
    click(control<GcButton>("BtMirrorHorz"));
    // The mirror is shown in the picture at once, while the page is still open.
    ASSERT_NE(pixels(picture), before);
    click(tutor()->pageFooter()->cancelButton);
    EXPECT_EQ(pixels(picture), before);
    EXPECT_EQ(steps(picture), baseSteps);

    // In the second pass two mirrors followed by Apply must add one undo step, named after the
    // page.
    ASSERT_TRUE(window->OpenTutorPage(16));
    click(control<GcButton>("BtMirrorHorz"));
    click(control<GcButton>("BtMirrorVert"));
    click(tutor()->pageFooter()->applyButton);
    EXPECT_EQ(steps(picture), baseSteps + 1);
    EXPECT_EQ(std::string(picture->currentModalSession()->undoList().back()->name().c_str()),
              "Mirror image (Task Assistant)");
}

// The page maximises the picture window; cancelling it turns the picture back, and the window,
// whose room changes as the page's hidden controls come back, draws the picture in its middle.
TEST_F(TutorCommandsTest, CancellingTheRotationPageDrawsThePictureInTheMiddleOfItsWindow)
{
    TPicFrame* frame = window->ActivePictureFrame();
    ASSERT_NE(frame, nullptr);
    // Where the picture's pixels are drawn in the window, and the middle of its client area, in
    // window coordinates.
    struct Placement {
        GRect drawn;
        GPoint middle;
    };
    // Captures the frame's widget and finds the bounding box of every pixel in the fill colour,
    // ignoring alpha. The box is half-open. It starts inverted, with left at the image width and
    // right at -1, so the first match replaces it. If nothing matches, the width stays negative.
    auto placement = [&] {
        const QImage shown = frame->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        GRect r(shown.width(), shown.height(), -1, -1);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) == 0x406080u) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        // The middle of the skin's client area is converted to window coordinates, the same
        // coordinates as the captured image.
        const GSize client = frame->GetSkinClientSize();
        return Placement{r, frame->ClientToWindow(GPoint(client.width / 2, client.height / 2))};
    };
    auto expectInTheMiddle = [&](int w, int h, const char* when) {
        const Placement p = placement();
        EXPECT_EQ(p.drawn.right - p.drawn.left, w) << when;
        EXPECT_EQ(p.drawn.bottom - p.drawn.top, h) << when;
        // The centres may differ by 1 pixel because of integer halving. For example, a 64 px
        // picture drawn from x = 100 to 164 has its centre at 132.
        EXPECT_NEAR((p.drawn.left + p.drawn.right) / 2, p.middle.x, 1) << when;
        EXPECT_NEAR((p.drawn.top + p.drawn.bottom) / 2, p.middle.y, 1) << when;
        // The frame's own mapping of picture point (0, 0) must land on the first drawn pixel, so
        // its coordinate conversions agree with what it drew.
        EXPECT_EQ(frame->ClientToWindow(frame->PictureToView(GPoint(0, 0))), GPoint(p.drawn.left, p.drawn.top)) << when;
    };
    expectInTheMiddle(64, 48, "before");
    ASSERT_TRUE(window->OpenTutorPage(15));
    EXPECT_TRUE(frame->IsMaximized());
    expectInTheMiddle(64, 48, "page open");
    click(control<GcButton>("BtRotate90Left"));
    // A 90-degree turn swaps 64 × 48 into 48 × 64.
    ASSERT_EQ(picture->width(), 48);
    expectInTheMiddle(48, 64, "turned");
    click(tutor()->pageFooter()->cancelButton);
    ASSERT_EQ(picture->width(), 64);
    expectInTheMiddle(64, 48, "cancelled");
}

TEST_F(TutorCommandsTest, APageOnOnePictureEndsOnlyItsOwnSessionsFromAnotherWindow)
{
    // A page whose own session is the top one stays when its window loses the activation.
    ASSERT_TRUE(window->OpenTutorPage(16));
    // Opening the second picture makes it the active one while page 16 stays on the first picture.
    PM::Picture* other = openPicture(20, 10, 0xFF000000u);
    ASSERT_EQ(window->ActivePicture(), other);
    // The page stays on its picture; a second page is refused while it is open.
    EXPECT_NE(picture->findModalSession(5), nullptr);
    // A second page is refused, and the other picture gets no session of its own.
    EXPECT_FALSE(window->OpenTutorPage(4));
    EXPECT_EQ(other->modalSessionCount(), 1);

    // Ending the page from the other window removes only the first picture's page sessions. Both
    // pictures are left with their single kind 4 session.
    window->EndTutorPage(true);
    EXPECT_EQ(picture->findModalSession(5), nullptr);
    EXPECT_EQ(picture->modalSessionCount(), 1);
    EXPECT_EQ(picture->currentModalSession()->kind(), 4);
    EXPECT_EQ(other->modalSessionCount(), 1);
    EXPECT_EQ(other->currentModalSession()->kind(), 4);
    EXPECT_EQ(tutor()->currentPage(), nullptr);
}

TEST_F(TutorCommandsTest, ClosingThePicturesWindowTakesItsPageAway)
{
    // The effect the page opened is on top when the window closes.
    ASSERT_TRUE(window->OpenTutorPage(2));
    ASSERT_NE(tutor()->currentPage(), nullptr);
    // This closes the active window, which is the fixture's picture with the page's effect on top.
    window->FileClose1Execute();
    // The picture went away with its window, so the fixture pointer is cleared and later helper
    // calls cannot use it.
    picture = nullptr;
    EXPECT_EQ(window->ActivePicture(), nullptr);
    EXPECT_EQ(tutor()->currentPage(), nullptr);
    EXPECT_TRUE(tutor()->menuFooter()->isVisible());
    // The assistant can open a page again on the next picture.
    picture = openPicture(30, 20, 0xFF808080u);
    EXPECT_TRUE(window->OpenTutorPage(15));
}

TEST_F(TutorCommandsTest, TheScalePageScalesThePictureOnApply)
{
    ASSERT_TRUE(window->OpenTutorPage(18));
    auto* page = dynamic_cast<ScalePictureDlg*>(tutor()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->NeWidthPixel->getIntValue(), 64);
    page->NeWidthPercent->setValue(50);
    // The change handler is called by hand after setValue, and the check that follows depends on
    // that call. With the ratio kept, 50 % of 64 × 48 gives 32 × 24.
    page->onWidthPercentChange(page->NeWidthPercent);
    page->ChKeepRatio->setChecked(true);
    click(tutor()->pageFooter()->applyButton);
    EXPECT_EQ(picture->size(), GSize(32, 24));
    EXPECT_EQ(std::string(picture->currentModalSession()->undoList().back()->name().c_str()),
              "Scale image (Task Assistant)");
}

TEST_F(TutorCommandsTest, TheTitlePageAndTheTextToolsPanelFollowEachOther)
{
    auto* text = dynamic_cast<TextToolMode*>(core.toolModeSrv->mode(tmText));
    ASSERT_NE(text, nullptr);
    // The text tool's settings are set before the page opens, so the page has to read them when it
    // opens.
    text->effectSettings().shadowOn = 1;
    text->effectSettings().shadowDirection = 45;
    text->effectSettings().bevelOn = 0;
    text->effectSettings().lightDirection = 120;
    ASSERT_TRUE(window->OpenTutorPage(9));
    auto* page = dynamic_cast<EditTitleDlg*>(tutor()->currentPage());
    ASSERT_NE(page, nullptr);
    // The dial shows hundredths of a degree: 45 degrees shows as 4500 and 120 degrees as 12000.
    // With bevel off, its dial is disabled.
    EXPECT_EQ(page->shadowDirection()->Direction(), 4500);
    EXPECT_TRUE(page->shadowDirection()->Enabled());
    EXPECT_EQ(page->bevelDirection()->Direction(), 12000);
    EXPECT_FALSE(page->bevelDirection()->Enabled());
    EXPECT_EQ(std::string(page->CbSize->getText().c_str()), "36");

    // A turn of the dial hands whole degrees to the tool.
    page->shadowDirection()->SetDirection(4599);
    page->shadowDirection()->OnChange(page->shadowDirection());
    EXPECT_EQ(text->effectSettings().shadowDirection, 45);
    // Unticking "Shadows" switches the tool's shadow off and the dial with it.
    TWinControl& box = *page->ChShadow->getBox();
    // The click is 6 px in from the left and halfway down the box.
    pmtest::mouseClick(box, TPoint(6, box.Height() / 2));
    EXPECT_FALSE(page->ChShadow->isChecked());
    EXPECT_EQ(text->effectSettings().shadowOn, 0);
    EXPECT_FALSE(page->shadowDirection()->Enabled());
    // Bold in the tool's panel shows on the page.
    text->panel().setBold(true);
    EXPECT_TRUE(page->BtBold->isDown());

    click(tutor()->pageFooter()->applyButton);
    EXPECT_EQ(tutor()->currentPage(), nullptr);
    // The page is gone: the panel reaches it no more.
    text->panel().setBold(false);
    text->panel().setItalic(true);
}

TEST_F(TutorCommandsTest, ThePaintingPageMirrorsTheEffectsPresetsAndItsSlidersFollow)
{
    ASSERT_TRUE(window->OpenTutorPage(12));
    auto* page = dynamic_cast<PenvaraDlg*>(tutor()->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(effect(), nullptr);
    auto* panel = dynamic_cast<TFxPenvaraDlg*>(effect()->panel());
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->PresetList()->Items().Count(), 2);
    // The page's preset box lists the same texts as the effect's own panel, and has the same item
    // selected.
    EXPECT_EQ(std::string(page->CbPreset->getItemsText().c_str()), panel->PresetList()->Items().Text());
    EXPECT_EQ(page->CbPreset->getItemIndex(), panel->PresetList()->ItemIndex());

    struct Slider {
        GcTrackBar* bar;
        const char* key;
    };
    const Slider sliders[] = {{page->TbRelief, "PaperRelief"},    {page->TbDensity, "BrushDensity"},
                              {page->TbMinSize, "MinSize"},       {page->TbMaxSize, "MaxSize"},
                              {page->TbMinDir, "MinOrient"},      {page->TbMaxDir, "MaxOrient"},
                              {page->TbColVarColor, "ColorHVar"}, {page->TbColVarSaturation, "ColorSVar"},
                              {page->TbColVarBrightness, "ColorBVar"}};
    auto expectSlidersShowTheEffect = [&] {
        for (const Slider& s : sliders) {
            const int v = param(s.key);
            // Each slider shows its parameter clamped into the slider's range.
            EXPECT_EQ(s.bar->getPosition(), std::clamp(v, s.bar->getMin(), s.bar->getMax())) << s.key;
        }
    };
    expectSlidersShowTheEffect();

    // Another preset chosen on the page is chosen in the effect's panel and loaded.
    const int other = page->CbPreset->getItemIndex() == 1 ? 0 : 1;
    page->CbPreset->setItemIndex(other, true);
    // The preset handler is called by hand after setItemIndex.
    page->onPresetChange(page->CbPreset);
    EXPECT_EQ(panel->PresetList()->ItemIndex(), other);
    expectSlidersShowTheEffect();

    changeEffectParams(effect(), [](GParamSet& set) { set.setInt("BrushDensity", 50); });
    page->updateSliders();
    // For a stored BrushDensity of 50, updateSliders puts the density slider at 40.
    EXPECT_EQ(page->TbDensity->getPosition(), 40);
    click(tutor()->pageFooter()->cancelButton);
}

TEST_F(TutorCommandsTest, TheColourWheelAndTheBrightenSlidersSetTheirEffectsOwnParameters)
{
    ASSERT_TRUE(window->OpenTutorPage(3));
    auto* colour = dynamic_cast<OptColorDlg*>(tutor()->currentPage());
    ASSERT_NE(colour, nullptr);
    // The panel is laid out before the wheel is clicked, so the wheel has its size and place.
    tutor()->doLayout();
    TColorWheel* wheel = colour->wheel();
    ASSERT_TRUE(wheel->Visible());
    pmtest::mouseClick(*wheel, TPoint(100, 64));
    float h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
    wheel->GetHSB(h, s, v);
    // The expected channels are worked out from the wheel's own HSB, so the test does not depend
    // on which colour lies at (100, 64).
    hsvToRgb(h, s, v, r, g, b);
    GParamSet set;
    effect()->storeParams(set);
    float red = 0, green = 0, blue = 0;
    ASSERT_TRUE(set.getFloat("Red", red) && set.getFloat("Green", green) && set.getFloat("Blue", blue));
    // The gamma effect holds its channels at 0.25 and more.
    EXPECT_FLOAT_EQ(red, std::max(r, 0.25f));
    EXPECT_FLOAT_EQ(green, std::max(g, 0.25f));
    EXPECT_FLOAT_EQ(blue, std::max(b, 0.25f));
    // A saturation above zero shows that the click did not land on a grey point, where all
    // channels would be equal.
    EXPECT_GT(s, 0.0f);
    click(tutor()->pageFooter()->cancelButton);

    ASSERT_TRUE(window->OpenTutorPage(7));
    ASSERT_NE(effect(), nullptr);
    EXPECT_EQ(effect()->effectId(), 6);
    auto* brighten = dynamic_cast<BrightenAreasDlg*>(tutor()->currentPage());
    ASSERT_NE(brighten, nullptr);
    brighten->TbBrightness->setPosition(30, true);
    // With notify set to true, a Gamma slider position of 180 is stored as 1.8.
    brighten->TbGamma->setPosition(180, true);
    // The set filled on the colour page is reused here, and storeParams writes the keys that are
    // read next.
    effect()->storeParams(set);
    std::int32_t brightness = 0;
    float gamma = 0;
    ASSERT_TRUE(set.getInt("Brightness", brightness) && set.getFloat("Gamma", gamma));
    EXPECT_EQ(brightness, 30);
    EXPECT_FLOAT_EQ(gamma, 1.8f);
    click(tutor()->pageFooter()->cancelButton);
}

TEST_F(TutorCommandsTest, ThePanoramaPageDocksItsDialogAndApplyMergesANewPicture)
{
    // A second picture with the same height of 48, so both can go side by side into the panorama.
    PM::Picture* second = openPicture(40, 48, 0xFF204020u);
    struct Case {
        bool apply;
        std::size_t newPictures;
    };
    // The first pass opens the page through the category link and cancels. The second pass opens
    // it directly and applies. The usage and panorama counters add up across the two passes.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.apply);
        const std::size_t before = window->AllPictures().size();
        const std::vector<std::uint32_t> pixelsBefore = pixels(second);
        if (c.apply) {
            ASSERT_TRUE(window->OpenTutorPage(5));
        } else {
            // The category list's link opens the page as the menu does.
            ASSERT_TRUE(window->StartAssistantPage(1));
            tutor()->doLayout();
            GcTextLink* link = tutor()->category(1)->link("LinkCreatePanorama");
            ASSERT_NE(link, nullptr);
            click(link);
            ASSERT_NE(tutor()->currentPage(), nullptr);
            ASSERT_EQ(tutor()->currentPage()->pageId(), 5);
        }
        EXPECT_EQ(usage.counts["Tutor005"], c.apply ? 2 : 1);
        // The docked wrapper's form must be the merge dialog.
        auto* dialog = dynamic_cast<TMergeImagesDialog*>(window->EmbeddedForm() ? window->EmbeddedForm()->getForm() : nullptr);
        ASSERT_NE(dialog, nullptr);
        // While the page has the dialog docked, the zoom bar is disabled and the dialog's own OK
        // button is hidden.
        EXPECT_FALSE(window->getZoomBar()->isEnabled());
        EXPECT_FALSE(dialog->ButtonOf(TMergeImagesDialog::OkButton)->isVisible());
        // The one panorama dialog is docked: the command's own is refused and opens nothing.
        EXPECT_EQ(TMergeImagesDialog::Create(window.get()), nullptr);
        ASSERT_EQ(TMergeImagesDialog::current(), dialog);
        window->PicMergeItemClick();
        EXPECT_EQ(window->AllPictures().size(), before);

        // Both open pictures go into the row by double clicks in the docked list.
        TFileListView& list = *dialog->ImgList();
        ASSERT_EQ(list.Count(), 2);
        // Each list item is double-clicked at the middle of its icon, which puts both pictures
        // into the merge list.
        for (int i = 0; i < 2; ++i) {
            const TRect r = list.ItemRect(i, drIcon);
            pmtest::mouseDoubleClick(list, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        }
        ASSERT_EQ(TMergeImagesDialog::GetImageList().size(), 2u);

        click(c.apply ? tutor()->pageFooter()->applyButton : tutor()->pageFooter()->cancelButton);
        EXPECT_EQ(tutor()->currentPage(), nullptr);
        EXPECT_EQ(window->EmbeddedForm(), nullptr);
        EXPECT_EQ(TMergeImagesDialog::current(), nullptr);
        EXPECT_TRUE(window->getZoomBar()->isEnabled());
        EXPECT_EQ(window->AllPictures().size(), before + c.newPictures);
        // Neither Cancel nor Apply changes the second picture's pixels.
        EXPECT_EQ(pixels(second), pixelsBefore);
        EXPECT_EQ(usage.counts["PanoramasCreated"], int(c.newPictures));
        if (c.apply) {
            PM::Picture* merged = window->ActivePicture();
            ASSERT_NE(merged, nullptr);
            EXPECT_NE(merged, second);
            EXPECT_NE(merged, picture);
            // Side by side: wider than either picture, as high as they are.
            EXPECT_GT(merged->width(), 64);
            EXPECT_EQ(merged->height(), 48);
        }
    }
}

TEST_F(TutorCommandsTest, TheWarpPageWarpsAsOneUndoStepOnApplyAndCancelLeavesEveryPixel)
{
    // Stripes, so that pushing pixels sideways changes them.
    PixMapARGB32* map = picture->background()->pixMap(false);
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            map->row(y)[x] = (x / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    const std::vector<std::uint32_t> before = pixels(picture);
    const std::size_t baseSteps = steps(picture);
    for (bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        ASSERT_TRUE(window->OpenTutorPage(11));
        auto* form = dynamic_cast<TWarpForm*>(window->EmbeddedForm() ? window->EmbeddedForm()->getForm() : nullptr);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->OkButton()->isVisible());
        // The page caption is read before the page ends, because the undo step's name is built
        // from it.
        const GString caption = tutor()->currentPage()->getCaption();
        // A stroke across the middle of the docked preview.
        TPaintBox& preview = *form->Preview();
        const int w = preview.Width(), h = preview.Height();
        // A horizontal stroke at mid height, from a third to two thirds of the preview's width, in
        // 4 px steps.
        pmtest::mousePress(preview, TPoint(w / 3, h / 2));
        for (int x = w / 3; x <= 2 * w / 3; x += 4)
            pmtest::mouseMove(preview, TPoint(x, h / 2));
        pmtest::mouseRelease(preview, TPoint(2 * w / 3, h / 2));
        // The picture changes only when the page ends.
        EXPECT_EQ(pixels(picture), before);
        click(apply ? tutor()->pageFooter()->applyButton : tutor()->pageFooter()->cancelButton);
        EXPECT_EQ(window->EmbeddedForm(), nullptr);
        // On both Apply and Cancel the page's sessions are gone, and the base session of kind 4 is
        // current again.
        EXPECT_EQ(picture->currentModalSession()->kind(), 4);
        if (!apply) {
            EXPECT_EQ(pixels(picture), before);
            EXPECT_EQ(steps(picture), baseSteps);
            // The Apply checks below are for the applying pass only.
            continue;
        }
        EXPECT_NE(pixels(picture), before);
        ASSERT_EQ(steps(picture), baseSteps + 1);
        EXPECT_EQ(std::string(picture->currentModalSession()->undoList().back()->name().c_str()),
                  std::string(caption.c_str()) + " (Task Assistant)");
    }
}
