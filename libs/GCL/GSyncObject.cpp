// Wait objects shared between worker threads and the main thread.
#include "libs/GCL/GSyncObject.h"

#include "platform/win32/WinSync.h"

#include <chrono>
#include <thread>

GSyncObject::~GSyncObject()
{
    CloseSemaphore(handle);
}

int GSyncObject::wait(unsigned int ms)
{
    if (!handle)
        return 3;
    // Any other platform result counts as failure, 3, the same code as a missing handle, so
    // callers cannot tell the two apart.
    switch (WaitForSingleObject(handle, ms)) {
    case WAIT_OBJECT_0:
        return 0;
    case WAIT_TIMEOUT:
        return 1;
    case WAIT_ABANDONED:
        return 2;
    default:
        return 3;
    }
}

GSemaphore::GSemaphore(long initial, long maximumCount) : initialCount(initial)
{
    handle = CreateSemaphore(initial, maximumCount);
}

bool GSemaphore::release()
{
    return ReleaseSemaphore(handle);
}

// A free mutex starts at count 1, so the first wait returns 0 at once; a taken one blocks every
// wait until some release, and a release at count 1 fails against the maximum of 1.
GMutex::GMutex(bool free) : GSemaphore(free ? 1 : 0, 1) {}

void sleepMs(unsigned int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
