// Forms: top-level windows that hold controls. Modal forms, activation, closing, window states,
// frameless windows and the moves and resizes handed to the window system.
#pragma once
#include "platform/vcl/Controls.h"

#include <vector>

// A short cut offered to a form: the WM_KEYDOWN / WM_SYSKEYDOWN that no control used; a handler
// that uses it sets handled.
using TShortCutEvent = std::function<void(TMessage& msg, bool& handled)>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };

using TCloseQueryEvent = std::function<void(TWinControl* sender, bool& canClose)>;
using TCloseEvent = std::function<void(TWinControl* sender, TCloseAction& action)>;

// The edges of WM_SYSCOMMAND SC_SIZE and of StartSystemResize.
constexpr unsigned WMSZ_LEFT = 1;
constexpr unsigned WMSZ_RIGHT = 2;
constexpr unsigned WMSZ_TOP = 3;
constexpr unsigned WMSZ_TOPLEFT = 4;
constexpr unsigned WMSZ_TOPRIGHT = 5;
constexpr unsigned WMSZ_BOTTOM = 6;
constexpr unsigned WMSZ_BOTTOMLEFT = 7;
constexpr unsigned WMSZ_BOTTOMRIGHT = 8;

// The active top-level window of the program; 0 when another program's window is active.
HWND GetActiveWindow();

class TForm : public TCustomControl {
public:
    // An owned form stays above its owner (and is centred on it by the window system).
    explicit TForm(TForm* owner = nullptr);
    ~TForm() override;
    TForm* Owner() const { return owner_; }
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }

    // Closing (also WM_CLOSE, the window system's close button): a modal form ends with
    // mrCancel; another asks CloseQuery, then OnClose, whose action hides the form (caHide,
    // the default), minimises it, frees it after the current message (caFree) or keeps it open.
    void Close();
    virtual bool CloseQuery();
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    // Shows the form modally: the capture ends, every other form of the program is disabled
    // while a nested message loop runs until ModalResult is set (and CloseQuery agrees); the
    // other forms are enabled again and the result is answered.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool Modal() const { return modalLoop_ != nullptr; }

    // Activation: WM_ACTIVATE (WParam WA_ACTIVE / WA_INACTIVE, LParam the other window),
    // WM_NCACTIVATE before it; WM_ACTIVATEAPP when the program as a whole gains or loses it.
    bool Active() const;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    TWindowState WindowState() const;
    // Minimises, maximises or restores; WM_SIZE tells the kind (SIZE_MINIMIZED, ...).
    void SetWindowState(TWindowState state);
    // Covers the whole screen, panels and docks too (WM_SIZE says SIZE_MAXIMIZED), or leaves
    // that for the state kept beneath it.
    void SetFullScreen(bool on);
    bool FullScreen() const;
    // Where the window stands when neither maximised nor full screen (the window system's
    // record while it is), screen coordinates.
    TRect NormalBounds() const;

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    // bsNone makes a frameless window that draws its own frame (shape it with SetWindowRgn).
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);

    // Hands a move (or a resize by the edge, WMSZ_*) of the window to the window system, to
    // follow the pointer while the button is held; answers whether the window system took it
    // (where it does not, the caller moves or sizes the window itself).
    bool StartSystemMove();
    bool StartSystemResize(unsigned edge);

    // Keys no control of the form used, before they move the focus (Tab).
    TShortCutEvent OnShortCut;

    // Moves the focus to the next (or previous) tab stop of the form after the given control,
    // round the end; answers whether a control took it.
    bool SelectNext(TWinControl* current, bool forward);
    // The tab stops of the form that can take the focus now, in tab order.
    std::vector<TWinControl*> TabStops() const;

    // The size limits of WM_GETMINMAXINFO, asked afresh; the window system keeps the window
    // within the tracking sizes.
    MINMAXINFO SizeLimits();

protected:
    void NativeWindowMade() override;
    void WndProc(TMessage& message) override;
    void TextChanged() override;
    void UnhandledKey(TMessage& message) override;
    void ClampTopLevelSize(int& width, int& height) override;

private:
    void applyWindowFlags();
    TForm* owner_;
    TModalResult modalResult_ = mrNone;
    class QEventLoop* modalLoop_ = nullptr;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool inLimits_ = false;
};
