// The main window's construction, placement, close and tear-down.
#include "app/mainform/MainForm.h"
#include "dialogs/tutor/Tutor.h"
#include "app/mainform/Companions.h"
#include "app/promo/GcPromotionDlg.h"
#include "app/bridge/GcNFC.h"

#include "canvas/clipboard/Clipboard.h"
#include "canvas/brush/BrushDialog.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/windows/ObjectManager.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/session/Sessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/Shell.h"
#include "canvas/tools/ToolModeSrv.h"
#include "canvas/tools/ToolParamsTb.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "dialogs/gradients/GradientHooks.h"
#include "dialogs/picture/TWarpForm.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUsageLog.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcTrackBar.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "imageio/service/LoaderSrv.h"
#include "manage/capture/CaptureClass.h"
#include "manage/scan/PImport.h"
#include "model/picture/EditorPictures.h"
#include "model/picture/PictureHooks.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/EnvProgress.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "toolpanels/PaintToolModeDlg.h"
#include "toolpanels/ToolButtonLooks.h"
#include "toolpanels/ViewToolPanels.h"
#include "ui/Config.h"
#include "ui/Gradients.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/ProgressDialog.h"
#include "ui/controls/MyColorDialog.h"
#include "ui/toolparams/ToolParamsDlg.h"

#include "platform/vcl/OnScreen.h"

#include <memory>

TMainForm* MainForm = nullptr;

namespace {

// Effects and long operations report their progress into the status bar's progress bar.
struct StatusBarProgress : EnvProgressDisplay {
    void setProgress(int percent, bool) override
    {
        if (bar)
            bar->setProgress(percent, 100);
    }
    GcStatusBar* bar = nullptr;
};

StatusBarProgress& statusBarProgress()
{
    static StatusBarProgress display;
    return display;
}

// The window whose progress dialogs and picture numbers the document model uses.
TMainForm* servicesOwner = nullptr;

} // namespace

namespace {

// The program cursors of the skinned windows, by id (id 2 has none).
struct CursorRow {
    GMouseCursorIcon id;
    const char* resource;
};
constexpr CursorRow kCursors[] = {
    {1, "CUR_MAGNIFY"},      {3, "CUR_SKEWHORZ"},    {4, "CUR_SKEWVERT"},    {5, "CUR_COLORPICKER"},
    {6, "CUR_TEXT"},         {7, "CUR_GRADIENTFILL"}, {8, "CUR_CROP"},       {9, "CUR_FILL"},
    {10, "CUR_HORIZON"},     {11, "CUR_WHITEBALANCE"}, {12, "CUR_ROTATE_N"},  {13, "CUR_ROTATE_NE"},
    {14, "CUR_ROTATE_E"},    {15, "CUR_ROTATE_SE"},   {16, "CUR_ROTATE_S"},   {17, "CUR_ROTATE_SW"},
    {18, "CUR_ROTATE_W"},    {19, "CUR_ROTATE_NW"},   {20, "CUR_ALTERNATE_CURSOR"},
    {21, "CUR_ALTERNATE_CURSOR_REFPOINT"},
};

} // namespace

TMainForm::TMainForm(TForm* owner, const MainServices& s)
    : MainSkinForm(owner, true),
      services(s),
      closeTimer(new GFunctor1_void<TMainForm, GTimer*>(this, &TMainForm::OnCloseTimer), 500)
{
    MainForm = this;
    guiContext().mainWindow = this;
    clipboard = std::make_unique<Clipboard>();
    InstallWindowServices();
    CreateCaptureAndScan();
    OnClose = [this](TWinControl*, TCloseAction& action) { FormClose(action); };
    // After the menus' short-cuts, the main window's own keys.
    OnShortCut = [this, menus = OnShortCut](TMessage& msg, bool& handled) {
        if (menus)
            menus(msg, handled);
        if (!handled && msg.Msg == WM_KEYDOWN)
            handled = FormShortCut(unsigned(msg.WParam), currentShiftState());
    };

    BuildMenu();
    BuildEffectsMenu(items[Mi::EffectsMI]);
    {
        std::unique_ptr<GIniFile> install(OpenInstallConfig());
        BuildUpgradeItem(install.get());
    }
    BuildPanels();
    CreatePreviewTimer();
    SetCaption(guiContext().productTitle(true, true));
    {
        std::unique_ptr<GIniFile> install(OpenInstallConfig());
        BuildMoreOptionsMenu(install.get());
    }
    for (const CursorRow& c : kCursors)
        SkinForm::RegisterMouseCursor(c.id, c.resource);
    // The usage log's session starts once the window shows (MakeAfterShowParts): its file's
    // rewrite is nothing the first window needs.

    std::unique_ptr<GIniFile> user(OpenUserIni());
    ReadWindowSettings(user.get());
    ScanPlugins();
    initColorSwatches();
    MakeGradients();
    statusBar->setVisible(statusBarVisible);

    BuildToolBars();
    ApplySkin(guiContext().skinSrv->mainSkin);
    ReadWindowPlacement(user.get());
    // The window has its size: the memory its first paint fills comes in while the rest is built.
    (void)pmvcl::bringInScreenMemoryAhead(this);
    CreateScanner(user.get());
    items[Mi::SelectSourceItem]->Enabled = theConfig.twainAvailable != 0;
    items[Mi::ScanItem]->Enabled = theConfig.twainAvailable != 0;
    SetMenu(MainMenu1.get());
    BuildToolButtons();
    UpdateRecentMenu();
    SetToolMode(ReadStartupTool(user.get()), false);
    InstallShellHooks();
    DragAcceptFiles(Handle(), true);
}

void TMainForm::MakeAfterShowParts()
{
    (void)TutorPanel();
    RecordStart();
}

void TMainForm::RecordStart()
{
    StartUsageSession();
    StoreFirstRunDate();
}

void TMainForm::StartUsageSession()
{
    if (usageSessionStarted)
        return;
    usageSessionStarted = true;
    if (services.startUsageSession)
        services.startUsageSession();
}

void TMainForm::InstallShellHooks()
{
    ShellHooks& h = shellHooks();
    h.refreshControls = [this] { UpdateControlStates(ActivePictureFrame(), false); };
    h.activeWindow = [this]() -> PictureWindow* { return ActivePictureWindow(); };
    h.pictureWindowCount = [this] { return PictureWindowCount(); };
    h.isDVDLayoutPictureActive = [this] { return IsDVDLayoutPictureActive(); };
    h.mainWindowState = [this] { return std::uint8_t(GetWindowState()); };
    h.setFullScreen = [this](bool on, std::uint8_t restoreState) { ApplyFullScreen(on, restoreState); };
    h.adaptWindowSize = [this] { return AdaptWindowSizeFlag().get(); };
    h.pictureFrameActivated = [this](TPicFrame* frame) { OnPictureFrameActivate(frame); };
    h.pictureFrameDeactivated = [this](TPicFrame* frame) { OnPictureFrameDeactivate(frame); };
    h.queryClosePictureFrame = [this](TPicFrame* frame) { return QueryClosePictureFrame(frame); };
    h.frameCommand = [this](FrameCommand command) { OnFrameCommand(command); };
    h.layerClipboardEmpty = [this] { return clipboard->isEmpty(); };
    h.dropOnPictureFrame = [this](TPicFrame* frame, std::uint8_t format, const void* data, std::size_t size,
                                  GPoint point) { DropOnPictureFrame(frame, format, data, size, point); };
    h.usageLog = [this] { return services.usage; };
    h.popToolMode = services.popToolMode;
    h.pushToolMode = [this](int id) { return services.pushToolMode && services.pushToolMode(ToolModeID(id)); };
    h.setEffectPanelObject = [this](PM::Layer* layer) {
        ShowLayerInEffectPanel(layer, false);
    };
    h.showToolOkCancel = [this](const GString& okHint, const GString& cancelHint) {
        if (toolParamsBar)
            toolParamsBar->showOkCancel(okHint, cancelHint);
    };
    h.hideToolOkCancel = [this] {
        if (toolParamsBar)
            toolParamsBar->hideOkCancel();
    };
    (void)setToolParamsRelayout([this] { RelayoutToolParamsBar(); });
    (void)setZoomPanelCommands({[this] { Zoom100ButtonClick(); }, [this] { ViewAllItemClick(); }});
    (void)setBrushWindowToggle([this] { ToggleBrushWindow(); });
    (void)setToolButtonLooks({[this](int shape) { SetSelFormButtonShape(shape); },
                              [this](int mode) { SetLassoButtonMode(mode); }});
    h.paintColorChanged = [this] { UpdateColorButton(); };
    h.showBrush = [this](PM::Brush* brush) {
        if (brushDialog)
            brushDialog->SetBrush(brush);
    };
    h.refreshObjectManager = [this] {
        if (objectManager)
            objectManager->Refresh();
    };
    h.showStatus = [this](const GString& text) {
        if (statusBar)
            statusBar->setCaption(text);
    };
    // The long part of the hint under the pointer (a control, a menu item) is the status text;
    // over nothing with a hint the status bar is empty.
    Application->OnHint = [this] {
        if (statusBar)
            statusBar->setCaption(GString(Application->Hint().c_str()));
    };
}

TMainForm::~TMainForm()
{
    (void)closeTimer.setRunning(false);
    DragAcceptFiles(Handle(), false);
    shellHooks() = ShellHooks();
    delete embeddedForm;
    embeddedForm = nullptr;
    (void)setToolParamsRelayout(nullptr);
    (void)setZoomPanelCommands({});
    (void)setBrushWindowToggle({});
    (void)setToolButtonLooks({});
    Application->OnHint = nullptr;
    FormDestroy();
    if (MainForm == this)
        MainForm = nullptr;
    if (guiContext().mainWindow == this)
        guiContext().mainWindow = nullptr;
}

void TMainForm::BuildPanels()
{
    rootPanel = new GcPanel(nullptr, new BorderLayout);
    rootPanel->setAutoLayout(false);
    rootPanel->setParentWindow(this);
    rootPanel->setBackgroundColor(theConfig.panelColor);

    northPanel = new GcPanel(nullptr, new FlowLayout(FlowLayout::Vertical, FlowLayout::Start, FlowLayout::Start, 0, 0));
    northPanel->setBorderRegion(1);
    rootPanel->add(northPanel);
    southPanel = new GcPanel(nullptr, new FlowLayout(FlowLayout::Vertical, FlowLayout::Start, FlowLayout::Start, 0, 0));
    southPanel->setBorderRegion(3);
    rootPanel->add(southPanel);

    mainToolBarPanel = new GcMainToolBarPanel(nullptr);
    mainToolBarPanel->setBackgroundColor(theConfig.panelColor);
    northPanel->add(mainToolBarPanel);
    toolParamsBar = new ToolParamsTb(nullptr);
    toolParamsBar->setCaption(LoadRStrG(50296));
    northPanel->add(toolParamsBar);

    toolBarPanel = new GcToolBarPanel(nullptr);
    toolBarPanel->setBorderRegion(0);
    toolBarPanel->setPreferredSize(GSize(33, 0));
    rootPanel->add(toolBarPanel);

    toolWinPanel = new GcToolWinPanel(nullptr);
    toolWinPanel->setBorderRegion(2);
    toolWinPanel->setPreferredSize(GSize(100, 0));
    toolWinPanel->setBackgroundColor(theConfig.panelColor);
    rootPanel->add(toolWinPanel);

    statusBar = new GcStatusBar(nullptr);
    statusBarProgress().bar = statusBar;
    setEnvProgressDisplay(&statusBarProgress());
    // Long picture operations show their progress and name new pictures through the first window.
    if (!servicesOwner) {
        servicesOwner = this;
        installProgressDialogHook(this);
        PM::pictureServices().nextUnnamedNumber = [this] { return NextUnnamedNumber(); };
        // Mask files reach the selection through the loader.
        // The picture's warp step renders through the warp window it is handed.
        TWarpForm::installWarpApply(true);
        if (LoaderSrv* loader = services.loader)
            PM::setMaskFileLoader(
                [loader](const GFileName& file, Selection& selection) { return loader->loadMaskInto(file, selection); });
    }

    framePanel = new GcPictureFramePanel(nullptr);
    framePanel->setBorderRegion(4);
    framePanel->setMainForm(this);
    framePanel->setResizeListener([this] { RefitWindowsOpenedBeforeShow(); });
    framePanel->setActivationListener(new GFunctor1_void<TMainForm, TPicFrame*>(this, &TMainForm::OnFrameActivated));
    rootPanel->add(framePanel);
}

void TMainForm::MakeGradients()
{
    // One library for the program: a second main window (as tests make) uses the first one's.
    if (theConfig.theGradients)
        return;
    ownsGradients = true;
    theConfig.theGradients = new Gradients;
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    const int index = ini ? ini->readInt("Gradients", "Gradient", 7) : 7;
    theConfig.theCurrentGradient = theConfig.theGradients->at(index);
    if (!theConfig.theCurrentGradient)
        theConfig.theCurrentGradient = theConfig.theGradients->at(0);
    installGradientPickerHooks();
    // Effects pick their colours in the same dialog as the colour buttons.
    setColorPickerHook(pickColorRef);
}

void TMainForm::FreeGradients()
{
    if (!ownsGradients || !theConfig.theGradients)
        return;
    ownsGradients = false;
    removeGradientPickerHooks();
    setColorPickerHook(nullptr);
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini)
        ini->writeInt("Gradients", "Gradient", theConfig.theGradients->indexOf(theConfig.theCurrentGradient));
    delete theConfig.theGradients;
    theConfig.theGradients = nullptr;
    theConfig.theCurrentGradient = nullptr;
}

void TMainForm::FormDestroy()
{
    if (destroyed)
        return;
    destroyed = true;
    // A window that goes without having come on the screen (its start failed) still counted the
    // start in the usage log and stamped the first run.
    RecordStart();
    DeleteScanner();
    DeleteCaptureAndScan();
    DeleteImageBrowser();
    DeleteToolWindows();
    delete promotionPanel;
    promotionPanel = nullptr;
    DeleteNewsPanel();
    FreeGradients();
    if (rootPanel)
        rootPanel->setAutoLayout(false);
    fitAfterShow.clear();
    DeletePreviewTimer();
    if (framePanel)
        framePanel->setResizeListener(nullptr);
    // Windows still open go without being asked (the close question ran before, or there was
    // none), and so do closed ones whose posted deletion the ended message loop never ran: each
    // with its picture, while everything they tell is still there.
    if (framePanel)
        framePanel->freeAllFrames();
    for (GcButton*& b : buttons) {
        delete b;
        b = nullptr;
    }
    delete colorChooser;
    colorChooser = nullptr;
    delete zoomTrackBar;
    zoomTrackBar = nullptr;
    delete zoomComboBox;
    zoomComboBox = nullptr;
    for (GcToolBar** bar : {&standardBar, &oneClickBar, &effectsBar, &zoomBar, &toolsBar}) {
        delete *bar;
        *bar = nullptr;
    }
    delete tutor;
    tutor = nullptr;
    delete toolParamsBar;
    toolParamsBar = nullptr;
    if (envProgressDisplay() == &statusBarProgress())
        setEnvProgressDisplay(nullptr);
    if (servicesOwner == this) {
        servicesOwner = nullptr;
        installProgressDialogHook(nullptr);
        PM::pictureServices().nextUnnamedNumber = nullptr;
        PM::setMaskFileLoader(nullptr);
        TWarpForm::installWarpApply(false);
    }
    statusBarProgress().bar = nullptr;
    DeleteBrowsers();
    // A deleted container only lets its children go, so the order does not matter.
    for (GcComponent* c : std::initializer_list<GcComponent*>{rootPanel, framePanel, effectPanel, mainToolBarPanel,
                                                              northPanel, southPanel, statusBar, toolBarPanel, toolWinPanel})
        delete c;
    effectPanel = nullptr;
    rootPanel = northPanel = southPanel = nullptr;
    framePanel = nullptr;
    mainToolBarPanel = nullptr;
    statusBar = nullptr;
    toolBarPanel = nullptr;
    toolWinPanel = nullptr;
}

void TMainForm::FormClose(TCloseAction& action)
{
    // The start's records come before anything the close writes: the stored counters are in the
    // run's before any is set, and the first run's stamp is there before the session ends.
    RecordStart();
    UpgradeCheckAtExit();
    if (std::unique_ptr<GIniFile> user(OpenUserIni()); user)
        WriteWindowSettings(*user);
    if (services.setUsageCounter) {
        services.setUsageCounter("ProgramWinMaximized", IsMaximized() ? 1 : 0);
        services.setUsageCounter("StatusBarEnabled", statusBar && statusBar->isVisible() ? 1 : 0);
    }
    if (services.endUsageSession)
        services.endUsageSession();
    // A template editor that handed the editor its picture learns that the editor closes.
    if (const HWND host = TemplateEditorHostWindow())
        (void)PM::TemplateEditorPicture::notifyEditorClosing(host);
    // The picture windows closed before this were only hidden, their deletion posted to a
    // message loop that is about to end: they and their pictures go now, while the loop runs.
    if (framePanel)
        framePanel->freeAllFrames();
    // Start-up deletes the main window once its message loop has ended.
    action = caHide;
}

void TMainForm::ChildMinimizeClicked() {}

void TMainForm::ChildRestoreClicked()
{
    if (framePanel)
        framePanel->restoreAll();
}

void TMainForm::ChildCloseClicked()
{
    if (framePanel)
        (void)framePanel->closeActiveFrame();
}

bool TMainForm::FormShortCut(unsigned key, TShiftState shift)
{
    const TShiftState modifiers = shift & (ssShift | ssCtrl | ssAlt);
    TPicFrame* frame = ActivePictureFrame();
    if (!frame)
        return false;
    // The way out of an open text edit, Escape or Ctrl+Enter, works wherever the focus is.
    if (key == VK_ESCAPE || (key == VK_RETURN && (modifiers & ssCtrl)))
        if (ToolMode* tool = services.toolModes ? services.toolModes->current(true) : nullptr; tool && tool->isEditing())
            return tool->keyDown(frame, ToolKey{int(key), true, uint8_t(shift)});
    if (key == VK_F1 + 3 && modifiers == TShiftState(ssCtrl)) {
        (void)framePanel->closeActiveFrame();
        return true;
    }
    // Escape and F9 leave full screen; the numeric pad's plus and minus zoom.
    if ((key == VK_ESCAPE || key == VK_F1 + 8) && IsFullScreenOn()) {
        EndFullScreen();
        return true;
    }
    if (key == VK_ADD) {
        ZoomInItemClick();
        return true;
    }
    if (key == VK_SUBTRACT) {
        ZoomOutItemClick();
        return true;
    }
    return false;
}

GSizeConstraints TMainForm::GetSizeLimits()
{
    const TRect screen = GetWorkArea();
    return GSizeConstraints(800, 600, std::max(800, int(screen.Width())), std::max(600, int(screen.Height())));
}

void TMainForm::Resize()
{
    MainSkinForm::Resize();
    if (rootPanel)
        rootPanel->setBounds(0, 0, GetSkinClientWidth(), GetSkinClientHeight());
}

GIniFile* TMainForm::OpenInstallConfig() const
{
    return services.openInstallConfig ? services.openInstallConfig() : nullptr;
}

GIniFile* TMainForm::OpenUserIni() const
{
    return services.openUserIni ? services.openUserIni() : nullptr;
}

bool TMainForm::SetToolMode(ToolModeID id, bool force)
{
    if (services.setToolMode)
        return services.setToolMode(id, force);
    if (!services.toolModes || !services.toolModes->mode(id))
        return false;
    ToolMode* current = services.toolModes->current(false);
    if (!force && current && current->id() == id)
        return true;
    services.toolModes->setMode(id);
    PressToolButton(id);
    ShowToolOptions(id);
    return true;
}

void TMainForm::CountUsage(const char* name) const
{
    if (services.usage)
        services.usage->count(name);
}

void TMainForm::FileExit1Execute()
{
    CloseForm();
}

void TMainForm::OnCloseTimer(GTimer*)
{
    (void)closeTimer.stop();
    CloseForm();
}
