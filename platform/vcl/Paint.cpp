// Painting of windows over Qt: an update region per window, WM_PAINT sent from the event loop
// when it is idle (outside Qt's own painting), back buffers at the screen's device pixel ratio,
// and scrolling that moves the back buffer's pixels and repaints only what it uncovered.
#include "platform/vcl/Paint.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/PaintState.h"
#include "platform/vcl/RegionAccess.h"
#include "platform/vcl/ThreadMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QRect toQRect(const TRect& r)
{
    return r.IsEmpty() ? QRect() : QRect(r.Left, r.Top, r.Width(), r.Height());
}

TRect toTRect(const QRect& r)
{
    return r.isEmpty() ? TRect() : TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

int kindOf(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// ---- Window canvases --------------------------------------------------------------------------

namespace {

int g_qtPaintDepth = 0;   // Qt paint events running (repaint inside one would recurse)

// Draws into a window's back buffer. Inside the window's WM_PAINT (or between BeginPaint and
// EndPaint) it is clipped to the region being painted; outside, what it draws asks Qt to show
// the buffer again, without a WM_PAINT.
class WindowCanvas : public TCanvas {
public:
    explicit WindowCanvas(TWinControl* owner) : owner_(owner) {}
    QImage* Target() override { return owner_->BackBuffer(); }
    void Changed() override
    {
        if (!owner_->PaintState().clipping)
            owner_->Widget()->update();
    }
    const QRegion* ClipRegion() override
    {
        WindowPaintState& s = owner_->PaintState();
        return s.clipping ? &s.painting : nullptr;
    }

private:
    TWinControl* owner_;
};

// The canvas that BeginPaint and GetDC hand out: a custom control's Canvas (as the VCL binds
// its canvas to the paint DC), else the window's own.
TCanvas* windowDC(TWinControl* c)
{
    if (auto* custom = dynamic_cast<TCustomControl*>(c))
        return custom->Canvas;
    WindowPaintState& s = c->PaintState();
    if (!s.dc)
        s.dc.reset(new WindowCanvas(c));
    return s.dc.get();
}

const QEvent::Type kPaintRequest = QEvent::Type(QEvent::User + 82);

struct PaintRequest : QEvent {
    explicit PaintRequest(HWND w) : QEvent(kPaintRequest), window(w) {}
    HWND window;
};

// Receives the posted paint requests: WM_PAINT is sent when the event loop reaches them, at low
// priority, so that every invalidation before it is painted once.
class PaintDispatch : public QObject {
protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() != kPaintRequest)
            return;
        TWinControl* c = FindControl(static_cast<PaintRequest*>(e)->window);
        if (!c)
            return;   // the window went before its paint
        c->PaintState().paintQueued = false;
        if (c->Showing())
            c->SendPendingPaint();
    }
};

PaintDispatch* dispatch()
{
    static auto* d = new PaintDispatch;   // lives as long as the application object
    return d;
}

void schedulePaint(TWinControl* c)
{
    WindowPaintState& s = c->PaintState();
    if (s.paintQueued || s.update.isEmpty())
        return;
    s.paintQueued = true;
    QCoreApplication::postEvent(dispatch(), new PaintRequest(c->Handle()), Qt::LowEventPriority);
}

QRect clientOf(TWinControl* c)
{
    return QRect(0, 0, c->Width(), c->Height());
}

// Shows a region of the back buffer on the screen: at once when no Qt paint runs.
void show(TWinControl* c, const QRegion& r, bool now)
{
    if (r.isEmpty())
        return;
    if (now && g_qtPaintDepth == 0 && c->Showing())
        c->Widget()->repaint(r);
    else
        c->Widget()->update(r);
}

// Device pixels of a logical rectangle in a buffer of ratio dpr (rounded outwards).
QRect deviceRect(const QRect& r, double dpr)
{
    if (dpr == 1)
        return r;
    const int x0 = int(std::floor(r.left() * dpr)), y0 = int(std::floor(r.top() * dpr));
    const int x1 = int(std::ceil((r.right() + 1) * dpr)), y1 = int(std::ceil((r.bottom() + 1) * dpr));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Copies the pixels of src to src moved by delta within one 32-bit image; overlapping is fine.
void moveWithin(QImage& img, const QRect& src, QPoint delta)
{
    const QRect dst = src.translated(delta) & img.rect();
    const QRect from = dst.translated(-delta);
    if (dst.isEmpty() || !img.rect().contains(from))
        return;
    const int bpp = img.depth() / 8;
    const std::size_t bytes = std::size_t(dst.width()) * bpp;
    auto row = [&](int i) {
        std::memmove(img.scanLine(dst.top() + i) + dst.left() * bpp, img.constScanLine(from.top() + i) + from.left() * bpp,
                     bytes);
    };
    if (delta.y() > 0)
        for (int i = dst.height() - 1; i >= 0; --i)
            row(i);
    else
        for (int i = 0; i < dst.height(); ++i)
            row(i);
}

} // namespace

TCanvas* newWindowCanvas(TWinControl* window)
{
    return new WindowCanvas(window);
}

double GetWindowDevicePixelRatio(HWND window)
{
    TWinControl* c = FindControl(window);
    return c ? c->Widget()->devicePixelRatioF() : 1.0;
}

// ---- TWinControl's painting -------------------------------------------------------------------

WindowPaintState& TWinControl::PaintState()
{
    if (!paint_)
        paint_ = std::make_unique<WindowPaintState>();
    return *paint_;
}

QImage* TWinControl::BackBuffer()
{
    if (width_ <= 0 || height_ <= 0)
        return nullptr;
    const double dpr = Widget()->devicePixelRatioF();
    const QSize device(int(std::ceil(width_ * dpr)), int(std::ceil(height_ * dpr)));
    if (!backBuffer_ || backBuffer_->size() != device || backBuffer_->devicePixelRatio() != dpr) {
        const bool ratioChanged = backBuffer_ && backBuffer_->devicePixelRatio() != dpr;
        auto next = std::make_unique<QImage>(device, QImage::Format_RGB32);
        next->setDevicePixelRatio(dpr);
        const auto c = COLORREF(color_);
        next->fill(QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))));
        if (backBuffer_ && !backBuffer_->isNull() && !ratioChanged) {
            QPainter p(next.get());
            p.drawImage(QPointF(0, 0), *backBuffer_);
        }
        backBuffer_ = std::move(next);
        if (ratioChanged)   // the window moved to a screen of another ratio: paint it anew
            InvalidateRect(handle_, nullptr, true);
    }
    return backBuffer_.get();
}

bool TWinControl::SendPendingPaint()
{
    WindowPaintState& s = PaintState();
    if (inPaint_ || s.update.isEmpty())
        return false;
    if (!BackBuffer()) {
        s.update = QRegion();
        return false;
    }
    s.painting = s.update & clientOf(this);
    s.paintingErase = s.erase;
    s.update = QRegion();
    s.erase = false;
    s.clipping = true;
    inPaint_ = true;
    Perform(WM_PAINT, 0, 0);
    inPaint_ = false;
    s.clipping = false;
    s.lastPainted = s.painting;
    s.painting = QRegion();
    show(this, s.lastPainted, false);
    // What the handler invalidated while it painted is painted on a later pass, never inside.
    schedulePaint(this);
    return true;
}

void TWinControl::paintFromQt(const QRegion& exposed)
{
    ++g_qtPaintDepth;
    // A window that Qt paints before the paint dispatch came to it (its first show, a grab)
    // gets its WM_PAINT here.
    if (!inPaint_ && !PaintState().update.isEmpty())
        SendPendingPaint();
    if (QImage* buffer = BackBuffer()) {
        QPainter p(Widget());
        const double dpr = buffer->devicePixelRatio();
        for (const QRect& r : exposed)
            p.drawImage(r, *buffer, deviceRect(r, dpr));
    }
    --g_qtPaintDepth;
}

void TWinControl::Invalidate()
{
    InvalidateRect(handle_, nullptr, true);
}

void TWinControl::Update()
{
    UpdateWindow(handle_);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

// ---- The update region ------------------------------------------------------------------------

namespace {

// Adds pixels (the whole client area when null) to the update region, on the main thread.
bool invalidate(HWND window, const QRegion* pixels, bool erase)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    const QRegion add = (pixels ? *pixels : QRegion(clientOf(c))) & clientOf(c);
    if (add.isEmpty())
        return true;
    WindowPaintState& s = c->PaintState();
    s.update += add;
    s.erase = s.erase || erase;
    schedulePaint(c);
    return true;
}

} // namespace

bool InvalidateRgn(HWND window, HRGN region, bool erase)
{
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // A worker thread (the preview's render thread) invalidates: the main thread adds it, in
        // order with the messages that thread posted.
        if (window == 0)
            return false;
        const bool whole = region == nullptr;
        const QRegion pixels = whole ? QRegion() : pmvcl::regionOf(region);
        pmvcl::runOnMainThread([=] { invalidate(window, whole ? nullptr : &pixels, erase); });
        return true;
    }
    return invalidate(window, region ? &pmvcl::regionOf(region) : nullptr, erase);
}

bool InvalidateRect(HWND window, const TRect* r, bool erase)
{
    if (!r)
        return InvalidateRgn(window, nullptr, erase);
    HRGN region = CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom);
    const bool done = InvalidateRgn(window, region, erase);
    DeleteObject(region);
    return done;
}

bool ValidateRgn(HWND window, HRGN region)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    WindowPaintState& s = c->PaintState();
    if (region)
        s.update -= pmvcl::regionOf(region);
    else
        s.update = QRegion();
    if (s.update.isEmpty())
        s.erase = false;
    return true;
}

bool ValidateRect(HWND window, const TRect* r)
{
    if (!r)
        return ValidateRgn(window, nullptr);
    HRGN region = CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom);
    const bool done = ValidateRgn(window, region);
    DeleteObject(region);
    return done;
}

bool GetUpdateRect(HWND window, TRect* r, bool)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    const QRegion& u = c->PaintState().update;
    if (r)
        *r = toTRect(u.boundingRect());
    return !u.isEmpty();
}

int GetUpdateRgn(HWND window, HRGN region, bool)
{
    TWinControl* c = FindControl(window);
    if (!c || !region)
        return RGN_ERROR;
    pmvcl::setRegionOf(region, c->PaintState().update);
    return kindOf(c->PaintState().update);
}

bool UpdateWindow(HWND window)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    if (c->Showing() && c->SendPendingPaint())
        show(c, c->PaintState().lastPainted, true);
    return true;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* ps)
{
    TWinControl* c = FindControl(window);
    if (!c || !ps)
        return nullptr;
    WindowPaintState& s = c->PaintState();
    if (!s.clipping) {
        // Outside the layer's WM_PAINT: the update region is taken (validated) here.
        s.painting = s.update & clientOf(c);
        s.paintingErase = s.erase;
        s.update = QRegion();
        s.erase = false;
        s.clipping = true;
        s.beganOutside = true;
    }
    HDC dc = windowDC(c);
    bool erased = true;
    if (s.paintingErase) {
        s.paintingErase = false;
        erased = c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    }
    ps->hdc = dc;
    ps->fErase = !erased;
    ps->rcPaint = toTRect(s.painting.boundingRect());
    return dc;
}

bool EndPaint(HWND window, const PAINTSTRUCT*)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    WindowPaintState& s = c->PaintState();
    if (s.beganOutside) {
        s.beganOutside = false;
        s.clipping = false;
        show(c, s.painting, false);
        s.painting = QRegion();
    }
    return true;
}

HDC GetDC(HWND window)
{
    TWinControl* c = FindControl(window);
    return c ? windowDC(c) : nullptr;
}

int ReleaseDC(HWND window, HDC dc)
{
    TWinControl* c = FindControl(window);
    return c && dc == windowDC(c) ? 1 : 0;
}

// ---- Scrolling --------------------------------------------------------------------------------

int ScrollWindowEx(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip, HRGN update,
                   TRect* updateRect, unsigned flags)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return RGN_ERROR;
    const QRect client = clientOf(c);
    const QRect area = scroll ? toQRect(*scroll) & client : client;
    const QRect limit = clip ? toQRect(*clip) & client : client;
    const QPoint delta(dx, dy);

    // Where moved pixels land, and what is left without valid pixels. At a fractional device
    // pixel ratio a move that is no whole number of device pixels cannot be copied: the whole
    // area is repainted instead.
    QImage* buffer = c->BackBuffer();
    const double dpr = buffer ? buffer->devicePixelRatio() : 1.0;
    const bool whole = std::abs(dx * dpr - std::round(dx * dpr)) < 1e-6 && std::abs(dy * dpr - std::round(dy * dpr)) < 1e-6;
    const QRegion landed = whole ? QRegion(area.translated(delta)) & area & limit : QRegion();
    const QRegion uncovered = QRegion(area & limit) - landed;

    if (buffer && !landed.isEmpty() && (dx || dy)) {
        const QPoint deviceDelta(int(std::lround(dx * dpr)), int(std::lround(dy * dpr)));
        for (const QRect& part : landed)
            moveWithin(*buffer, deviceRect(part.translated(-delta), dpr), deviceDelta);
    }

    WindowPaintState& s = c->PaintState();
    // Pending paints in the scrolled area follow the pixels they belong to.
    const QRegion pendingInArea = s.update & area;
    s.update = (s.update - pendingInArea) | (pendingInArea.translated(delta) & limit);
    if (flags & SW_INVALIDATE) {
        s.update += uncovered;
        if (flags & SW_ERASE)
            s.erase = true;
    }
    schedulePaint(c);

    if (flags & SW_SCROLLCHILDREN) {
        for (TWinControl* child : std::vector<TWinControl*>(c->Controls()))
            if (!scroll || QRect(child->Left(), child->Top(), child->Width(), child->Height()).intersects(area))
                child->SetBounds(child->Left() + dx, child->Top() + dy, child->Width(), child->Height());
    }
    pmvcl::setRegionOf(update, uncovered);
    if (updateRect)
        *updateRect = toTRect(uncovered.boundingRect());
    show(c, QRegion(area & limit), false);
    return kindOf(uncovered);
}

bool ScrollWindow(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip)
{
    return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != RGN_ERROR;
}
