// SkinForm: the base of every window of the editor. A frameless VCL form that makes its whole
// non-client area itself from a form skin (frame, title bar with caption buttons, the main
// window's menu bar, two skinned scroll bars), answers the non-client messages, moves and sizes
// itself, keeps its own window states and dispatches shortcuts to menu items.
#pragma once
#include "libs/GCL/GDragDrop.h"
#include "libs/GCL/GMap.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"
#include "libs/GUI/GcComponent.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Regions.h"
#include "ui/skin/NcButton.h"
#include "ui/skin/SkinScrollBar.h"

#include <cstdint>
#include <memory>

class GCanvas;
class GFormSkin;
class GTimer;
class GcComponent;
class SkinForm;
class TBitmap;
class TMainMenu;
class TMenuItem;
class TPopupMenu;

// The main window's picture area, in which picture windows (kind 2) are docked: a docked window
// maximises to the panel's size and tells the panel when it maximised, was restored or closes.
// The picture-window code implements it.
class SkinFramePanel {
public:
    virtual ~SkinFramePanel() = default;
    virtual GSize getSize() const = 0;
    virtual void frameMaximized(SkinForm* frame) = 0;
    virtual void frameRestored(SkinForm* frame) = 0;
    virtual void frameClosing(SkinForm* frame) = 0;
};

enum SkinFormKind : std::uint8_t { skPlain = 0, skMain = 1, skPictureFrame = 2 };
enum SkinWindowState : std::uint8_t { swsNormal = 0, swsMaximized = 1, swsMinimized = 2 };

// What the last hit test found.
enum NcZone : std::uint8_t {
    nzNone = 0,
    nzTopLeft = 1,
    nzLeft = 2,
    nzTop = 3,
    nzTopRight = 4,
    nzRight = 5,
    nzBottomRight = 6,
    nzBottom = 7,
    nzBottomLeft = 8,
    nzClient = 9,
    nzHorzBefore = 10,
    nzHorzBox = 11,
    nzHorzAfter = 12,
    nzVertBefore = 13,
    nzVertBox = 14,
    nzVertAfter = 15,
    nzBetweenBars = 17,
    nzTitleBar = 18,
    nzMenuBar = 19,
};

// What the left button is doing.
enum NcDragMode : std::uint8_t {
    ndNone = 0,
    ndMoving = 1,
    ndResizing = 2,
    ndButton = 3,
    ndHorzBox = 4,
    ndVertBox = 5,
    ndPageLeft = 6,
    ndPageRight = 7,
    ndPageUp = 8,
    ndPageDown = 9,
};

// Signed cursor id: 0 and -1 .. -14 system cursors, 1 and above program cursors by name.
using GMouseCursorIcon = std::int8_t;

class TMenuItemMap : public GMap<unsigned short, TMenuItem*> {};

class SkinForm : public TForm {
public:
    // createEmpty: the form starts without content (the system's forms have no form resources
    // to load, so both start empty).
    SkinForm(TForm* owner, bool createEmpty);
    ~SkinForm() override;

    // Gives the form its skin, makes its non-client buttons and takes over its window procedure;
    // false for a null skin.
    bool ApplySkin(GFormSkin* skin);

    // ---- Operations subclasses override -----------------------------------------------------
    virtual void SetFormEnabled(bool enabled);
    virtual void DisableForm();
    virtual void SetCaption(const GString& text);
    virtual GSizeConstraints GetSizeLimits();
    virtual void PaintClient(GCanvas* canvas);
    virtual bool CaptionDblClicked(TMessage& message);
    virtual bool WindowMoved(TMessage& message);
    virtual bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift);
    virtual bool KeyUpHook(unsigned key, TShiftState shift);
    virtual bool BeforeScroll(int dx, int dy);
    virtual void AfterScroll();
    virtual void FormActivated();
    virtual void FormDeactivated();
    virtual void MouseEntered();
    virtual void MouseLeft();
    virtual void CaptureEntered(TShiftState shift);
    virtual void CaptureLeft(TShiftState shift);
    virtual bool CanCloseForm();
    virtual void FormClosing();
    virtual void ChildMinimizeClicked();
    virtual void ChildRestoreClicked();
    virtual void ChildCloseClicked();
    virtual bool ManagesCursor();
    // The mouse capture went to another window (a modal window or a popup opened, the program
    // lost the activation) while the form held it: a press in progress has ended.
    virtual void CaptureLost();

    // ---- Window state and frame ---------------------------------------------------------------
    SkinWindowState GetWindowState() const { return windowState; }
    void SetWindowState(SkinWindowState state);
    bool IsMaximized() const { return windowState == swsMaximized; }
    bool IsMinimized() const { return windowState == swsMinimized; }
    void Maximize() { SetWindowState(swsMaximized); }
    void ToggleMaximize();
    void SetFullScreen(bool on);
    void SetChildMaximized(bool on);
    void SetChildButtonsAllowed(bool on);
    void SetActive(bool on);
    void RefreshFrame();
    int GetNcWidth(bool withScrollBar) const;
    int GetNcHeight(bool withScrollBar) const;
    int GetSkinClientWidth() const { return Width() - GetNcWidth(true); }
    int GetSkinClientHeight() const { return Height() - GetNcHeight(true); }
    GSize GetSkinClientSize() const { return GSize(GetSkinClientWidth(), GetSkinClientHeight()); }
    GRect GetSkinClientRect() const { return GRect(0, 0, GetSkinClientWidth(), GetSkinClientHeight()); }
    SkinScrollBar* GetHorzScrollBar() const { return horzScrollBar.get(); }
    SkinScrollBar* GetVertScrollBar() const { return vertScrollBar.get(); }
    bool IsFrameless() const;

    // ---- Bounds: every path ends in SetBoundsEx, which applies the size limits ---------------
    void SetBounds(int left, int top, int width, int height);
    void SetBoundsRect(const GRect& r);
    void SetFormSize(GSize size);
    void SetSizeAndScroll(GSize size, GPoint ranges, GPoint positions);
    void SetScrollState(GPoint ranges, GPoint positions);
    void SetScrollPosition(SkinScrollBar* bar, int position);
    void ReapplyBounds();
    void SetBoundsEx(GPoint position, int width, int height, GPoint ranges, GPoint positions);
    GRect GetBoundsRect() const { return GRect(Left(), Top(), Left() + Width(), Top() + Height()); }
    GRect GetSizeRect() const { return GRect(0, 0, Width(), Height()); }
    GPoint GetPosition() const { return GPoint(Left(), Top()); }
    GSize GetSize() const { return GSize(Width(), Height()); }
    int GetLeft() const { return Left(); }
    int GetTop() const { return Top(); }
    int GetWidth() const { return Width(); }
    int GetHeight() const { return Height(); }
    void SetHeight(int h) { TWinControl::SetHeight(h); }
    void SetPosition(GPoint p);
    void SetScreenCentred(bool centred);
    bool IsScreenCentred() const { return screenCentred; }
    // Centres the form on the main window (the work area's centre while there is none), kept
    // inside the work area as far as its size allows; forms call it again once their content
    // has given them their size.
    void PlaceOnMainWindow();

    // ---- Plain window operations -------------------------------------------------------------
    bool IsVisible() const { return Visible(); }
    void InvalidateRect(const GRect& r);
    void SetFocusToWindow();
    void BringToTop();
    GPoint ClientToScreen(GPoint p);
    GPoint ScreenToClient(GPoint p);
    GPoint ClientToWindow(GPoint p) const { return GPoint(p.x + insetLeft, p.y + insetTop); }
    GPoint ScreenToWindow(GPoint p);
    bool InsertGcComponent(GcComponent* component);

    // ---- Caption, closing, capture -----------------------------------------------------------
    void SetCaptionText(const char* text);
    const GString& GetCaption() const { return caption; }
    bool CloseForm();
    bool BeginMouseCapture() { return BeginMouseCapture(false); }
    bool BeginMouseCapture(bool withoutTracking);
    bool EndMouseCapture();

    // ---- Drag and drop -------------------------------------------------------------------------
    bool AddDragSourceHandler(GDropSourceTypeHandler* handler) { return dropSource.addTypeHandler(handler); }
    bool RemoveDragSourceHandler(GDropSourceTypeHandler* handler) { return dropSource.removeTypeHandler(handler); }
    // Ends the form's capture, then drags the handlers' data: 0 dropped, 1 cancelled, 2 failed.
    int StartDrag(int& effect);
    bool AddDropHandler(GDropTargetTypeHandler* handler) { return dropTarget.addTypeHandler(handler); }
    bool RegisterDropTarget() { return dropTarget.registerWindow(Handle()); }
    bool RevokeDropTarget() { return dropTarget.revoke(); }

    // ---- Menu bar, shortcuts and mouse cursors -----------------------------------------------
    bool SetMenu(TMainMenu* menu);
    // The items of the popup behind the menu-bar button at index (throws std::out_of_range
    // beyond the buttons).
    TMenuItem* GetMenuBarItems(int index);
    void SetShortcutsEnabled(bool on) { shortcutsEnabled = on; }
    static bool RegisterMouseCursor(GMouseCursorIcon id, const GString& resourceName);
    static bool SetMouseCursor(GMouseCursorIcon id);

    // ---- Scrolling -----------------------------------------------------------------------------
    void ScrollBy(int dx, int dy);
    void ScrollTo(GPoint p);
    void LayoutScrollBar(SkinScrollBar* bar, GSize windowSize);
    void RelayoutScrollBar(SkinScrollBar* bar);
    void PaintScrollBar(SkinScrollBar* bar);
    bool UpdateScrollBars(GSize windowSize, GPoint positions);

    // ---- Non-client buttons --------------------------------------------------------------------
    void UpdateHover(GPoint windowPoint);
    void SetButtonState(NcButton* button, int state);
    void UpdateMaximizeButton();
    void UpdateChildButtons();

    // Read access for the toolkit and its tests.
    SkinFormKind GetKind() const { return kind; }
    GFormSkin* GetFormSkin() const { return formSkin; }
    NcZone GetHitZone() const { return hitZone; }
    NcDragMode GetDragMode() const { return dragMode; }
    GRect GetInsets() const { return GRect(insetLeft, insetTop, insetRight, insetBottom); }
    bool IsActive() const { return active; }
    bool HasWindowRegion() const { return windowRegion != nullptr; }
    const GRect& GetSavedBounds() const { return savedBounds; }
    NcGcButton* GetCloseButton() const { return closeButton; }
    NcGcButton* GetMaximizeButton() const { return maximizeButton; }
    NcGcButton* GetMinimizeButton() const { return minimizeButton; }
    NcGcButton* GetIconButton() const { return iconButton; }
    NcGcButton* GetChildButton(int index) const;   // 0 minimize, 1 restore, 2 close
    NcGcButton* GetArrowButton(int index) const;   // 0 left, 1 right, 2 up, 3 down
    const NcButtonVector& GetMenuBarButtons() const { return menuBarButtons; }
    NcButton* GetHoveredButton() const { return hoveredButton; }
    // Where the title bar's caption text starts in the title-bar image (after the last paint).
    int GetCaptionTextStart() const { return captionTextStart; }

protected:
    void CreateParams(TCreateParams& params) override;
    // Every size the form is given stays within GetSizeLimits.
    void ClampTopLevelSize(int& width, int& height) override;
    // The client area's paint: a GCanvas over the form's canvas for PaintClient.
    void Paint() override;

    // The form's flags; the five kinds set them in their constructors.
    SkinFormKind kind = skPlain;
    bool hasBorder = false;
    bool hasTitleBar = false;
    bool hasMenuBar = false;
    bool resizable = false;
    bool eraseBackground = false;
    bool fullScreen = false;
    bool showIconButton = false;
    bool showMinimizeButton = false;
    bool showMaximizeButton = false;
    bool showCloseButton = true;
    bool alwaysActiveLook = false;
    bool movable = true;
    bool dblClickMaximizes = false;
    bool useScrollWindow = true;
    SkinFramePanel* framePanel = nullptr;

private:
    friend class SkinScrollBar;

    // Window procedure and its parts.
    void SkinWndProc(TMessage& m);
    void Pass(TMessage& m);
    void OnSize();
    bool ComputeNcInsets();
    void HitTest(TMessage& m);
    void PaintNonClient();
    void FillStrip(TCanvas* canvas, const GBitmap* bitmap, TRect start, bool byRows);
    void PaintFrame(TCanvas* canvas);
    void SizeStrips();
    void PaintTitleBar();
    void PaintMenuBar();
    void PaintSizeGrip(TCanvas* canvas);
    void PaintScrollBarOn(TCanvas* canvas, SkinScrollBar* bar);
    void PlaceCaptionButtons();
    void PlaceChildButtons();
    int CaptionSlotX(int slot) const;
    void NcMouseMove(TMessage& m);
    void NcPress(TMessage& m);
    void NcDblClick(TMessage& m);
    void NcMouseLeave();
    bool ClientMouseMove(TMessage& m);
    bool LeftButtonUp(TMessage& m);
    void MoveDrag(GPoint windowPoint);
    void ResizeDrag(GPoint windowPoint);
    void DragScrollBox(GPoint windowPoint);
    void ClipCursorToParent();
    void ReleaseClippedCursor();
    void MouseLeftCheck();
    void SetHotScrollBar(SkinScrollBar* bar);
    bool IsArrow(const NcButton* b) const;
    void ArrowStep(const NcButton* arrow);
    void RepeatTick(GTimer*);
    void MenuTrackTick(GTimer*);
    void OpenMenu(NcButton* button);
    void StepMenu(int step);
    bool OpenMenuByKey(unsigned key, TShiftState shift);
    void EndPress();
    void CollectShortcuts(TMenuItem* item);
    // Takes from the items the short-cuts that the menu bar keeps for itself: F10 and Alt with a
    // title's access key.
    void DropShortcutsOfTheBar(TMenuItem* item);
    void DispatchShortCut(TMessage& msg, bool& handled);
    bool TryStartSystemDrag(NcZone zone);
    // Whether maximise, minimise and restore go through the window system (a top-level form).
    bool UsesSystemStates() const;
    void FollowSystemState(WPARAM sizeKind);
    bool ActiveLook() const { return active || alwaysActiveLook; }
    GPoint LastWindowPoint(LPARAM screenPoint);

    bool active = false;
    GFormSkin* formSkin = nullptr;
    bool ncLeaveTracking = false;
    bool cursorClipped = false;
    bool shortcutsEnabled = true;
    GString caption;
    HRGN windowRegion = nullptr;
    int thumbGrabOffset = 0;
    int dragGrabX = 0, dragGrabY = 0;
    NcZone hitZone = nzNone;
    NcDragMode dragMode = ndNone;
    std::unique_ptr<SkinScrollBar> horzScrollBar;
    std::unique_ptr<SkinScrollBar> vertScrollBar;
    SkinScrollBar* hotScrollBar = nullptr;
    NcGcButton* arrowLeftButton = nullptr;
    NcGcButton* arrowRightButton = nullptr;
    NcGcButton* arrowUpButton = nullptr;
    NcGcButton* arrowDownButton = nullptr;
    int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
    std::unique_ptr<TBitmap> captionBitmap;
    std::unique_ptr<TBitmap> menuBarBitmap;
    // The strips' sizes as of the last resize, given to them when they are next drawn.
    GSize captionBitmapSize, menuBarBitmapSize;
    bool stripsResized = false;
    GVector<TPopupMenu*> popups;   // the menu bar's popups, owned
    NcButtonVector ncButtons{true};
    NcButtonVector menuBarButtons{false};
    TMenuItemMap shortcutMap;
    NcButton* hoveredButton = nullptr;
    NcButton* pressedButton = nullptr;
    NcGcButton* iconButton = nullptr;
    NcGcButton* minimizeButton = nullptr;
    NcGcButton* maximizeButton = nullptr;
    NcGcButton* closeButton = nullptr;
    NcGcButton* childMinimizeButton = nullptr;
    NcGcButton* childRestoreButton = nullptr;
    NcGcButton* childCloseButton = nullptr;
    TWndMethod savedWindowProc;
    bool procInstalled = false;
    std::unique_ptr<GTimer> repeatTimer;
    std::unique_ptr<GTimer> menuTrackTimer;
    bool menuSwitched = false;
    // The open menu came from the keyboard (Alt and a letter, F10, or Left/Right along the bar):
    // it opens with its first entry highlighted.
    bool menuByKey = false;
    SkinWindowState windowState = swsNormal;
    GRect savedBounds;
    bool skinApplied = false;
    bool childMaximized = false;
    bool childButtonsAllowed = true;
    bool mouseCaptured = false;
    bool captureWithoutTracking = false;
    NcTextButton* openMenuButton = nullptr;
    bool mouseInside = false;
    bool insideClientWhileCaptured = false;
    bool destroying = false;
    TShortCutEvent savedOnShortCut;
    bool ncCaptureTaken = false;
    bool screenCentred = false;
    bool shownOnce = false;
    bool inFirstShow = false;
    bool placedByCode = false;
    int captionTextStart = 0;
    // Last: the drop target revokes its window's registration while the window still lives.
    GDropSource dropSource;
    GDropTarget dropTarget;
};
