// Waiting for the window system to put a shown window on the screen.
#include "platform/vcl/OnScreen.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/PaintState.h"
#include "platform/vcl/PixelMemory.h"

#include <QBackingStore>
#include <QImage>

#include <QEvent>
#include <QEventLoop>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <sys/resource.h>
#include <unistd.h>

namespace pmvcl {

namespace {

// The niceness of the thread that brings a window's store in ahead of its first paint.
constexpr int kBringInNice = 10;

// Ends the loop once the window's expose has been handled (the window paints in that handling,
// before the loop sees the queued quit).
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Expose)
            QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop& loop_;
};

// Waits for the thread that brings a window's store in before Qt could let the store's memory go
// while the thread still reads it: when the native window goes, or when the window shows or is
// resized at another size than the store was made for (the first paint then makes a new store).
// Shown at that size, the thread goes on until the first paint takes its answer.
class AheadGuard : public QObject {
public:
    AheadGuard(QWidget* widget, WindowPaintState& state, QSize size, double dpr)
        : QObject(widget), widget_(widget), window_(widget->windowHandle()), state_(state), size_(size), dpr_(dpr)
    {
        widget_->installEventFilter(this);
        if (window_)
            window_->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The first paint took the thread's answer: nothing left to wait for.
        if (!state_.broughtInAhead.valid()) {
            done();
            return false;
        }
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Resize:
            if (widget_->size() != size_ || widget_->devicePixelRatioF() != dpr_)
                done();
            break;
        case QEvent::PlatformSurface:
            if (static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                done();
            break;
        case QEvent::WinIdChange:
        case QEvent::ParentAboutToChange:
        case QEvent::Destroy:
            done();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void done()
    {
        if (state_.broughtInAhead.valid())
            state_.broughtInAhead.wait();
        widget_->removeEventFilter(this);
        if (window_)
            window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* widget_;
    QPointer<QWindow> window_;
    WindowPaintState& state_;
    QSize size_;
    double dpr_;
};

} // namespace

bool waitUntilOnScreen(TWinControl* control, int maxMs)
{
    QWidget* widget = control ? control->Widget() : nullptr;
    QWindow* window = widget && widget->isVisible() ? widget->window()->windowHandle() : nullptr;
    if (!window)
        return false;
    if (!window->isExposed()) {
        QEventLoop loop;
        ExposeWatch watch(loop);
        window->installEventFilter(&watch);
        QTimer::singleShot(std::max(0, maxMs), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        window->removeEventFilter(&watch);
    }
    return window->isExposed();
}

bool bringInScreenMemoryAhead(TWinControl* control)
{
    QWidget* widget = control ? control->Widget() : nullptr;
    if (!widget || !widget->isWindow() || widget->isVisible() || widget->size().isEmpty())
        return false;
    WindowPaintState& state = control->PaintState();
    if (state.broughtInAhead.valid())
        return false;
    widget->winId();
    QBackingStore* store = widget->backingStore();
    if (!store)
        return false;
    // The size the first paint asks the store for: it keeps what it has at that size.
    if (store->size() != widget->size())
        store->resize(widget->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    // Not bits(): that could copy an image shared with the window system; the memory is only
    // brought in, its contents stay.
    const QImage& image = *static_cast<QImage*>(device);
    const double dpr = widget->devicePixelRatioF();
    const QRect rows(0, 0, int(std::ceil(widget->width() * dpr)), int(std::ceil(widget->height() * dpr)));
    if (image.isNull() || image.depth() != 32 || !image.rect().contains(rows))
        return false;
    // The thread sees the pixels through a view of its own: the store's image stays the main
    // thread's.
    const uchar* bits = image.constBits();
    const QSize size = image.size();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const QImage::Format format = image.format();
    try {
        state.broughtInAhead = std::async(std::launch::async, [=] {
            // Where it and the main thread want the same core, the main thread, still building
            // the window, wins it: this thread is there for the other core's idle time.
            (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), kBringInNice);
            return populateAndTouchRows(QImage(bits, size.width(), size.height(), bytesPerLine, format), rows);
        });
    } catch (const std::system_error&) {
        return false;   // no thread to be had: the first paint brings the memory in itself
    }
    state.aheadAt = bits;
    state.aheadRect = rows;
    new AheadGuard(widget, state, widget->size(), dpr);
    return true;
}

} // namespace pmvcl
