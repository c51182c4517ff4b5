// The main window's commands that ask in a dialog before they change the active picture, and
// its help.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "dialogs/picture/TInfoDialogs.h"
#include "dialogs/picture/TPageSizeDialog.h"
#include "dialogs/picture/TShadowDialog.h"
#include "dialogs/picture/TSizeDialog.h"
#include "dialogs/picture/TVignetteDialog.h"
#include "dialogs/picture/TWarpForm.h"
#include "dialogs/settings/TPrefsDialog.h"
#include "manage/browser/ImageBrowser.h"
#include "platform/vcl/ComCtrls.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "libs/GCL/GColor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Picture.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

// String-table ids that LoadRStrG turns into the dialogs' questions, the mask caption and the
// out-of-memory message.
constexpr int kMsgMask = 49722;
constexpr int kMsgGrowSelection = 49263;
constexpr int kMsgReduceSelection = 49264;
constexpr int kMsgAroundMask = 50102;
constexpr int kMsgAroundObject = 50103;
constexpr int kMsgNoMemory = 50381;

// The help page the news panel opens.
constexpr const char* kNewsHelpTopic = "8949.htm";

// Asks for one number in the vignette dialog: the group's question, start value 10 and, when
// given, another caption and maximum. False when the user cancelled.
bool askNumber(TMainForm* owner, int questionId, int& value, int captionId = 0, int maximum = 0)
{
    TVignetteDialog dialog(owner);
    if (captionId)
        dialog.SetCaption(LoadRStrG(captionId));
    dialog.GroupBox()->SetText(LoadRStrG(questionId).c_str());
    if (maximum)
        dialog.SetMaximum(maximum);
    dialog.SetValue(10);
    // Any result other than OK leaves value as the caller set it and returns false, so the caller
    // stops before changing anything.
    if (dialog.ShowModal() != mrOk)
        return false;
    value = dialog.GetValue();
    return true;
}

} // namespace

// Shows the help with an empty topic and ignores the result, so the usage is counted even when the
// help viewer does not open.
void TMainForm::Hilfethemen1Click()
{
    (void)htmlHelp.showTopic(GString());
    CountUsage("HelpOpened");
}

// Both listener calls forward to the main form the listener holds.
void TMainForm::MainNewsListener::openHelp()
{
    (void)form_.htmlHelp.showTopic(kNewsHelpTopic);
}

void TMainForm::MainNewsListener::runAutoUpdate()
{
    form_.OnAutoUpdateClick();
}

// Checks for a current object before asking, so no dialog opens when there is nothing to put a
// vignette around.
void TMainForm::ObjVignetteItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->currentObject())
        return;
    int width = 0;
    if (!askNumber(this, kMsgAroundObject, width))
        return;
    // The dialog may have let the picture window go meanwhile.
    picture = ActivePicture();
    if (!picture || !picture->currentObject())
        return;
    (void)picture->vignetteObject(picture->currentLayerIndex(), width);
    CountUsage("ObjVignette");
}

void TMainForm::ObjShadowItemClick()
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !picture->currentObject())
        return;
    // The shadow dialog works on the frame it is given as Target; the result of ShowModal is not
    // checked, so the usage is counted even on cancel.
    TShadowDialog dialog(this);
    dialog.Target = frame;
    dialog.ShowModal();
    CountUsage("ObjShadow");
}

void TMainForm::MaskVignetteItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->hasSelection())
        return;
    int width = 0;
    if (!askNumber(this, kMsgAroundMask, width))
        return;
    picture = ActivePicture();
    if (!picture)
        return;
    (void)picture->vignetteSelection(width);
    CountUsage("SelVignette");
}

// One path for both directions: the mask caption, a maximum of 99, and a signed amount, so
// entering 5 gives growSelection(5) to grow and growSelection(-5) to shrink. The usage is counted
// only when growSelection returns true.
void TMainForm::GrowOrShrinkSelection(bool grow)
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->hasSelection())
        return;
    int amount = 0;
    if (!askNumber(this, grow ? kMsgGrowSelection : kMsgReduceSelection, amount, kMsgMask, 99))
        return;
    picture = ActivePicture();
    if (picture && picture->growSelection(grow ? amount : -amount))
        CountUsage(grow ? "SelGrow" : "SelShrink");
}

void TMainForm::MaskMaxItemClick()
{
    GrowOrShrinkSelection(true);
}

void TMainForm::MaskMinItemClick()
{
    GrowOrShrinkSelection(false);
}

void TMainForm::PicResizeItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture)
        return;
    TSizeDialog dialog(this);
    dialog.SetSize(picture->width(), picture->height());
    // The dialog gets the resolution cut to whole numbers.
    dialog.DpiX = int(picture->resolutionX());
    dialog.DpiY = int(picture->resolutionY());
    if (dialog.ShowModal() != mrOk)
        return;
    // The frame and the picture are looked up again because the modal dialog may have changed
    // which window is active.
    TPicFrame* frame = ActivePictureFrame();
    picture = ActivePicture();
    if (!picture || !frame)
        return;
    if (!picture->scale(GSize(dialog.GetWidth(), dialog.GetHeight()), std::uint8_t(dialog.GetInterpolation()))) {
        // The new maps could not be had; the picture stays whole as it was.
        (void)errorBox(LoadRStrG(kMsgNoMemory));
        return;
    }
    // Runs only after a successful scale, so a failed scale leaves the resolution as it was. Each
    // axis is at least 10: an entered 0 or 5 becomes 10.
    picture->setResolution(std::max(dialog.DpiX, 10), std::max(dialog.DpiY, 10));
    // The caption and the scroll bars are refreshed after the size change.
    frame->UpdateCaption();
    frame->UpdateScrollBars();
    CountUsage("PicScale");
}

void TMainForm::PageSizeItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture)
        return;
    TPageSizeDialog dialog(this);
    dialog.SetSize(picture->width(), picture->height());
    if (dialog.ShowModal() != mrOk)
        return;
    TPicFrame* frame = ActivePictureFrame();
    picture = ActivePicture();
    if (!picture || !frame)
        return;
    const std::uint32_t paper = dialog.PaperColorRGB;
    // PaperColorRGB packs red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to 7; the
    // fill is opaque. For example 0x336699 gives the components 0x33, 0x66 and 0x99 with alpha
    // 255.
    const GColor fill(std::uint8_t(paper >> 16), std::uint8_t(paper >> 8), std::uint8_t(paper), 255);
    // The anchor is the position box's selected index, narrowed to a byte for resizeCanvas.
    const int anchor = dialog.PositionBox()->ItemIndex();
    if (!picture->resizeCanvas(GSize(dialog.GetWidth(), dialog.GetHeight()), std::uint8_t(anchor), fill)) {
        (void)errorBox(LoadRStrG(kMsgNoMemory));
        return;
    }
    frame->UpdateCaption();
    frame->UpdateScrollBars();
    CountUsage("PicPageSize");
}

void TMainForm::PrefsItemClick()
{
    ShowPreferences(false);
}

void TMainForm::ShowPreferences(bool startOnSlideshowPage)
{
    // Counted before the dialog opens, so a cancelled dialog counts too.
    CountUsage("PrefsDlgOpened");
    TPrefsDialog dialog(this);
    if (startOnSlideshowPage)
        dialog.PageControl1()->SetActivePageIndex(TPrefsDialog::MiscPage);
    if (dialog.ShowModal() != mrOk)
        return;
    // After OK, the recent-files count is kept within 0 to 30. For example, 45 becomes 30.
    theConfig.recentFilesNumber = std::clamp(theConfig.recentFilesNumber, 0, 30);
    // The new settings take effect at once: each open picture gets the undo options again, the
    // gamma tables are rebuilt and every picture window repaints.
    for (PM::Picture* picture : AllPictures())
        ApplyUndoOptions(*picture);
    buildGammaTables();
    if (framePanel)
        for (TPicFrame* frame : framePanel->frames())
            frame->Invalidate();
    UpdateColorButton();
    // The image browser is refreshed only while it is visible.
    if (theImageBrowser && theImageBrowser->IsVisible())
        theImageBrowser->UpdateItemClick();
}

void TMainForm::HistogramItemClick()
{
    // Unlike the other commands here, passes ActivePicture() to the dialog without checking it
    // first.
    THistogrammDialog dialog(this, ActivePicture());
    dialog.ShowModal();
    CountUsage("PicHistogram");
}

void TMainForm::PicInfoItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture)
        return;
    TPicInfoDialog dialog(this, picture);
    dialog.ShowModal();
    CountUsage("PicInfo");
}

void TMainForm::WarpButtonClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture)
        return;
    CountUsage("FxIconWarp");
    // The layer index is taken before the form opens, so warp works on the layer that was current
    // when the user started.
    const int index = picture->currentLayerIndex();
    TWarpForm form(this, picture, picture->currentLayer());
    if (form.ShowModal() != mrOk)
        return;
    // FxIconWarp counts each time the form opens, while WarpApplied counts only when warp returns
    // true.
    if (picture->warp(&form, index))
        CountUsage("WarpApplied");
}
