// The non-client area of windows that draw their own frame, over the layer's controls.
#include "platform/vcl/NonClient.h"

#include "platform/vcl/InputEvents.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/PaintState.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <set>
#include <vector>

// Friend of TWinControl: the frame's insets and its pending frame paint.
struct NonClientAccess {
    static void setInsets(TWinControl* c, int l, int t, int r, int b)
    {
        c->nonClient_ = true;
        if (c->ncLeft_ == l && c->ncTop_ == t && c->ncRight_ == r && c->ncBottom_ == b)
            return;
        c->ncLeft_ = l;
        c->ncTop_ = t;
        c->ncRight_ = r;
        c->ncBottom_ = b;
        c->clientView_.reset();
        for (TWinControl* child : c->children_)
            child->placeWidget();
    }
    static void markFrame(TWinControl* c) { c->ncPaintPending_ = true; }
    // The back buffer holds the frame as it is shown.
    static bool frameRetained(TWinControl* c) { return c->backBuffer_ && !c->PaintState().staleFrame; }
    // A window that has no retained pixels yet, is not on the screen and whose frame paint is
    // pending: that paint draws the whole frame when the window is first exposed.
    static bool frameAwaitsFirstPaint(TWinControl* c)
    {
        if (!c->ncPaintPending_ || c->backBuffer_)
            return false;
        const QWindow* top = c->Widget()->window()->windowHandle();
        return !top || !top->isExposed();
    }
};

namespace {

std::set<HWND>& ncLeaveTracked()
{
    static auto* set = new std::set<HWND>;
    return *set;
}

struct CursorClip {
    bool set = false;
    HWND holder = 0;   // the capture holder when the clip was set; the clip ends with its capture
    TRect rect;
} g_clip;

// The whole window's device context: the back buffer without the client's offset or clip.
class FrameCanvas : public TCanvas {
public:
    explicit FrameCanvas(TWinControl* owner) : owner_(owner) {}
    QImage* Target() override
    {
        // A window never painted and not on the screen shows nothing of what is drawn on its
        // frame now: its pending frame paint draws all of it on the first expose. Drawing lands
        // nowhere, as on a hidden window, and no back buffer is made (and filled) for it.
        if (!owner_->PaintState().direct && NonClientAccess::frameAwaitsFirstPaint(owner_))
            return nullptr;
        // Drawing on a frame that was painted straight onto the screen, not into the back
        // buffer: the buffer's frame is painted anew first.
        if (owner_->PaintState().staleFrame && !owner_->PaintState().direct)
            owner_->RefreshRetained(QRegion(), true);
        return owner_->BackBuffer();
    }
    void Changed() override
    {
        // Only the frame changed (a paint onto Qt's device shows itself).
        if (!owner_->PaintState().direct)
            owner_->Widget()->update(*ClipRegion());
    }
    // The frame only: the client area is the client's to paint.
    const QRegion* ClipRegion() override
    {
        const TRect nc = owner_->NcInsets();
        const TRect client = owner_->ClientRect();
        frame_ = QRegion(0, 0, owner_->Width(), owner_->Height()) - QRegion(nc.Left, nc.Top, client.Right, client.Bottom);
        const WindowPaintState& s = owner_->PaintState();
        if (s.direct)
            frame_ &= s.directExposed;
        return &frame_;
    }

private:
    TWinControl* owner_;
    QRegion frame_;
};

unsigned nonClientMessage(unsigned clientMsg)
{
    switch (clientMsg) {
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP: return WM_NCLBUTTONUP;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP: return WM_NCRBUTTONUP;
    case WM_RBUTTONDBLCLK: return WM_NCRBUTTONDBLCLK;
    case WM_MBUTTONDOWN: return WM_NCMBUTTONDOWN;
    case WM_MBUTTONUP: return WM_NCMBUTTONUP;
    case WM_MBUTTONDBLCLK: return WM_NCMBUTTONDBLCLK;
    default: return 0;
    }
}

void endNonClientTracking(TWinControl* c)
{
    if (ncLeaveTracked().erase(c->Handle()))
        c->Perform(WM_NCMOUSELEAVE, 0, 0);
}

} // namespace

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        pos.x = c->Left();
        pos.y = c->Top();
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = c->Width();
        pos.cy = c->Height();
    }
    if (flags & SWP_FRAMECHANGED) {
        // The window's rectangle goes in, its client rectangle comes back.
        NCCALCSIZE_PARAMS params;
        params.rgrc[0] = TRect(pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);
        params.rgrc[1] = params.rgrc[0];
        params.rgrc[2] = params.rgrc[0];
        params.lppos = &pos;
        c->Perform(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
        const TRect& in = params.rgrc[0];
        NonClientAccess::setInsets(c, std::max(0, in.Left - pos.x), std::max(0, in.Top - pos.y),
                                   std::max(0, pos.x + pos.cx - in.Right), std::max(0, pos.y + pos.cy - in.Bottom));
        NonClientAccess::markFrame(c);
        InvalidateRect(window, nullptr, true);
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        c->SetBounds(pos.x, pos.y, pos.cx, pos.cy);
    }
    if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP)
        c->Widget()->raise();
    return true;
}

bool RedrawFrame(HWND window)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    if (!c->HasNonClient())
        return true;
    if (NonClientAccess::frameRetained(c) && !c->InPaint()) {
        c->Perform(WM_NCPAINT, 1, 0);
        return true;
    }
    NonClientAccess::markFrame(c);
    const TRect nc = c->NcInsets();
    const TRect client = c->ClientRect();
    c->Widget()->update(QRegion(0, 0, c->Width(), c->Height()) - QRegion(nc.Left, nc.Top, client.Right, client.Bottom));
    return true;
}

HDC GetWindowDC(HWND window)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return nullptr;
    WindowPaintState& s = c->PaintState();
    if (!s.windowDc)
        s.windowDc = std::make_unique<FrameCanvas>(c);
    return s.windowDc.get();
}

bool ClipCursor(const TRect* rect)
{
    if (!rect) {
        g_clip = CursorClip();
        return true;
    }
    g_clip.set = true;
    g_clip.holder = GetCapture();
    g_clip.rect = *rect;
    return true;
}

bool GetClipCursor(TRect* rect)
{
    if (!g_clip.set || !rect)
        return false;
    *rect = g_clip.rect;
    return true;
}

namespace {

TRect toTRect(const QRect& r)
{
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// The screen under the centre of the window's top-level window; the primary screen otherwise.
QScreen* screenOf(HWND window)
{
    if (TWinControl* control = window ? FindControl(window) : nullptr) {
        const QWidget* top = control->Widget()->window();
        if (QScreen* screen = QGuiApplication::screenAt(top->frameGeometry().center()))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

TRect GetScreenRect()
{
    return GetScreenRectOf(0);
}

TRect GetWorkArea()
{
    return GetWorkAreaOf(0);
}

TRect GetScreenRectOf(HWND window)
{
    QScreen* screen = screenOf(window);
    return screen ? toTRect(screen->geometry()) : TRect(0, 0, 0, 0);
}

TRect GetWorkAreaOf(HWND window)
{
    QScreen* screen = screenOf(window);
    return screen ? toTRect(screen->availableGeometry()) : TRect(0, 0, 0, 0);
}

TPoint DialogPosition(const TRect* owner, const TRect& work, int width, int height)
{
    const TRect& around = owner ? *owner : work;
    int left = around.Left + (around.Width() - width) / 2;
    int top = around.Top + (around.Height() - height) / 2;
    left = std::min(std::max(left, work.Left), work.Right - width);
    top = std::min(std::max(top, work.Top), work.Bottom - height);
    return TPoint(left, top);
}

namespace pmvcl {

bool deliverNonClientMouse(TWinControl* target, unsigned clientMsg, WPARAM, QPoint global)
{
    if (!target->HasNonClient())
        return false;
    const LPARAM screen = MAKELPARAM(global.x(), global.y());
    const LRESULT hit = target->Perform(WM_NCHITTEST, 0, screen);
    if (hit == HTCLIENT) {
        endNonClientTracking(target);
        return false;
    }
    const unsigned msg = nonClientMessage(clientMsg);
    if (msg)
        target->Perform(msg, WPARAM(hit), screen);
    return true;
}

void nonClientLeave(TWinControl* target)
{
    endNonClientTracking(target);
    if (FindControl(target->Handle()))
        target->Perform(CM_MOUSELEAVE, 0, 0);
}

bool trackNonClientLeave(TWinControl* target, bool arm)
{
    if (arm)
        ncLeaveTracked().insert(target->Handle());
    else
        ncLeaveTracked().erase(target->Handle());
    return true;
}

QPoint clampToCursorClip(QPoint global)
{
    if (!g_clip.set)
        return global;
    if (GetCapture() != g_clip.holder || !GetCapture()) {
        g_clip = CursorClip();   // the capture it belonged to has ended
        return global;
    }
    const TRect& r = g_clip.rect;
    return QPoint(std::clamp(global.x(), r.Left, std::max(r.Left, r.Right - 1)),
                  std::clamp(global.y(), r.Top, std::max(r.Top, r.Bottom - 1)));
}

} // namespace pmvcl
