// Unnamed semaphores with timed waits, over a mutex and a condition variable.
#include "platform/win32/WinSync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// count stays between 0 and maximum; lock guards both count and the waits on signalled.
struct SyncHandle {
    std::mutex lock;
    std::condition_variable signalled;
    long count;
    long maximum;
};

SyncHandle* CreateSemaphore(long initialCount, long maximumCount)
{
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    auto* h = new SyncHandle;
    h->count = initialCount;
    h->maximum = maximumCount;
    return h;
}

bool ReleaseSemaphore(SyncHandle* h)
{
    if (!h)
        return false;
    {
        std::lock_guard<std::mutex> guard(h->lock);
        // At the maximum a release fails and wakes no one.
        if (h->count >= h->maximum)
            return false;
        ++h->count;
    }
    // Notifies after the lock is let go, so the woken waiter does not block on it at once; one
    // count wakes one waiter.
    h->signalled.notify_one();
    return true;
}

std::uint32_t WaitForSingleObject(SyncHandle* h, std::uint32_t ms)
{
    if (!h)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> guard(h->lock);
    // The predicate guards against spurious wakeups; wait_for answers the predicate at the
    // deadline, so a count released just then is still taken, and ms of 0 checks once without
    // waiting.
    auto available = [h] { return h->count > 0; };
    if (ms == INFINITE)
        h->signalled.wait(guard, available);
    else if (!h->signalled.wait_for(guard, std::chrono::milliseconds(ms), available))
        return WAIT_TIMEOUT;
    --h->count;
    return WAIT_OBJECT_0;
}

void CloseSemaphore(SyncHandle* h)
{
    // Deleting null does nothing.
    delete h;
}
