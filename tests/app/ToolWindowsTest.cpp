// The main window's tool windows and small windows: the docked object manager and brush window
// with their switches, the about box, the console and the splash.
#include "app/AboutBox.h"
#include "app/browser/ThumbBrowser.h"
#include "app/Console.h"
#include "app/NervDialog.h"
#include "canvas/brush/BrushDialog.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/windows/ObjectManager.h"
#include "libs/GCL/GMemoryStatus.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcToolBar.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mainwintest;

namespace {

// A main window test fixture that also gives the window an object manager and a brush window it
// owns itself, so the tests can look at those two directly while the window has them docked.
class ToolWindowsTest : public MainWindowTest {
protected:
    MainServices withToolWindows()
    {
        // The base services are copied, and only the two tool window factories are replaced. They
        // return the fixture's members, so the window docks objects that outlive it, which the
        // Parent() check after w.reset() depends on.
        MainServices s = services();
        s.objectManager = [this] { return &manager; };
        s.brushDialog = [this] { return &brushes; };
        return s;
    }
    std::unique_ptr<TMainForm> makeDocked()
    {
        // EXPECT rather than ASSERT here, because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        auto w = std::make_unique<TMainForm>(nullptr, withToolWindows());
        EXPECT_TRUE(w->StartDefaultSession());
        return w;
    }

    // These are members of the fixture, and each test's local window is destroyed before them, so
    // the window never outlives the tool windows it docked.
    TObjectManager manager;
    TBrushDialog brushes;
};

TEST_F(ToolWindowsTest, TheSwitchesShowAndHideTheDockedWindowsAndRecordThem)
{
    auto w = makeDocked();
    ASSERT_NE(w->getObjectManagerForm(), nullptr);
    ASSERT_NE(w->getBrushForm(), nullptr);
    EXPECT_EQ(w->getObjectManagerForm()->getForm(), &manager);
    EXPECT_FALSE(w->getObjectManagerForm()->isVisible()) << "both start hidden";
    EXPECT_FALSE(w->getBrushForm()->isVisible());

    struct Case {
        Mi::Id item;
        GcForm* wrapper;
        int control;
    };
    // Each case names the menu item, the wrapper that holds the docked window, and the number
    // under which the session stack records that window's visibility.
    for (const Case& c : {Case{Mi::ObjectManagerTwMI, w->getObjectManagerForm(), 35},
                          Case{Mi::BrushTwMI, w->getBrushForm(), 34}}) {
        // The menu states are refreshed before Enabled is read.
        w->UpdateAllMenus();
        ASSERT_TRUE(w->menuItem(c.item)->Enabled);
        // The first click shows the window, records it as visible and checks the item. The second
        // click undoes all three.
        w->menuItem(c.item)->Click();
        EXPECT_TRUE(c.wrapper->isVisible());
        EXPECT_TRUE(sessions.isControlVisible(PM::ControlID(c.control)));
        EXPECT_TRUE(w->menuItem(c.item)->Checked);
        w->menuItem(c.item)->Click();
        EXPECT_FALSE(c.wrapper->isVisible());
        EXPECT_FALSE(sessions.isControlVisible(PM::ControlID(c.control)));
    }
    // The loop opens the object manager once, so its usage counter is exactly 1.
    EXPECT_EQ(usage.counts["ObjectManagerOpened"], 1);
    // The tool option panels' brush button takes the same switch.
    w->ToggleBrushWindow();
    EXPECT_TRUE(w->getBrushForm()->isVisible());
    w.reset();
    // This holds only because the fixture, not the window, owns the manager.
    EXPECT_EQ(manager.Parent(), nullptr) << "the windows go back to their maker";
}

TEST_F(ToolWindowsTest, TheObjectManagerFollowsTheActivePictureAndShowsItselfForObjects)
{
    auto w = makeDocked();
    auto* picture = new PM::Picture(GSize(64, 40));
    TPicFrame* frame = w->AddPictureWindow(picture);
    ASSERT_NE(frame, nullptr);
    // The manager takes the new window's picture as soon as the window is added, with no separate
    // activation step.
    EXPECT_EQ(manager.ShownPicture(), picture);
    EXPECT_FALSE(w->getObjectManagerForm()->isVisible()) << "one layer: the manager stays hidden";

    // An object added as an undoable step: the manager comes up once and lists it.
    ASSERT_TRUE(picture->addLayer(new PM::Object(GPoint(2, 2), GSize(10, 10), picture), false, 2, 2, 1));
    EXPECT_TRUE(w->getObjectManagerForm()->isVisible());
    // There is one row per layer: the background and the object just added.
    EXPECT_EQ(manager.Grid()->RowCount(), 2);
    // An automatic show counts as an opening just like a user's show.
    EXPECT_EQ(usage.counts["ObjectManagerOpened"], 1);
    // The current object follows a change in the picture.
    ASSERT_TRUE(picture->setCurrentLayer(0));
    EXPECT_EQ(manager.ShownCurrentIndex(), 0);

    // Hidden by the user, it does not come up by itself again.
    w->ObjectManagerTwMIClick();
    ASSERT_TRUE(picture->addLayer(new PM::Object(GPoint(4, 4), GSize(10, 10), picture), false, 4, 4, 2));
    EXPECT_FALSE(w->getObjectManagerForm()->isVisible());

    // The standard bar's LayerWin button is the same switch.
    GcButton* layerWin = w->button(Bt::LayerWin);
    ASSERT_TRUE(layerWin->isEnabled());
    // A real mouse click at the centre of the button, sent through its host control.
    pmtest::mouseClick(*layerWin->getHost(), TPoint(layerWin->getWidth() / 2, layerWin->getHeight() / 2));
    EXPECT_TRUE(w->getObjectManagerForm()->isVisible());

    picture->setModified(false);
    ASSERT_TRUE(w->QueryClosePictureFrame(frame));
    // Closing the only picture window leaves the manager with no picture.
    EXPECT_EQ(manager.ShownPicture(), nullptr);
}

// The picture browser below the picture windows gives its room back when the picture windows'
// panel has become lower than what stands beside it (here the Tools bar), and is recorded off.
TEST_F(ToolWindowsTest, APictureBrowserWithoutRoomIsSwitchedOff)
{
    // The effect browser shown as well takes the room the Tools bar needs.
    for (const bool effectBrowser : {false, true}) {
        // Failures in each pass are tagged with the effectBrowser value.
        SCOPED_TRACE(effectBrowser);
        // A session stack of its own: each window records its choices in its own default session.
        PM::SessionSrv own;
        MainServices s = withToolWindows();
        s.sessions = &own;
        auto w = std::make_unique<TMainForm>(nullptr, s);
        w->CreateBrowsers();
        ASSERT_TRUE(w->StartDefaultSession());
        // Fixed bounds, so the heights compared below come from a known layout.
        w->SetBounds(0, 0, 1000, 800);
        ASSERT_TRUE(pmtest::showActive(*w));
        TPicFrame* frame = w->AddPictureWindow(new PM::Picture(GSize(64, 40)));
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(w->PictureBrowserDock()->isVisible());
        if (effectBrowser)
            w->EffectBrowserTwMIClick();
        // roomy records whether the picture windows' panel is at least as high as the Tools bar
        // wants to be. The ASSERT pins down that, at this size, only the effect browser decides
        // this.
        const bool roomy = w->GetFramePanelSize().height >= w->getToolsBar()->getPreferredSize().height;
        ASSERT_EQ(roomy, !effectBrowser) << w->GetFramePanelSize().height;
        // The room check runs in UpdateControlStates. Before this call the picture browser is
        // still shown.
        w->UpdateControlStates(frame, false);
        EXPECT_EQ(w->PictureBrowserDock()->isVisible(), roomy);
        EXPECT_EQ(own.isControlVisible(38), roomy);
        EXPECT_EQ(w->EffectBrowserDock()->isVisible(), effectBrowser) << "only the picture browser gives way";
        // Opening the Windows menu refreshes its check marks, so Checked shows the recorded state.
        w->menuItem(Mi::WindowsMI)->Click();
        EXPECT_EQ(w->menuItem(Mi::PicBrowserTwMI)->Checked, roomy);
        if (!roomy) {
            // Once the picture browser is off, the panel has at least the Tools bar's height
            // again.
            EXPECT_GE(w->GetFramePanelSize().height, w->getToolsBar()->getPreferredSize().height);
        }
    }
}

TEST_F(ToolWindowsTest, TheObjectManagersEyeHidesTheLayerAndRepaints)
{
    auto w = makeDocked();
    auto* picture = new PM::Picture(GSize(64, 40));
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    ASSERT_TRUE(picture->addLayer(new PM::Object(GPoint(2, 2), GSize(10, 10), picture), false, 2, 2, 1));
    picture->setModified(false);
    // Index 1 is the object just added above the background layer.
    PM::Layer* object = picture->layer(1);
    w->SetObjectVisible(object, false);
    EXPECT_FALSE(object->isVisible());
    // Hiding a layer counts as a change to the picture.
    EXPECT_TRUE(picture->isModified());
    // The window connects the manager's eye callback. Calling it with true must show the layer
    // again, by the same path the eye click takes.
    ASSERT_NE(manager.OnSetObjectVisible, nullptr);
    manager.OnSetObjectVisible(object, true);
    EXPECT_TRUE(object->isVisible());
}

TEST_F(ToolWindowsTest, TheBrushWindowShowsTheBrushOfEachNewTool)
{
    auto w = makeDocked();
    // The docked window installs the showBrush hook.
    ASSERT_NE(shellHooks().showBrush, nullptr);
    PM::Brush* shown = brushes.Brush();
    shellHooks().showBrush(nullptr);
    EXPECT_TRUE(brushes.NoOptions()->Visible());
    // The round trip back to a real brush is checked only if the brush window already had one.
    if (shown) {
        shellHooks().showBrush(shown);
        EXPECT_EQ(brushes.Brush(), shown);
    }
}

TEST_F(ToolWindowsTest, AboutShowsTheProgramAndTheMemoryAndEndsWithOk)
{
    // makeWindow comes from the base fixture, so the tool windows are not docked here.
    auto w = makeWindow();
    std::string caption, version, memory;
    int ran = 0;
    {
        // The handler skips every form that is not the about box. It reads the three texts and
        // closes the box with a real click on OK, and ran counts how often that happened. The
        // enclosing block limits the script's lifetime to the menu click.
        ModalScript script({[&](TForm& f) {
            auto* box = dynamic_cast<TAboutBox*>(&f);
            if (!box)
                return;
            ++ran;
            caption = box->GetCaption().c_str();
            version = box->VersionLabel()->Caption();
            memory = box->MemoryLabel(0)->Caption();
            GcButton* ok = box->OkButton();
            pmtest::mouseClick(*ok->getHost(), TPoint(ok->getWidth() / 2, ok->getHeight() / 2));
        }});
        w->UpdateAllMenus();
        ASSERT_TRUE(w->menuItem(Mi::HelpAboutItem)->Enabled);
        w->menuItem(Mi::HelpAboutItem)->Click();
    }
    EXPECT_EQ(ran, 1);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(caption.rfind("About ", 0), 0u) << caption;
    EXPECT_EQ(version.rfind(LoadRStrG(50139).c_str(), 0), 0u);
    EXPECT_EQ(memory.rfind(LoadRStrG(49890).c_str(), 0), 0u);
    // kB are bytes divided by 1024, cut.
    EXPECT_EQ(std::string(TAboutBox::MemoryLine("Physical memory", 4095, 2048).c_str()),
              std::string("Physical memory: 3 kB, 2 kB ") + LoadRStrG(49516).c_str());
}

TEST(Console, NumbersItsLinesInFourHexadecimalDigits)
{
    TConsole console;
    EXPECT_FALSE(console.Visible());
    for (int i = 0; i < 17; ++i)
        console.Print(GString(("line " + std::to_string(i)).c_str()));
    // Each Print adds exactly one line.
    ASSERT_EQ(console.Out()->LineCount(), 17);
    EXPECT_EQ(console.Out()->Line(0), "[0000] line 0");
    // The number is the line index in hexadecimal: 16 is shown as 0010 and 17 as 0011.
    EXPECT_EQ(console.Out()->Line(16), "[0010] line 16");
    console.Print("");
    // An empty text still gets its number and the space after it.
    EXPECT_EQ(console.Out()->Line(17), "[0011] ");
}

TEST(Console, MakesItsTextFieldAtTheFirstLineOrTheFirstShow)
{
    struct Case {
        const char* what;
        std::function<void(TConsole&)> first;
    };
    const Case cases[] = {
        {"a line", [](TConsole& c) { c.Print("first"); }},
        {"a show", [](TConsole& c) { c.Show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TConsole console;
        // The text field is created on demand.
        EXPECT_FALSE(console.OutMade()) << "a hidden console without lines has no text field yet";
        c.first(console);
        ASSERT_TRUE(console.OutMade());
        EXPECT_EQ(console.Out()->Parent(), &console);
        // The field is measured against the console's own size right after it is created.
        EXPECT_EQ(console.Out()->Width(), console.Width()) << "the field fills the window";
        EXPECT_EQ(console.Out()->Height(), console.Height());
    }
}

TEST_F(ToolWindowsTest, TheSplashTakesItsPicturesSize)
{
    TNervDialog splash;
    EXPECT_GT(splash.image()->Width(), 100);
    // The splash takes its width and height from its image.
    EXPECT_EQ(splash.Width(), splash.image()->Width());
    EXPECT_EQ(splash.Height(), splash.image()->Height());
}

} // namespace
