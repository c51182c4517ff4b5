// The settings dialog through its window: OK untouched keeps every setting, numbers kept within
// their fields' ranges, the gamma bars, fields and test patches, the undo switches, and the
// answer of the image-copy question; Cancel keeps everything.
#include "dialogs/settings/TPluginPrefs.h"
#include "dialogs/settings/TPrefsDialog.h"
#include "libs/GUI/GcButton.h"
#include "libs/GCL/GFileName.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ShellFolders.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/Config.h"
#include "ui/skin/GcMessageDlg.h"

#include <QListWidget>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Fixture that saves the whole Config and restores it afterwards. It points the user ini at a
// scratch file, so stored message-dialog answers never reach a real one. It also sets distinctive
// values, so any field the dialog rewrites on OK shows up as a change.
class TPrefsDialogTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        saved = theConfig;
        guiContext().userIniPath = GFileName(scratch.file("user.ini").c_str());
        Config& c = theConfig;
        c.allowUndo = 1;
        c.allowRedo = 0;
        c.limitSteps = 1;
        c.limitSize = 1;
        c.maxSteps = 37;
        c.maxMB = 640;
        c.monitorGammaEnabled = 1;
        c.gammaRed = 1.234;
        c.gammaGreen = 2.5;
        c.gammaBlue = 0.8;
        c.slideshowInterval = 42;
        c.slideshowLoop = 0;
        c.slideshowDisplay = 2;
        c.readExif = 0;
        c.autoSize = 1;
        c.showNewsCenter = 0;
        c.jpx = 1;
        c.jpxImportDescription = 0;
        c.recentFilesNumber = 17;
        // Stored answer 4 for question 1 is what makes the save-as-copy box open ticked. Unticking
        // it and pressing OK stores 3.
        GcMessageDlg::SetStoredResult(1, 4);
    }
    void TearDown() override
    {
        theConfig = saved;
        // Cleared so that nothing still points at the scratch file once the fixture's ScratchDir
        // is gone.
        guiContext().userIniPath = GFileName();
    }
    // Clicks near the left edge at half height, where the check square lies.
    static void tick(TWinControl& box) { pmtest::mouseClick(box, TPoint(6, box.Height() / 2)); }
    // Changes page the way a user does, by clicking the centre of the tab. The assert confirms
    // that the click landed on the intended tab.
    static void showPage(TPrefsDialog& d, TPrefsDialog::Page page)
    {
        TPageControl& pages = *d.PageControl1();
        const TRect tab = pages.TabRect(page);
        pmtest::mouseClick(pages, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
        ASSERT_EQ(pages.ActivePageIndex(), int(page));
    }
    // Focuses the field, types over its text and leaves it with Tab.
    static void typeAndLeave(TCustomEdit& field, const char* text) { pmtest::typeAndLeave(field, text); }
    // Fallback for whenModal. It goes through the dialog's own CancelClick, and acts only while
    // the dialog is modal with no result yet.
    static std::function<bool()> closer(TPrefsDialog& dialog)
    {
        return [&dialog] {
            const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
            if (open)
                dialog.CancelClick();
            return open;
        };
    }
    // The test picture's pixel, 0x00RRGGBB.
    static std::uint32_t patch(TPrefsDialog& d, int x, int y)
    {
        const TColor c = d.GammaImage()->Bitmap()->Canvas()->Pixel(x, y);
        return std::uint32_t(c & 0xFF) << 16 | (std::uint32_t(c) & 0xFF00) | (std::uint32_t(c) >> 16 & 0xFF);
    }

    // Temporary folder that holds the user.ini used by SetUp.
    pmtest::ScratchDir scratch;
    Config saved;
};

} // namespace

TEST_F(TPrefsDialogTest, OkUntouchedKeepsEverySetting)
{
    const Config before = theConfig;
    TPrefsDialog dialog(nullptr);
    EXPECT_EQ(dialog.PageControl1()->ActivePageIndex(), TPrefsDialog::OtherPage);
    EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Settings");
    // The bar works in hundredths, so gammaRed 1.234 shows as position 123.
    EXPECT_EQ(dialog.GammaBar(0)->Position(), 123);
    EXPECT_EQ(dialog.IntervalEdit()->Text(), "42");
    EXPECT_TRUE(dialog.SaveAsCopyBox()->Checked());
    EXPECT_TRUE(dialog.StretchBox()->Checked());
    EXPECT_FALSE(dialog.ShrinkBox()->Checked());
    whenModal([&] { click(dialog.OkButton()); }, closer(dialog));
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    const Config& after = theConfig;
    // All integer settings are compared as one vector, so a mismatch prints both complete lists.
    EXPECT_EQ(std::vector<int>({after.allowUndo, after.allowRedo, after.limitSteps, after.limitSize, after.maxSteps,
                                after.maxMB, after.monitorGammaEnabled, after.slideshowInterval, after.slideshowLoop,
                                after.slideshowDisplay, after.readExif, after.autoSize, after.showNewsCenter, after.jpx,
                                after.jpxImportDescription, after.recentFilesNumber}),
              std::vector<int>({before.allowUndo, before.allowRedo, before.limitSteps, before.limitSize,
                                before.maxSteps, before.maxMB, before.monitorGammaEnabled, before.slideshowInterval,
                                before.slideshowLoop, before.slideshowDisplay, before.readExif, before.autoSize,
                                before.showNewsCenter, before.jpx, before.jpxImportDescription,
                                before.recentFilesNumber}));
    EXPECT_DOUBLE_EQ(after.gammaRed, 1.234) << "not rounded to the bar's hundredths";
    EXPECT_DOUBLE_EQ(after.gammaGreen, 2.5);
    EXPECT_DOUBLE_EQ(after.gammaBlue, 0.8);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(1), 4);
}

TEST_F(TPrefsDialogTest, ChangesReachTheSettingsOnlyWithOk)
{
    // A value above the field's range. The field shows 1000, which OK stores, while Cancel leaves
    // 1500.
    theConfig.maxMB = 1500;
    // Cancel runs first and OK second, with the same edits, so the button is the only difference
    // between the rounds.
    for (bool ok : {false, true}) {
        TPrefsDialog dialog(nullptr);
        EXPECT_EQ(dialog.UndoSizeEdit()->Text(), "1000") << "kept within the field's range";
        whenModal([&] {
            showPage(dialog, TPrefsDialog::OtherPage);
            tick(*dialog.JpxBox());
            // Unticking JPX disables its description option at once, before OK.
            EXPECT_FALSE(dialog.JpxDescriptionBox()->Enabled());
            tick(*dialog.SaveAsCopyBox());
            EXPECT_FALSE(dialog.SaveAsCopyBox()->Checked());
            showPage(dialog, TPrefsDialog::MiscPage);
            // From slideshowDisplay 2 (stretch ticked, shrink not), ticking shrink makes OK store
            // 3.
            tick(*dialog.ShrinkBox());
            // The bar stops at 180 for a typed 200, and OK stores 180, not 200.
            typeAndLeave(*dialog.IntervalEdit(), "200");
            EXPECT_EQ(dialog.IntervalBar()->Position(), 180);
            showPage(dialog, TPrefsDialog::UndoRedoPage);
            tick(*dialog.UndoActiveBox());
            click(ok ? dialog.OkButton() : dialog.CancelButton());
        }, closer(dialog));
        ASSERT_EQ(dialog.ShowModal(), ok ? mrOk : mrCancel);
        if (!ok) {
            EXPECT_EQ(theConfig.maxMB, 1500);
            EXPECT_EQ(theConfig.jpx, 1);
            EXPECT_EQ(GcMessageDlg::GetStoredResult(1), 4);
            continue;
        }
        EXPECT_EQ(theConfig.maxMB, 1000);
        EXPECT_EQ(theConfig.jpx, 0);
        EXPECT_EQ(GcMessageDlg::GetStoredResult(1), 3) << "unticked: overwrite";
        EXPECT_EQ(theConfig.slideshowDisplay, 3);
        EXPECT_EQ(theConfig.slideshowInterval, 180);
        EXPECT_EQ(theConfig.allowUndo, 0);
    }
}

TEST_F(TPrefsDialogTest, WithUndoOffItsLimitsAreDisabled)
{
    TPrefsDialog dialog(nullptr);
    whenModal([&] {
        showPage(dialog, TPrefsDialog::UndoRedoPage);
        EXPECT_TRUE(dialog.UndoSizeEdit()->Enabled());
        EXPECT_TRUE(dialog.UndoStepsEdit()->Enabled());
        // Unticking the steps box disables only the steps field.
        tick(*dialog.UndoStepsBox());
        EXPECT_FALSE(dialog.UndoStepsEdit()->Enabled()) << "the steps follow their box";
        // Unticking undo disables each of its dependent controls but leaves the undo box itself
        // enabled. Ticking it again re-enables them.
        tick(*dialog.UndoActiveBox());
        for (TWinControl* c : std::vector<TWinControl*>{dialog.UndoSizeEdit(), dialog.UndoStepsEdit(),
                                                        dialog.RedoActiveBox(), dialog.UndoMBBox(),
                                                        dialog.UndoStepsBox()})
            EXPECT_FALSE(c->Enabled());
        EXPECT_TRUE(dialog.UndoActiveBox()->Enabled());
        tick(*dialog.UndoActiveBox());
        EXPECT_TRUE(dialog.RedoActiveBox()->Enabled());
        EXPECT_TRUE(dialog.UndoSizeEdit()->Enabled());
        click(dialog.CancelButton());
    }, closer(dialog));
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(TPrefsDialogTest, TypedGammaMovesTheBarAndTheTestPatches)
{
    // Gamma 1.0 on every channel, so the typed 2.2 is the only correction in effect.
    theConfig.gammaRed = theConfig.gammaGreen = theConfig.gammaBlue = 1.0;
    TPrefsDialog dialog(nullptr);
    whenModal([&] {
        showPage(dialog, TPrefsDialog::GammaPage);
        // The same value goes into all three channels, so every patch below is corrected alike.
        for (int c = 0; c < 3; ++c)
            typeAndLeave(*dialog.GammaEdit(c), "2.2");
        EXPECT_EQ(dialog.GammaBar(0)->Position(), 220);
        EXPECT_EQ(dialog.GammaBar(2)->Position(), 220);
        // Columns 15 to 44 of the four patches; 255 x (127 / 255) ^ (1 / 2.2) = 185.
        struct Patch {
            int top, bottom;
            std::uint32_t colour;
        };
        // Top and bottom rows of the red, green, blue and grey patches. Each patch carries the
        // corrected 185 (0xB9) only in its own channels.
        const Patch on[] = {{8, 23, 0xB90000}, {41, 56, 0x00B900}, {74, 89, 0x0000B9}, {106, 121, 0xB9B9B9}};
        for (const Patch& p : on)
            for (int y : {p.top, p.bottom})
                for (int x : {15, 44})
                    EXPECT_EQ(patch(dialog, x, y), p.colour) << x << "," << y;
        EXPECT_EQ(patch(dialog, 14, 8), 0u) << "left of the patch: the checkerboard";
        EXPECT_EQ(patch(dialog, 15, 24), 0xFF0000u) << "below it";
        EXPECT_EQ(patch(dialog, 0, 24), 0u) << "the frame";

        // Turning gamma off disables the bars and fields, and the patches go back to the
        // uncorrected 127 (0x7F).
        tick(*dialog.GammaEnabled());
        EXPECT_FALSE(dialog.GammaBar(0)->Enabled());
        EXPECT_FALSE(dialog.GammaEdit(1)->Enabled());
        const std::uint32_t off[] = {0x7F0000, 0x007F00, 0x00007F, 0x7F7F7F};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(patch(dialog, 30, on[i].top), off[i]) << i;
        // The bars' moves stay in the dialog until OK.
        click(dialog.CancelButton());
    }, closer(dialog));
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // After Cancel the typed 2.2 and the unticked switch have not reached the config.
    EXPECT_DOUBLE_EQ(theConfig.gammaRed, 1.0);
    EXPECT_EQ(theConfig.monitorGammaEnabled, 1);
}

TEST_F(TPrefsDialogTest, TheTestPictureIsAFramedCheckerboardInFourBands)
{
    // A 60 x 130 buffer in row-major order. The lambda at reads it by x and y and masks off the
    // top byte.
    std::vector<std::uint32_t> pixels(60 * 130);
    TPrefsDialog::DrawGammaPattern(pixels.data(), 60, 130);
    const auto at = [&](int x, int y) { return pixels[std::size_t(y) * 60 + std::size_t(x)] & 0xFFFFFFu; };
    struct Case {
        int x, y;
        std::uint32_t colour;
    };
    // Band b = ((row - 1) x 4) / 129: rows 1-33 red, 34-65 green, 66-97 blue, 98-128 grey.
    const Case cases[] = {{0, 5, 0},          {59, 5, 0},         {2, 0, 0},          {2, 129, 0},
                          {2, 1, 0xFF0000},   {1, 1, 0},          {2, 33, 0xFF0000},  {1, 34, 0x00FF00},
                          {2, 34, 0},         {1, 66, 0x0000FF},  {1, 98, 0xFFFFFF},  {1, 128, 0xFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << "," << c.y;
}

// The plug-in folders: the stored list shows one folder an item; a folder chosen is appended,
// the selected one removed, and OK stores the list joined by ";" with the two switches.
TEST_F(TPrefsDialogTest, PluginFoldersAreListedAddedRemovedAndStoredAfterOk)
{
    // Two folders joined by ";", one of them with a space in its path.
    theConfig.filterPluginDirs = "/opt/filters;/home/me/more filters";
    theConfig.filterPluginType = 1;
    theConfig.filterPluginSubs = 0;
    // Maps the item's centre from viewport coordinates to the list widget's own, so the click
    // selects that item.
    const auto clickItem = [](TListBox& list, int index) {
        QListWidget* w = list.ListWidget();
        const QRect r = w->visualItemRect(w->item(index));
        const QPoint at = w->viewport()->mapTo(w, r.center());
        pmtest::mouseClick(list, TPoint(at.x(), at.y()));
    };
    std::vector<std::string> chosen = {"/srv/new plugins/"};
    // The hook stands in for the folder chooser. Each call takes the next queued path, and an
    // empty queue returns nullopt, which the dialog treats as a cancelled choice. The previous
    // hook is put back after the loop.
    const pmwin32::FolderChooserHook previous =
        pmwin32::setFolderChooserHook([&chosen](const pmwin32::BROWSEINFOA&) -> std::optional<std::string> {
            if (chosen.empty())
                return std::nullopt;
            std::string folder = chosen.front();
            chosen.erase(chosen.begin());
            return folder;
        });
    for (bool ok : {false, true}) {
        TPluginPrefs dialog(nullptr);
        EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Plug-in filter");
        ASSERT_EQ(dialog.Dirs()->Items().Count(), 2);
        EXPECT_EQ(dialog.Dirs()->Items()[1], "/home/me/more filters");
        EXPECT_TRUE(dialog.TypeBox()->Checked());
        EXPECT_FALSE(dialog.SubBox()->Checked());
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled()) << "nothing selected";
        // Refilled each round, because the first round's Add consumed the path.
        chosen = {"/srv/new plugins/"};
        whenModal([&] {
            clickItem(*dialog.Dirs(), 0);
            EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
            click(dialog.DeleteButton());
            EXPECT_EQ(dialog.Dirs()->Items().Count(), 1);
            EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
            click(dialog.AddButton());
            click(dialog.AddButton());   // cancelled: nothing added
            tick(*dialog.SubBox());
            click(ok ? dialog.OkButton() : dialog.CancelButton());
        }, [&] {
            const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
            if (open)
                dialog.CancelClick();
            return open;
        });
        // Each round opens a fresh dialog from the config. Cancel in the first round leaves both
        // folders for the OK round to edit.
        ASSERT_EQ(dialog.ShowModal(), ok ? mrOk : mrCancel);
        if (!ok) {
            EXPECT_EQ(std::string(theConfig.filterPluginDirs.c_str()), "/opt/filters;/home/me/more filters");
            EXPECT_EQ(theConfig.filterPluginSubs, 0);
        }
    }
    pmwin32::setFolderChooserHook(previous);
    // The OK round's result: the first folder was removed, and the chosen folder was appended with
    // its trailing slash kept.
    EXPECT_EQ(std::string(theConfig.filterPluginDirs.c_str()), "/home/me/more filters;/srv/new plugins/");
    EXPECT_EQ(theConfig.filterPluginType, 1);
    EXPECT_EQ(theConfig.filterPluginSubs, 1);
}

// Modules the scan skipped are named below the folders, each with its reason: they can be read
// but not removed, a folder added goes above them, and OK stores only the folders.
TEST_F(TPrefsDialogTest, SkippedPluginModulesAreListedButNeverStored)
{
    theConfig.filterPluginDirs = "/opt/filters";
    const auto clickItem = [](TListBox& list, int index) {
        QListWidget* w = list.ListWidget();
        const QRect r = w->visualItemRect(w->item(index));
        const QPoint at = w->viewport()->mapTo(w, r.center());
        pmtest::mouseClick(list, TPoint(at.x(), at.y()));
    };
    const pmwin32::FolderChooserHook previous = pmwin32::setFolderChooserHook(
        [](const pmwin32::BROWSEINFOA&) -> std::optional<std::string> { return std::string("/srv/more"); });
    // The second argument lists skipped modules. They appear after the folders, and FolderCount
    // counts only the folders.
    TPluginPrefs dialog(nullptr, {"Skipped /tmp/x.8bf: other users can change it"});
    ASSERT_EQ(dialog.Dirs()->Items().Count(), 2);
    EXPECT_EQ(dialog.FolderCount(), 1);
    EXPECT_EQ(dialog.Dirs()->Items()[1], "Skipped /tmp/x.8bf: other users can change it");
    whenModal([&] {
        clickItem(*dialog.Dirs(), 1);
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled()) << "a skipped module is no folder to remove";
        click(dialog.AddButton());
        // A chosen folder is inserted right after the last folder, so it goes above the
        // skipped-module line.
        EXPECT_EQ(dialog.Dirs()->Items()[1], "/srv/more/");
        EXPECT_EQ(dialog.Dirs()->Items()[2], "Skipped /tmp/x.8bf: other users can change it");
        click(dialog.OkButton());
    }, [&] {
        const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
        if (open)
            dialog.CancelClick();
        return open;
    });
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    pmwin32::setFolderChooserHook(previous);
    // Only the folder rows are joined and stored; the skipped-module line is left out.
    EXPECT_EQ(std::string(theConfig.filterPluginDirs.c_str()), "/opt/filters;/srv/more/");
}
