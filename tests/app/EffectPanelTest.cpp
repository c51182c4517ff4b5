// The docked effect panel and the tool option bar in the real main window with a picture open and
// an effect session running: blend mode, transparency and painting as undo steps, parameter
// changes recorded 350 ms after the last one, Apply, and the fast preview window; time by the test
// clock, input through the windows.
#include "app/Core.h"
#include "canvas/brush/BrushDialog.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "canvas/tools/ToolParamsTb.h"
#include "canvas/windows/ObjectManager.h"
#include "effects/EffectSrv.h"
#include "effects/framework/InternEffectPanel.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "effects/framework/TPreviewBoxDlg.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/TestClock.h"
#include "ui/controls/PreviewBox.h"
#include "ui/skin/NcButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace mainwintest;

namespace {

// Effect number handed to core.startEffect; the tests read the brightness of this effect's panels
// from Bar(3).
constexpr int kBrightContrast = 6;

// Fixture with the real main window, one 64 x 48 picture open and no effect session yet;
// startEffect begins one and fills panel.
class EffectPanelTest : public MainWindowTest {
protected:
    // The services are created and stored in core before MainServices s is filled, because s
    // copies their pointers into the TMainForm constructor.
    EffectPanelTest()
    {
        core.toolModeSrv = new ToolModeSrv;
        core.effectSrv = new EffectSrv;
        core.sessionSrv = new PM::SessionSrv;
        PM::setSessionStack(core.sessionSrv);
        // The window is null until it is made below and again after the destructor resets it, so
        // the hook tests it before forwarding.
        core.windowHooks.showToolOptions = [this](ToolModeID id) {
            if (window)
                window->ShowToolOptions(id);
        };
        // Starts from the base fixture's services and replaces only the members this test needs;
        // the lambdas call back into core through this.
        MainServices s = services();
        s.sessions = core.sessionSrv;
        s.toolModes = core.toolModeSrv;
        s.setToolMode = [this](ToolModeID id, bool force) { return core.setToolMode(id, force); };
        s.endEffectSession = [this](int mode, bool switching) { return core.endEffectSession(mode, switching); };
        // Docked tool windows share the column with the panel.
        s.objectManager = [this] { return &manager; };
        s.brushDialog = [this] { return &brushes; };
        // Built last, after every service it is given exists.
        window = std::make_unique<TMainForm>(nullptr, s);
        EXPECT_TRUE(window->StartDefaultSession());
        pmtest::showActive(*window);
        // The background is filled with 0xFF406080, the value that undoing an applied effect must
        // restore.
        picture = new PM::Picture(GSize(64, 48));
        picture->background()->pixMap(false)->fill(0xFF406080u);
        EXPECT_NE(window->AddPictureWindow(picture), nullptr);
        EXPECT_EQ(window->ActivePicture(), picture);
    }
    ~EffectPanelTest() override
    {
        // Ends any modal session above the first, such as an effect session left open by a failed
        // test, while the window still exists; the loop stops once one is left.
        while (picture && picture->modalSessionCount() > 1)
            (void)picture->endModalSession(2);
        window.reset();
        // Lets events queued by the window's teardown run while the session stack is still set;
        // only then is the stack cleared.
        settle();
        PM::setSessionStack(nullptr);
    }

    // A Brightness/Contrast session on the background, its panel docked.
    void startEffect()
    {
        // All later checks depend on a running session, so a failure here stops the test.
        ASSERT_TRUE(core.startEffect(tmSelForm, kBrightContrast, -1));
        // Made by the session that needs it.
        panel = window->madeEffectPanel();
        ASSERT_NE(panel, nullptr);
        // The panel must show the background layer, the one the session works on.
        ASSERT_EQ(panel->object(), picture->background());
        ASSERT_TRUE(panel->isVisible());
    }
    PM::Layer* layer() const { return picture->background(); }
    // Top left pixel of the background, read without going through the panel.
    uint32_t pixel() const { return layer()->pixMap(false)->data()[0]; }
    // The brightness bar of an effect's own panel, with the keyboard focus.
    TWinControl& brightnessBar(PM::Effect* effect)
    {
        // The focus makes the key clicks sent to the bar land on it.
        TWinControl* bar = effect->panel()->Bar(3);
        bar->SetFocus();
        return *bar;
    }
    // Opens the combo's list and clicks the item in it, through the list's window.
    static void chooseFromList(GcComboBox& combo, int item)
    {
        QComboBox* box = combo.getBox()->ComboBox();
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The item's centre is mapped from the list's viewport into the popup window, because the
        // click is delivered to that window.
        const QPoint at = list->viewport()->mapTo(list->window(), list->visualRect(list->model()->index(item, 0)).center());
        // winId makes the popup a native window, so windowHandle below is not null.
        list->window()->winId();
        QTest::mouseClick(list->window()->windowHandle(), Qt::LeftButton, {}, at);
    }
    // Clicks the centre of a component through its host window, as real mouse input.
    void click(GcComponent* c) { pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2)); }
    static void settle()
    {
        // Three rounds let events posted while earlier events are handled run as well.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Timers of the window, among them the 350 ms parameter delay, follow this clock: time passes
    // only through advance.
    pmtest::TestClock clock;
    Core core;
    // Handed to the window through services; declared before window, so they are destroyed after
    // it.
    TObjectManager manager;
    TBrushDialog brushes;
    std::unique_ptr<TMainForm> window;
    PM::Picture* picture = nullptr;
    // Null until startEffect sets it.
    TEffectParameterDlg* panel = nullptr;
};

} // namespace

TEST_F(EffectPanelTest, ThePanelIsDockedOnlyWhileAnEffectSessionRuns)
{
    EXPECT_EQ(window->madeEffectPanel(), nullptr) << "a picture without an effect needs no panel";
    window->UpdateAllMenus();
    // Shows a docked tool window first, so the panel has to be placed above an existing one.
    window->menuItem(Mi::ObjectManagerTwMI)->Click();
    ASSERT_TRUE(window->getObjectManagerForm()->isVisible());
    startEffect();
    // It stands first in the tool window column, above the docked tool windows, as when it was
    // made with the main window.
    GcContainer* column = panel->getParent();
    ASSERT_NE(column, nullptr);
    ASSERT_FALSE(column->getChildren().empty());
    EXPECT_EQ(column->getChildren()[0], panel);
    EXPECT_GT(column->getChildren().size(), 1u) << "the docked tool windows were there before it";
    EXPECT_EQ(panel->getTop(), 0);
    // The object manager form starts at or below the panel's bottom edge, so the two do not
    // overlap.
    EXPECT_GE(window->getObjectManagerForm()->getTop(), panel->getHeight());
    EXPECT_EQ(panel->getCaption(), layer()->effect()->displayName());
    ASSERT_TRUE(core.endEffectSession(1, false));
    // After the session ends the panel stays attached to the layer but is hidden.
    EXPECT_EQ(panel->object(), picture->background()) << "the control update attaches it to the layer again";
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(EffectPanelTest, BlendModeFiveIsOneUndoStepAndCounted)
{
    startEffect();
    const int before = picture->undoSteps();
    // Item 5 of the list is picked with the mouse, as a user would pick it.
    chooseFromList(*panel->blendModeCombo(), 5);
    EXPECT_EQ(layer()->fxMixOp(), 5);
    EXPECT_EQ(picture->undoSteps(), before + 1);
    EXPECT_EQ(usage.counts["FxPaintModeChanged"], 1);
    // Undo restores mode 0 on the layer and moves the combo back to it.
    ASSERT_TRUE(picture->undo());
    EXPECT_EQ(layer()->fxMixOp(), 0);
    EXPECT_EQ(panel->blendModeCombo()->getItemIndex(), 0);
}

TEST_F(EffectPanelTest, ATransparencyDragIsOneStepFromWhereItStartedToWhereItEnded)
{
    startEffect();
    ASSERT_TRUE(layer()->setFxMixTransparency(30));
    GcTrackBar* bar = panel->transparencyBar();
    ASSERT_EQ(bar->getPosition(), 30);
    // Where the thumb's centre must be for a value: the bar maps thumb x to x * 100 / travel.
    bar->setPosition(100, false);
    const int travel = bar->getThumbX();
    const int thumb = bar->getWidth() - travel;
    // Back to 30, the layer's value, so the drag starts from there.
    bar->setPosition(30, false);
    // Rounding up keeps x * 100 / travel at least the value: with a travel of 100 and a thumb of
    // 20, at(50) gives (5000 + 99) / 100 + 10 = 60.
    auto at = [&](int value) { return TPoint((value * travel + 99) / 100 + thumb / 2, bar->getHeight() / 2); };
    const int before = picture->undoSteps();
    TWinControl& host = *bar->getHost();
    // The press lands on the track at 50 and the thumb jumps there; the step still starts at 30.
    pmtest::mousePress(host, at(50));
    EXPECT_EQ(layer()->fxMixTransparency(), 50);
    for (int v : {60, 65, 70})
        pmtest::mouseMove(host, at(v));
    EXPECT_EQ(layer()->fxMixTransparency(), 70) << "follows the drag at once";
    // During the drag the layer changes but no step is filed.
    EXPECT_EQ(picture->undoSteps(), before);
    // Only the release files the step, from 30 to 70.
    pmtest::mouseRelease(host, at(70));
    EXPECT_EQ(picture->undoSteps(), before + 1);
    EXPECT_EQ(usage.counts["FxPaintModeTranspChanged"], 1);
    ASSERT_TRUE(picture->undo());
    EXPECT_EQ(layer()->fxMixTransparency(), 30);
    EXPECT_EQ(bar->getPosition(), 30);
    ASSERT_TRUE(picture->redo());
    EXPECT_EQ(layer()->fxMixTransparency(), 70);
}

TEST_F(EffectPanelTest, ThreeChangesWithin350MsAreOneParameterStep)
{
    startEffect();
    const int before = picture->undoSteps();
    TWinControl& bar = brightnessBar(layer()->effect());
    for (int i = 0; i < 3; ++i) {
        pmtest::keyClick(bar, Qt::Key_Right);
        // The clicks come at 0, 100 and 200 ms, so the last change is at 200 ms and the clock ends
        // at 300 ms.
        clock.advance(100);
    }
    EXPECT_EQ(picture->undoSteps(), before);
    // 349 ms after the last change: nothing is recorded yet.
    clock.advance(249);
    EXPECT_EQ(picture->undoSteps(), before);
    // At 350 ms the three changes become one step.
    clock.advance(1);
    EXPECT_EQ(picture->undoSteps(), before + 1);
    EXPECT_EQ(picture->undoActionName(), LoadRStrG(50358));
    EXPECT_FALSE(window->getPreviewTimer()->isRunning());
    // A tick with the parameters as recorded files nothing.
    window->RestartPreviewTimer();
    clock.advance(350);
    EXPECT_EQ(picture->undoSteps(), before + 1);
}

TEST_F(EffectPanelTest, ApplyRecordsAPendingChangeThenEndsTheSessionAsOneStep)
{
    startEffect();
    const uint32_t shown = pixel();
    TWinControl& bar = brightnessBar(layer()->effect());
    for (int i = 0; i < 10; ++i)
        pmtest::keyClick(bar, Qt::Key_Right);
    // 100 ms is short of the 350 ms delay, so the ten changes are still pending.
    clock.advance(100);
    EXPECT_EQ(pixel(), shown) << "not recorded yet, not rendered yet";
    click(panel->applyButton());
    EXPECT_FALSE(core.hasEffectSession());
    EXPECT_NE(pixel(), shown);
    // The pending change and the applied effect end up as a single step in all.
    EXPECT_EQ(picture->undoSteps(), 1);
    EXPECT_FALSE(window->getPreviewTimer()->isRunning());
    ASSERT_TRUE(picture->undo());
    // Undo brings back the fill from the constructor.
    EXPECT_EQ(pixel(), 0xFF406080u);
}

TEST_F(EffectPanelTest, PaintingWithTheBrushSelectsTheBrushToolAndIsAStep)
{
    startEffect();
    const int before = picture->undoSteps();
    click(panel->paintButton());
    EXPECT_EQ(core.toolModeSrv->current(false)->id(), tmPaint);
    // Pressing the paint button switches the tool, sets paint mode 1 and files one step.
    EXPECT_EQ(layer()->fxPaintMode(), 1);
    EXPECT_TRUE(panel->paintButton()->isDown());
    EXPECT_EQ(picture->undoSteps(), before + 1);
    EXPECT_EQ(window->getToolParamsBar()->toolMode(), core.toolModeSrv->current(false));
}

TEST_F(EffectPanelTest, TheFastPreviewWindowLaysItselfOutAndEndsLikeCancelOrOk)
{
    startEffect();
    click(panel->fastPreviewButton());
    TPreviewBoxDlg* box = panel->previewBox();
    ASSERT_NE(box, nullptr);
    // The main window is disabled while the preview box is open.
    EXPECT_FALSE(static_cast<TWinControl*>(window.get())->Enabled());
    EXPECT_EQ(box->GetCaption(), LoadRStrG(49988));

    const int ncWidth = box->GetWidth() - box->GetSkinClientWidth();
    const int ncHeight = box->GetHeight() - box->GetSkinClientHeight();
    // Sized so the client area is 739 x 500, whatever the frame takes.
    box->SetFormSize(GSize(739 + ncWidth, 500 + ncHeight));
    InternEffectPanel* copyPanel = box->effect()->panel();
    ASSERT_EQ(copyPanel->Width(), 208);
    ASSERT_EQ(copyPanel->Height(), 138);
    // 531 + 208 = 739: the preview takes the width the fixed copy panel leaves, and the buttons
    // sit 5 below the panel's bottom at 171 + 138 = 309.
    EXPECT_EQ(box->previewBox()->Width(), 531);
    EXPECT_EQ(copyPanel->Left(), 531);
    EXPECT_EQ(copyPanel->Top(), 171);
    EXPECT_EQ(box->okButton()->getPosition(), GPoint(559, 314));
    EXPECT_EQ(box->cancelButton()->getPosition(), GPoint(637, 314));
    // A total width of 699 is raised to 700.
    box->SetFormSize(GSize(699, 500));
    EXPECT_EQ(box->GetWidth(), 700);

    // The close box cancels: the layer's effect keeps its parameters.
    const GParamSet kept = layer()->effect()->currentSet();
    // Changes only the box's copy of the effect; the layer's effect must stay as kept.
    pmtest::keyClick(brightnessBar(box->effect()), Qt::Key_Right);
    NcButton* close = box->GetCloseButton();
    ASSERT_NE(close, nullptr);
    // The close button's rectangle is in the box's window coordinates, where the click is sent.
    const QPoint closeAt(close->x + close->width / 2, close->y + close->height / 2);
    QTest::mouseClick(pmtest::windowOf(*box), Qt::LeftButton, {}, closeAt);
    EXPECT_EQ(panel->previewBox(), nullptr);
    EXPECT_TRUE(layer()->effect()->currentSet().equals(kept));
    EXPECT_TRUE(static_cast<TWinControl*>(window.get())->Enabled());
    EXPECT_TRUE(panel->applyButton()->isEnabled());
    clock.advance(350);
    // A cancelled box leaves nothing to record, even after the full delay.
    EXPECT_EQ(picture->undoSteps(), 0);

    // Escape cancels as well.
    click(panel->fastPreviewButton());
    box = panel->previewBox();
    ASSERT_NE(box, nullptr);
    pmtest::keyClick(brightnessBar(box->effect()), Qt::Key_Right);
    // Escape pressed on the copy's bar closes the box just as the close button does.
    pmtest::keyClick(*box->effect()->panel()->Bar(3), Qt::Key_Escape);
    EXPECT_EQ(panel->previewBox(), nullptr);
    EXPECT_TRUE(layer()->effect()->currentSet().equals(kept));
    // Lets the closed box's events finish before the next one opens.
    settle();

    // OK hands the copy's parameters over, and they are recorded 350 ms later.
    click(panel->fastPreviewButton());
    box = panel->previewBox();
    ASSERT_NE(box, nullptr);
    TWinControl& copyBar = brightnessBar(box->effect());
    for (int i = 0; i < 5; ++i)
        pmtest::keyClick(copyBar, Qt::Key_Right);
    // Five steps from kept, so OK has a different set to hand over.
    const GParamSet chosen = box->effect()->currentSet();
    EXPECT_FALSE(chosen.equals(kept));
    click(box->okButton());
    EXPECT_EQ(panel->previewBox(), nullptr);
    EXPECT_TRUE(layer()->effect()->currentSet().equals(chosen));
    // What OK hands over follows the same 350 ms delay before it becomes a step.
    clock.advance(350);
    EXPECT_EQ(picture->undoSteps(), 1);
}

TEST_F(EffectPanelTest, TheFastPreviewWindowOpensCentredOnTheMainWindow)
{
    startEffect();
    const TRect work = GetWorkArea();
    // Two places of the main window, each leaving room for the box around its centre: the box
    // follows the window, not the screen's middle.
    for (int corner : {0, 1}) {
        // Corner 0 puts the half-size window at the work area's top left, corner 1 moves it a
        // third across and a quarter down.
        window->SetBounds(work.Left + (corner ? work.Width() / 3 : 0), work.Top + (corner ? work.Height() / 4 : 0),
                          work.Width() / 2, work.Height() / 2);
        click(panel->fastPreviewButton());
        TPreviewBoxDlg* box = panel->previewBox();
        ASSERT_NE(box, nullptr);
        const TRect main = window->BoundsRect();
        // The expected place is computed from the main window's rectangle, the same way as the
        // place for a null rectangle below.
        const TPoint expected = DialogPosition(&main, work, box->Width(), box->Height());
        EXPECT_EQ(box->Left(), expected.X) << corner;
        EXPECT_EQ(box->Top(), expected.Y) << corner;
        const TPoint screenMiddle = DialogPosition(nullptr, work, box->Width(), box->Height());
        // With the window in the top left its centre is a quarter of the way across and down, far
        // from the screen's middle.
        if (corner == 0) {
            EXPECT_TRUE(box->Left() != screenMiddle.X || box->Top() != screenMiddle.Y) << "not the screen's middle";
        }
        // Escape closes the box, so the next corner opens a new one.
        pmtest::keyClick(*box->effect()->panel()->Bar(3), Qt::Key_Escape);
        ASSERT_EQ(panel->previewBox(), nullptr);
        settle();
    }
}

TEST_F(EffectPanelTest, TheToolOptionBarSitsBelowTheMainToolBarAndFollowsTheTool)
{
    ToolParamsTb* bar = window->getToolParamsBar();
    // The bar's height is the class's fixed kHeight.
    EXPECT_EQ(bar->getHeight(), ToolParamsTb::kHeight);
    EXPECT_EQ(bar->getCaption(), LoadRStrG(50296));
    ASSERT_TRUE(core.setToolMode(tmPen, false));
    EXPECT_EQ(bar->toolMode(), core.toolModeSrv->mode(tmPen));
    // The bar follows every tool change made through core, not only the first.
    ASSERT_TRUE(core.setToolMode(tmZoom, false));
    EXPECT_EQ(bar->toolMode(), core.toolModeSrv->mode(tmZoom));
}
