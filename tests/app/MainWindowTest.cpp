// The main window: construction from a fresh settings file, the menus "Install.cfg" adds, control
// states without a picture, the tool buttons and the zoom bar.
#include "app/mainform/ZoomMath.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GcTrackBar.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/Config.h"
#include "ui/Gradients.h"

#include <algorithm>
#include <cmath>

using namespace mainwintest;

namespace {

std::string caption(TMenuItem* item) { return item->Caption; }

} // namespace

TEST_F(MainWindowTest, FreshSettingsFileGivesTheDefaultWindow)
{
    writeSettings("");
    auto w = makeWindow();
    EXPECT_TRUE(w->IsMaximized());
    // The stored rectangle, kept within the screen the tests run on.
    const TRect work = GetWorkArea();
    EXPECT_EQ(w->GetSavedBounds(), GRect(0, 0, std::min(1024, int(work.Width())), std::min(768, int(work.Height()))));
    EXPECT_TRUE(w->getStatusBar()->isVisible());
    ASSERT_NE(toolModes.current(false), nullptr);
    EXPECT_EQ(toolModes.current(false)->id(), tmZoom);
    EXPECT_TRUE(w->button(Bt::Zoom)->isDown());
    EXPECT_TRUE(w->isMainWindowReady());
}

TEST_F(MainWindowTest, WithoutPictureSaveCutZoomInAndRepeatEffectAreDisabled)
{
    auto w = makeWindow();
    w->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(w->button(Bt::Save)->isEnabled());
    EXPECT_FALSE(w->button(Bt::Print)->isEnabled());
    EXPECT_TRUE(w->button(Bt::New)->isEnabled());
    EXPECT_TRUE(w->button(Bt::Open)->isEnabled());
    EXPECT_FALSE(w->menuItem(Mi::FileSaveItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::CutItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::ZoomInItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::RepeatEffectMI)->Enabled);
    EXPECT_EQ(caption(w->menuItem(Mi::RepeatEffectMI)), "Previous effect");
    EXPECT_TRUE(w->menuItem(Mi::FileNewItem)->Enabled);
    EXPECT_TRUE(w->menuItem(Mi::FileExitItem)->Enabled);
}

TEST_F(MainWindowTest, ControlStatesWaitForTheDefaultSession)
{
    auto w = makeWindow(false);
    // Before the session starts the constructor's states stand: the save button as made.
    const bool before = w->button(Bt::Save)->isEnabled();
    w->UpdateControlStates(nullptr, false);
    EXPECT_EQ(w->button(Bt::Save)->isEnabled(), before);
    EXPECT_FALSE(w->isMainWindowReady());
}

TEST_F(MainWindowTest, InstallConfigBuildsTheMoreOptionsAndUpgradeItems)
{
    struct Case {
        const char* install;
        bool moreVisible;
        std::vector<std::string> links;
        bool upgradeVisible;
    };
    const Case cases[] = {
        {"[MoreOptionsMenu]\nMenuName=Extras\nLink1Name=A\nLink2Name=B\nLink4Name=D\n[Upgrade]\nMenuItemName=\n", true,
         {"A", "B"}, false},
        {"[MoreOptionsMenu]\nMenuName=\nLink1Name=A\n[Upgrade]\nMenuItemName=Get more\n", false, {}, true},
        {"", false, {}, false},
    };
    for (const Case& c : cases) {
        writeInstall(c.install);
        auto w = makeWindow(false);
        TMenuItem* more = w->menuItem(Mi::MoreOptionsMI);
        EXPECT_EQ(more->Visible, c.moreVisible) << c.install;
        ASSERT_EQ(more->Count(), int(c.links.size())) << c.install;
        for (int i = 0; i < more->Count(); ++i) {
            EXPECT_EQ(more->Items(i)->Caption, c.links[std::size_t(i)]);
            EXPECT_EQ(more->Items(i)->Tag, i + 1);
        }
        if (c.moreVisible) {
            EXPECT_EQ(caption(more), "Extras");
        }
        EXPECT_EQ(w->menuItem(Mi::UpNoticeMI)->Visible, c.upgradeVisible) << c.install;
        if (c.upgradeVisible) {
            EXPECT_EQ(caption(w->menuItem(Mi::UpNoticeMI)), "Get more");
        }
    }
}

TEST_F(MainWindowTest, MenuBarShowsTheVisibleTopLevelMenusInOrder)
{
    auto w = makeWindow(false);
    const NcButtonVector& bar = w->GetMenuBarButtons();
    ASSERT_EQ(bar.size(), 11u);
    // The Help menu holds its items behind the bar, with the About item last.
    TMenuItem* help = w->GetMenuBarItems(10);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Items(help->Count() - 1), w->menuItem(Mi::HelpAboutItem));
    EXPECT_EQ(caption(w->menuItem(Mi::HelpAboutItem)).rfind("About ", 0), 0u);
    EXPECT_EQ(w->menuItem(Mi::FileSaveItem)->ShortCut, TShortCut('S' | scCtrl));
    EXPECT_EQ(w->menuItem(Mi::ZoomInItem)->ShortCut, TShortCut(VK_ADD));
    EXPECT_EQ(w->menuItem(Mi::Tutor0101MI)->Tag, 1);
    EXPECT_EQ(w->menuItem(Mi::Tutor0405MI)->Tag, 19);
}

TEST(ZoomBar, TrackPositionsPercentagesAndTexts)
{
    EXPECT_NEAR(zoombar::zoomAtPosition(25, 0, 100), 0.316, 0.001);
    EXPECT_NEAR(zoombar::zoomAtPosition(75, 0, 100), 3.16, 0.01);
    EXPECT_DOUBLE_EQ(zoombar::zoomAtPosition(50, 0, 100), 1.0);
    EXPECT_EQ(zoombar::positionOfZoom(1.5, 0, 100), 59);
    EXPECT_EQ(zoombar::positionOfZoom(0.4, 0, 100), 30);
    EXPECT_EQ(zoombar::positionOfZoom(50.0, 0, 100), 100);
    EXPECT_EQ(zoombar::entryOfZoom(1.5), 7);
    EXPECT_EQ(zoombar::entryOfZoom(0.4), -1);
    EXPECT_NEAR(*zoombar::zoomOfText("33%"), 0.33, 1e-9);
    EXPECT_FALSE(zoombar::zoomOfText("zoom").has_value());
    EXPECT_FALSE(zoombar::zoomOfText("").has_value());
}

TEST_F(MainWindowTest, ZoomControlsFollowTheWindowsZoom)
{
    auto w = makeWindow();
    GcComboBox* box = w->getZoomComboBox();
    ASSERT_EQ(box->itemCount(), 20);
    w->SyncZoomControls(1.5, "150.0%");
    EXPECT_EQ(box->getItemIndex(), 7);
    EXPECT_EQ(std::string(box->getText().c_str()), "150%");
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 59);
    w->SyncZoomControls(0.4, "40.00%");
    EXPECT_EQ(box->itemCount(), 21);
    EXPECT_EQ(box->getItemIndex(), 20);
    EXPECT_EQ(std::string(box->getText().c_str()), "40.00%");
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 30);
    // The extra entry goes again when a listed zoom comes back.
    w->SyncZoomControls(1.0, " 100%");
    EXPECT_EQ(box->itemCount(), 20);
    EXPECT_EQ(box->getItemIndex(), 6);
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 50);
}

TEST_F(MainWindowTest, TheGradientLibraryLivesWithTheWindowAndKeepsItsIndex)
{
    writeSettings("[Gradients]\nGradient=40\n");
    {
        auto w = makeWindow();
        ASSERT_NE(theConfig.theGradients, nullptr);
        ASSERT_GE(theConfig.theGradients->count(), 1);
        EXPECT_EQ(theConfig.theCurrentGradient, theConfig.theGradients->at(0)) << "an index past the end gives the first";
    }
    EXPECT_EQ(theConfig.theGradients, nullptr);
    EXPECT_EQ(theConfig.theCurrentGradient, nullptr);
    EXPECT_EQ(settings().readInt("Gradients", "Gradient", -1), 0);
}
