// The single-instance block: the first instance's main window handle, shared by every start of
// the editor of one user, and the lock the first instance holds for its whole run.
#pragma once
#include "libs/GCL/GSharedMemory.h"
#include "platform/vcl/VclTypes.h"
#include "platform/win32/RunLock.h"

class IPCInfo : public GSharedMemory {
public:
    // How often a later start looks for the published window, and how long it waits at most for
    // a first instance that lives but has not published its window yet.
    static constexpr unsigned kPollMs = 100;
    static constexpr unsigned kPublishWaitMs = 30000;

    // Opens the block of that name or creates it (throws GExSharedMemory when it cannot be had).
    // The process that finds the run lock free becomes the first instance: it takes the lock for
    // as long as this object lives and clears the handle, also one left by a first instance that
    // died; the sockets that first instances which died left behind go too.
    explicit IPCInfo(const GString& name);

    // Whether this process is the first instance.
    bool isFirst() const { return runLock_.held(); }

    // The published main window; 0 when none is published (or the block's lock was not had).
    HWND mainWindow();
    void setMainWindow(HWND window);

    // For a later start: polls every kPollMs until the first instance's window is published and
    // listens, and answers it. When the first instance is gone (its run lock is free) this process
    // takes over as the first instance and answers 0 (isFirst is then true). When timeoutMs pass
    // with the first instance alive but not reachable, answers 0 with isFirst false.
    HWND waitForMainWindow(unsigned timeoutMs = kPublishWaitMs);

private:
    // Under the block's lock: takes the run lock when free and then clears a stale handle.
    bool takeOverIfFree(std::uint32_t* handle);

    pmwin32::RunLock runLock_;
};
