// Wait objects shared between worker threads and the main thread: semaphores and mutexes with a
// four-way wait result.
#pragma once

struct SyncHandle;

class GSyncObject {
public:
    GSyncObject() = default;
    // Releases the wait handle; no thread may still wait on it.
    virtual ~GSyncObject();
    GSyncObject(const GSyncObject&) = delete;
    GSyncObject& operator=(const GSyncObject&) = delete;

    // Waits up to ms milliseconds (0xFFFFFFFF: without limit). 0 signalled, 1 time-out,
    // 2 abandoned mutex, 3 any failure (no handle).
    [[nodiscard]] int wait(unsigned int ms);

protected:
    SyncHandle* handle = nullptr;
};

// An unnamed counting semaphore.
class GSemaphore : public GSyncObject {
public:
    GSemaphore(long initialCount, long maximumCount);
    // Gives back one count; false when the semaphore is full or has no handle.
    [[nodiscard]] bool release();
    long getInitialCount() const { return initialCount; }

protected:
    long initialCount;
};

// A semaphore of at most one count: taken with wait and given back with release, by any thread
// (it has no owning thread and is not recursive).
class GMutex : public GSemaphore {
public:
    explicit GMutex(bool free);
};

// Suspends the calling thread for ms milliseconds.
void sleepMs(unsigned int ms);
