// Window-less system timers (the Win32 SetTimer/KillTimer pair with a timer procedure), served
// by Qt timers on the main thread.
#pragma once
#include <cstdint>

using TimerWindow = std::uint32_t;   // a window handle; timers here never name a window
using TimerProc = void (*)(TimerWindow window, unsigned message, std::uintptr_t id, std::uint32_t time);

constexpr unsigned WM_TIMER = 0x0113;

// Starts a repeating timer of intervalMs milliseconds that calls proc on the main thread's event
// loop with (0, WM_TIMER, id, milliseconds since the start of the process). window must be 0 and
// requestedId is ignored: the id is chosen here, never 0, and not in use by another live timer.
// Answers 0 when no timer can be made (no procedure, or not on the main thread).
std::uintptr_t SetTimer(TimerWindow window, std::uintptr_t requestedId, unsigned intervalMs, TimerProc proc);

// Stops and forgets the timer; a tick already queued for it is dropped. False for an unknown id.
bool KillTimer(TimerWindow window, std::uintptr_t id);
