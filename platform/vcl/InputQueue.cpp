// The layer's own input queue: input taken from Qt while a long task asks whether the user
// clicked, held and handed on in order once the message loop runs again.
#include "platform/vcl/Controls.h"

#include "platform/vcl/InputEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

std::vector<Held>& held()
{
    static auto* queue = new std::vector<Held>;
    return *queue;
}

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Holds the input that reaches the program's windows while the queue is being gathered.
class Holder : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!watched->isWindowType() || !isInput(e->type()))
            return false;
        held().push_back({watched, std::unique_ptr<QEvent>(e->clone())});
        return true;
    }
};

bool g_gathering = false;
bool g_replayPending = false;

void replay()
{
    // Not while a task is asking (its loop would hand the input over and take it back again).
    if (g_gathering) {
        QTimer::singleShot(0, qApp, &replay);
        return;
    }
    g_replayPending = false;
    std::vector<Held> events = std::move(held());
    held().clear();
    for (Held& h : events)
        if (h.receiver)
            QCoreApplication::sendEvent(h.receiver, h.event.get());
}

void gather()
{
    if (g_gathering || !qApp)
        return;
    g_gathering = true;
    Holder holder;
    qApp->installEventFilter(&holder);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&holder);
    g_gathering = false;
    if (!held().empty() && !g_replayPending) {
        g_replayPending = true;
        QTimer::singleShot(0, qApp, &replay);
    }
}

// The control a held button press is for: the capture holder, else the one under the point.
TWinControl* targetOf(const Held& h)
{
    if (HWND capture = GetCapture())
        return FindControl(capture);
    auto* window = qobject_cast<QWindow*>(h.receiver.data());
    auto* mouse = static_cast<const QMouseEvent*>(h.event.get());
    if (!window)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window)
            continue;
        const QPoint p = mouse->position().toPoint();
        QWidget* w = top->childAt(p);
        for (; w; w = w->parentWidget())
            if (TWinControl* c = pmvcl::controlOfWidget(w))
                return c;
        return pmvcl::controlOfWidget(top);
    }
    return nullptr;
}

} // namespace

bool GetInputState()
{
    gather();
    return !held().empty();
}

bool PeekMouseMessage(HWND window, unsigned message)
{
    Qt::MouseButton button = message == WM_LBUTTONDOWN   ? Qt::LeftButton
                             : message == WM_RBUTTONDOWN ? Qt::RightButton
                             : message == WM_MBUTTONDOWN ? Qt::MiddleButton
                                                         : Qt::NoButton;
    if (button == Qt::NoButton)
        return false;
    gather();
    for (const Held& h : held()) {
        if (h.event->type() != QEvent::MouseButtonPress)
            continue;
        if (static_cast<const QMouseEvent*>(h.event.get())->button() != button)
            continue;
        if (TWinControl* c = targetOf(h); c && c->Handle() == window)
            return true;
    }
    return false;
}
