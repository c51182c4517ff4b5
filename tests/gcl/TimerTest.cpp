// Timers on the main thread, wait objects across threads, observable flags.
#include "libs/GCL/GObsBool.h"
#include "libs/GCL/GSyncObject.h"
#include "libs/GCL/GTimer.h"

#include "platform/win32/QtApplication.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts ticks; can stop or delete its timer from inside a tick.
struct TickSink {
    // Incremented once per onTick call, so each test can read how many ticks reached the sink.
    int ticks = 0;
    // When set, onTick stops the very timer that is ticking, which checks that a timer can be
    // stopped from inside its own callback.
    bool stopInTick = false;
    // Holds what stop() answered from inside the tick; the test expects true, since the timer was
    // still running when its tick began.
    bool stopResult = false;
    // Receives the ticking timer as its argument, which lets the sink act on that same timer
    // without keeping a pointer to it.
    void onTick(GTimer* t)
    {
        ++ticks;
        if (stopInTick)
            stopResult = t->stop();
    }
};

// The caller owns the returned timer, and the sink must outlive it because the functor is built
// from the sink's address and calls onTick through it.
GTimer* newTimer(TickSink& sink, unsigned ms)
{
    return new GTimer(new GFunctor1_void<TickSink, GTimer*>(&sink, &TickSink::onTick), ms);
}

// Each observer call is logged as its name and the new value ("first:1"), in call order, so a test
// can compare the whole sequence at once.
struct FlagLog {
    std::vector<std::string> calls;
    void first(bool v) { calls.push_back(std::string("first:") + (v ? "1" : "0")); }
    void second(bool v) { calls.push_back(std::string("second:") + (v ? "1" : "0")); }
};

} // namespace

// The Qt application is made sure of first because start() is asked for real system timers here,
// not for ones driven by the test clock.
TEST(GTimer, StartAndStopAnswerWhetherTheStateChanged)
{
    ASSERT_TRUE(ensureQtApplication());
    TickSink sink;
    GTimer timer(new GFunctor1_void<TickSink, GTimer*>(&sink, &TickSink::onTick), 10);
    // An id of 0 goes with a timer that is not running; after a successful start the id is
    // expected to be non-zero.
    EXPECT_EQ(timer.getTimerId(), 0u);
    EXPECT_FALSE(timer.stop()) << "not running";
    EXPECT_TRUE(timer.start());
    EXPECT_FALSE(timer.start()) << "already running";
    EXPECT_NE(timer.getTimerId(), 0u);
    EXPECT_TRUE(timer.isRunning());
    // setRunning follows the same rule as start and stop: it answers true only when the running
    // state actually changed.
    EXPECT_TRUE(timer.setRunning(false));
    EXPECT_FALSE(timer.setRunning(false));
    EXPECT_TRUE(timer.setRunning(true));
    EXPECT_TRUE(timer.stop());
}

TEST(GTimer, TicksCallTheOwnerWhenTheirTimeComes)
{
    pmtest::TestClock clock;
    TickSink sink;
    std::unique_ptr<GTimer> timer(newTimer(sink, 50));
    ASSERT_TRUE(timer->start());
    // Interval 50: at 49 ms no tick has come due; 101 ms more makes 150 ms in all, so ticks fall
    // at 50, 100 and 150, which makes three.
    clock.advance(49);
    EXPECT_EQ(sink.ticks, 0);
    clock.advance(101);
    EXPECT_EQ(sink.ticks, 3);
    ASSERT_TRUE(timer->stop());
    // After the stop, 500 ms with no new tick shows that the stop cancelled the timer and did not
    // merely skip one tick.
    clock.advance(500);
    EXPECT_EQ(sink.ticks, 3);
}

TEST(GTimer, SetIntervalStopsAndTheNextStartUsesIt)
{
    pmtest::TestClock clock;
    TickSink sink;
    // The first interval is large enough that no tick can fall due before setInterval replaces it.
    std::unique_ptr<GTimer> timer(newTimer(sink, 100000));
    ASSERT_TRUE(timer->start());
    timer->setInterval(5);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->getInterval(), 5u);
    // 300 ms with no tick shows that setInterval left the timer stopped and did not start it again
    // with the new interval.
    clock.advance(300);
    EXPECT_EQ(sink.ticks, 0);
    ASSERT_TRUE(timer->start());
    // 100 ms at a 10 ms interval gives 10 ticks.
    clock.advance(100);
    EXPECT_EQ(sink.ticks, 10) << "5 ms counts as the system's shortest interval, 10 ms";
}

TEST(GTimer, StoppedInsideItsOwnTickNeverFiresAgain)
{
    pmtest::TestClock clock;
    TickSink sink;
    sink.stopInTick = true;
    std::unique_ptr<GTimer> timer(newTimer(sink, 20));
    ASSERT_TRUE(timer->start());
    // Interval 20 over 100 ms would give five ticks; the stop inside the first tick leaves exactly
    // one.
    clock.advance(100);
    EXPECT_EQ(sink.ticks, 1);
    EXPECT_TRUE(sink.stopResult);
    EXPECT_FALSE(timer->isRunning());
}

TEST(GTimer, ALateTickFindsNoStoppedOrDestroyedTimer)
{
    ASSERT_TRUE(ensureQtApplication());
    TickSink sink;
    // The interval is so long that no real tick can arrive while the test calls timerProc by hand
    // with the timer's id.
    GTimer* timer = newTimer(sink, 100000);
    ASSERT_TRUE(timer->start());
    const unsigned id = timer->getTimerId();
    GTimer::timerProc(0, 0x0113, id, 0);   // a tick as the system delivers it
    EXPECT_EQ(sink.ticks, 1);

    ASSERT_TRUE(timer->stop());
    // The stop has already removed the id from timerMap, so a delivery that still carries that id
    // finds no timer and the count stays at 1.
    GTimer::timerProc(0, 0x0113, id, 0);   // queued before the stop
    EXPECT_EQ(sink.ticks, 1);
    EXPECT_FALSE(timerMap().contains(id));

    ASSERT_TRUE(timer->start());
    const unsigned id2 = timer->getTimerId();
    // Deleting a running timer must take its id out of timerMap too, or the next line would call
    // into freed memory.
    delete timer;                           // destroyed while running
    EXPECT_FALSE(timerMap().contains(id2));
    GTimer::timerProc(0, 0x0113, id2, 0);  // must not reach the deleted timer
    EXPECT_EQ(sink.ticks, 1);
}

TEST(GSyncObject, MutexStartsFreeOrTaken)
{
    // The argument tells whether the mutex starts free: false starts it taken, true starts it
    // free. wait answers 0 when it acquired the mutex and 1 when it timed out.
    GMutex taken(false);
    EXPECT_EQ(taken.wait(0), 1) << "time-out until released";
    EXPECT_TRUE(taken.release());
    EXPECT_EQ(taken.wait(0), 0);

    GMutex free(true);
    EXPECT_EQ(free.wait(0), 0);
    EXPECT_EQ(free.wait(0), 1) << "not recursive";
    EXPECT_TRUE(free.release());
    // The mutex is already free here, so this second release is refused.
    EXPECT_FALSE(free.release()) << "one count at most";
}

TEST(GSyncObject, MutexGivenBackByAnotherThread)
{
    GMutex m(true);
    ASSERT_EQ(m.wait(0), 0);
    std::atomic<bool> releasedByWorker{false};
    // The worker sets the flag before it releases, so a wait that returns with the flag true
    // proves the wait ended because another thread released the mutex.
    std::thread worker([&] {
        sleepMs(20);
        releasedByWorker = true;
        EXPECT_TRUE(m.release());
    });
    // The main thread already holds the mutex, so this wait, with the largest unsigned value as
    // its limit, can only end through the worker's release.
    EXPECT_EQ(m.wait(0xFFFFFFFFu), 0);
    EXPECT_TRUE(releasedByWorker);
    worker.join();
}

TEST(GSyncObject, SemaphoreCountsAndFailures)
{
    // Initial count 2, maximum 3: two waits take both units and the third times out after 10 ms,
    // answering 1.
    GSemaphore s(2, 3);
    EXPECT_EQ(s.getInitialCount(), 2);
    EXPECT_EQ(s.wait(0), 0);
    EXPECT_EQ(s.wait(0), 0);
    EXPECT_EQ(s.wait(10), 1);
    GSemaphore invalid(5, 1);   // initial count above the maximum: no handle
    // A semaphore that failed to be created answers 3 from wait, which sets it apart from 0
    // (acquired) and 1 (timed out).
    EXPECT_EQ(invalid.wait(0), 3);
    EXPECT_FALSE(invalid.release());
}

TEST(GObsBool, ObserversHearChangesOnlyInOrder)
{
    FlagLog log;
    GObsBool flag;
    EXPECT_FALSE(flag.get());
    flag.addObserver(new GFunctor1_void<FlagLog, bool>(&log, &FlagLog::first));
    flag.addObserver(new GFunctor1_void<FlagLog, bool>(&log, &FlagLog::second));

    // The flag starts false, so setting false again is no change and no observer hears it.
    flag.set(false);   // no change
    EXPECT_TRUE(log.calls.empty());
    flag.set(true);
    flag.set(true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first:1", "second:1"}));
    // toggle makes it false and the assignment makes it true again; each of the two changes
    // reaches both observers, in the order they were added.
    flag.toggle();
    flag = true;
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first:1", "second:1", "first:0", "second:0", "first:1", "second:1"}));
    EXPECT_TRUE(flag.get());
}

TEST(GObsBool, RemovedObserverIsDeletedAndNotCalledEvenDuringANotification)
{
    FlagLog log;
    GObsBool flag;
    auto* first = new GFunctor1_void<FlagLog, bool>(&log, &FlagLog::first);
    auto* second = new GFunctor1_void<FlagLog, bool>(&log, &FlagLog::second);
    flag.addObserver(first);
    flag.addObserver(second);
    // After removal only second is left, so the change to true logs just "second:1".
    flag.removeObserver(first);   // deleted here (ASan would report it leaked otherwise)
    flag.set(true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"second:1"}));

    // An observer that withdraws a later one while the flag notifies: the later one is not called.
    struct Remover {
        // The flag to withdraw from, and the observer to withdraw while a notification is running.
        GObsBool* flag;
        GFunctorBase1_void<bool>* victim;
        void call(bool) { flag->removeObserver(victim); }
    } remover{&flag, nullptr};
    // Once second is removed, only remover and later are registered, in that order, so remover
    // runs first during the next change.
    flag.removeObserver(second);
    log.calls.clear();
    auto* later = new GFunctor1_void<FlagLog, bool>(&log, &FlagLog::second);
    remover.victim = later;
    flag.addObserver(new GFunctor1_void<Remover, bool>(&remover, &Remover::call));
    flag.addObserver(later);
    // The flag is true here, so false is a change; remover withdraws later before its turn, and
    // nothing gets logged.
    flag.set(false);
    EXPECT_TRUE(log.calls.empty());
    flag.removeObserver(nullptr);
}
