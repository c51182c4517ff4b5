// Menu and control states: the session stack decides, the main window applies its answers to the
// menus, the tool bars and the tool windows.
#include "app/mainform/MainForm.h"
#include "dialogs/tutor/Tutor.h"

#include "app/browser/ThumbBrowser.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolParamsTb.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Picture.h"
#include "manage/browser/ImageBrowser.h"
#include "platform/vcl/Menus.h"
#include "ui/Config.h"
#include "ui/controls/CtColorChooser.h"

#include <algorithm>

bool TMainForm::Enabled(int controlId) const
{
    return services.sessions && services.sessions->isControlEnabled(PM::ControlID(controlId));
}

bool TMainForm::Visible(int controlId) const
{
    return services.sessions && services.sessions->isControlVisible(PM::ControlID(controlId));
}

bool TMainForm::IsCommandBuilt(Mi::Id id) const
{
    const MenuRow* rows = menuRows();
    if (rows[id].command || id == Mi::PicWinsMI)
        return true;
    // A submenu can be used when one of its items can.
    for (int i = id + 1; i < Mi::Count && rows[i].depth > rows[id].depth; ++i)
        if (rows[i].command)
            return true;
    // Items added at run time (the links of "Install.cfg") count by their own click handlers.
    const TMenuItem* item = items[std::size_t(id)];
    for (int i = 0; item && i < item->Count(); ++i)
        if (item->Items(i)->OnClick)
            return true;
    return false;
}

void TMainForm::MenuOpened(Mi::Id menu)
{
    // One rule for every menu: an item whose command is not there is disabled, an item that has
    // one follows its control. The menus with items of their own then set those.
    ApplyMenuStates(menu);
    switch (menu) {
    case Mi::EditMI:
        EditMenuStates();
        break;
    case Mi::EffectsMI:
        EffectsMenuStates();
        break;
    case Mi::ViewMI:
        ViewMenuStates();
        break;
    case Mi::WindowsMI:
        WindowsMenuStates();
        break;
    default:
        break;
    }
}

void TMainForm::ApplyMenuStates(Mi::Id menu)
{
    const MenuRow* rows = menuRows();
    for (int i = menu + 1; i < Mi::Count && rows[i].depth > 0; ++i) {
        TMenuItem* item = items[std::size_t(i)];
        if (item->IsLine())
            continue;
        const Mi::Id id = Mi::Id(i);
        if (!StateDueNow(id))
            continue;
        item->Enabled = IsCommandBuilt(id) && (rows[i].controlId < 0 || Enabled(rows[i].controlId));
    }
    // Items added at run time (the links of "Install.cfg") count by their own click handlers.
    if (menu == Mi::HelpMI) {
        TMenuItem* more = items[Mi::MoreOptionsMI];
        for (int i = 0; i < more->Count(); ++i)
            more->Items(i)->Enabled = bool(more->Items(i)->OnClick);
    }
    if (menu == Mi::HelpMI)
        items[Mi::ManualDownloadMI]->Enabled = promotionPanel != nullptr;
    if (menu == Mi::ServicesMI)
        items[Mi::ServicesOverviewMI]->Enabled = bool(services.showServicesOverview);
    // TWAIN is enabled only where scanning is offered.
    if (menu == Mi::FileMI && !theConfig.twainAvailable)
        items[Mi::TWAINItem]->Enabled = false;
    // A scan that runs keeps its items off until it ends.
    if ((menu == Mi::FileMI || menu == Mi::TWAINItem) && (theConfig.scanRunning || !theConfig.twainAvailable)) {
        items[Mi::SelectSourceItem]->Enabled = false;
        items[Mi::ScanItem]->Enabled = false;
    }
}

void TMainForm::EditMenuStates()
{
    const MenuRow* rows = menuRows();
    for (Mi::Id id : {Mi::CutItem, Mi::CopyItem, Mi::PasteMenu})
        if (StateDueNow(id))
            items[id]->Enabled = IsCommandBuilt(id) && Enabled(rows[id].controlId);
    PM::Picture* picture = ActivePicture();
    items[Mi::UndoItem]->Caption = UndoHint(picture).c_str();
    items[Mi::RedoItem]->Caption = RedoHint(picture).c_str();
    items[Mi::UndoItem]->Enabled = picture && picture->canUndo();
    items[Mi::RedoItem]->Enabled = picture && picture->canRedo();
}

bool TMainForm::StateDueNow(Mi::Id id) const
{
    return id != Mi::PasteMenu || !menusUnseen;
}

void TMainForm::UpdateAllMenus()
{
    // An item's state shows only in its open menu, and opening a menu brings it up to date. Paste's
    // state asks the clipboard's owner across the display, once for each format: while the window
    // has not shown, nobody can open the Edit menu, and Paste waits for that.
    struct UnseenReset {
        bool& unseen;
        ~UnseenReset() { unseen = false; }
    } reset{menusUnseen};
    menusUnseen = !Showing();
    for (Mi::Id menu : {Mi::FileMI, Mi::EditMI, Mi::PictureMI, Mi::LayerMI, Mi::SelectionMI, Mi::EffectsMI,
                        Mi::ViewMI, Mi::WindowsMI, Mi::ServicesMI, Mi::TasksMI, Mi::HelpMI})
        MenuOpened(menu);
}

void TMainForm::UpdateControlStates(TPicFrame* frame, bool closing)
{
    if (!mainWindowReady)
        return;
    if (frame && closing && PictureWindowCount() != 1) {
        // Another window becomes active and brings the states up to date.
        UpdateAllMenus();
        return;
    }
    if (frame && closing) {
        if (IsDVDLayoutPictureActive())
            (void)closeTimer.start();
        // From here the states are those without a window: the closing one no longer counts.
        closingFrame = frame;
    }
    struct ClosingReset {
        TPicFrame*& frame;
        ~ClosingReset() { frame = nullptr; }
    } reset{closingFrame};
    UpdateAllMenus();
    if (frame && !closing)
        SyncZoomControlsTo(frame);

    for (int i = 0; i < Bt::Count; ++i) {
        const Bt::Id id = Bt::Id(i);
        const int control = buttonControl(id);
        if (control < 0)
            continue;
        const bool built = buttonCommand(id) || (id >= Bt::Mover && id <= Bt::Pipette);
        buttons[std::size_t(i)]->setEnabled(built && Enabled(control));
    }
    // The undo buttons follow the picture's undo list while their control allows them.
    if (Enabled(125)) {
        UpdateUndoButtons();
    } else {
        buttons[Bt::Undo]->setEnabled(false);
        buttons[Bt::Redo]->setEnabled(false);
    }
    UpdateBrowserVisibility();
    colorChooser->setEnabled(Enabled(27));
    // The bars whose every control is there follow their own controls.
    toolsBar->setEnabled(Enabled(29));
    // A docked form stands in place of the picture windows: there is nothing to zoom.
    zoomBar->setEnabled(Enabled(32) && !embeddedForm);
    toolParamsBar->setEnabled(Enabled(33));
    oneClickBar->setEnabled(Enabled(30));
    if (pictureBrowserForm)
        pictureBrowserForm->setEnabled(Enabled(38));

    rootPanel->setAutoLayout(false);
    // The effect panel follows the current layer (object, else background) of the window that
    // counts; none while the last one closes.
    PM::Picture* picture = frame && !closing ? frame->GetPicture() : nullptr;
    const bool effectPanelShown = Visible(36);
    ShowLayerInEffectPanel(picture ? picture->currentLayer() : nullptr, effectPanelShown);
    toolsBar->setVisible(Visible(29));
    effectsBar->setVisible(Visible(31));
    zoomBar->setVisible(Visible(32));
    toolParamsBar->setVisible(Visible(33));
    if (effectPanel)
        effectPanel->setVisible(effectPanelShown);
    if (tutor)
        tutor->setVisible(Visible(40));
    if (objectManagerForm)
        objectManagerForm->setVisible(Visible(35));
    if (brushForm)
        brushForm->setVisible(Visible(34));
    if (effectBrowserForm)
        effectBrowserForm->setVisible(Visible(37));
    if (pictureBrowserForm)
        pictureBrowserForm->setVisible(Visible(38));
    // The side column is as wide as the widest window shown in it.
    FitToolWindowColumn();
    statusBar->setVisible(statusBarVisible && Visible(39));
    rootPanel->setAutoLayout(true);

    SetChildButtonsAllowed(Visible(123));
    SetShortcutsEnabled(Enabled(124));
    MakeRoomForToolWindows();
}

void TMainForm::MakeRoomForToolWindows()
{
    // The picture windows' panel must stay as high as what is stacked beside it: the docked tool
    // windows on the right, or the Tools bar on the left. When it is lower, the picture browser
    // below it gives its room back. Before the window shows, its panels have no size of their own.
    if (!pictureBrowserForm || !pictureBrowserForm->isVisible() || !Showing())
        return;
    int stacked = 0;
    for (GcComponent* c : std::initializer_list<GcComponent*>{objectManagerForm, brushForm, effectPanel})
        if (c && c->isVisible())
            stacked += c->getPreferredSize().height;
    const int needed = std::max(stacked, toolsBar->getPreferredSize().height);
    if (GetFramePanelSize().height < needed)
        PicBrowserTwMIClick();
}

void TMainForm::ViewMenuStates()
{
    items[Mi::AdaptWindowSizeMI]->Checked = AdaptWindowSizeFlag().get();
}

void TMainForm::WindowsMenuStates()
{
    items[Mi::ToolParamsMI]->Checked = toolParamsBar->isVisible();
    RebuildPictureWindowsMenu();
    items[Mi::ToolsToolBarMI]->Checked = toolsBar->isVisible();
    items[Mi::StandardToolBarMI]->Checked = standardBar->isVisible();
    items[Mi::OneClickToolBarMI]->Checked = oneClickBar->isVisible();
    items[Mi::EffectsToolBarMI]->Checked = effectsBar->isVisible();
    items[Mi::ZoomToolBarMI]->Checked = zoomBar->isVisible();
    items[Mi::StatusBarMI]->Checked = statusBar->isVisible();
    items[Mi::ObjectManagerTwMI]->Checked = objectManagerForm && objectManagerForm->isVisible();
    items[Mi::BrushTwMI]->Checked = brushForm && brushForm->isVisible();
    items[Mi::BrowserItem]->Checked = theImageBrowser && theImageBrowser->IsVisible();
    items[Mi::PicBrowserTwMI]->Checked = pictureBrowserForm && pictureBrowserForm->isVisible();
    items[Mi::EffectBrowserTwMI]->Checked = effectBrowserForm && effectBrowserForm->isVisible();
}
