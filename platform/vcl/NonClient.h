// The non-client area of a window that draws its own frame: the frame's insets (WM_NCCALCSIZE,
// asked again by SetWindowPos with SWP_FRAMECHANGED), hit testing and the non-client mouse
// messages, the whole window's device context, position changes, the cursor clip and the
// desktop work area.
#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/Messages.h"

constexpr unsigned WM_WINDOWPOSCHANGING = 0x0046;
constexpr unsigned WM_NCCALCSIZE = 0x0083;
constexpr unsigned WM_NCHITTEST = 0x0084;
constexpr unsigned WM_NCPAINT = 0x0085;
constexpr unsigned WM_NCMOUSEMOVE = 0x00A0;
constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1;
constexpr unsigned WM_NCLBUTTONUP = 0x00A2;
constexpr unsigned WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr unsigned WM_NCRBUTTONDOWN = 0x00A4;
constexpr unsigned WM_NCRBUTTONUP = 0x00A5;
constexpr unsigned WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr unsigned WM_NCMBUTTONDOWN = 0x00A7;
constexpr unsigned WM_NCMBUTTONUP = 0x00A8;
constexpr unsigned WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr unsigned WM_NCMOUSELEAVE = 0x02A2;
// The VCL's notification that the pointer left a control.
constexpr unsigned CM_MOUSELEAVE = 0xB000 + 20;

// Answers of WM_NCHITTEST.
constexpr int HTNOWHERE = 0;
// HTCLIENT is in Messages.h.
constexpr int HTCAPTION = 2;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;

// TrackMouseEvent: with TME_LEAVE, one WM_NCMOUSELEAVE when the pointer leaves the non-client
// area (to the client area or out of the window).
constexpr unsigned TME_NONCLIENT = 0x00000010;

constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;
constexpr unsigned SWP_NOREDRAW = 0x0008;
constexpr unsigned SWP_NOACTIVATE = 0x0010;
constexpr unsigned SWP_FRAMECHANGED = 0x0020;
constexpr unsigned SWP_NOOWNERZORDER = 0x0200;
constexpr unsigned SWP_NOSENDCHANGING = 0x0400;
constexpr HWND HWND_TOP = 0;

// LParam of WM_WINDOWPOSCHANGING: the handler may change the position and size.
struct WINDOWPOS {
    HWND hwnd = 0;
    HWND hwndInsertAfter = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned flags = 0;
};

// LParam of WM_NCCALCSIZE: rgrc[0] comes as the window's rectangle (in its parent's client
// coordinates, the screen's for a top-level window) and goes back as its client rectangle.
struct NCCALCSIZE_PARAMS {
    TRect rgrc[3];
    WINDOWPOS* lppos = nullptr;
};

// Moves, sizes and raises a window (each unless its SWP_NO… flag is given); SWP_FRAMECHANGED
// asks WM_NCCALCSIZE for the frame's insets again and repaints the whole window, frame first.
// WM_WINDOWPOSCHANGING comes first unless SWP_NOSENDCHANGING.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);

// Has the window's frame drawn anew (WM_NCPAINT), the client area left as it is. A frame whose
// pixels the window retains (its back buffer) is drawn into them at once; one that was painted
// only straight onto the screen, or not yet at all, is drawn with the window's next paint, straight
// onto the screen, so that no back buffer is made (and filled) for it.
bool RedrawFrame(HWND window);

// The device context of the whole window (window coordinates), clipped to the frame: the client
// area is left to the client's painting. It draws into the back buffer and shows without a paint
// message.
HDC GetWindowDC(HWND window);

// Keeps the pointer positions that the capture holder receives inside the rectangle (screen
// coordinates) until the capture ends; null lifts it. The pointer itself cannot be confined
// portably, so only what the program sees of it is.
bool ClipCursor(const TRect* rect);
// The clip in force; false when there is none.
bool GetClipCursor(TRect* rect);

// The last pointer position the program saw, in screen coordinates.
bool GetCursorPos(TPoint* point);

// The primary screen's rectangle, screen coordinates.
TRect GetScreenRect();
// The desktop's work area (the primary screen without panels and docks), screen coordinates.
TRect GetWorkArea();
// The rectangle and the work area of the screen that shows the window (the one under the
// centre of its top-level window), screen coordinates; the primary screen's for an unknown
// window or one outside every screen.
TRect GetScreenRectOf(HWND window);
TRect GetWorkAreaOf(HWND window);
// Where a width x height dialog opens: centred on its owner's bounds (on the work area without an
// owner) and moved inside the work area as far as its size allows. The second bound wins: a
// dialog wider (higher) than the work area ends at its right (bottom) edge.
TPoint DialogPosition(const TRect* owner, const TRect& work, int width, int height);
