// The main window's two thumbnail panes: made with the window, docked by the default session,
// kept in step with the picture windows.
#include "app/mainform/MainForm.h"

#include "app/browser/ThumbBrowser.h"
#include "canvas/frame/PictureFramePanel.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GuiContext.h"

namespace {

constexpr int kEffectBrowserControl = 37;
constexpr int kPictureBrowserControl = 38;

} // namespace

void TMainForm::CreateBrowsers()
{
    CreatePictureBrowser();
    if (!effectBrowser && services.loader)
        effectBrowser = new FXBrowser(this, *services.loader, guiContext().programFolder);
}

void TMainForm::CreatePictureBrowser()
{
    if (!pictureBrowser)
        pictureBrowser = new PicBrowser(this);
    browserHooks().activatePictureWindow = [this](PM::Picture* picture) { ActivatePictureWindow(picture); };
    // A layer or bitmap dropped on a picture's thumbnail lands in that picture.
    browserHooks().dropOnPicture = [this](PM::Picture* picture, GClipboardFormat format, const void* data,
                                          std::size_t size) {
        DropOnPicture(picture, static_cast<std::uint8_t>(format), data, size);
    };
}

void TMainForm::ActivatePictureWindow(PM::Picture* picture)
{
    if (TPicFrame* frame = framePanel && picture ? framePanel->findFrame(picture) : nullptr)
        framePanel->setActiveFrame(frame);
}

void TMainForm::DockBrowsers()
{
    for (auto [pane, dock] : {std::pair<TThumbBrowser*, BrowserDock**>{pictureBrowser, &pictureBrowserForm},
                              std::pair<TThumbBrowser*, BrowserDock**>{effectBrowser, &effectBrowserForm}}) {
        if (!pane || *dock)
            continue;
        *dock = new BrowserDock(pane);
        // Docked hidden: the Window menu's switches show them, as the other tool windows; the
        // pane's window joins the dock when it first shows.
        (*dock)->hide();
        // Above the status bar, also when docked after the default session put it there.
        const GcComponentVector& stacked = southPanel->getChildren();
        const std::ptrdiff_t bar = stacked.indexOf(statusBar);
        (void)southPanel->insert(bar < 0 ? stacked.size() : std::size_t(bar), *dock);
    }
}

bool TMainForm::ToggleBrowserPane(BrowserDock* dock, int control)
{
    if (!dock)
        return false;
    SwitchComponent(dock, control);
    return dock->isVisible();
}

void TMainForm::PicBrowserTwMIClick()
{
    if (ToggleBrowserPane(pictureBrowserForm, kPictureBrowserControl))
        CountUsage("PicBrowserOpened");
    UpdateAllMenus();
}

void TMainForm::EffectBrowserTwMIClick()
{
    if (ToggleBrowserPane(effectBrowserForm, kEffectBrowserControl))
        CountUsage("EffectBrowserOpened");
    UpdateAllMenus();
}

void TMainForm::DeleteBrowsers()
{
    browserHooks().activatePictureWindow = nullptr;
    browserHooks().dropOnPicture = nullptr;
    // A dock lets its pane's window go before either is deleted.
    for (BrowserDock* dock : {effectBrowserForm, pictureBrowserForm})
        if (dock) {
            dock->pane()->Hide();
            (void)dock->removeControl(dock->pane());
        }
    delete effectBrowserForm;
    delete pictureBrowserForm;
    effectBrowserForm = pictureBrowserForm = nullptr;
    delete effectBrowser;
    delete pictureBrowser;
    effectBrowser = nullptr;
    pictureBrowser = nullptr;
}
