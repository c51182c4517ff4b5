// Painting of windows: regions, the update region that invalidation accumulates and WM_PAINT
// hands to the window, the device contexts of a window, scrolling a window's pixels, and the
// device pixel ratio that back buffers follow.
#pragma once
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Regions.h"
#include "platform/vcl/VclTypes.h"

class TWinControl;

// ---- The update region --------------------------------------------------------------------

// Adds r (the whole client area when null) to the window's update region; with erase, the
// WM_PAINT that follows erases the background first (WM_ERASEBKGND). A WM_PAINT follows when the
// message loop is idle, once for all the invalidations before it. False for an unknown window.
bool InvalidateRect(HWND window, const TRect* r, bool erase);
bool InvalidateRgn(HWND window, HRGN region, bool erase);
// Takes r (the whole client area when null) out of the update region.
bool ValidateRect(HWND window, const TRect* r);
bool ValidateRgn(HWND window, HRGN region);
// The bounding rectangle of the update region (empty when there is none); answers whether there
// is one.
bool GetUpdateRect(HWND window, TRect* r, bool erase);
// Copies the update region into region; answers its kind.
int GetUpdateRgn(HWND window, HRGN region, bool erase);
// Sends WM_PAINT at once when the window is showing and its update region is not empty, and
// shows the result; nothing while the window's own WM_PAINT runs, so a paint handler that
// updates does not recurse.
bool UpdateWindow(HWND window);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;   // the background still needs erasing (WM_ERASEBKGND did not)
    TRect rcPaint;         // the bounding rectangle of what is being painted
};

// Inside WM_PAINT: hands out the window's device context clipped to the region being painted,
// and sends WM_ERASEBKGND first when the invalidation asked for erasing. Called outside a
// WM_PAINT it takes the update region there and then (as the system validates it).
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
bool EndPaint(HWND window, const PAINTSTRUCT* ps);

// The window's device context: draws into its back buffer and shows on the screen without a
// WM_PAINT (the system's window DC, clipped to the client area). Inside WM_PAINT it is clipped to
// the region being painted. It belongs to the window; ReleaseDC gives it back.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// ---- Scrolling ----------------------------------------------------------------------------

constexpr unsigned SW_SCROLLCHILDREN = 0x0001;
constexpr unsigned SW_INVALIDATE = 0x0002;
constexpr unsigned SW_ERASE = 0x0004;

// Moves the pixels of scroll (the client area when null) by (dx, dy), within clip (the client
// area when null); the part of the pending update region in scroll moves along. What the move
// uncovered goes to update and updateRect when given and, with SW_INVALIDATE, to the update
// region (erased with SW_ERASE); only that strip gets a WM_PAINT. SW_SCROLLCHILDREN moves the
// child windows that meet scroll by the same amount. Answers the kind of the uncovered region,
// RGN_ERROR for an unknown window.
int ScrollWindowEx(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip, HRGN update,
                   TRect* updateRect, unsigned flags);
// ScrollWindowEx with SW_INVALIDATE | SW_ERASE; without a scroll rectangle the child windows
// move too.
bool ScrollWindow(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip);

// ---- Device pixels ------------------------------------------------------------------------

// Device pixels per logical pixel of the screen the window is on (1 on a plain screen, 2 on a
// doubled one); 1 for an unknown window.
double GetWindowDevicePixelRatio(HWND window);

// For the platform layer: a canvas that draws on a window's back buffer (TCustomControl's Canvas
// and the window's device context are such canvases).
TCanvas* newWindowCanvas(TWinControl* window);
