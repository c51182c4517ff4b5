// Threads and events: TThread over std::thread, unnamed events over a condition variable.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
class ThreadMainQueue;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A thread running Execute. Made suspended it waits for Start (made running, it starts when the
// main thread's event loop next runs); the owner asks it to end with
// Terminate (Execute polls Terminated) and joins it with WaitFor. Must be made and destroyed on
// the main thread; destroying a running thread terminates and joins it first, so Execute of a
// derived class must be ended by the derived destructor (Terminate, wake, WaitFor).
class TThread {
public:
    explicit TThread(bool createSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a suspended thread; nothing when it runs already.
    void Start();
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // Waits until Execute has returned; 0. Must not be called from the thread itself.
    unsigned WaitFor();
    bool Finished() const { return finished_.load(); }

    // Lower priorities run the thread at a higher nice value; a thread can only be made nicer.
    TThreadPriority Priority() const { return priority_; }
    void SetPriority(TThreadPriority p);

    // Runs fn on the main thread's event loop later; calls still queued when this object is
    // destroyed are dropped. Callable from any thread.
    void Queue(std::function<void()> fn);

protected:
    virtual void Execute() = 0;

private:
    void run();
    void applyPriority();

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> tid_{0};
    TThreadPriority priority_ = tpNormal;
    std::unique_ptr<ThreadMainQueue> mainQueue_;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An unnamed event inside the process. Auto-reset: a wait that succeeds takes the signal, so any
// number of SetEvent calls before a wait wake exactly one waiter once.
class TEvent {
public:
    TEvent(bool manualReset, bool initialState);
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    // 0xFFFFFFFF waits without limit.
    TWaitResult WaitFor(unsigned timeoutMs);
    bool IsSet() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
    const bool manualReset_;
};
