// Painting of windows over Qt: an update region per window, WM_PAINT sent from the event loop
// when it is idle (outside Qt's own painting), back buffers at the screen's device pixel ratio,
// and scrolling that moves the back buffer's pixels and repaints only what it uncovered.
#include "platform/vcl/Paint.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/InputEvents.h"
#include "platform/vcl/PaintState.h"
#include "platform/vcl/PixelMemory.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/RegionAccess.h"
#include "platform/vcl/ThreadMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QBackingStore>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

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
    QImage* Target() override
    {
        // Drawing outside a paint lands on the retained pixels: they must be what is shown.
        const WindowPaintState& s = owner_->PaintState();
        if (!s.clipping && !s.direct && !s.stale.isEmpty())
            owner_->RefreshRetained(s.stale, false);
        return owner_->ClientBuffer();
    }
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
        if (c->Showing() && !awaitsExpose(c))
            c->SendPendingPaint();
    }

private:
    // A window holding child windows, whose top-level window is shown but not yet on the screen:
    // Qt paints it when the window system exposes it, straight onto its device and only where
    // its children leave it seen, so that no back buffer is made (and filled) for pixels mostly
    // covered. Its update region stays pending until then. A window without children paints as
    // before: it is all seen, and its back buffer holds what its later paints build on; unless
    // its top-level window's backing store is brought in ahead for the first paints to go there.
    static bool awaitsExpose(TWinControl* c)
    {
        const auto& children = c->Controls();
        if (std::none_of(children.begin(), children.end(), [](TWinControl* child) { return child->Showing(); })) {
            TWinControl* form = pmvcl::controlOfWidget(c->Widget()->window());
            if (!form || !form->PaintState().broughtInAhead.valid())
                return false;
        }
        const QWindow* top = c->Widget()->window()->windowHandle();
        return top && top->isVisible() && !top->isExposed();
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
    const TRect r = c->ClientRect();
    return QRect(0, 0, r.Right, r.Bottom);
}

// Shows a region of the back buffer on the screen: at once when no Qt paint runs.
void show(TWinControl* c, const QRegion& r, bool now)
{
    if (r.isEmpty())
        return;
    // Client regions stand inside the frame on the widget.
    const TRect nc = c->NcInsets();
    const QRegion onWidget = r.translated(nc.Left, nc.Top);
    if (now && g_qtPaintDepth == 0 && c->Showing())
        c->Widget()->repaint(onWidget);
    else
        c->Widget()->update(onWidget);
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

// What a window's new back buffer holds before anything paints: its colour.
QColor bufferFill(TColor color)
{
    const auto c = COLORREF(color);
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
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
    if (paint_ && paint_->direct)
        return paint_->direct.get();   // a paint straight onto Qt's device runs
    if (width_ <= 0 || height_ <= 0)
        return nullptr;
    const double dpr = Widget()->devicePixelRatioF();
    const QSize device(int(std::ceil(width_ * dpr)), int(std::ceil(height_ * dpr)));
    if (!backBuffer_ || backBuffer_->size() != device || backBuffer_->devicePixelRatio() != dpr) {
        const bool ratioChanged = backBuffer_ && backBuffer_->devicePixelRatio() != dpr;
        ++PaintState().buffersMade;
        auto next = std::make_unique<QImage>(pmvcl::newPixelImage(device, QImage::Format_RGB32));
        next->setDevicePixelRatio(dpr);
        next->fill(bufferFill(color_));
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

QImage* TWinControl::ClientBuffer()
{
    QImage* whole = BackBuffer();
    if (!whole || (ncLeft_ == 0 && ncTop_ == 0 && ncRight_ == 0 && ncBottom_ == 0)) {
        clientView_.reset();
        return whole;
    }
    const TRect client = ClientRect();
    if (client.Right <= 0 || client.Bottom <= 0)
        return nullptr;
    // A view onto the same pixels: drawing in client coordinates lands inside the frame.
    const double dpr = whole->devicePixelRatio();
    const QRect device = deviceRect(QRect(ncLeft_, ncTop_, client.Right, client.Bottom), dpr) & whole->rect();
    uchar* first = whole->bits() + std::size_t(device.top()) * whole->bytesPerLine() + std::size_t(device.left()) * 4;
    if (!clientView_ || clientView_->constBits() != first || clientView_->size() != device.size()
        || clientView_->bytesPerLine() != whole->bytesPerLine()) {
        clientView_ = std::make_unique<QImage>(first, device.width(), device.height(), whole->bytesPerLine(),
                                               whole->format());
        clientView_->setDevicePixelRatio(dpr);
    }
    return clientView_.get();
}

bool TWinControl::SendPendingPaint()
{
    WindowPaintState& s = PaintState();
    // A frame drawn anew alone (RedrawFrame) is painted without a WM_PAINT.
    const bool frameOnly = s.update.isEmpty() && ncPaintPending_;
    if (inPaint_ || (s.update.isEmpty() && !frameOnly))
        return false;
    if (!BackBuffer()) {
        s.update = QRegion();
        return false;
    }
    // A paint that does not erase draws over the pixels it finds: they must be current.
    if (!s.erase)
        RefreshRetained(s.update, false);
    s.painting = s.update & clientOf(this);
    s.paintingErase = s.erase;
    s.update = QRegion();
    s.erase = false;
    s.clipping = true;
    inPaint_ = true;
    // A window whose frame changed or was uncovered draws its frame first.
    if (ncPaintPending_) {
        ncPaintPending_ = false;
        s.staleFrame = s.keptFrame = false;
        Perform(WM_NCPAINT, 1, 0);
        Widget()->update();
    }
    if (!frameOnly)
        Perform(WM_PAINT, 0, 0);
    inPaint_ = false;
    s.clipping = false;
    if (!s.stale.isEmpty()) {
        s.stale -= s.painting;
        s.keptClient &= s.stale;
    }
    s.lastPainted = s.painting;
    s.painting = QRegion();
    show(this, s.lastPainted, false);
    // What the handler invalidated while it painted is painted on a later pass, never inside.
    schedulePaint(this);
    return true;
}

namespace {

// The client rectangle in widget coordinates (inside the frame).
QRect clientOnWidget(TWinControl* c)
{
    const TRect nc = c->NcInsets();
    return clientOf(c).translated(nc.Left, nc.Top);
}

// The frame in widget coordinates: the widget less its client area (empty without insets).
QRegion frameOnWidget(TWinControl* c)
{
    return QRegion(0, 0, c->Width(), c->Height()) - clientOnWidget(c);
}

// The 32-bit pixels of the image behind a paint device, when they can be written in place: a
// raster image (Qt's backing store), or the image a raster pixmap (a grab) holds, reached
// through a copy that shares its pixels.
uchar* writablePixels(QPaintDevice* device, QImage& shared)
{
    if (!device)
        return nullptr;
    if (device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        return image->isDetached() ? image->bits() : nullptr;   // bits() must not copy
    }
    if (device->devType() == QInternal::Pixmap) {
        shared = static_cast<QPixmap*>(device)->toImage();
        // A copy of its own (a pixmap that is no raster image) is no way to the pixmap's pixels.
        if (shared.isNull() || shared.isDetached())
            return nullptr;
        return const_cast<uchar*>(shared.constBits());
    }
    return nullptr;
}

// The device context settings that a paint handler may change; kept across a paint that the
// layer runs while the program holds the context (RefreshRetained).
struct CanvasSettings {
    explicit CanvasSettings(TCanvas* c)
        : canvas(c), font(*c->Font), brush(*c->Brush), pen(*c->Pen), pos(c->PenPos()), bkMode(c->bkMode),
          textColor(c->textColor), bkColor(c->bkColor), deviceUnits(c->deviceUnits)
    {
    }
    ~CanvasSettings()
    {
        *canvas->Font = font;
        *canvas->Brush = brush;
        *canvas->Pen = pen;
        canvas->MoveTo(pos.X, pos.Y);
        canvas->bkMode = bkMode;
        canvas->textColor = textColor;
        canvas->bkColor = bkColor;
        canvas->deviceUnits = deviceUnits;
    }
    CanvasSettings(const CanvasSettings&) = delete;
    CanvasSettings& operator=(const CanvasSettings&) = delete;
    TCanvas* canvas;
    TFont font;
    TBrush brush;
    TPen pen;
    TPoint pos;
    int bkMode;
    COLORREF textColor, bkColor;
    bool deviceUnits;
};

// Copies the device pixels of a region (widget coordinates) of a window from an image that holds
// the window's pixels at origin (the back buffer, a kept grab) into one that holds them at 0, 0.
void copyPixels(QImage& to, const QImage& from, QPoint origin, const QRegion& region)
{
    const double dpr = to.devicePixelRatio();
    for (const QRect& r : region) {
        const QRect dst = deviceRect(r, dpr) & to.rect();
        const QRect src = dst.translated(origin);
        if (dst.isEmpty() || !from.rect().contains(src))
            continue;
        for (int y = 0; y < dst.height(); ++y)
            std::memcpy(to.scanLine(dst.top() + y) + std::size_t(dst.left()) * 4,
                        from.constScanLine(src.top() + y) + std::size_t(src.left()) * 4, std::size_t(dst.width()) * 4);
    }
}

} // namespace

void TWinControl::RefreshRetained(const QRegion& client, bool frame)
{
    WindowPaintState& s = PaintState();
    if (s.stale.isEmpty() && !s.staleFrame)
        return;   // the back buffer is current (the usual case)
    // Inside the window's own WM_PAINT only the frame can be painted again.
    QRegion region = inPaint_ ? QRegion() : s.stale & client & clientOf(this);
    frame = frame && s.staleFrame;
    if ((region.isEmpty() && !frame) || s.rebuilding || s.direct || !BackBuffer())
        return;
    s.stale -= region;
    if (frame)
        s.staleFrame = false;
    // What a grab still holds comes back from it.
    if (!s.kept.isNull()) {
        const QRegion fromKept = region & s.keptClient;
        const TRect nc = NcInsets();
        QRegion copy = fromKept.translated(nc.Left, nc.Top);
        if (frame && s.keptFrame) {
            copy |= frameOnWidget(this);
            frame = false;
            s.keptFrame = false;
        }
        copyPixels(*BackBuffer(), s.kept, s.keptOrigin, copy);
        region -= fromKept;
        s.keptClient -= fromKept;
        if (s.keptClient.isEmpty() && !s.keptFrame)
            s.kept = QImage();
        if (region.isEmpty() && !frame)
            return;
    }
    // The handler paints as for any WM_PAINT; what the program was doing with the window's
    // contexts and its paint goes on afterwards as it was.
    const CanvasSettings dc(windowDC(this));
    std::optional<CanvasSettings> windowDc;
    if (s.windowDc)
        windowDc.emplace(s.windowDc.get());
    const QRegion painting = s.painting, lastPainted = s.lastPainted;
    const bool paintingErase = s.paintingErase, clipping = s.clipping, beganOutside = s.beganOutside,
               wasInPaint = inPaint_;
    s.rebuilding = true;
    inPaint_ = true;
    if (frame)
        Perform(WM_NCPAINT, 1, 0);
    if (!region.isEmpty()) {
        s.painting = region;
        s.paintingErase = true;
        s.clipping = true;
        s.beganOutside = false;
        Perform(WM_PAINT, 0, 0);
    }
    inPaint_ = wasInPaint;
    s.rebuilding = false;
    s.painting = painting;
    s.lastPainted = lastPainted;
    s.paintingErase = paintingErase;
    s.clipping = clipping;
    s.beganOutside = beganOutside;
}

bool TWinControl::paintDirect(const QRegion& exposedIn)
{
    WindowPaintState& s = PaintState();
    // Nothing pending: Qt is shown the back buffer.
    if (s.update.isEmpty() && !ncPaintPending_)
        return false;
    // A window that moved to a screen of another ratio is painted anew through its new buffer.
    if (inPaint_ || s.rebuilding || width_ <= 0 || height_ <= 0
        || (backBuffer_ && backBuffer_->devicePixelRatio() != Widget()->devicePixelRatioF()))
        return false;
    const QRegion exposed = exposedIn & QRect(0, 0, width_, height_);
    if (exposed.isEmpty())
        return false;
    // Some of what is exposed is pending, asked erased (so the handler reads no pixel it finds).
    // An expose of what is only stale brings the back buffer up to date instead, so that the
    // next expose is a copy again.
    const QRect clientW = clientOnWidget(this);
    const QPoint inset = clientW.topLeft();
    const QRegion pending = s.update & clientOf(this);
    if (!pending.isEmpty() && !s.erase)
        return false;
    const QRegion frameW = frameOnWidget(this);
    if (!exposed.intersects(pending.translated(inset)) && !(ncPaintPending_ && exposed.intersects(frameW)))
        return false;
    // What is pending or stale is painted anew (or copied from a grab that holds it); the rest is
    // current in the back buffer.
    QRegion renewed = (pending | s.stale).translated(inset) & clientW;
    if (ncPaintPending_ || s.staleFrame)
        renewed |= frameW;
    const QRegion current = exposed - renewed;

    // The device's pixels of the widget: no other transformation than the offset and the
    // device pixel ratio, a whole number of device pixels off, inside the device.
    QPainter painter(Widget());
    const QTransform t = painter.deviceTransform();
    const double dpr = Widget()->devicePixelRatioF();
    if (t.type() > QTransform::TxScale || std::abs(t.m11() - dpr) > 1e-9 || std::abs(t.m22() - dpr) > 1e-9
        || std::abs(t.dx() - std::round(t.dx())) > 1e-9 || std::abs(t.dy() - std::round(t.dy())) > 1e-9)
        return false;
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device)
        return false;
    QBackingStore* store = Widget()->backingStore();
    const bool onScreen = store && store->paintDevice() == device;
    const QPoint origin(int(std::lround(t.dx())), int(std::lround(t.dy())));
    const QSize size(int(std::ceil(width_ * dpr)), int(std::ceil(height_ * dpr)));
    painter.end();
    // Another painter still on the device (a render through a painter) would draw over what a
    // grab is kept for: that goes through the back buffer.
    if (device->paintingActive())
        return false;
    QImage shared;
    uchar* bits = writablePixels(device, shared);
    const QImage& image = shared.isNull() ? *static_cast<QImage*>(device) : shared;
    if (!bits || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        || !image.rect().contains(QRect(origin, size)))
        return false;
    // A grab is kept as long as the back buffer needs it: not one much larger than the window.
    if (!onScreen && std::int64_t(image.width()) * image.height() > 2 * std::int64_t(size.width()) * size.height())
        return false;
    QImage* buffer = current.isEmpty() ? nullptr : BackBuffer();
    if (!current.isEmpty() && (!buffer || buffer->devicePixelRatio() != dpr))
        return false;
    // The window system's memory behind the screen is brought in at once, not page by page as
    // the paint first reaches it (the first paint of a window fills all of it). Brought in ahead
    // by a thread, it is taken as that thread left it.
    if (s.broughtInAhead.valid() && s.broughtInAhead.get()) {
        s.populatedAt = s.aheadAt;
        s.populated = s.aheadRect;
        ++s.populations;
    }
    if (onScreen && (s.populatedAt != image.constBits() || !s.populated.contains(QRect(origin, size)))
        && pmvcl::populateRows(image, QRect(origin, size))) {
        s.populatedAt = image.constBits();
        s.populated = QRect(origin, size);
        ++s.populations;
    }
    // Written as opaque 32-bit pixels, what the back buffer holds.
    s.direct = std::make_unique<QImage>(bits + std::size_t(origin.y()) * image.bytesPerLine() + std::size_t(origin.x()) * 4,
                                        size.width(), size.height(), image.bytesPerLine(), QImage::Format_RGB32);
    s.direct->setDevicePixelRatio(dpr);
    s.directExposed = exposed;
    ++s.directPaints;

    const QRegion exposedClient = exposed.translated(-inset) & clientOf(this);
    const bool frameWas = ncPaintPending_ || s.staleFrame, ncPaintWas = ncPaintPending_;
    const bool frameExposed = frameWas && exposed.intersects(frameW);
    // Stale pixels that a grab still holds are copied from it, as they were painted; the rest is
    // painted by the window now.
    const QRegion copied = s.kept.isNull() ? QRegion() : ((s.stale & s.keptClient & exposedClient) - pending);
    const bool frameCopied = frameExposed && !ncPaintWas && s.keptFrame && !s.kept.isNull();
    // A window with no back buffer yet starts from what a new one holds, its colour, as the
    // handlers that leave parts unpainted (relying on that fill) would find it.
    if (!backBuffer_) {
        // Rectangle by rectangle: a solid fill without a clip is the painter's fast path.
        QPainter fill(s.direct.get());
        const QColor colour = bufferFill(color_);
        for (const QRect& r : exposed)
            fill.fillRect(r, colour);
    }
    if (!copied.isEmpty() || frameCopied)
        copyPixels(*s.direct, s.kept, s.keptOrigin, copied.translated(inset) | (frameCopied ? frameW & exposed : QRegion()));
    if (buffer)
        copyPixels(*s.direct, *buffer, QPoint(), current);
    s.painting = ((pending | s.stale) & exposedClient) - copied;
    s.paintingErase = true;
    s.update = QRegion();
    s.erase = false;
    s.clipping = true;
    inPaint_ = true;
    if (frameExposed && !frameCopied)
        Perform(WM_NCPAINT, 1, 0);
    ncPaintPending_ = false;
    if (!s.painting.isEmpty())
        Perform(WM_PAINT, 0, 0);
    inPaint_ = false;
    s.clipping = false;
    s.direct.reset();
    s.directExposed = QRegion();
    // The back buffer missed all of this; a grab keeps what it got.
    s.stale |= pending;
    s.staleFrame = frameWas;
    if (onScreen) {
        s.keptClient -= pending;
        s.keptFrame = s.keptFrame && !ncPaintWas;
    } else {
        // A reference, not a copy: whoever paints on the grab afterwards gets the copy.
        s.kept = shared.isNull() ? *static_cast<QImage*>(device) : shared;
        s.keptOrigin = origin;
        s.keptClient = s.painting | copied;
        s.keptFrame = frameExposed && (frameW - exposed).isEmpty();
    }
    s.lastPainted = s.painting;
    s.painting = QRegion();

    // What this paint did not show: all of it on the screen after a grab; on the screen, what
    // Qt left out, less what child windows cover.
    QRegion unshown = pending.translated(inset) | (frameWas ? frameW : QRegion());
    if (onScreen)
        unshown -= exposed;
    for (TWinControl* child : children_)
        if (child->Showing())
            unshown -= child->Widget()->geometry();
    if (!unshown.isEmpty())
        Widget()->update(unshown);
    // What the handler invalidated while it painted is painted on a later pass.
    schedulePaint(this);
    return true;
}

void TWinControl::paintFromQt(const QRegion& exposed)
{
    ++g_qtPaintDepth;
    // Nothing is written onto a store that a thread still brings in.
    if (TWinControl* form = pmvcl::controlOfWidget(Widget()->window()))
        if (form->paint_ && form->paint_->broughtInAhead.valid())
            form->paint_->broughtInAhead.wait();
    if (!paintDirect(exposed)) {
        // A window that Qt paints before the paint dispatch came to it (its first show, a grab)
        // gets its WM_PAINT here; what is stale of what Qt shows is painted anew.
        if (!inPaint_ && (!PaintState().update.isEmpty() || ncPaintPending_))
            SendPendingPaint();
        const WindowPaintState& s = PaintState();
        if (!s.stale.isEmpty() || s.staleFrame) {
            const TRect nc = NcInsets();
            RefreshRetained(exposed.translated(-nc.Left, -nc.Top), exposed.intersects(frameOnWidget(this)));
        }
        if (QImage* buffer = BackBuffer()) {
            QPainter p(Widget());
            const double dpr = buffer->devicePixelRatio();
            for (const QRect& r : exposed)
                p.drawImage(r, *buffer, deviceRect(r, dpr));
        }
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
        if (!s.erase)
            c->RefreshRetained(s.update, false);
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
        s.stale -= s.painting;
        s.keptClient &= s.stale;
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
    c->RefreshRetained(QRegion(area), false);   // the pixels that move must be current
    QImage* buffer = c->ClientBuffer();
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
