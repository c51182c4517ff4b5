// The test clock: drives the platform layer's timers and its millisecond clock forward without
// sleeping, so that behaviours of 50, 100 or 300 ms are tested at once.
#pragma once
#include "platform/win32/WinTimer.h"

#include <cstdint>

namespace pmtest {

// While it lives, the layer's clock (GetTickCount) stands still and moves only by advance();
// SetTimer's ticks fire inside advance, each at its due time, in order. Timers that run when it
// is made or ended keep running on the clock in force afterwards.
class TestClock {
public:
    TestClock() { pmwin32::setManualClock(true); }
    ~TestClock() { pmwin32::setManualClock(false); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void advance(std::uint32_t ms) { pmwin32::advanceManualClock(ms); }
    // One idle pass of the event loop: every idle tick (SetIdleTimer) fires once.
    void idle() { pmwin32::runIdleTick(); }
    std::uint64_t now() const { return GetTickCount64(); }
};

} // namespace pmtest
