#include "platform/vcl/Threads.h"

#include "platform/win32/QtApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <deque>

// The calls a thread hands to the main thread. They wait in a list of ours under a mutex; Qt only
// carries a bare wake-up event across, so that every hand-over is ordered by that mutex.
class ThreadMainQueue : public QObject {
public:
    static constexpr QEvent::Type kWake = QEvent::Type(QEvent::User + 82);

    void push(std::function<void()> fn)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(fn));
        }
        QCoreApplication::postEvent(this, new QEvent(kWake));
    }

protected:
    // Only the wake-up events reach here (the event itself was made on the other thread and is
    // not read).
    void customEvent(QEvent*) override
    {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (calls_.empty())
                return;
            fn = std::move(calls_.front());
            calls_.pop_front();
        }
        fn();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

TThread::TThread(bool createSuspended)
{
    ensureQtApplication();
    mainQueue_ = std::make_unique<ThreadMainQueue>();
    // Execute is not callable before the derived object is made: a thread made running starts
    // when the main thread's event loop next runs.
    if (!createSuspended)
        QMetaObject::invokeMethod(mainQueue_.get(), [this] { Start(); }, Qt::QueuedConnection);
}

TThread::~TThread()
{
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
    // Deleting the queue drops every call still waiting in it.
    mainQueue_.reset();
}

void TThread::Start()
{
    if (thread_.joinable() || finished_.load())
        return;
    thread_ = std::thread([this] { run(); });
}

void TThread::run()
{
    tid_.store(int(syscall(SYS_gettid)));
    applyPriority();
    Execute();
    finished_.store(true);
}

unsigned TThread::WaitFor()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    return 0;
}

void TThread::SetPriority(TThreadPriority p)
{
    priority_ = p;
    applyPriority();
}

void TThread::applyPriority()
{
    const int tid = tid_.load();
    if (tid == 0 || priority_ >= tpNormal)
        return;
    static const int niceness[] = {19, 10, 5};   // idle, lowest, lower
    const int want = niceness[priority_];
    errno = 0;
    int now = getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0 && now < want)
        setpriority(PRIO_PROCESS, id_t(tid), want);
}

void TThread::Queue(std::function<void()> fn)
{
    mainQueue_->push(std::move(fn));
}

// ---- TEvent -----------------------------------------------------------------------------------

TEvent::TEvent(bool manualReset, bool initialState) : signalled_(initialState), manualReset_(manualReset) {}

void TEvent::SetEvent()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    if (manualReset_)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

bool TEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
}

TWaitResult TEvent::WaitFor(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs == 0xFFFFFFFFu)
        changed_.wait(lock, [this] { return signalled_; });
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; }))
        return wrTimeout;
    if (!manualReset_)
        signalled_ = false;
    return wrSignaled;
}
