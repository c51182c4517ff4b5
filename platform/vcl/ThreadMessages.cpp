// Messages between threads over one queue that the main thread's Qt event loop drains.
#include "platform/vcl/ThreadMessages.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/QtApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// A message sent from another thread, and the answer its sender waits for.
struct SentCall {
    HWND window;
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
};

struct Posted {
    HWND window;
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
    std::function<void()> work;   // set for work queued by runOnMainThread
};

const QEvent::Type kDrain = QEvent::Type(QEvent::User + 83);

class MessageQueue : public QObject {
public:
    void post(Posted p)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            posted_.push_back(std::move(p));
        }
        QCoreApplication::postEvent(this, new QEvent(kDrain));
    }

    LRESULT send(SentCall& call)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_)
                return 0;   // the main loop has ended: nobody will handle it
            sent_.push_back(&call);
        }
        QCoreApplication::postEvent(this, new QEvent(kDrain), Qt::HighEventPriority);
        std::unique_lock<std::mutex> lock(mutex_);
        answered_.wait(lock, [&] { return call.done; });
        return call.result;
    }

    // The main loop ends: senders still waiting get 0, later ones at once, as a window whose
    // thread has ended answers.
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        for (SentCall* call : sent_) {
            call->result = 0;
            call->done = true;
        }
        sent_.clear();
        answered_.notify_all();
    }

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() == kDrain)
            drain();
    }

private:
    // Sent messages first, then the posted ones in order; a sent message that arrives while
    // posted ones wait goes before the next of them.
    void drain()
    {
        for (;;) {
            SentCall* call = nullptr;
            Posted posted{};
            bool havePosted = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!sent_.empty()) {
                    call = sent_.front();
                    sent_.pop_front();
                } else if (!posted_.empty()) {
                    posted = std::move(posted_.front());
                    posted_.pop_front();
                    havePosted = true;
                } else {
                    return;
                }
            }
            if (call) {
                LRESULT result = 0;
                if (TWinControl* c = FindControl(call->window))
                    result = c->Perform(call->msg, call->wParam, call->lParam);
                std::lock_guard<std::mutex> lock(mutex_);
                call->result = result;
                call->done = true;
                answered_.notify_all();
            } else if (havePosted) {
                if (posted.work)
                    posted.work();
                else if (TWinControl* c = FindControl(posted.window))
                    c->Perform(posted.msg, posted.wParam, posted.lParam);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<SentCall*> sent_;
    std::deque<Posted> posted_;
    bool closed_ = false;
};

MessageQueue* queue()
{
    // Made on the main thread at start-up's first use, so that it lives in the main thread and
    // its events are handled there; lives as long as the application object.
    static MessageQueue* q = [] {
        auto* made = new MessageQueue;
        made->moveToThread(QCoreApplication::instance()->thread());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made, [made] { made->close(); },
                         Qt::DirectConnection);
        return made;
    }();
    return q;
}

bool onApplicationThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

bool PostMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (window == 0 || !QCoreApplication::instance())
        return false;
    queue()->post(Posted{window, msg, wParam, lParam, {}});
    return true;
}

LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (window == 0)
        return 0;
    // A copy-data request to a window of another process travels over that window's socket; one
    // of our own windows is called, never sent to.
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (msg == WM_COPYDATA && pmvcl::isOtherProcessHandle(window))
        return pmvcl::sendCopyDataToProcess(window, wParam, record);
    if (!QCoreApplication::instance())
        return msg == WM_COPYDATA ? pmvcl::sendCopyDataToProcess(window, wParam, record) : 0;
    if (onApplicationThread()) {
        TWinControl* c = FindControl(window);
        if (!c && msg == WM_COPYDATA)
            return pmvcl::sendCopyDataToProcess(window, wParam, record);
        return c ? c->Perform(msg, wParam, lParam) : 0;
    }
    SentCall call{window, msg, wParam, lParam};
    return queue()->send(call);
}

namespace pmvcl {

void runOnMainThread(std::function<void()> work)
{
    if (!work || !QCoreApplication::instance())
        return;
    if (onApplicationThread()) {
        work();
        return;
    }
    queue()->post(Posted{0, 0, 0, 0, std::move(work)});
}

} // namespace pmvcl
