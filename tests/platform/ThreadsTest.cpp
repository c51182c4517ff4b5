// Threads and unnamed events: suspended start, termination, calls queued to the main thread.
#include "platform/vcl/Threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CountingThread : public TThread {
public:
    CountingThread() : TThread(true) {}
    ~CountingThread() override
    {
        // The order matters. Terminate first, then SetEvent to release Execute from its unbounded
        // wait, then WaitFor to join. Without the SetEvent the thread would stay blocked and
        // WaitFor would never return.
        Terminate();
        wake.SetEvent();
        WaitFor();
    }
    std::atomic<int> runs{0};
    std::atomic<bool> mainThreadSeen{false};
    // Auto-reset and initially unsignalled: each SetEvent lets exactly one wait through, and so
    // one loop pass.
    TEvent wake{false, false};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            wake.WaitFor(0xFFFFFFFFu);
            // Terminated is checked again after waking, because the destructor's SetEvent only
            // asks the loop to stop. Without this check, stopping would count as a run.
            if (Terminated())
                break;
            ++runs;
            // The lambda runs later from the main thread's event loop. It records whether it
            // really ran on the application's thread.
            Queue([this] { mainThreadSeen = QCoreApplication::instance()->thread() == QThread::currentThread(); });
        }
    }
};

} // namespace

TEST(Threads, AutoResetEventsWakeOnceForManySets)
{
    TEvent autoReset(false, false);
    EXPECT_EQ(autoReset.WaitFor(0), wrTimeout);
    autoReset.SetEvent();
    // Two sets before any wait collapse into one signal, because an auto-reset event holds at most
    // one.
    autoReset.SetEvent();
    EXPECT_EQ(autoReset.WaitFor(0), wrSignaled);
    EXPECT_EQ(autoReset.WaitFor(0), wrTimeout) << "the wait took the one signal";

    TEvent manual(true, true);
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    manual.ResetEvent();
    // A manual-reset event stays signalled across any number of waits until ResetEvent clears it.
    EXPECT_EQ(manual.WaitFor(1), wrTimeout);

    // a set from another thread wakes a waiter
    TEvent ev(false, false);
    std::thread setter([&] { ev.SetEvent(); });
    EXPECT_EQ(ev.WaitFor(10000), wrSignaled);
    setter.join();
}

TEST(Threads, SuspendedThreadRunsAfterStartAndQueuesToTheMainThread)
{
    auto t = std::make_unique<CountingThread>();
    // The event keeps this signal until the thread starts, so the first pass after Start proceeds
    // at once. runs stays 0 meanwhile.
    t->wake.SetEvent();
    EXPECT_EQ(t->runs.load(), 0);
    EXPECT_FALSE(t->Finished());
    t->SetPriority(tpLower);
    t->Start();
    QElapsedTimer clock;
    clock.start();
    // The queued call runs only when the main loop is pumped. The 10 s bound makes a fault fail
    // instead of hang.
    while (!t->mainThreadSeen.load() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(t->runs.load(), 1);
    EXPECT_TRUE(t->mainThreadSeen.load()) << "the queued call ran on the main thread";
    EXPECT_EQ(t->Priority(), tpLower);
    t.reset();   // terminates and joins
}

TEST(Threads, CallsStillQueuedWhenTheThreadGoesAreDropped)
{
    static int ran = 0;
    ran = 0;
    {
        class Once : public TThread {
        public:
            Once() : TThread(true) { Start(); }
            ~Once() override { WaitFor(); }

        protected:
            void Execute() override { Queue([] { ++ran; }); }
        } once;
        once.WaitFor();
        EXPECT_TRUE(once.Finished());
    }
    // The loop runs only after the thread object is destroyed. The queued increment was dropped
    // with the thread, so ran stays 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}
