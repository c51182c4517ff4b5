// System timers on the main thread's event loop, and semaphores between threads.
#include "platform/win32/QtApplication.h"
#include "platform/win32/WinSync.h"
#include "platform/win32/WinTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {
std::map<std::uintptr_t, int> g_ticks;
std::uintptr_t g_killInTick = 0;

void countTick(TimerWindow, unsigned message, std::uintptr_t id, std::uint32_t)
{
    EXPECT_EQ(message, WM_TIMER);
    ++g_ticks[id];
    if (id == g_killInTick)
        EXPECT_TRUE(KillTimer(0, id));
}
} // namespace

TEST(WinTimer, TicksArriveThroughTheEventLoopUntilKilled)
{
    ASSERT_TRUE(ensureQtApplication());
    g_ticks.clear();
    std::uintptr_t a = SetTimer(0, 0, 5, countTick);
    std::uintptr_t b = SetTimer(0, 0, 5, countTick);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(g_ticks[a], 0) << "no tick outside the event loop";
    processMessagesFor(100);
    EXPECT_GE(g_ticks[a], 2);
    EXPECT_TRUE(KillTimer(0, a));
    EXPECT_FALSE(KillTimer(0, a)) << "already gone";
    int ticksA = g_ticks[a];
    g_killInTick = b;   // b stops itself inside its next tick
    processMessagesFor(40);
    EXPECT_EQ(g_ticks[a], ticksA);
    EXPECT_GE(g_ticks[b], 1);
    int ticksB = g_ticks[b];
    processMessagesFor(30);
    EXPECT_EQ(g_ticks[b], ticksB) << "no tick after stopping inside a tick";
    EXPECT_EQ(SetTimer(0, 0, 5, nullptr), 0u);
    EXPECT_EQ(SetTimer(7, 0, 5, countTick), 0u) << "timers here name no window";
}

TEST(WinTimer, IntervalsAreKeptToWhatTheSystemCounts)
{
    ASSERT_TRUE(ensureQtApplication());
    g_ticks.clear();
    // A zero interval counts as 10 ms: 60 ms can hold at most 6 ticks, never one per loop pass.
    const std::uintptr_t zero = SetTimer(0, 0, 0, countTick);
    ASSERT_NE(zero, 0u);
    processMessagesFor(60);
    EXPECT_TRUE(KillTimer(0, zero));
    EXPECT_GE(g_ticks[zero], 1);
    EXPECT_LE(g_ticks[zero], 7);
    // An interval beyond what a timer counts is still a timer (it just never fires here).
    const std::uintptr_t longest = SetTimer(0, 0, 0xFFFFFFFFu, countTick);
    EXPECT_NE(longest, 0u);
    EXPECT_TRUE(KillTimer(0, longest));
}

TEST(WinTimer, RefusedOffTheMainThread)
{
    ASSERT_TRUE(ensureQtApplication());
    std::uintptr_t id = 1;
    std::thread t([&] { id = SetTimer(0, 0, 5, countTick); });
    t.join();
    EXPECT_EQ(id, 0u);
}

TEST(WinSync, SemaphoreCountsAndTimedWaits)
{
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

    // Another thread releases what this one waits for without limit.
    std::atomic<bool> released{false};
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        released = true;
        ReleaseSemaphore(s);
    });
    EXPECT_EQ(WaitForSingleObject(s, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(released);
    t.join();
    CloseSemaphore(s);
}
