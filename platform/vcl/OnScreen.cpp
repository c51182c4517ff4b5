// Waiting for the window system to put a shown window on the screen.
#include "platform/vcl/OnScreen.h"

#include "platform/vcl/Controls.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pmvcl {

namespace {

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

} // namespace pmvcl
