// TMainForm: the editor's one top-level window with its menus, five tool bars, status bar, tool
// windows and the panel that holds the picture windows.
#pragma once
#include "app/CopyDataRequest.h"
#include "app/mainform/MainMenuItems.h"
#include "app/bridge/GcNFC.h"
#include "app/mainform/MainServices.h"
#include "canvas/Shell.h"
#include "canvas/tools/ToolMode.h"
#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GObsBool.h"
#include "libs/GCL/GString.h"
#include "libs/GCL/GTimer.h"
#include "libs/GUI/GHtmlHelp.h"
#include "ui/skin/SkinFormKinds.h"

#include <array>
#include <vector>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CaptureClass;
class PImport;
class Clipboard;
class BrowserDock;
class CtColorChooser;
class FXBrowser;
class PicBrowser;
struct DropFileList;
class GcButton;
class GcButtonGroup;
class GcComboBox;
class GcComponent;
class GcContainer;
class GcMainToolBarPanel;
class GcPanel;
class GcStatusBar;
class GcToolBar;
class GcToolBarPanel;
class GcToolWinPanel;
class GcForm;
class GcPromotionDlg;
class TObjectManager;
class Tutor;
class TMergeImagesDialog;
class TBrushDialog;
class GcTrackBar;
class GIniFile;
class GcNFC;
class GcNFCListener;
class TMainMenu;
class TMenuItem;
class TPicFrame;
class GcPictureFramePanel;
class UpdateHandOver;
class PictureAction;
class PictureWindow;
class TEffectParameterDlg;
class ToolParamsTb;

namespace PM {
class TutorMenuSession;
class DefaultSession;
class Session;
class Layer;
class Picture;
}

// The buttons of the five tool bars, in the order in which they are made.
namespace Bt {
enum Id : int {
    New, Open, FileBrowser, Save, Print, Undo, Redo, PicBrowser, LayerWin,
    OneClick,
    FxBrCtr, FxGamma, FxRGB, AutoContrast, AutoColor, WhiteBalance, Warp, Penvara, FxBrowser,
    Mover, Zoom, SelRect, SelLasso, SelPaint, MagicWand, Crop, Horizon, Text, RedEyes, Smooth, Sharpen, Clone,
    FloodFill, Gradient, Paint, Pen, Pipette,
    Zoom100, ZoomFit,
    Count
};
} // namespace Bt

class TMainForm : public MainSkinForm {
public:
    using Command = void (TMainForm::*)();

    // Builds the whole window skeleton, reads the main-window settings and selects the start-up
    // tool; shows nothing. The services stay the caller's.
    TMainForm(TForm* owner, const MainServices& services);
    ~TMainForm() override;

    // ---- Close and destroy ---------------------------------------------------------------------
    // The form's close handler: ends the usage-log session; the window hides and the message loop
    // ends.
    void FormClose(TCloseAction& action);
    // Tears the panels and bars down; run by the destructor.
    void FormDestroy();

    // ---- SkinForm ------------------------------------------------------------------------------
    GSizeConstraints GetSizeLimits() override;
    // The caption buttons of a maximised picture window: minimise does nothing, restore restores
    // the maximised windows, close closes the active one.
    void ChildMinimizeClicked() override;
    void ChildRestoreClicked() override;
    void ChildCloseClicked() override;
    // Keys no menu item took: Ctrl+F4 closes the active picture window. True when handled.
    bool FormShortCut(unsigned key, TShiftState shift);

    // ---- Start (default session, promotion, reminder, recommendation) -------------------------
    bool StartDefaultSession();
    void ShowPromotionPanel();
    bool HasRecommendationLink();
    void AskRecommendation();
    void SendRecommendation();

    // ---- Control states ------------------------------------------------------------------------
    // Brings menus, buttons and tool windows in line with the session stack; frame is the picture
    // window that became active or, with closing, the one that closes (null: none).
    void UpdateControlStates(TPicFrame* frame, bool closing);
    void UpdateAllMenus();
    // Runs the menu's open handler (the same one the menu bar runs).
    void MenuOpened(Mi::Id menu);

    // ---- Tools ---------------------------------------------------------------------------------
    // Latches the tool button of the mode (none for a mode without a button).
    void PressToolButton(ToolModeID id);
    bool SetToolMode(ToolModeID id, bool force);

    // ---- Tool option bar -----------------------------------------------------------------------
    // Shows the option panel of the mode (Core's hook when the tool mode changed).
    void ShowToolOptions(ToolModeID id);
    // Lays the tool option bar out again (panels ask after relabelling or disabling widgets).
    void RelayoutToolParamsBar();

    // ---- Effect panel --------------------------------------------------------------------------
    // A parameter change of the current effect: recorded 350 ms after the last one.
    void RestartPreviewTimer();
    // Records the current effect's changed parameters as one undoable step.
    void OnPreviewTimer(GTimer*);
    // Records a change still waiting for the timer at once.
    void RunPendingPreview();
    // End the effect session applying it, or asking when the effect changed something.
    void ApplyEffect();
    void CloseEffect();
    // Paints the current effect with the brush (tool 11) or stops, as an undoable step.
    void SetEffectBrushMode(bool on);

    // ---- Effects ------------------------------------------------------------------------------
    // Fills the Effects menu from the offered effects (brush-only ones left out), grouped into
    // submenus by their group, the repeat item first.
    void BuildEffectsMenu(TMenuItem* menu);
    // Inserts before the first child whose caption is not smaller, byte by byte.
    static void InsertMenuItemSorted(TMenuItem* parent, TMenuItem* item);
    // The tool mode an effect started from a menu, the browser or the repeat item runs in.
    ToolModeID EffectToolModeFor(int effectId) const;
    void EffectMIClicked(TMenuItem* item);
    void RepeatLastEffect();
    // An item of the effect browser (1..67) starts its effect with its preset.
    void StartBrowserEffect(int item);
    // The effect and preset of an effect-browser item; false for none.
    static bool BrowserEffectOf(int item, int& effectId, int& preset);
    // The menu item whose children are the Effects menu's items.
    TMenuItem* EffectsMenuRoot() const;
    void CheckEffectItems(TMenuItem* item, int effectId);
    // Fills the plug-in submenu from the plug-in folders of the settings.
    void ScanPlugins();
    // The plug-in folder settings; after OK the submenu is filled again.
    void PluginPrefsItemClick();
    // Runs the item's filter plug-in on the current layer within the selection (the whole
    // picture without one), as one undoable step.
    void PluginMIClicked(TMenuItem* item);
    TMenuItem* getPluginMenuItem() const { return pluginMenuItem; }
    void FxBrCtrButtonClick();
    void FxGammaButtonClick();
    void FxRGBButtonClick();
    void WhiteBalanceButtonClick();
    void PenvaraButtonClick();

    // ---- Recent files ----------------------------------------------------------------------------
    // Puts the path first in the settings file's list (nothing when it is first already), or
    // takes its first occurrence out; the menu follows.
    void RememberRecentFile(const GString& path, bool remove);
    // The File menu's list made again from the settings file.
    void UpdateRecentMenu();
    // A new list length (held to 0..30): a shorter one deletes the keys beyond it. Answers the
    // length to keep.
    int updateRecentFiles(int newCount, int oldCount);
    void RecentFileClick(TMenuItem* item);

    // ---- Wallpaper ------------------------------------------------------------------------------
    // Saves the active picture as a BMP in the data folder and makes it the desktop's wallpaper;
    // a picture that cannot be saved says so, a desktop that does not take it counts nothing.
    void PicWallpaperCenterClick();
    void PicWallpaperTileClick();
    void PicWallpaperStretchClick();

    // ---- Selection ------------------------------------------------------------------------------
    // The current object's shape becomes the selection, as one step.
    void MaskOfObjItemClick();

    // ---- Mask files -----------------------------------------------------------------------------
    // Loads a mask file as the active picture's selection; saves its selection as a mask file
    // (".pam"), telling the user when that fails. Each remembers its folder.
    void MaskLoadItemClick();
    void MaskSaveItemClick();

    // ---- News panel -------------------------------------------------------------------------------
    // Places the news panel at the right of the tool bars, from the feed "Install.cfg" names and
    // the item states kept in the settings file; nothing without "Install.cfg".
    void CreateNewsPanel();
    GcNFC* getNewsPanel() const { return newsPanel; }

    // ---- Web links -------------------------------------------------------------------------------
    // Opens [Web] key of "Install.cfg" (the default when the key is missing); nothing without the
    // file. Only web and mail addresses are opened.
    bool OpenWebLink(const GString& key, const GString& defaultAddress);
    void Service1MIClick();
    void Service2MIClick();
    void Service3MIClick();
    void Service4MIClick();
    void Service5MIClick();
    void Service6MIClick();
    void Service7MIClick();
    void OnOnlineWorkshopsClick();
    // An item of the more-options submenu: its Link<N>Link address.
    void MoreOptionsItemClick(TMenuItem* item);
    // What the outside service bridge offers, shown by the bridge.
    void ShowServicesOverview();
    void ServicesOverviewMIClick() { ShowServicesOverview(); }
    // Help > Manual download: the promotion panel's manual link (nothing without the panel).
    void ManualDownloadMIClick();
    // Help > Recommend: the recommendation mail (or its web page).
    void RecommendationMIClick() { SendRecommendation(); }

    // ---- Undo and redo ---------------------------------------------------------------------------
    void UndoItemClick();
    void RedoItemClick();
    // The Undo and Redo buttons follow the active picture's undo list: enabled by it, their hints
    // naming the next step.
    void UpdateUndoButtons();
    static GString UndoHint(PM::Picture* picture);
    static GString RedoHint(PM::Picture* picture);

    // ---- View and Window commands ---------------------------------------------------------------
    // The active window's zoom one step in or out (0.1, 0.25, 0.5, 1, then whole numbers).
    void ZoomInItemClick();
    void ZoomOutItemClick();
    void AdaptWindowSizeMIClick();
    // Whether zooming resizes the picture window to the picture.
    GObsBool& AdaptWindowSizeFlag();
    void CascadeFramesMIClick();
    void TileFramesHorzMIClick();
    void TileFramesVertMIClick();
    void TileFramesMatrixMIClick();
    // Full screen is a session on the stack: the item starts it, or ends the one that runs.
    void FullScreenItemClick();
    void StartFullScreen();
    void EndFullScreen();
    bool IsFullScreenOn() const;
    // Each switch inverts its bar's visibility and keeps the choice in the default session.
    void StandardToolBarMIClick();
    void OneClickTooBarMIClick();
    void EffectsToolBarMIClick();
    void ZoomToolBarMIClick();
    void ToolsToolBarMIClick();
    void ToolParamsMIClick();
    void StatusBarMIClick();

    // ---- Zoom controls -------------------------------------------------------------------------
    // Shows the zoom in the combo box and on the track bar, without running their handlers.
    void SyncZoomControls(double zoom, const GString& zoomText);

    // ---- Picture windows -----------------------------------------------------------------------
    PM::Picture* ActivePicture() const;
    // The open window whose picture has exactly this file name; null when none has.
    TPicFrame* FindPictureFrame(const GString& path) const;
    // Opens the file in a new window (or brings up the window that has it open); null when
    // nothing was opened.
    TPicFrame* OpenImageFile(const GString& path);
    // Opens the paths of the open requests taken so far, oldest first, one at a time; called
    // after the deliveries that brought them (requests taken meanwhile wait their turn).
    void OpenQueuedRequests();
    // A mode other than plain editing runs on the active picture: after telling the user, true
    // (requests and drops are refused then).
    bool BlockedByModalSession();
    // The host window of the first open template-editor picture; 0 when none is open.
    HWND TemplateEditorHostWindow() const;
    // Gives the picture a window, which takes it; null (the caller keeps it) when its default
    // session cannot start.
    TPicFrame* AddPictureWindow(PM::Picture* picture);
    // Makes the effect and picture browsers (the effect samples from the program folder); the
    // default session docks them. Owned by this window.
    void CreateBrowsers();
    // Only the picture browser: the default session shows its pane in the first shown window,
    // while the effect browser's stays hidden until asked for.
    void CreatePictureBrowser();
    // Docks, hidden, the tool windows and browsers made after the default session started (the
    // session docked those made before it); nothing before the session or for those docked.
    void DockMadeToolWindows();
    // What the first shown window neither shows nor needs, done once it is on the screen, before
    // the user can reach it: the task assistant's panel, the usage log's session start and the
    // first run's stamp (each a file's rewrite). Once only; what needs one of them earlier does it first.
    void MakeAfterShowParts();
    FXBrowser* EffectBrowser() const { return effectBrowser; }
    PicBrowser* PictureBrowser() const { return pictureBrowser; }
    // Brings the picture's window up (a click on its item in the picture browser).
    void ActivatePictureWindow(PM::Picture* picture);
    // The default session puts the panes below the picture windows, above the status bar, hidden
    // until shown (BrowserDocks).
    void DockBrowsers();
    BrowserDock* PictureBrowserDock() const { return pictureBrowserForm; }
    BrowserDock* EffectBrowserDock() const { return effectBrowserForm; }
    // The Windows menu's switches of the two panes (also the picture browser button of the
    // standard bar and the effect browser button of the effects bar): each shows or hides its
    // pane and records the choice in the default session.
    void PicBrowserTwMIClick();
    void EffectBrowserTwMIClick();
    void DeleteBrowsers();
    GSize GetFramePanelSize() const;
    void FitFrameToPanel(TPicFrame* frame, bool alwaysScale);
    void AdaptFrameSize(TPicFrame* frame);
    void OnFrameActivated(TPicFrame* frame);
    void OnPictureFrameActivate(TPicFrame* frame);
    void OnPictureFrameDeactivate(TPicFrame* frame);
    void OnPictureAction(PM::Picture* picture, PictureAction* action);
    bool QueryClosePictureFrame(TPicFrame* frame);
    void PictureWindowItemClick(TMenuItem* item);

    // ---- Task assistant ------------------------------------------------------------------------
    // The menu session (once) and, for 1 to 19, the page on the active picture; false when the
    // menu session or the page was refused, or a page is open already.
    bool OpenTutorPage(std::uint8_t pageId);
    // Request 3: number 1 unfolds "Detailed image editing" and opens the menu only.
    bool StartAssistantPage(int number);
    static std::uint8_t AssistantPageOfNumber(int number);
    bool CloseTutor();
    // Ends the page session and every session a page opened above it, applying or discarding.
    void EndTutorPage(bool apply);
    void RunTutorCommand(std::int8_t command);
    void SetTutorEffectParam(std::uint8_t number, int value);
    void OnAssiMIClick(TMenuItem* item);
    void OpenTutorMIClick();
    template <int Item>
    void TutorItemClick()
    {
        OnAssiMIClick(items[std::size_t(Item)]);
    }
    // The task assistant's panel, made when first asked for (start-up makes it right after the
    // show: the first window does not show it).
    Tutor* TutorPanel();
    bool HasTutorPanel() const { return tutor != nullptr; }
    // Shows control (a form) in place of the picture windows, owning it until HideEmbeddedForm.
    void ShowEmbeddedForm(TWinControl* control);
    // Deletes the docked form (when there is one) and shows the picture windows again.
    void HideEmbeddedForm();
    GcForm* EmbeddedForm() const { return embeddedForm; }

    void OnFrameCommand(FrameCommand command);
    bool CanCloseForm() override;

    // ---- Picture, object and selection commands ------------------------------------------------
    // Each works on the active picture and counts its usage event when the operation succeeded.
    void CutItemClick();
    void EditCopy1Execute();
    void EditPaste1Execute();
    void PastePicItemClick();
    void PastePicObjItemClick();
    void Pic90LeftItemClick();
    void Pic90RightItemClick();
    void Pic180ItemClick();
    void PicFlipHorzItemClick();
    void PicFlipVertItemClick();
    void CropToMaskItemClick();
    void ApplyAutoContrast();
    void ApplyAutoColor();
    void MaskToObjItemClick();
    void PicToObjItemClick();
    void DuplObjItemClick();
    void DelObjItemClick();
    void ObjUpItemClick();
    void ObjDownItemClick();
    void ObjOneUpItemClick();
    void ObjOneDownItemClick();
    void MergeObjItemClick();
    void MergeAllObjItemClick();
    void Obj90LeftItemClick();
    void Obj90RightItemClick();
    void Obj180RotItemClick();
    // The mover in its rotate mode, as Skew selects it in its skew mode.
    void ObjRotFreeItemClick();
    void ObjFlipHorzItemClick();
    void ObjFlipVertItemClick();
    void ObjSkewItemClick();
    void SelectAllMIClick();
    void DelMaskMIClick();
    void InvertMaskMIClick();
    // Through the dialogs' makers (PictureDialogs.h); nothing while none is installed.
    void PicRotateItemClick();
    // The mover, without forcing.
    void SelectMoverTool();
    void SetObjectVisible(PM::Object* object, bool visible);
    // Data dropped on a window (point in picture coordinates) or on a picture's thumbnail:
    // format 253 a packed bitmap, 1 a layer block (which adds nothing to the active picture while
    // this program's own drag runs: one dragged out of it and back).
    void DropOnPictureFrame(TPicFrame* frame, std::uint8_t format, const void* data, std::size_t size, GPoint point);
    void DropOnPicture(PM::Picture* picture, std::uint8_t format, const void* data, std::size_t size);
    bool DraggedOutOf(PM::Picture* picture);
    void CropToSelection();
    bool CropPictureTo(const GRect& rect);
    Clipboard& GetClipboard() { return *clipboard; }
    // The tool mode learns that the active picture's current object changed.
    void OnCurrentLayerChanged(PM::Picture* picture);

    // A new picture as the new-picture dialog describes it.
    struct NewPictureRequest {
        int width = 0;
        int height = 0;
        int dpiX = 72;
        int dpiY = 72;
        std::uint32_t paperColor = 0xFFFFFF;   // 0x00RRGGBB
    };
    // The picture named name, its background the paper colour made opaque; null, after telling
    // the user, when its memory cannot be had.
    PM::Picture* MakeNewPicture(const NewPictureRequest& request, const GString& name);

    // ---- Opening -------------------------------------------------------------------------------
    // Loads the file into a new picture the caller owns; null, after telling the user why, when it
    // cannot (a cancelled options dialog is not a failure and says nothing).
    PM::Picture* LoadPictureFile(const GString& path);

    // ---- Saving (results: 0 saved, 2 failed, 3 cancelled) ---------------------------------------
    int SavePicture(PM::Picture& picture, bool askForCopy);
    int SavePictureToFile(PM::Picture& picture, const GFileName& name, GImageFormat format, bool askForCopy,
                          bool adoptName);
    int SavePictureAs(PM::Picture& picture);
    void ShowSaveError();

    // ---- Helpers -------------------------------------------------------------------------------
    TPicFrame* ActivePictureFrame() const;
    int NextUnnamedNumber() { return unnamedCounter++; }
    int PictureWindowCount() const;
    // The pictures of all open picture windows, in window order.
    std::vector<PM::Picture*> AllPictures() const;
    // ---- The image browser ----------------------------------------------------------------------
    // Shows the browser, or hides it when it shows.
    void BrowserItemClick();
    // Makes the browser on first use and shows it (at the folder, when given).
    void ShowImageBrowser(const GFileName* folder);
    // The browser follows the session's rule for its control.
    void UpdateBrowserVisibility();
    void DeleteImageBrowser();
    // The browser shown at its picture search (the File menu's "Search...").
    void SearchImageItemClick();
    // What the management windows reach of the main window.
    void InstallWindowServices();
    bool IsDVDLayoutPictureActive() const;
    // ---- Companion programs -------------------------------------------------------------------
    // Online update: ends and packs the usage log, hands the update to the launcher and disables
    // the window until the launcher answers (or ends without an answer).
    void OnAutoUpdateClick();
    // Online upgrade: the upgrade offer with the menu as trigger.
    void UpNoticeMIClick();
    // The upgrade offer in a mode (0 menu, 1 start, 2 exit); true when the program was started.
    bool LaunchUpNotice(int mode);
    // Modes 1 and 2: the offer when the installation's start rule calls for it.
    bool LaunchUpNoticeIfDue(int mode);
    void UpgradeCheckAtStart() { (void)LaunchUpNoticeIfDue(1); }
    void UpgradeCheckAtExit() { (void)LaunchUpNoticeIfDue(2); }
    // Whether an update hand-over runs (the launcher has not answered yet).
    bool IsUpdateRunning() const { return updateHandOver != nullptr; }
    // Request 100: closes without a Cancel in the save questions, so that the update can install.
    void CloseForUpdate();
    // Cleared while the program closes for an update: the save question then offers no Cancel.
    void SetCloseCancellable(bool on) { closeCancellable = on; }
    void CountUsage(const char* name) const;

    // ---- Read access (tests, the start-up code) ----------------------------------------------------
    TMenuItem* menuItem(Mi::Id id) const { return items[std::size_t(id)]; }
    GcButton* button(Bt::Id id) const { return buttons[std::size_t(id)]; }
    GcToolBar* getToolsBar() const { return toolsBar; }
    GcToolBar* getZoomBar() const { return zoomBar; }
    GcTrackBar* getZoomTrackBar() const { return zoomTrackBar; }
    GcComboBox* getZoomComboBox() const { return zoomComboBox; }
    CtColorChooser* getColorChooser() const { return colorChooser; }
    GcStatusBar* getStatusBar() const { return statusBar; }
    ToolParamsTb* getToolParamsBar() const { return toolParamsBar; }
    // The effect parameter panel, made when first asked for; null while nothing has needed it.
    TEffectParameterDlg* getEffectPanel() { return EffectPanel(); }
    TEffectParameterDlg* madeEffectPanel() const { return effectPanel; }
    const GTimer* getPreviewTimer() const { return previewTimer.get(); }
    GcPanel* getRootPanel() const { return rootPanel; }
    GcForm* getObjectManagerForm() const { return objectManagerForm; }
    GcForm* getBrushForm() const { return brushForm; }
    GcPromotionDlg* getPromotionPanel() const { return promotionPanel; }
    TObjectManager* getObjectManager() const { return objectManager; }
    TBrushDialog* getBrushDialog() const { return brushDialog; }
    bool isMainWindowReady() const { return mainWindowReady; }
    const GString& menuHint(Mi::Id id) const { return hints[std::size_t(id)]; }
    // The zoom the zoom controls asked for last (for the active picture window).
    double requestedZoom() const { return lastRequestedZoom; }

    // ---- Commands of the menus and tool bars --------------------------------------------------
    void FileExit1Execute();
    void FileNew1Execute();
    void FileOpen1Execute();
    void PrintItemClick();
    // The batch conversion dialog, modal.
    void BatchItemClick();
    // Screen capture and scanning.
    void FileCaptureItemClick();
    void SelectSourceItemClick();
    void ScanItemClick();
    // A scan ended, however: the scan items come back.
    void OnScanFinished();
    PImport* TwainImport() const { return twainImport.get(); }
    // Writes a capture as the folder's next "Screenshot<nnn>" file; the picture stays the caller's.
    void SaveCapturedPicture(PM::Picture* picture, GImageFormat format, const GString& folder);
    // Opens a capture in a new window, which takes it.
    void ShowCapturedPicture(PM::Picture* picture, bool bringToFront);
    CaptureClass* Capture() const { return capture.get(); }
    // The print layout for several pictures, the open ones listed.
    void LayoutPrintItemClick();
    // The print layout with one picture file listed (request 2); no printer test.
    void OpenLayoutPrintWith(const GString& path);
    // The gradient library and its current gradient, from the index the settings keep; at the
    // end the index goes back there and the library is freed.
    void MakeGradients();
    // This window made the gradient library and frees it.
    bool ownsGradients = false;
    void FreeGradients();
    void OnColorChooserChanged(CtColorChooser* chooser);
    void UpdateColorButton();
    void FileClose1Execute();
    // The Windows menu's switches of the docked object manager and brush window; the brush
    // window's switch is also the tool option panels' brush button.
    void ObjectManagerTwMIClick();
    void BrushTwMIClick() { ToggleBrushWindow(); }
    void ToggleBrushWindow();
    // Shows the object manager and records it as shown in the default session.
    void ShowObjectManager();
    // Shows or hides the layer and repaints the active window (the object manager's eye).
    void SetObjectVisible(PM::Layer* layer, bool visible);
    // The picture's current layer changed: the tool and the object manager follow.
    void OnCurrentObjectChanged(PM::Picture* picture);
    // Help > About: the about box, modally.
    void HelpAbout1Execute();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    // Save for internet: the objects warning (a flattened copy is saved), the JPEG wizard and
    // the save dialog on the JPEG type.
    void JPEGWizardItemClick();
    // The effects bar's "Warp": the warp window on the active picture's current layer; after OK
    // the warp is applied as one undoable step.
    void WarpButtonClick();
    void Zoom100ButtonClick();
    // The form-selection button shows the tool's shape (0 rectangle, 1 ellipse), the lasso button
    // its variant (0 free, 1 magnetic): glyph by the tool's name, hint by the choice.
    void SetSelFormButtonShape(int shape);
    void SetLassoButtonMode(int mode);
    void ViewAllItemClick();
    // Help: the contents page in the desktop's browser.
    void Hilfethemen1Click();
    // One number asked for, then the vignette around the current object or the selection, or the
    // selection grown or shrunk by it.
    void ObjVignetteItemClick();
    void ObjShadowItemClick();
    void MaskVignetteItemClick();
    void MaskMaxItemClick();
    void MaskMinItemClick();
    // The active picture scaled, or its canvas resized, as a dialog asks.
    void PicResizeItemClick();
    void PageSizeItemClick();
    // The settings dialog, on its slideshow page when asked; after OK the pictures, the display
    // gamma, the colour button and the browser follow the new settings.
    void PrefsItemClick();
    // The histograms of the active picture's current layer; what is known about the picture.
    void HistogramItemClick();
    void PicInfoItemClick();
    // The panorama dialog; after OK its row is merged into a new picture window.
    void PicMergeItemClick();
    // Merges the row of the panorama dialog (which has ended with OK) into a new picture window.
    void MergePanorama(TMergeImagesDialog& dialog, bool maximize);
    void ShowPreferences(bool startOnSlideshowPage);
    // The undo limits of the settings, handed to the picture.
    void ApplyUndoOptions(PM::Picture& picture) const;
    // What the news panel asks of this window: its help topic and the online update.
    GcNFCListener& NewsListener() { return newsListener; }
    const GHtmlHelp& Help() const { return htmlHelp; }

    // One row of the menu table: the item, its depth (0 a top-level menu), its text (string id,
    // 0 for a separator or a text set elsewhere, "..." appended when dots), its hint id, short-cut,
    // command and the session control that enables it (-1 none).
    struct MenuRow {
        Mi::Id id;
        std::int8_t depth;
        int textId;
        bool dots;
        int hintId;
        std::uint16_t shortCut;
        Command command;
        int controlId;
        bool hidden;
    };
    static const MenuRow* menuRows();

protected:
    void Resize() override;
    void WndProc(TMessage& message) override;

private:

    // Construction pieces.
    void BuildPanels();
    void BuildMenu();
    void BuildUpgradeItem(GIniFile* install);
    void BuildMoreOptionsMenu(GIniFile* install);
    void BuildToolBars();
    void BuildToolButtons();
    void BuildZoomControls();
    static Command buttonCommand(Bt::Id id);
    static int buttonControl(Bt::Id id);
    // Keys of the per-user settings file: the settings object and the status bar (a missing
    // file gives the defaults), the window's place and state, the tool to start with.
    void ReadWindowSettings(GIniFile* ini);
    // Stamps the first run in the per-user settings when no stamp is there, once per window: after
    // the show, or when the window goes without one.
    void StoreFirstRunDate();
    bool firstRunDateStored = false;
    void ReadWindowPlacement(GIniFile* ini);
    ToolModeID ReadStartupTool(GIniFile* ini) const;
    void WriteWindowSettings(GIniFile& ini);
    GIniFile* OpenInstallConfig() const;
    GIniFile* OpenUserIni() const;

    // Picture windows.
    void InstallShellHooks();
    // The picture's window and thumbnail show its new name.
    void PictureRenamed(PM::Picture& picture);
    PictureWindow* ActivePictureWindow() const;
    void SyncZoomControlsTo(TPicFrame* frame);
    void RebuildPictureWindowsMenu();

    // A question with its own buttons (result code and text each); an answer the user asked to keep
    // under dialogId ([MessageDlgResult] of the settings file) comes back without showing it.
    struct QuestionButton {
        int result;
        GString text;
    };
    int AskQuestion(int dialogId, const GString& text, const std::vector<QuestionButton>& buttons);

    // Menu states.
    void ApplyMenuStates(Mi::Id menu);
    void EditMenuStates();
    void EffectsMenuStates();
    void ViewMenuStates();
    void WindowsMenuStates();
    bool IsCommandBuilt(Mi::Id id) const;
    // Whether the menus' update works out the item's state now: not Paste's while nobody can see
    // the menus (menusUnseen).
    bool StateDueNow(Mi::Id id) const;
    bool Enabled(int controlId) const;
    bool Visible(int controlId) const;

    // Tool-bar handlers.
    void OnToolButton(GcButton* b);
    void OnCommandButton(GcButton* b);
    void OnZoomTrackBar(GcTrackBar* bar, bool tracking);
    void OnZoomComboBox(GcComboBox* box);
    void RequestZoom(double zoom);

    void StartEffectButton(int effectId, const char* usageEvent);
    void SetActiveZoom(double zoom);
    void UndoOrRedo(bool undo);
    void SetWallpaper(const char* tileWallpaper, const char* wallpaperStyle);
    int RecentFilesCount() const;
    // The full-screen session's switch of the window (the shell hook).
    void ApplyFullScreen(bool on, std::uint8_t restoreState);
    void SwitchComponent(GcComponent* component, int controlId);
    // The picture browser is switched off when the picture windows' panel has become lower than
    // the tool windows stacked beside it.
    void MakeRoomForToolWindows();
    // Flips a pane's visibility and records it under the control; answers whether it shows now.
    bool ToggleBrowserPane(BrowserDock* dock, int control);
    PM::Session* fullScreenSession = nullptr;
    // What the news panel asks of this window (its help page, the online update).
    GcNFC* newsPanel = nullptr;
    void DeleteNewsPanel();
    GObsBool ownAdaptWindowSize;
    int LastEffectId() const;
    // The effect items' range among the Effects menu's items, for the check marks.
    static bool HasClickableItem(const TMenuItem* item);
    TMenuItem* pluginMenuItem = nullptr;
    // The picture a filter plug-in runs on, while it runs.
    PM::Picture* pluginPicture = nullptr;
    int firstEffectItem = 2;
    int effectItemsEnd = 2;

    void OnCloseTimer(GTimer*);
    void CreatePreviewTimer();
    void DeletePreviewTimer();
    // The effect panel's calls into this window.
    void InstallEffectPanelHooks();
    // The effect parameter panel, made (hidden, first in the tool window column) on first use:
    // it is only shown for a layer with an effect.
    TEffectParameterDlg* EffectPanel();
    // Shows the layer (null: none) in the effect panel, making the panel only when the layer has an
    // effect or the panel is to be shown.
    void ShowLayerInEffectPanel(PM::Layer* layer, bool panelShown);

    // Requests and drops.
    // Why a request cannot be taken now (a dialog is open, a mode runs on the active picture);
    // empty when it can.
    GString RefusalOfRequests() const;
    void RefuseLater(const GString& text);
    void ServeRequest(const ReceivedRequest& request);
    void OnDropFiles(DropFileList* drop);
    // The file as a new picture of the kind, with the alpha decoding when asked; null when it
    // does not load (the loader has said why).
    PM::Picture* LoadRequestedPicture(const GString& path, int kind, bool alpha);
    void OpenDVDLayoutAlpha(const GString& path, const GString& eventName);
    void OpenDVDLayoutBackground(const GString& path, const GString& alphaPath, const GString& eventName);
    void OpenEditorPicture(const GString& path);
    void OpenTemplateEditorPicture(const GString& path, HWND host, const TRect& rect);

    // Companion programs.
    GFileName ProgramFolder() const;
    // Requests 100 and 101: taken only during a hand-over and only from the launcher it started;
    // false when the message is not such an answer.
    bool HandleUpdateAnswer(std::uint32_t code, int senderPid);
    // The hand-over is over: the block goes, the window is usable again; ready closes the program.
    void EndUpdateHandOver(bool ready);
    std::unique_ptr<UpdateHandOver> updateHandOver;
    // The capture service and the scanner import, with their services for the windows below.
    void CreateCaptureAndScan();
    void DeleteCaptureAndScan();
    std::unique_ptr<CaptureClass> capture;
    // Brings the window back from where a capture put it out of the way: maximized or normal at
    // its place, as it was when the capture started.
    void ComeBackFromCapture();
    bool maximizedBeforeCapture = false;
    // Whether scanning can be offered, the source chosen last, and the import.
    void CreateScanner(GIniFile* user);
    void DeleteScanner();
    std::unique_ptr<PImport> twainImport;
    // Whether scanning can be offered: SANE is asked the first time the user opens the File menu or
    // a scan command runs, not at start, and its answer is kept (theConfig.twainAvailable).
    bool ScanningAvailable();
    bool scanningAsked = false;

    MainServices services;
    std::unique_ptr<TMainMenu> MainMenu1;
    std::array<TMenuItem*, Mi::Count> items{};
    std::array<GString, Mi::Count> hints;
    std::array<GcButton*, Bt::Count> buttons{};

    GcPanel* rootPanel = nullptr;
    GcPanel* northPanel = nullptr;
    GcPanel* southPanel = nullptr;
    FXBrowser* effectBrowser = nullptr;
    PicBrowser* pictureBrowser = nullptr;
    BrowserDock* pictureBrowserForm = nullptr;
    BrowserDock* effectBrowserForm = nullptr;
    GcMainToolBarPanel* mainToolBarPanel = nullptr;
    GcToolBarPanel* toolBarPanel = nullptr;
    GcToolWinPanel* toolWinPanel = nullptr;
    GcStatusBar* statusBar = nullptr;
    ToolParamsTb* toolParamsBar = nullptr;
    TEffectParameterDlg* effectPanel = nullptr;
    GcPictureFramePanel* framePanel = nullptr;
    std::unique_ptr<Clipboard> clipboard;
    // A new white picture of the clipboard content's size named "Unnamed" and the number of open
    // windows plus one, in a new window; null when none could be made.
    TPicFrame* NewPictureForPaste();
    // An operation on the active picture: counts the event when it succeeded, then selects the
    // mover or updates the window's caption and scroll ranges when asked.
    enum class After { Nothing, Mover, FrameUpdate };
    void RunPictureCommand(bool (*operation)(PM::Picture&), const char* event, After after, bool needsObject = false);
    void UpdateFrameGeometry(TPicFrame* frame);
    // The docked tool windows (not owned) and their wrappers, made by StartDefaultSession.
    GcForm* objectManagerForm = nullptr;
    GcForm* brushForm = nullptr;
    TObjectManager* objectManager = nullptr;
    TBrushDialog* brushDialog = nullptr;
    // The promotion panel in the empty picture area (made once at start, unless the user hid it
    // for good or a picture window was open).
    GcPromotionDlg* promotionPanel = nullptr;
    // Shows the promotion panel again unless the user hid it for good.
    void ReshowPromotionPanel();
    // Flips a docked tool window's visibility and records it under the control; answers whether
    // it shows now.
    bool ToggleToolWindow(GcForm* wrapper, int control);
    // Wraps the tool windows the services hand over and docks them hidden (each once); deletes
    // them again.
    void DockToolWindows();
    void DeleteToolWindows();
    // The side column as wide as its widest shown window.
    void FitToolWindowColumn();
    // The last picture window while its close brings the controls to the states without one.
    TPicFrame* closingFrame = nullptr;
    // Set while UpdateAllMenus runs before the window shows.
    bool menusUnseen = false;
    // Windows opened before the main window showed (the pictures of the command line): fitted
    // again whenever the frame panel takes a new size (the main window its final one), until the
    // user changes the zoom or the bounds the last fit gave them.
    struct FitAfterShow {
        TPicFrame* frame;
        double zoom;
        GRect bounds;
    };
    std::vector<FitAfterShow> fitAfterShow;
    void RefitWindowsOpenedBeforeShow();
    GcToolBar* standardBar = nullptr;
    GcToolBar* oneClickBar = nullptr;
    // The task assistant's panel (hidden until its menu session shows it) and that session.
    Tutor* tutor = nullptr;
    PM::TutorMenuSession* tutorMenuSession = nullptr;
    void BuildTutor();
    void InstallTutorHooks();
    // Adds the stored usage counters to the run's and counts the start in the usage log, once:
    // before anything sets a counter or ends the log's session.
    void StartUsageSession();
    bool usageSessionStarted = false;
    // The start's records: the usage log's session start, then the first run's stamp.
    void RecordStart();
    GcForm* embeddedForm = nullptr;
    // The task assistant's panorama and warp pages dock their forms and end them.
    bool ShowTutorForm(std::uint8_t page);
    void HideTutorForm(std::uint8_t page, bool apply);
    GcToolBar* effectsBar = nullptr;
    GcToolBar* zoomBar = nullptr;
    GcToolBar* toolsBar = nullptr;
    GcButtonGroup* toolButtonGroup = nullptr;
    CtColorChooser* colorChooser = nullptr;
    GcTrackBar* zoomTrackBar = nullptr;
    GcComboBox* zoomComboBox = nullptr;
    GTimer closeTimer;
    // Runs while a parameter change of the current effect waits to be recorded.
    std::unique_ptr<GTimer> previewTimer;

    PM::DefaultSession* defaultSession = nullptr;
    bool mainWindowReady = false;
    bool autoShowObjectManager = true;
    bool closeCancellable = true;
    int unnamedCounter = 1;
    bool statusBarVisible = true;
    double lastRequestedZoom = 1.0;
    bool destroyed = false;
    GHtmlHelp htmlHelp;
    class MainNewsListener final : public GcNFCListener {
    public:
        explicit MainNewsListener(TMainForm& form) : form_(form) {}
        void openHelp() override;
        void runAutoUpdate() override;

    private:
        TMainForm& form_;
    };
    MainNewsListener newsListener{*this};
    // Asks for the selection's growth (grow) or shrinkage and applies it.
    void GrowOrShrinkSelection(bool grow);
    // Requests taken but not served yet, oldest first.
    std::deque<ReceivedRequest> queuedRequests;
    // Why requests were refused, to tell the user once their delivery has returned.
    std::deque<GString> pendingRefusals;
    bool openingQueuedRequests = false;
};

// The program's one main window; null while there is none.
extern TMainForm* MainForm;
