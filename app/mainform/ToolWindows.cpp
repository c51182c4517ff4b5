// The main window's docked tool windows: the object manager and the brush window, their switches
// and what the object manager asks of the main window.
#include "app/mainform/MainForm.h"

#include "app/AboutBox.h"
#include "canvas/brush/BrushDialog.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/Sessions.h"
#include "canvas/tools/ToolModeSrv.h"
#include "canvas/windows/ObjectManager.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcToolBar.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

namespace {

// These ids match the controls hidden in StartDefaultSession, so the default session's record
// follows each toggle.
constexpr int kObjectManagerControl = 35;
constexpr int kBrushWindowControl = 34;

} // namespace

void TMainForm::DockToolWindows()
{
    // Docks what is there and not docked yet: the default session docks the windows made before
    // it, DockMadeToolWindows those made after it.
    auto dock = [this](TWinControl* window, int captionId) -> GcForm* {
        // A missing window leaves its form field null, so a later call asks the service again.
        if (!window)
            return nullptr;
        // The wrapper starts hidden in the tool column; ToggleToolWindow or ShowObjectManager
        // shows it.
        auto* wrapper = new GcForm(nullptr, window);
        wrapper->setCaption(LoadRStrG(captionId));
        wrapper->setVisible(false);
        toolWinPanel->add(wrapper);
        return wrapper;
    };
    if (!objectManagerForm) {
        objectManager = services.objectManager ? services.objectManager() : nullptr;
        objectManagerForm = dock(objectManager, 49855);
        if (objectManager) {
            // The hooks are set only when the service supplied a manager.
            objectManager->OnSetObjectVisible = [this](PM::Layer* layer, bool visible) {
                SetObjectVisible(layer, visible);
            };
            objectManager->OnCountUsage = [this](const char* event) { CountUsage(event); };
        }
    }
    if (!brushForm) {
        brushDialog = services.brushDialog ? services.brushDialog() : nullptr;
        brushForm = dock(brushDialog, 49891);
    }
}

void TMainForm::DockMadeToolWindows()
{
    // Does nothing before StartDefaultSession has finished its layout, or once the window is
    // destroyed.
    if (!mainWindowReady || destroyed)
        return;
    DockToolWindows();
    DockBrowsers();
}

void TMainForm::DeleteToolWindows()
{
    // The manager lets go of its picture before its wrapper is deleted.
    if (objectManager)
        objectManager->SetPicture(nullptr);
    // The windows stay whoever made them.
    for (GcForm* wrapper : {objectManagerForm, brushForm})
        if (wrapper) {
            (void)wrapper->releaseForm();
            delete wrapper;
        }
    objectManagerForm = brushForm = nullptr;
    objectManager = nullptr;
    brushDialog = nullptr;
}

bool TMainForm::ToggleToolWindow(GcForm* wrapper, int control)
{
    if (!wrapper)
        return false;
    // The return value is the new visibility, so callers can tell an open from a close.
    const bool show = !wrapper->isVisible();
    // Auto layout is paused while the visibility and the column width change, then turned on again
    // to lay out once.
    rootPanel->setAutoLayout(false);
    wrapper->setVisible(show);
    if (defaultSession)
        defaultSession->setControlVisible(PM::ControlID(control), show);
    FitToolWindowColumn();
    rootPanel->setAutoLayout(true);
    if (show)
        wrapper->refreshLayout();
    return show;
}

void TMainForm::FitToolWindowColumn()
{
    // The column is at least 100 wide, otherwise the widest visible of the three. With the effect
    // panel at 180 and a hidden manager at 240, it is 180.
    int width = 100;
    for (GcComponent* c : std::initializer_list<GcComponent*>{effectPanel, objectManagerForm, brushForm})
        if (c && c->isVisible())
            width = std::max(width, c->getPreferredSize().width);
    toolWinPanel->setPreferredSize(GSize(width, 0));
}

void TMainForm::ObjectManagerTwMIClick()
{
    // Closing the manager by hand stops it from being shown automatically.
    if (ToggleToolWindow(objectManagerForm, kObjectManagerControl)) {
        CountUsage("ObjectManagerOpened");
        if (objectManager)
            objectManager->Refresh();
    } else {
        autoShowObjectManager = false;
    }
    UpdateAllMenus();
}

void TMainForm::ToggleBrushWindow()
{
    (void)ToggleToolWindow(brushForm, kBrushWindowControl);
    UpdateAllMenus();
}

void TMainForm::ShowObjectManager()
{
    // Only ever opens: a missing or already visible manager is left as it is.
    if (!objectManagerForm || objectManagerForm->isVisible())
        return;
    (void)ToggleToolWindow(objectManagerForm, kObjectManagerControl);
    if (objectManager)
        objectManager->Refresh();
}

void TMainForm::SetObjectVisible(PM::Layer* layer, bool visible)
{
    if (!layer)
        return;
    layer->setVisible(visible ? 1 : 0);
    if (TPicFrame* frame = ActivePictureFrame()) {
        frame->InvalidateAll();
        frame->UpdateView();
    }
}

void TMainForm::OnCurrentObjectChanged(PM::Picture* picture)
{
    TPicFrame* frame = ActivePictureFrame();
    // Reacts only when the changed picture is the one in the active frame.
    if (!frame || !picture || frame->GetPicture() != picture)
        return;
    if (services.toolModes)
        if (ToolMode* mode = services.toolModes->current(false))
            mode->currentObjectChanged(frame);
    // The tool mode reacts first, then the frame is flushed, then the manager's selection follows
    // the picture's current layer.
    frame->FlushToScreen();
    if (objectManager)
        objectManager->SetCurrentObject(picture->currentLayerIndex());
}

void TMainForm::HelpAbout1Execute()
{
    // The box is modal and is destroyed on return.
    TAboutBox box(this);
    (void)box.ShowModal();
}
