// System timers on the main thread's event loop, and semaphores between threads.
#include "platform/win32/QtApplication.h"
#include "platform/win32/WinSync.h"
#include "platform/win32/WinTimer.h"

#include <gtest/gtest.h>

#include "tests/support/TestClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Ticks counted per timer id. g_killInTick names a timer that kills itself inside its own
// callback, with 0 meaning none.
std::map<std::uintptr_t, int> g_ticks;
std::uintptr_t g_killInTick = 0;

void countTick(TimerWindow, unsigned message, std::uintptr_t id, std::uint32_t)
{
    EXPECT_EQ(message, WM_TIMER);
    ++g_ticks[id];
    if (id == g_killInTick) {
        EXPECT_TRUE(KillTimer(0, id));
    }
}
} // namespace

TEST(WinTimer, TicksFireWhenTheTestClockPassesThemUntilKilled)
{
    // While this clock lives, time moves only through advance, and advance delivers every tick
    // that falls due on the way.
    pmtest::TestClock clock;
    g_ticks.clear();
    g_killInTick = 0;
    const std::uint64_t start = clock.now();
    std::uintptr_t a = SetTimer(0, 0, 50, countTick);
    std::uintptr_t b = SetTimer(0, 0, 30, countTick);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_ticks.empty()) << "no tick before its time";
    clock.advance(49);
    EXPECT_EQ(g_ticks[a], 0);
    EXPECT_EQ(g_ticks[b], 1);
    clock.advance(1);
    EXPECT_EQ(g_ticks[a], 1) << "due at exactly 50 ms";
    // a ticks at 50, 100, …, 300, which is 6 ticks. b ticks at 30, 60, …, 300, which is 10 ticks.
    clock.advance(250);   // to 300 ms: a at 100..300, b at 60..300
    EXPECT_EQ(g_ticks[a], 6);
    EXPECT_EQ(g_ticks[b], 10);
    EXPECT_EQ(clock.now(), start + 300);

    EXPECT_TRUE(KillTimer(0, a));
    EXPECT_FALSE(KillTimer(0, a)) << "already gone";
    // b's next due time is 330 ms. There it ticks an 11th time and kills itself, so the remaining
    // 970 ms add nothing. a is already killed and stays at 6.
    g_killInTick = b;   // b stops itself inside its next tick
    clock.advance(1000);
    EXPECT_EQ(g_ticks[a], 6);
    EXPECT_EQ(g_ticks[b], 11) << "no tick after stopping inside a tick";
    g_killInTick = 0;
    // A null callback, or a window other than 0, is refused with id 0.
    EXPECT_EQ(SetTimer(0, 0, 5, nullptr), 0u);
    EXPECT_EQ(SetTimer(7, 0, 5, countTick), 0u) << "timers here name no window";
}

namespace {
std::vector<std::pair<std::uintptr_t, std::uint32_t>> g_order;
void recordTick(TimerWindow, unsigned, std::uintptr_t id, std::uint32_t time)
{
    g_order.emplace_back(id, time);
}
} // namespace

TEST(WinTimer, TicksComeInTheOrderOfTheirTimesWithTheClockAtEach)
{
    pmtest::TestClock clock;
    g_order.clear();
    const std::uint32_t t0 = GetTickCount();
    const std::uintptr_t slow = SetTimer(0, 0, 100, recordTick);
    const std::uintptr_t fast = SetTimer(0, 0, 40, recordTick);
    // Over 130 ms the ticks are fast at 40 and 80, slow at 100, and fast at 120, delivered in
    // due-time order. Each tick's time argument is the clock at its own due time, not at the end
    // of the advance.
    clock.advance(130);
    const std::vector<std::pair<std::uintptr_t, std::uint32_t>> expected = {
        {fast, t0 + 40}, {fast, t0 + 80}, {slow, t0 + 100}, {fast, t0 + 120}};
    EXPECT_EQ(g_order, expected);
    EXPECT_EQ(GetTickCount(), t0 + 130);
    KillTimer(0, slow);
    KillTimer(0, fast);
}

TEST(WinTimer, IntervalsAreKeptToWhatTheSystemCounts)
{
    pmtest::TestClock clock;
    g_ticks.clear();
    // A zero interval counts as 10 ms, never one tick per loop pass.
    const std::uintptr_t zero = SetTimer(0, 0, 0, countTick);
    ASSERT_NE(zero, 0u);
    // The zero interval counts as 10 ms, so 60 ms gives 6 ticks.
    clock.advance(60);
    EXPECT_EQ(g_ticks[zero], 6);
    EXPECT_TRUE(KillTimer(0, zero));
    // An interval beyond what a timer counts is still a timer.
    const std::uintptr_t longest = SetTimer(0, 0, 0xFFFFFFFFu, countTick);
    EXPECT_NE(longest, 0u);
    EXPECT_TRUE(KillTimer(0, longest));
}

TEST(WinTimer, RunningTimersMoveBetweenTheRealAndTheTestClock)
{
    g_ticks.clear();
    g_killInTick = 0;
    // This timer is started on the real clock, before any TestClock exists.
    const std::uintptr_t id = SetTimer(0, 0, 20, countTick);
    ASSERT_NE(id, 0u);
    std::uint64_t before = GetTickCount64();
    {
        pmtest::TestClock clock;
        EXPECT_GE(clock.now(), before);
        clock.advance(20);
        EXPECT_EQ(g_ticks[id], 1) << "the timer started on the real clock ticks on the test clock";
        // Record where the test clock stopped, so the next check can prove the real clock does not
        // resume behind it.
        before = clock.now();
    }
    EXPECT_GE(GetTickCount64(), before) << "the clock never runs backwards";
    // Back on the real clock the tick comes through Qt's event loop.
    QDeadlineTimer limit(5000);
    while (g_ticks[id] < 2 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(g_ticks[id], 2);
    EXPECT_TRUE(KillTimer(0, id));
}

TEST(WinTimer, RefusedOffTheMainThread)
{
    // The application is made first, so a 0 below comes from the thread check and not from a
    // missing application.
    ASSERT_TRUE(ensureQtApplication());
    // id starts nonzero, so reading 0 afterwards proves SetTimer answered 0.
    std::uintptr_t id = 1;
    std::thread t([&] { id = SetTimer(0, 0, 5, countTick); });
    t.join();
    EXPECT_EQ(id, 0u);
}

TEST(WinSync, SemaphoreCountsAndTimedWaits)
{
    // The arguments are the initial count and the maximum. An initial count above the maximum, or
    // a maximum of 0, is refused. (1, 2) starts at 1, so one wait succeeds, two releases reach 2,
    // and a third release fails.
    EXPECT_EQ(CreateSemaphore(2, 1), nullptr);
    EXPECT_EQ(CreateSemaphore(0, 0), nullptr);
    SyncHandle* s = CreateSemaphore(1, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(s));
    EXPECT_TRUE(ReleaseSemaphore(s));
    EXPECT_FALSE(ReleaseSemaphore(s)) << "beyond the maximum";
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);

    // Another thread releases what this one waits for without limit; it starts only once this
    // thread is about to wait, so the wait usually blocks before the release comes.
    std::atomic<bool> waiting{false};
    std::atomic<bool> released{false};
    std::thread t([&] {
        while (!waiting)
            std::this_thread::yield();
        released = true;
        ReleaseSemaphore(s);
    });
    waiting = true;
    EXPECT_EQ(WaitForSingleObject(s, INFINITE), WAIT_OBJECT_0);
    // released is set before ReleaseSemaphore, so it must already be true once the wait returns.
    EXPECT_TRUE(released);
    t.join();
    CloseSemaphore(s);
}
