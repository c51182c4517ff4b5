// Unnamed semaphores with timed waits: the Win32 wait objects that worker threads and the main
// thread share.
#pragma once
#include <cstdint>

struct SyncHandle;   // opaque; made by CreateSemaphore, given back by CloseSemaphore

enum WaitResult : std::uint32_t {
    WAIT_OBJECT_0 = 0,
    WAIT_ABANDONED = 0x80,
    WAIT_TIMEOUT = 0x102,
    WAIT_FAILED = 0xFFFFFFFF,
};
constexpr std::uint32_t INFINITE = 0xFFFFFFFF;

// A semaphore holding initialCount of at most maximumCount counts; null when the counts are
// invalid (negative, maximum below 1, initial above maximum).
SyncHandle* CreateSemaphore(long initialCount, long maximumCount);
// Adds one count; false (and nothing changes) when that would exceed the maximum.
bool ReleaseSemaphore(SyncHandle* handle);
// Takes one count, waiting up to ms milliseconds (INFINITE: without limit).
std::uint32_t WaitForSingleObject(SyncHandle* handle, std::uint32_t ms);
// Frees the semaphore; no thread may still wait on it.
void CloseSemaphore(SyncHandle* handle);
