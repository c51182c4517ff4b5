#include "platform/vcl/Threads.h"

#include "platform/win32/QtApplication.h"

#include <QCoreApplication>
#include <QObject>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

TThread::TThread(bool createSuspended)
{
    ensureQtApplication();
    mainContext_ = std::make_unique<QObject>();
    // Execute is not callable before the derived object is made: a thread made running starts
    // when the main thread's event loop next runs.
    if (!createSuspended)
        QMetaObject::invokeMethod(mainContext_.get(), [this] { Start(); }, Qt::QueuedConnection);
}

TThread::~TThread()
{
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
    // Deleting the context drops every call still queued for it.
    mainContext_.reset();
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
    QMetaObject::invokeMethod(mainContext_.get(), [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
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
