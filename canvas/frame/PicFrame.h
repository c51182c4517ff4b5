// TPicFrame: the picture window. It owns one picture, shows it at a zoom with scrolling inside the
// main window's frame panel, converts between window and picture coordinates, repaints what
// changed, and hands pointer, wheel and key input to the current tool mode.
#pragma once
#include "canvas/PictureWindow.h"
#include "canvas/tools/ToolMode.h"
#include "canvas/view/PictureView.h"

#include "libs/GCL/GDragDrop.h"
#include "libs/GCL/GFunctor.h"
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GcButton;
class GTimer;
class TMenuItem;
class TPicFrame;
class TPopupMenu;

namespace PM {
class Picture;
}

// Told after the zoom of a picture window changed.
using CbPicFrame = GFunctorBase1_void<TPicFrame*>;
// Owns its listeners.
using CbPicFrameVector = std::vector<std::unique_ptr<CbPicFrame>>;

class TPicFrame : public PictureFrameSkinForm, public PictureWindow {
public:
    static constexpr double minZoom = 0.1;
    static constexpr double maxZoom = 20.0;

    // Takes ownership of the picture. The window is made without an owner window (owner is the
    // main window, kept for nothing else) and docks in panel, which may be null.
    TPicFrame(TForm* owner, PM::Picture* picture, SkinFramePanel* panel);
    ~TPicFrame() override;

    // ---- PictureWindow -------------------------------------------------------------------------
    PM::Picture* picture() const override { return picture_; }
    double zoom() const override { return zoom_; }
    int scrollX() const override;
    int scrollY() const override;
    // Adds the part inside the window to the area waiting for FlushToScreen.
    void invalidateRect(const GRect& rect) override;
    void invalidateAll() override { InvalidateAll(); }
    void updateCaption() override { UpdateCaption(); }

    // ---- Geometry ------------------------------------------------------------------------------
    PM::Picture* GetPicture() const { return picture_; }
    double GetZoom() const { return zoom_; }
    // The window owns the listener from then on; listeners are called in the order added.
    void AddCallback(CbPicFrame* listener);
    // The zoom is clamped to 0.1 .. 20 (a NaN gives 0.1). With resize the window (unless
    // maximised) takes the zoomed picture's size, kept inside the frame panel.
    void SetZoom(double zoom, bool resize);
    // Keeps the picture point in the middle of the window.
    void SetZoomAtPicturePoint(double zoom, GPoint centre, bool resize);
    // Keeps the picture point under the window point where it is.
    void SetZoomAtViewPoint(double zoom, GPoint windowPoint, bool resize);
    GPoint ViewToPicture(GPoint p) const { return viewToPicture(p); }
    GPoint PictureToView(GPoint p) const { return pictureToView(p); }
    GPoint PictureToViewDouble(double x, double y) const { return pictureToViewDouble(x, y); }
    GRect PictureToViewRect(const GRect& r, bool outline) const { return pictureToViewRect(r, outline); }
    // The picture point at the window's top-left corner.
    GPoint ScrollOriginInPicture() const;
    GPoint VisibleOrigin() const { return ScrollOriginInPicture(); }
    GPoint GetCentrePoint() const { return centre_; }
    // Scroll ranges from the zoomed picture size, positions kept.
    void UpdateScrollBars();
    // "10.00%", " 100%", "150.0%", "2000%".
    GString ZoomText() const;
    // "title, [width x height] zoom".
    // The picture's title, size and zoom; a title too long for the title bar loses the start of
    // its folder (behind "...") so that the file name stays in view.
    void UpdateCaption();
    // title + rest when it is no wider than room; otherwise the title's folder cut from its start
    // behind "...", as little as will fit, the file name always whole.
    static GString FitCaption(const GString& title, const GString& rest, int room,
                              const std::function<int(const GString&)>& width);
    // The width the title bar leaves for the caption text.
    int CaptionRoom() const;

    // ---- Repainting ----------------------------------------------------------------------------
    void InvalidateAll();
    void ClearInvalidRect() { pending_ = GRect(); }
    GRect PendingRect() const { return pending_; }
    // Composites the window rectangle into the back buffer; nothing reaches the screen.
    void RenderPicture(const GRect& rect);
    // Brings the picture's changed area into the back buffer, then flushes.
    void UpdateView();
    // Draws the pending area from the back buffer with outline and overlays, and empties it.
    void FlushToScreen();
    void AddOverlayObject(OverlayObject* overlay);
    void RemoveOverlayObject(OverlayObject* overlay);
    void SetShowOutline(bool show) { showOutline_ = show; }
    bool GetShowOutline() const { return showOutline_; }
    int OutlinePhase() const { return outlinePhase_; }
    PictureView* View() const { return view_; }

    // ---- Input ---------------------------------------------------------------------------------
    // The tool mode that input goes to: the temporary space-bar mode first when asked for.
    ToolMode* CurrentToolMode(bool includeTemporary) const;
    // Accepts the layer format, then bitmaps (the first matching wins: a drag offering both is a
    // layer); false when the window system refuses the registration.
    bool RegisterDropTarget();
    // A pointer move at the cursor's present position for the tool, then with repaint UpdateView.
    void RefreshToolAtCursor(bool repaint);
    void SetTemporaryToolMode(ToolModeID id);
    void ClearTemporaryToolMode();
    // The paint tools repeat dabs while the pointer rests.
    void SetBrushRepeat(bool on);
    bool IsBrushRepeating() const;
    bool IsAutoScrolling() const;
    // The object menu at the point (window coordinates unless isScreenPoint).
    void ShowObjectPopup(GPoint p, bool isScreenPoint);
    void UpdateObjectPopup();
    void ShowZoomPopup(GPoint windowPoint);
    TPopupMenu* ObjectPopup() const { return objectPopup_.get(); }
    TPopupMenu* ZoomPopup() const { return zoomPopup_.get(); }
    // The picture point under the cursor for the status bar: "x,y"; empty when the cursor is
    // outside the client area.
    GString CursorPositionText();

    // The timers' work, called by the timers (and by tests).
    void OutlineTick();
    void AutoScrollTick();
    void BrushRepeatTick();

    // ---- Skinned form hooks --------------------------------------------------------------------
    GSizeConstraints GetSizeLimits() override;
    void PaintClient(GCanvas* canvas) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;
    bool KeyUpHook(unsigned key, TShiftState shift) override;
    bool BeforeScroll(int dx, int dy) override;
    void FormActivated() override;
    void FormDeactivated() override;
    void MouseEntered() override;
    void MouseLeft() override;
    void CaptureEntered(TShiftState shift) override;
    void CaptureLeft(TShiftState shift) override;
    bool CanCloseForm() override;
    void FormClosing() override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CaptureLost() override;
    void DblClick() override;
    bool MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void KeyPress(char16_t& key) override;
    void Resize() override;

private:
    // Accepts one drop format and hands the data on to the main window.
    class DropHandler : public GDropTargetTypeHandler {
    public:
        DropHandler(TPicFrame* frame, GClipboardFormat format) : frame_(frame), format_(format) {}
        GClipboardFormat format() override { return format_; }
        void drop(const void* data, std::size_t size, const GPoint& screenPoint) override;

    private:
        TPicFrame* frame_;
        GClipboardFormat format_;
    };

    struct WindowSize {
        int width;
        int height;
    };
    double applyZoom(double zoom);
    WindowSize windowSizeFor(bool resize);
    void applySizeAndScroll(WindowSize size, GPoint positions);
    RenderRequest makeRequest(const GRect& rect, GCanvas* canvas);
    bool ensureBackBuffer();
    void invalidateWindow();
    GPoint cursorInWindow();
    void buildMenus();
    // Asks for the current layer's new name in the one-line edit dialog.
    void renameCurrentLayer();
    bool isLeftDown() const;
    void timerTick(GTimer* timer);
    // A disc-layout background shows its element over the picture while the button is down.
    void makeForegroundButton();
    void foregroundClicked(GcButton*);
    bool showsForeground() const;

    PM::Picture* picture_;
    OverlayObjectVector overlays_;
    GRect pending_;
    double zoom_ = 1.0;
    GPoint centre_;
    CbPicFrameVector listeners_;
    uint64_t lastPointerTime_ = 0;
    uint64_t lastRepeatTime_ = 0;
    GPoint autoScrollPoint_;
    bool doubleClicked_ = false;
    int outlinePhase_ = 0;
    std::unique_ptr<TPopupMenu> objectPopup_;
    TMenuItem* objectFromMaskItem_ = nullptr;
    TMenuItem* renameItem_ = nullptr;
    // Items enabled by the session stack's rule for a control id.
    struct ControlItem {
        TMenuItem* item;
        uint8_t control;
    };
    std::vector<ControlItem> controlItems_;
    std::unique_ptr<TPopupMenu> zoomPopup_;
    std::unique_ptr<GTimer> outlineTimer_;
    std::unique_ptr<GTimer> brushRepeatTimer_;
    std::unique_ptr<GTimer> autoScrollTimer_;
    bool showOutline_ = true;
    // Only for disc-layout backgrounds.
    std::unique_ptr<GcButton> foregroundButton_;
    bool dragStarted_ = false;
    int toolPressButton_ = -1;   // the button whose press the tool is tracking, -1 for none
    GPoint pressPoint_;
    DropHandler layerDropHandler_;
    DropHandler dibDropHandler_;
    bool dropHandlersAdded_ = false;
    // The picture's own renderer, or one of the window's when the picture has none.
    PictureView* view_ = nullptr;
    std::unique_ptr<PictureView> ownView_;
    // The overlay lists handed to one render.
    OverlayObjectVectors renderOverlays_;
    // The first half of a surrogate pair typed, until its second half comes.
    char16_t highSurrogate_ = 0;
};
