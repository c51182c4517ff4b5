// The main window following its picture windows: activation, the picture's actions, the close
// question, fitting windows to the panel, the Window menu's picture list and the zoom requests.
#include "app/mainform/MainForm.h"

#include "app/browser/ThumbBrowser.h"

#include "app/mainform/MainTexts.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "app/promo/GcPromotionDlg.h"
#include "canvas/windows/ObjectManager.h"
#include "canvas/tools/ToolModeSrv.h"
#include "dialogs/picture/TMergeImagesDialog.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Picture.h"
#include "model/undo/Action.h"
#include "model/undo/ModalSession.h"
#include "platform/vcl/Menus.h"

#include <algorithm>

namespace {

// Ends the picture's open modes, each as it ends when nobody chose: a task-assistant page stays;
// effect, paint, text, lasso and crop sessions end.
void endSessionsImplicitly(PM::Picture* picture)
{
    // While a session of kind 5 is on top, nothing ends. Otherwise sessions end from the top down
    // until none is left or one of kind 4 is reached.
    PM::ModalSession* session = picture->currentModalSession();
    if (session && session->kind() == 5)
        return;
    // The break matters: if an end fails, the same session would come back on the next pass and
    // the loop would never stop.
    while ((session = picture->currentModalSession()) && session->kind() != 4)
        if (!picture->endModalSession(session->implicitEndMode()))
            break;
}

} // namespace

// A frame that is being closed counts as no active frame, so commands do not reach it.
TPicFrame* TMainForm::ActivePictureFrame() const
{
    TPicFrame* frame = framePanel ? framePanel->activeFrame() : nullptr;
    return frame == closingFrame ? nullptr : frame;
}

PictureWindow* TMainForm::ActivePictureWindow() const
{
    return ActivePictureFrame();
}

PM::Picture* TMainForm::ActivePicture() const
{
    TPicFrame* frame = ActivePictureFrame();
    return frame ? frame->GetPicture() : nullptr;
}

// While a frame closes, it is left out of the count.
int TMainForm::PictureWindowCount() const
{
    const int count = framePanel ? framePanel->frameCount() : 0;
    return closingFrame ? count - 1 : count;
}

bool TMainForm::IsDVDLayoutPictureActive() const
{
    const PM::Picture* picture = ActivePicture();
    return picture && (picture->kind() == 1 || picture->kind() == 2);
}

void TMainForm::SyncZoomControlsTo(TPicFrame* frame)
{
    if (frame)
        SyncZoomControls(frame->GetZoom(), frame->ZoomText());
}

// The menu is cleared even without a panel, so no item can keep pointing at a window that is gone.
void TMainForm::RebuildPictureWindowsMenu()
{
    TMenuItem* list = items[Mi::PicWinsMI];
    list->Clear();
    if (!framePanel)
        return;
    TPicFrame* active = ActivePictureFrame();
    // In the panel's order, the active window last.
    std::vector<TPicFrame*> frames(framePanel->frames().begin(), framePanel->frames().end());
    // The stable partition keeps the panel's order for the rest. For example, A, B, C with B
    // active becomes A, C, B.
    std::stable_partition(frames.begin(), frames.end(), [active](TPicFrame* f) { return f != active; });
    for (TPicFrame* frame : frames) {
        auto* item = new TMenuItem;
        item->Caption = frame->GetPicture() ? frame->GetPicture()->title().c_str() : "";
        // The item keeps its frame as a raw pointer in Tag. This is why the click handler checks
        // it again.
        item->Tag = reinterpret_cast<std::intptr_t>(frame);
        item->Checked = frame == active;
        item->OnClick = [this](TMenuItem* sender) { PictureWindowItemClick(sender); };
        list->Add(item);
    }
}

void TMainForm::PictureWindowItemClick(TMenuItem* item)
{
    auto* frame = reinterpret_cast<TPicFrame*>(item->Tag);
    if (!framePanel || !frame)
        return;
    const auto& frames = framePanel->frames();
    // The frame may have closed since the menu was built, so its pointer is used only while the
    // panel still lists it.
    if (std::find(frames.begin(), frames.end(), frame) == frames.end())
        return;
    framePanel->setActiveFrame(frame);
    CountUsage("WinBringToFront");
}

void TMainForm::RequestZoom(double zoom)
{
    // Stored even when there is no active frame to zoom.
    lastRequestedZoom = zoom;
    if (TPicFrame* frame = ActivePictureFrame())
        frame->SetZoom(zoom, false);
}

void TMainForm::Zoom100ButtonClick()
{
    RequestZoom(1.0);
}

void TMainForm::ViewAllItemClick()
{
    if (TPicFrame* frame = ActivePictureFrame())
        FitFrameToPanel(frame, true);
}

GSize TMainForm::GetFramePanelSize() const
{
    return framePanel ? framePanel->getSize() : GSize(0, 0);
}

// Zero-size pictures return early, which keeps the division below from dividing by zero.
void TMainForm::FitFrameToPanel(TPicFrame* frame, bool alwaysScale)
{
    PM::Picture* picture = frame->GetPicture();
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return;
    const int pw = picture->width(), ph = picture->height();
    const int nw = frame->GetNcWidth(true), nh = frame->GetNcHeight(true);
    GSize panel = GetFramePanelSize();
    // A cascaded window fits into the room from its place on, so that it shows the whole picture.
    if (!frame->IsMaximized()) {
        panel.width -= std::max(0, frame->GetLeft());
        panel.height -= std::max(0, frame->GetTop());
    }
    // Example: the panel is 1000×800 and the frame sits at 100,50, leaving 900×750. A 600×400
    // picture with a 20×40 frame border gives 620 < 900 and 440 < 750, so it is shown at 100% and
    // the window is sized to fit.
    if (!alwaysScale && pw + nw < panel.width && ph + nh < panel.height) {
        frame->SetZoom(1.0, true);
        AdaptFrameSize(frame);
        return;
    }
    // With the same room, a 2000×1000 picture gets min(880/2000, 710/1000) = 0.44, the largest
    // zoom at which all of it shows.
    const double zoom = std::min(double(panel.width - nw) / pw, double(panel.height - nh) / ph);
    frame->SetZoom(zoom, true);
}

// Maximized frames keep their size. Otherwise the window takes the zoomed picture plus its border,
// cut back so its right and bottom edges stay inside the panel. For example, left 700 with width
// 500 in a 1000-wide panel becomes 300.
void TMainForm::AdaptFrameSize(TPicFrame* frame)
{
    PM::Picture* picture = frame->GetPicture();
    if (!picture || frame->IsMaximized())
        return;
    const GSize panel = GetFramePanelSize();
    int width = frame->GetNcWidth(true) + int(frame->GetZoom() * picture->width());
    int height = frame->GetNcHeight(true) + int(frame->GetZoom() * picture->height());
    if (frame->GetLeft() + width > panel.width)
        width = panel.width - frame->GetLeft();
    if (frame->GetTop() + height > panel.height)
        height = panel.height - frame->GetTop();
    frame->SetFormSize(GSize(width, height));
}

void TMainForm::OnFrameActivated(TPicFrame* frame)
{
    OnPictureFrameActivate(frame);
}

// Activation passes along in this order: the panel, the browser's selection, the control states,
// the current tool mode and the object manager.
void TMainForm::OnPictureFrameActivate(TPicFrame* frame)
{
    if (!framePanel || !frame)
        return;
    framePanel->setActiveFrame(frame);
    if (pictureBrowser)
        pictureBrowser->SelectPicture(frame->GetPicture());
    UpdateControlStates(frame, false);
    if (services.toolModes)
        if (ToolMode* mode = services.toolModes->current(false))
            mode->activate(frame);
    if (objectManager)
        objectManager->SetPicture(frame->GetPicture());
}

void TMainForm::OnPictureFrameDeactivate(TPicFrame* frame)
{
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    endSessionsImplicitly(picture);
}

void TMainForm::OnPictureAction(PM::Picture* picture, PictureAction* action)
{
    if (pictureBrowser && picture)
        pictureBrowser->UpdatePictureCaption(picture);
    // The browser caption above is updated for any picture. The rest runs only for the active
    // frame's own picture.
    TPicFrame* frame = ActivePictureFrame();
    if (!frame || !picture || !action || frame->GetPicture() != picture)
        return;
    bool sizeChanged = false;
    const LayersChanges changes = action->layersChanges();
    // A single changed layer is updated alone. No change, or several, gives -1, which falls back
    // to a full refresh.
    const int layerIndex = changes.size() == 1 ? changes.begin()->first : -1;
    for (const auto& [target, rect] : action->operationTargetRects()) {
        if (objectManager && target == TargetPicture)
            objectManager->Refresh();
        else if (objectManager && target == TargetLayer) {
            if (layerIndex >= 0 && layerIndex < picture->layerCount())
                objectManager->UpdateObject(layerIndex, false);
            else
                objectManager->Refresh();
        }
        if (target == TargetPicture || target == TargetLayer) {
            if (action->changesPictureSize()) {
                FitFrameToPanel(frame, false);
                sizeChanged = true;
            } else {
                picture->invalidate(rect);
            }
        } else {
            // Targets other than the picture or a layer are in picture coordinates and are
            // invalidated on the frame in view coordinates.
            frame->InvalidateRect(frame->PictureToViewRect(GRect(rect.left, rect.top, rect.right, rect.bottom), false));
        }
    }
    // After a refit, the gathered dirty regions are dropped instead of drawn. Otherwise the view
    // is updated from them.
    if (sizeChanged) {
        picture->clearDirtyRect();
        frame->ClearInvalidRect();
    } else {
        frame->UpdateView();
    }
    UpdateAllMenus();
    UpdateUndoButtons();
    if (autoShowObjectManager && picture->layerCount() > 1 && objectManagerForm && !objectManagerForm->isVisible())
        ObjectManagerTwMIClick();
}

// Returns false to keep the window open: while a plug-in works on its picture, on a cancel, or
// when the save did not succeed.
bool TMainForm::QueryClosePictureFrame(TPicFrame* frame)
{
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    // A filter plug-in works on the picture's pixels until its call returns.
    if (picture && picture == pluginPicture)
        return false;
    // A mode still open on the picture ends first, so that the save question covers its work: a
    // text edit is finished as Ctrl+Enter finishes it, the others end as when the window is left.
    if (picture)
        endSessionsImplicitly(picture);
    if (picture && picture->isModified()) {
        const GString text = withArgument(LoadRStrG(49225), picture->title());
        // Whether the question offers a cancel button depends on closeCancellable.
        const int answer = messageBox(text, closeCancellable ? 4 : 3, 2, false);
        if (answer == mbrCancel)
            return false;
        if (answer == mbrYes) {
            // A result of 2 also shows the save error. Any nonzero result keeps the window open.
            const int result = SavePicture(*picture, true);
            if (result == 2)
                ShowSaveError();
            if (result != 0)
                return false;
        }
    }
    if (objectManager)
        objectManager->SetPicture(nullptr);
    UpdateControlStates(frame, true);
    // When this is the only counted window, the promotion panel comes back.
    if (PictureWindowCount() == 1)
        ReshowPromotionPanel();
    if (pictureBrowser && picture)
        pictureBrowser->RemovePicture(picture);
    // Called even when the frame has no picture.
    TMergeImagesDialog::PictureClosing(picture);
    return true;
}

void TMainForm::PictureRenamed(PM::Picture& picture)
{
    if (TPicFrame* frame = framePanel ? framePanel->findFrame(&picture) : nullptr)
        frame->UpdateCaption();
    if (pictureBrowser)
        pictureBrowser->UpdatePictureCaption(&picture);
}

// Commands not listed here are ignored.
void TMainForm::OnFrameCommand(FrameCommand command)
{
    switch (command) {
    case FrameCommand::ViewAll:
        ViewAllItemClick();
        break;
    case FrameCommand::ActualPixels:
        Zoom100ButtonClick();
        break;
    case FrameCommand::ZoomIn:
        ZoomInItemClick();
        break;
    case FrameCommand::ZoomOut:
        ZoomOutItemClick();
        break;
    case FrameCommand::SelectMoverTool:
        SelectMoverTool();
        break;
    case FrameCommand::Cut:
        CutItemClick();
        break;
    case FrameCommand::Copy:
        EditCopy1Execute();
        break;
    case FrameCommand::PasteAsObject:
        EditPaste1Execute();
        break;
    case FrameCommand::PasteInNewImage:
        PastePicItemClick();
        break;
    case FrameCommand::PasteAsObjectInNewPicture:
        PastePicObjItemClick();
        break;
    case FrameCommand::DeleteObject:
        DelObjItemClick();
        break;
    case FrameCommand::MergeObject:
        MergeObjItemClick();
        break;
    case FrameCommand::MergeAllObjects:
        MergeAllObjItemClick();
        break;
    default:
        break;
    }
}
