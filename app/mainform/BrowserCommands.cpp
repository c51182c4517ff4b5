// The main window's lines to the image browser: showing and hiding it, the open pictures it and
// the print layout list, and the services the management windows use.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/session/Sessions.h"
#include "canvas/view/PictureView.h"
#include "manage/browser/ImageBrowser.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "ui/MainWindowServices.h"

#include <cstring>

namespace {

// Control id under which the session records whether the image browser is shown; every browser
// command below sets or reads it.
constexpr int kBrowserControl = 41;

} // namespace

// Skips null frames, frames without a picture and closingFrame, so a window being closed is not
// offered; empty when there is no frame panel.
std::vector<PM::Picture*> TMainForm::AllPictures() const
{
    std::vector<PM::Picture*> pictures;
    if (!framePanel)
        return pictures;
    for (TPicFrame* frame : framePanel->frames())
        if (frame && frame != closingFrame && frame->picture())
            pictures.push_back(frame->picture());
    return pictures;
}

void TMainForm::InstallWindowServices()
{
    MainWindowServices& s = mainWindowServices();
    s.openImageFile = [this](const std::string& path) { return OpenImageFile(GString(path.c_str())) != nullptr; };
    s.bringToTop = [this] { BringToTop(); };
    s.allPictures = [this] { return AllPictures(); };
    // Returns false, leaving pixels untouched, for a non-positive size or a null buffer. Otherwise
    // pixels must hold width*height values: rows are copied width*4 bytes each into a packed
    // buffer, so 160x120 fills 19200 values. The white fill shows wherever the render draws
    // nothing.
    s.renderThumbnail = [](PM::Picture& picture, int width, int height, std::uint32_t* pixels) {
        if (width <= 0 || height <= 0 || !pixels)
            return false;
        PixMapARGB32 target(GSize(width, height));
        target.fill(0xFFFFFFFFu);
        PictureView view;
        RenderRequest r;
        r.picture = &picture;
        r.target = &target;
        r.targetSize = GSize(width, height);
        r.updateRect = GRect(0, 0, width, height);
        view.renderThumbnail(r);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + std::size_t(y) * std::size_t(width), target.row(y), std::size_t(width) * 4);
        return true;
    };
    s.setControlVisible = [this](int control, bool visible) {
        if (defaultSession)
            defaultSession->setControlVisible(PM::ControlID(control), visible);
    };
    s.effectsMenu = [this] { return EffectsMenuRoot(); };
    s.showPreferences = [this](bool slideshowPage) { ShowPreferences(slideshowPage); };
}

// Creates the browser on first use. "BrowserOpened" is counted only when it was hidden, so calling
// this on a shown browser just raises it. Either way the session marks it visible.
void TMainForm::ShowImageBrowser(const GFileName* folder)
{
    if (!theImageBrowser)
        theImageBrowser = new TImageBrowser(this);
    if (folder)
        theImageBrowser->SetFolder(*folder);
    if (!theImageBrowser->IsVisible()) {
        theImageBrowser->Show();
        CountUsage("BrowserOpened");
    }
    theImageBrowser->BringToTop();
    if (defaultSession)
        defaultSession->setControlVisible(PM::ControlID(kBrowserControl), true);
}

void TMainForm::SearchImageItemClick()
{
    if (!theImageBrowser)
        theImageBrowser = new TImageBrowser(this);
    theImageBrowser->Show();
    theImageBrowser->BringToTop();
    if (defaultSession)
        defaultSession->setControlVisible(PM::ControlID(kBrowserControl), true);
    // Counted on every search, unlike the opening count, which needs a hidden browser.
    CountUsage("BrowserSearch");
    // The selector runs modally from here; its pictures open or go into the open album.
    theImageBrowser->SearchButtonClick();
}

// Toggles: a visible browser is hidden and marked hidden in the session; anything else goes
// through ShowImageBrowser.
void TMainForm::BrowserItemClick()
{
    if (theImageBrowser && theImageBrowser->IsVisible()) {
        theImageBrowser->Hide();
        if (defaultSession)
            defaultSession->setControlVisible(PM::ControlID(kBrowserControl), false);
        return;
    }
    ShowImageBrowser(nullptr);
}

void TMainForm::UpdateBrowserVisibility()
{
    if (!theImageBrowser || !services.sessions)
        return;
    // The sessions' record decides. A hidden result is also written back to the default session,
    // so both agree.
    const bool visible = services.sessions->isControlVisible(PM::ControlID(kBrowserControl));
    theImageBrowser->SetVisible(visible);
    if (!visible && defaultSession)
        defaultSession->setControlVisible(PM::ControlID(kBrowserControl), false);
}

void TMainForm::DeleteImageBrowser()
{
    delete theImageBrowser;
    theImageBrowser = nullptr;
    // Resets every window service, the capture ones included, so no callback holding this form
    // stays installed.
    mainWindowServices() = MainWindowServices();
}
