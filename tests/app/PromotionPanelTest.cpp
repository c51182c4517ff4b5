// The promotion panel in the main window: made at start unless hidden for good, closed by its
// button or the first picture, its box kept in the settings, its links opened only as addresses.
#include "app/promo/GcPromotionDlg.h"

#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcImage.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "model/picture/Picture.h"
#include "platform/vcl/LinkOpener.h"
#include "platform/vcl/Menus.h"
#include "tests/app/MainWindowFixture.h"

#include <gtest/gtest.h>

using namespace mainwintest;

namespace {

void click(GcButton* b)
{
    pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2));
}

class PromotionPanelTest : public MainWindowTest {
protected:
    // Installs a link hook that records each address in opened and reports success instead of
    // opening anything, and keeps the hook it replaced so the destructor can put it back.
    PromotionPanelTest()
    {
        previous = pmvcl::setOpenLinkHook([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    // Puts back the hook that was installed before this test, so later tests do not write into
    // this test's vector.
    ~PromotionPanelTest() override { pmvcl::setOpenLinkHook(previous); }

    // Sizes and shows the window as active before asking for the panel, as at start; whether a
    // panel is made depends on the settings written before the call.
    std::unique_ptr<TMainForm> startedWindow()
    {
        auto w = makeWindow();
        w->SetBounds(0, 0, 1280, 900);
        pmtest::showActive(*w);
        w->ShowPromotionPanel();
        return w;
    }

    // The panel on its own, in a form as large as its background picture, over this test's files.
    std::unique_ptr<GcPromotionDlg> standalonePanel(TForm& form)
    {
        form.SetBounds(0, 0, 960, 560);
        const std::string install = dir.file("Install.cfg");
        const std::string user = dir.file("PictoMender.ini");
        // Each factory returns a new GIniFile on the test's own install or user file, so the panel
        // reads and writes only the scratch folder; the third member is left empty.
        GcPromotionDlg::Files files{[install]() -> GIniFile* { return new GIniFile(install.c_str()); },
                                    [user]() -> GIniFile* { return new GIniFile(user.c_str()); }, {}};
        auto panel = std::make_unique<GcPromotionDlg>(nullptr, files);
        // The parent and the bounds are set before doLayout, so the layout is done on the 960x560
        // size and not on a default one.
        panel->setParentWindow(&form);
        panel->setBounds(0, 0, 960, 560);
        panel->doLayout();
        pmtest::showActive(form);
        return panel;
    }

    // Addresses handed to the hook, in the order the clicks made them; the manual-link test clears
    // it for each run.
    std::vector<std::string> opened;
    pmvcl::OpenLinkHook previous;
};

TEST_F(PromotionPanelTest, TheCloseButtonKeepsWhetherTheBoxWasLatched)
{
    // Each run starts from empty settings, so the stored value can only come from the close
    // button.
    for (bool latched : {true, false}) {
        writeSettings("");
        TForm form;
        auto owned = standalonePanel(form);
        GcPromotionDlg* panel = owned.get();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->UpgradeButton()->isVisible()) << "no upgrade offer handed to the panel";
        // One click latches the box; the unlatched run leaves it up, so the close must still store
        // "0" and not leave the key out.
        if (latched)
            click(panel->CheckBox());
        EXPECT_EQ(panel->CheckBox()->isDown(), latched);
        click(panel->CloseButton());
        EXPECT_FALSE(panel->isVisible());
        // The empty default makes a missing key fail against both "1" and "0".
        EXPECT_EQ(settings().readString("Statistics", "HidePromoDlg", "").c_str(), std::string(latched ? "1" : "0"));
    }
    // Shown by the main window at start, unless hidden for good.
    writeSettings("");
    // The window is a temporary that lives only to the end of the statement; only whether a panel
    // was made is compared.
    EXPECT_NE(startedWindow()->getPromotionPanel(), nullptr);
    writeSettings("[Statistics]\nHidePromoDlg=1\n");
    EXPECT_EQ(startedWindow()->getPromotionPanel(), nullptr);
}

TEST_F(PromotionPanelTest, TheFirstPictureClosesItAndTheLastOneBringsItBack)
{
    writeSettings("");
    auto w = startedWindow();
    GcPromotionDlg* panel = w->getPromotionPanel();
    ASSERT_NE(panel, nullptr);
    // The first picture added hides the panel and stores HidePromoDlg as "0", so a close by a
    // picture is not a hide for good.
    auto* picture = new PM::Picture(GSize(30, 20));
    TPicFrame* frame = w->AddPictureWindow(picture);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(settings().readString("Statistics", "HidePromoDlg", "").c_str(), std::string("0"));
    // Unmodified, the picture closes with no save question; with the last frame gone the same
    // panel is visible again.
    picture->setModified(false);
    ASSERT_TRUE(w->QueryClosePictureFrame(frame));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PromotionPanelTest, AnOpenPictureAtStartMakesNone)
{
    writeSettings("");
    auto w = makeWindow();
    // The picture is added before ShowPromotionPanel is called, so that call makes no panel; the
    // window is never shown here.
    ASSERT_NE(w->AddPictureWindow(new PM::Picture(GSize(30, 20))), nullptr);
    w->ShowPromotionPanel();
    EXPECT_EQ(w->getPromotionPanel(), nullptr);
}

TEST_F(PromotionPanelTest, ProductsShowTheirPictureAndOpenOnlyAddresses)
{
    writeSettings("");
    // The second product link is a program path, not an address; the hook must see only the two
    // addresses.
    writeInstall("[EmbeddedPromotionDlg]\nProduct1Link=https://example.org/one\nProduct2Link=/usr/bin/xterm\n"
                 "ManualLink=https://example.org/manual.pdf\n");
    TForm form;
    auto owned = standalonePanel(form);
    GcPromotionDlg* panel = owned.get();
    GSkin* icons = guiContext().skinSrv->promoIcons();
    // Before any hover the panel shows the generic product picture; a move over the second button
    // (index 1) switches it, and a move elsewhere on the panel keeps it.
    EXPECT_EQ(panel->Picture()->getImage(), icons->getSnippet("ProductPicture"));
    pmtest::mouseMove(*panel->ProductButton(1)->getHost(), TPoint(5, 5));
    EXPECT_EQ(panel->Picture()->getImage(), icons->getSnippet("Product2"));
    pmtest::mouseMove(*panel->getHost(), TPoint(2, 2));
    EXPECT_EQ(panel->Picture()->getImage(), icons->getSnippet("Product2")) << "leaving keeps the picture";

    // Clicked in this order, the first product and the manual give the two expected addresses; the
    // second product's path never reaches the hook.
    click(panel->ProductButton(0));
    click(panel->ProductButton(1));
    click(panel->ManualButton());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/one", "https://example.org/manual.pdf"}))
        << "a program path is never handed to the desktop";
    // Centred on the panel: the background's corner is the origin of every element.
    const GPoint o = panel->Origin();
    // The close button sits 924 right of and 5 below the origin; with the panel as large as its
    // background the origin is its corner.
    EXPECT_EQ(panel->CloseButton()->getLeft(), o.x + 924);
    EXPECT_EQ(panel->CloseButton()->getTop(), o.y + 5);
}

// Help > Manual download opens the panel's manual link while the panel is there (also closed);
// without a panel the item is off.
TEST_F(PromotionPanelTest, ManualDownloadOpensThePanelsManualLink)
{
    // The install file is the same for both runs; only the settings decide whether a panel exists.
    writeInstall("[EmbeddedPromotionDlg]\nManualLink=https://example.org/manual.pdf\n");
    for (bool hidden : {false, true}) {
        writeSettings(hidden ? "[Statistics]\nHidePromoDlg=1\n" : "");
        // Cleared so each run checks only the links its own clicks opened.
        opened.clear();
        auto w = startedWindow();
        ASSERT_EQ(w->getPromotionPanel() != nullptr, !hidden);
        // The item's Enabled state is read only after UpdateAllMenus, which sets it from whether
        // the window holds a panel.
        w->UpdateAllMenus();
        EXPECT_EQ(w->menuItem(Mi::ManualDownloadMI)->Enabled, !hidden) << hidden;
        // With the item off in the hidden run, this click opens nothing; in the shown run it opens
        // the manual once.
        w->menuItem(Mi::ManualDownloadMI)->Click();
        if (!hidden) {
            // After the panel is closed the item still opens the link, which gives two equal
            // entries in the shown run.
            click(w->getPromotionPanel()->CloseButton());
            w->menuItem(Mi::ManualDownloadMI)->Click();
        }
        EXPECT_EQ(opened, hidden ? std::vector<std::string>{}
                                 : std::vector<std::string>(2, "https://example.org/manual.pdf"));
    }
}

} // namespace
