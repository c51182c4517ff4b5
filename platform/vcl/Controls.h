// Windowed controls: a control is a window with a handle, a replaceable window procedure that
// receives the messages translated from Qt's events, and a back buffer that its paint messages
// draw into. Also the process-wide mouse capture, mouse-leave tracking and cursors.
#pragma once
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QImage;
class QRegion;
class TWinControl;
struct WindowPaintState;

// ---- Cursors ----------------------------------------------------------------------------------

struct CursorObject;
using HCURSOR = const CursorObject*;

// The system cursor ids that LoadCursor knows.
enum SystemCursorId : unsigned {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_UPARROW = 32516,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_HAND = 32649,
    IDC_APPSTARTING = 32650,
    IDC_HELP = 32651,
};

// A system cursor by id (the module must be null); null for an unknown id.
HCURSOR LoadCursor(const void* module, unsigned id);
// A program cursor by its resource name (the module null or the program's), loaded once and kept
// for the life of the process; null when the program has no such cursor. Its id is 0.
HCURSOR LoadCursor(const void* module, const char* name);
// Shows the cursor over the window that receives the mouse (the capture holder, else the window
// of the last mouse event); answers the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The id of a loaded cursor (IDC_ARROW for null).
unsigned CursorId(HCURSOR cursor);

// ---- Mouse capture and leave tracking -------------------------------------------------------

// While a window holds the capture, every mouse message goes to it, in its own coordinates,
// wherever the pointer is (the pointer is grabbed from the window system). The window that loses
// the capture gets WM_CAPTURECHANGED (LParam the new holder or 0): on ReleaseCapture, on another
// SetCapture, when a modal window opens and when the program loses the activation.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

constexpr unsigned TME_LEAVE = 0x00000002;
constexpr unsigned TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    unsigned cbSize = sizeof(TRACKMOUSEEVENT);
    unsigned dwFlags = 0;
    HWND hwndTrack = 0;
    unsigned dwHoverTime = 0;
};
// TME_LEAVE asks for one WM_MOUSELEAVE when the pointer leaves the window (posted at once when
// it is outside already); with TME_CANCEL the request is withdrawn.
bool TrackMouseEvent(TRACKMOUSEEVENT* request);

// ---- The input queue ---------------------------------------------------------------------------
// Input the window system has delivered to the program but no window has handled yet. Asking
// takes it from Qt into the layer's own queue (timers and painting run meanwhile, no input is
// handled) and leaves it there; it is handled, in its order, once the program's message loop
// runs again.
// Whether any mouse or key input waits.
bool GetInputState();
// Whether a button-down message (WM_LBUTTONDOWN, WM_RBUTTONDOWN or WM_MBUTTONDOWN) for the
// window waits; it stays in the queue.
bool PeekMouseMessage(HWND window, unsigned message);

bool ClientToScreen(HWND window, TPoint* point);
bool ScreenToClient(HWND window, TPoint* point);

// The control of a handle; null when none lives.
TWinControl* FindControl(HWND window);

// ---- Controls ---------------------------------------------------------------------------------

enum TControlStyleFlag : unsigned {
    csCaptureMouse = 1,   // a button press captures the mouse until its release
    csOpaque = 2,
};
using TControlStyle = unsigned;

enum TDragMode { dmManual, dmAutomatic };

constexpr unsigned WS_CHILD = 0x40000000;
constexpr unsigned WS_VISIBLE = 0x10000000;
constexpr unsigned WS_CLIPSIBLINGS = 0x04000000;
constexpr unsigned WS_CLIPCHILDREN = 0x02000000;

struct TWindowClass {
    HCURSOR hCursor = nullptr;   // shown over the window unless the program sets another
};
struct TCreateParams {
    unsigned Style = 0;
    TWindowClass WindowClass;
};

// Size limits of a control; a maximum of 0 means no limit. Changing a limit brings the
// control's size within the limits at once.
class TSizeConstraints {
public:
    explicit TSizeConstraints(TWinControl* owner) : owner_(owner) {}
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    int ClampWidth(int w) const;
    int ClampHeight(int h) const;

private:
    void changed();
    TWinControl* owner_;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

using TNotifyEvent = std::function<void(TWinControl* sender)>;
using TMouseEvent = std::function<void(TWinControl* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TWinControl* sender, TShiftState shift, int x, int y)>;
// The key as a virtual-key code; a handler that sets it to 0 has used the key.
using TKeyEvent = std::function<void(TWinControl* sender, std::uint16_t& key, TShiftState shift)>;
// One UTF-16 unit of typed text; a handler that sets it to 0 has used it.
using TKeyPressEvent = std::function<void(TWinControl* sender, char16_t& key)>;
// A wheel turn (a multiple of WHEEL_DELTA per notch, positive away from the user) with the pointer
// at a screen point; a handler that sets handled keeps it from the parent.
using TMouseWheelEvent = std::function<void(TWinControl* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;

using TStartDragEvent = std::function<void(TWinControl* sender)>;
using TDragOverEvent = std::function<void(TWinControl* sender, TWinControl* source, int x, int y, bool& accept)>;
using TDragDropEvent = std::function<void(TWinControl* sender, TWinControl* source, int x, int y)>;

class HostWidget;

// A window control. Its window procedure (WindowProc, initially WndProc) receives every message;
// a class may put its own procedure there and pass the messages it does not handle on to the
// one it replaced. Destroying a control leaves its child controls alive, detached from it.
class TWinControl {
public:
    TWinControl();
    virtual ~TWinControl();
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    // The window handle; the window's creation parameters are taken on first use.
    HWND Handle();
    bool HandleAllocated() const { return created_; }

    TWndMethod WindowProc;
    // Sends a message through WindowProc and answers its result.
    LRESULT Perform(unsigned msg, WPARAM wParam, LPARAM lParam);

    // Geometry, in the parent's client coordinates. SetBounds keeps the size within the
    // constraints and sends WM_MOVE and WM_SIZE for what changed.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    // The client area, inside the non-client insets (window coordinates start at the frame's
    // top-left corner, client coordinates at the client area's).
    TRect ClientRect() const
    {
        return TRect(0, 0, width_ > ncLeft_ + ncRight_ ? width_ - ncLeft_ - ncRight_ : 0,
                     height_ > ncTop_ + ncBottom_ ? height_ - ncTop_ - ncBottom_ : 0);
    }
    // The widths of the non-client area on each side (Left, Top, Right, Bottom), as the last
    // WM_NCCALCSIZE answered; all 0 for a window that has none.
    TRect NcInsets() const { return TRect(ncLeft_, ncTop_, ncRight_, ncBottom_); }
    // Whether the window answers hit tests (WM_NCHITTEST) for the mouse: set once its frame
    // was asked for (SetWindowPos with SWP_FRAMECHANGED).
    bool HasNonClient() const { return nonClient_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    TSizeConstraints Constraints;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    const std::vector<TWinControl*>& Controls() const { return children_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all parents up to a shown window.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);

    std::string Text() const { return text_; }
    void SetText(const std::string& text);   // through WM_SETTEXT

    std::string Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);

    TColor Color() const { return color_; }
    void SetColor(TColor c);

    TControlStyle ControlStyle = csCaptureMouse;
    // With dmAutomatic a left-button press starts dragging the control instead of reaching
    // MouseDown (see "Dragging controls" below).
    TDragMode DragMode = dmManual;
    // A number the program keeps with the control.
    std::intptr_t Tag = 0;

    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnEnter;   // the window got the keyboard focus
    TNotifyEvent OnExit;    // the window lost it
    // Dragging controls: a drag starts with OnStartDrag of the dragged control (the source); while
    // it moves, the control under the pointer in the same top-level window is asked through
    // OnDragOver (accept starts true; a control without the handler refuses); releasing the
    // button over a control that accepts raises its OnDragDrop. Points are the target's client
    // coordinates.
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    // Starts dragging the control at once, as a press with dmAutomatic does.
    void BeginDrag();
    // Whether the control is being dragged.
    bool Dragging() const;

    // Keyboard focus: Tab and Shift+Tab move it through the tab stops of a form in tab order
    // (each parent's list, children after their parent); a click gives it to a tab stop.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    // The position among the parent's controls in the tab order; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int position);
    const std::vector<TWinControl*>& TabList() const { return tabList_; }
    // Whether the window can take the focus now: showing and enabled.
    bool CanFocus() const;

    // Adds the whole window to its update region, with erasing (InvalidateRect with no rectangle).
    void Invalidate();
    // Sends the pending WM_PAINT now when the window is showing (UpdateWindow).
    void Update();
    void Repaint();
    void SetFocus();
    bool Focused() const;
    TPoint ClientToScreen(TPoint p);
    TPoint ScreenToClient(TPoint p);

    // The Qt widget behind the window, for the platform layer and for tests.
    QWidget* Widget() const;
    // The window's back buffer: the window's size in device pixels, with the screen's device
    // pixel ratio, so that drawing in the window's (logical) coordinates is crisp on the screen.
    // What painting draws into; null for a window of no size.
    QImage* BackBuffer();
    // The client area's part of the back buffer (the same pixels), what client drawing reaches;
    // the back buffer itself for a window without insets.
    QImage* ClientBuffer();
    bool InPaint() const { return inPaint_; }
    // The painting state of the window (update region, the region being painted, its device
    // context); for the platform layer.
    WindowPaintState& PaintState();
    // Sends WM_PAINT for the update region now, unless the window has none or its own WM_PAINT
    // runs; answers whether it painted. The layer's paint dispatch and UpdateWindow call it.
    bool SendPendingPaint();
    // Brings the back buffer up to date where it is stale within client (client coordinates)
    // and, with frame, in the frame: WM_NCPAINT / WM_PAINT into it. Whatever reads or draws on
    // the retained pixels outside a paint calls it first; the window's device contexts keep their
    // settings across it.
    void RefreshRetained(const QRegion& client, bool frame);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void WndProc(TMessage& message);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void DblClick();
    virtual void Resize();
    // Keys and text reach the window with the focus; whatever the window leaves unused (the key
    // not set to 0, the message not handled by a replaced window procedure) goes on to its
    // parent, and from the top-level window to UnhandledKey.
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    // Answers whether the turn was used; an unused one goes on to the parent.
    virtual bool MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    // A WM_KEYDOWN / WM_SYSKEYDOWN (or the key-up and character messages) that no window used,
    // at the top-level window; setting Result to 1 marks the key used (a used key-down types
    // no character).
    virtual void UnhandledKey(TMessage&) {}
    // A top-level window brings a size it is given within its limits.
    virtual void ClampTopLevelSize(int&, int&) {}
    // WM_PAINT: asks for the background to be erased (WM_ERASEBKGND), then PaintContent.
    virtual void PaintContent() {}
    virtual void TextChanged() {}
    // The window system has just made a window of its own for this top-level window (it is made
    // when first needed, and again when its frame style changes).
    virtual void NativeWindowMade() {}
    // Brings the window's visibility in line with Visible and the parent.
    void applyVisibility();
    // A top-level window (a form) shows without a parent.
    bool topLevel_ = false;

private:
    friend class HostWidget;
    friend class TSizeConstraints;
    friend struct NonClientAccess;
    void createHandle();
    // Qt asks for the exposed part of the widget: a pending WM_PAINT is sent first when no paint
    // of this window runs, then the back buffer is copied.
    void paintFromQt(const QRegion& exposed);
    // Paints the exposed part straight onto the device Qt paints the widget on (its backing
    // store, a grab) when some of it is to be painted anew and the device's pixels can be
    // reached; answers whether it did.
    bool paintDirect(const QRegion& exposed);
    void qtResized(int w, int h);
    void qtMoved(int x, int y);
    // Hands a key, character or wheel message that this window did not use on to the parent.
    void passUp(TMessage& m);

    HWND handle_;
    bool created_ = false;
    std::unique_ptr<HostWidget> widget_;
    std::unique_ptr<QImage> backBuffer_;
    TWinControl* parent_ = nullptr;
    std::vector<TWinControl*> children_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool inPaint_ = false;
    std::unique_ptr<WindowPaintState> paint_;
    std::string text_;
    std::string hint_;
    TColor color_ = clBtnFace;
    // The non-client area (NonClient.cpp).
    int ncLeft_ = 0, ncTop_ = 0, ncRight_ = 0, ncBottom_ = 0;
    bool nonClient_ = false;
    bool ncPaintPending_ = false;
    std::unique_ptr<QImage> clientView_;
    // Where the window's widget stands in its parent's widget: the client position moved by the
    // parent's insets.
    void placeWidget();

public:
    // Leave tracking state (TrackMouseEvent).
    bool leaveTracked = false;
};

// A control that paints itself: Paint draws on Canvas, which draws into the back buffer.
// Drawing on Canvas outside a paint message shows on screen at the next repaint of the window.
class TCustomControl : public TWinControl {
public:
    TCustomControl();
    ~TCustomControl() override;
    TCanvas* Canvas;

protected:
    virtual void Paint() {}
    void PaintContent() override { Paint(); }
};
