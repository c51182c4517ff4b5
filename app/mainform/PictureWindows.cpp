// The road from a file or a new canvas to a picture window, and the closing of windows and of the
// main window.
#include "app/mainform/MainForm.h"

#include "app/promo/GcPromotionDlg.h"
#include "app/browser/ThumbBrowser.h"

#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Layer.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/Picture.h"
#include "model/undo/UndoOptions.h"
#include "ui/Config.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

GRect frameBounds(const TPicFrame* frame)
{
    return GRect(frame->GetLeft(), frame->GetTop(), frame->GetLeft() + frame->Width(), frame->GetTop() + frame->Height());
}

} // namespace

TPicFrame* TMainForm::FindPictureFrame(const GString& path) const
{
    if (!framePanel)
        return nullptr;
    // Paths name files as the file system does: letter case counts.
    for (TPicFrame* frame : framePanel->frames()) {
        const PM::Picture* picture = frame->GetPicture();
        if (picture && std::strcmp(picture->fileName().c_str(), path.c_str()) == 0)
            return frame;
    }
    return nullptr;
}

TPicFrame* TMainForm::OpenImageFile(const GString& path)
{
    if (TPicFrame* open = FindPictureFrame(path)) {
        framePanel->setActiveFrame(open);
        open->BringToTop();
        return open;
    }
    PM::Picture* picture = LoadPictureFile(path);
    if (!picture)
        return nullptr;
    TPicFrame* frame = AddPictureWindow(picture);
    if (!frame) {
        delete picture;
        return nullptr;
    }
    CountUsage("OpenedImages");
    RememberRecentFile(path, false);
    return frame;
}

void TMainForm::ApplyUndoOptions(PM::Picture& picture) const
{
    UndoOptions undo;
    undo.enabled = theConfig.allowUndo != 0;
    undo.redo = theConfig.allowRedo != 0;
    undo.limitSteps = theConfig.limitSteps != 0;
    undo.limitSize = theConfig.limitSize != 0;
    undo.maxSteps = theConfig.maxSteps;
    undo.maxMiB = theConfig.maxMB;
    (void)picture.setUndoOptions(undo);
}

TPicFrame* TMainForm::AddPictureWindow(PM::Picture* picture)
{
    if (!picture || !framePanel || !picture->startDefaultSession())
        return nullptr;
    ApplyUndoOptions(*picture);

    // Maximised windows stay maximised together: a new one joins them.
    const TPicFrame* active = framePanel->activeFrame();
    const bool maximised = active && active->IsMaximized();
    const GPoint place = framePanel->nextCascadePosition();
    // The first picture takes the place of the promotion panel, as its close button would.
    if (promotionPanel && promotionPanel->isVisible())
        promotionPanel->Close();
    auto* frame = new TPicFrame(this, picture, framePanel);
    frame->SetPosition(place);
    framePanel->addFrame(frame);
    if (pictureBrowser)
        pictureBrowser->AddPicture(picture);
    (void)frame->RegisterDropTarget();
    char event[40];
    std::snprintf(event, sizeof event, "OpenImageWinCount%03d", framePanel->frameCount());
    CountUsage(event);
    picture->setActionListener(
        new GFunctor2_void<TMainForm, PM::Picture*, PictureAction*>(this, &TMainForm::OnPictureAction));
    picture->setCurrentLayerListener(new GFunctor1_void<TMainForm, PM::Picture*>(this, &TMainForm::OnCurrentLayerChanged));
    frame->AddCallback(new GFunctor1_void<TMainForm, TPicFrame*>(this, &TMainForm::SyncZoomControlsTo));
    picture->setCurrentLayerListener(new GFunctor1_void<TMainForm, PM::Picture*>(this, &TMainForm::OnCurrentObjectChanged));
    if (theConfig.autoSize)
        FitFrameToPanel(frame, false);
    else
        AdaptFrameSize(frame);
    if (maximised)
        frame->SetWindowState(swsMaximized);
    frame->Show();
    // Until the main window shows, its frame panel has not its final size: the fit is done again
    // when it has.
    if (!IsVisible())
        fitAfterShow.push_back({frame, frame->GetZoom(), frameBounds(frame)});
    OnPictureFrameActivate(frame);
    return frame;
}

void TMainForm::RefitWindowsOpenedBeforeShow()
{
    if (fitAfterShow.empty() || !framePanel || !IsVisible())
        return;
    std::vector<FitAfterShow> kept;
    for (FitAfterShow& f : fitAfterShow) {
        // Closed meanwhile, or changed by the user: left as it is from now on.
        if (!framePanel->frames().contains(f.frame) || f.frame->GetZoom() != f.zoom || !(frameBounds(f.frame) == f.bounds))
            continue;
        if (theConfig.autoSize)
            FitFrameToPanel(f.frame, false);
        else
            AdaptFrameSize(f.frame);
        kept.push_back({f.frame, f.frame->GetZoom(), frameBounds(f.frame)});
    }
    fitAfterShow.swap(kept);
}

void TMainForm::FileClose1Execute()
{
    if (TPicFrame* frame = ActivePictureFrame())
        frame->CloseForm();
}

bool TMainForm::CanCloseForm()
{
    if (!framePanel)
        return true;
    const std::vector<TPicFrame*> frames(framePanel->frames().begin(), framePanel->frames().end());
    for (TPicFrame* frame : frames)
        if (!frame->CloseForm())
            return false;
    return true;
}

PM::Picture* TMainForm::MakeNewPicture(const NewPictureRequest& request, const GString& name)
{
    std::unique_ptr<PM::Picture> picture;
    try {
        picture = std::make_unique<PM::Picture>(GSize(request.width, request.height));
    } catch (const std::exception&) {
        // The pixel memory could not be had.
        errorBox(LoadRStrG(50381));
        return nullptr;
    }
    picture->setResolution(request.dpiX, request.dpiY);
    picture->setFileName(name);
    picture->background()->pixMap(false)->fill(0xFF000000u | (request.paperColor & 0xFFFFFFu));
    return picture.release();
}
