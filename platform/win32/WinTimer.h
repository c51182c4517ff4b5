// Window-less system timers (the Win32 SetTimer/KillTimer pair with a timer procedure), served
// by Qt timers on the main thread, and the monotonic millisecond clock they count in.
#pragma once
#include <cstdint>

using TimerWindow = std::uint32_t;   // a window handle; timers here never name a window
using TimerProc = void (*)(TimerWindow window, unsigned message, std::uintptr_t id, std::uint32_t time);

constexpr unsigned WM_TIMER = 0x0113;

// Starts a repeating timer of intervalMs milliseconds that calls proc on the main thread's event
// loop with (0, WM_TIMER, id, GetTickCount()). window must be 0 and requestedId is ignored: the
// id is chosen here, never 0, and not in use by another live timer. Answers 0 when no timer can
// be made (no procedure, or not on the main thread).
std::uintptr_t SetTimer(TimerWindow window, std::uintptr_t requestedId, unsigned intervalMs, TimerProc proc);

// Stops and forgets the timer; a tick already queued for it is dropped. False for an unknown id.
bool KillTimer(TimerWindow window, std::uintptr_t id);

// Milliseconds since the process started, from a monotonic clock (never set back by a change of
// the wall clock). GetTickCount wraps round after 49.7 days, as the system's does.
std::uint64_t GetTickCount64();
std::uint32_t GetTickCount();

namespace pmwin32 {

// The manual clock that tests drive. While it is on, the clock above stands still except when
// advanceManualClock moves it, and timers tick only then: every tick that falls due within the
// advance fires, in the order of its due time, with the clock set to that time. Switching the
// manual clock on or off keeps every live timer, with its next tick one interval after the
// switch. Main thread only.
void setManualClock(bool on);
bool manualClockOn();
// Moves the manual clock forward by ms and fires the ticks that fall due; nothing when the
// manual clock is off.
void advanceManualClock(std::uint32_t ms);

// Idle ticks: proc is called with (0, WM_TIMER, id, time) each time the main thread's event loop
// has nothing else to do (a zero-interval Qt timer), so that work done one piece per tick never
// holds up input or painting. Under the manual clock they fire only through runIdleTick. Answers
// 0 when no tick can be made (no procedure, or not on the main thread).
std::uintptr_t SetIdleTimer(TimerProc proc);
// Stops it (also from inside its own tick); false for an unknown id.
bool KillIdleTimer(std::uintptr_t id);
// Under the manual clock: one idle pass of the event loop, which fires every live idle tick once
// in the order they were started. Nothing when the manual clock is off.
void runIdleTick();

} // namespace pmwin32
