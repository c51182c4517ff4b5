// IPCInfo over the shared block and a run lock in the runtime folder.
#include "app/IPCInfo.h"

#include "platform/win32/CopyData.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

IPCInfo::IPCInfo(const GString& name) : GSharedMemory(name, 4), runLock_(std::string(name.c_str()) + "-Instance")
{
    void* data = lock();
    if (!data)
        throw GExSharedMemory();
    takeOverIfFree(static_cast<std::uint32_t*>(data));
    unlock();
}

bool IPCInfo::takeOverIfFree(std::uint32_t* handle)
{
    if (isFirst() || !runLock_.tryHold())
        return false;
    std::memset(handle, 0, 4);
    // The sockets of earlier first instances that died: the handle names the last one only, and a
    // block made afresh names none.
    pmwin32::removeStaleCopyDataSockets();
    return true;
}

HWND IPCInfo::mainWindow()
{
    void* data = lock();
    if (!data)
        return 0;
    std::uint32_t window;
    std::memcpy(&window, data, 4);
    unlock();
    return window;
}

void IPCInfo::setMainWindow(HWND window)
{
    if (void* data = lock()) {
        std::memcpy(data, &window, 4);
        unlock();
    }
}

HWND IPCInfo::waitForMainWindow(unsigned timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        HWND window = 0;
        if (void* data = lock()) {
            const bool tookOver = takeOverIfFree(static_cast<std::uint32_t*>(data));
            std::memcpy(&window, data, 4);
            unlock();
            if (tookOver)
                return 0;
        }
        // A handle whose socket refuses belongs to a first instance on its way out: its run lock
        // frees in a moment and the next round takes over.
        if (window != 0 && pmwin32::copyDataWindowListens(window))
            return window;
        const auto now = Clock::now();
        if (now >= deadline)
            return 0;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(kPollMs), deadline - now));
    }
}
