// GTimer: a window-less system timer that calls its functor on every tick, on the main thread.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GMap.h"

#include <cstdint>

class GTimer;
using CbGTimer = GFunctorBase1_void<GTimer*>;

// Every live timer is found through one process-wide map from its system timer id, because the
// system's timer procedure gets only the id.
class GTimer {
public:
    // Not running; takes ownership of callback (may be null: ticks then call nothing).
    GTimer(CbGTimer* callback, unsigned int intervalMs);
    // Stops, then deletes the callback.
    virtual ~GTimer();
    GTimer(const GTimer&) = delete;
    GTimer& operator=(const GTimer&) = delete;

    // False when already running or when the system refuses a timer.
    [[nodiscard]] bool start();
    // False when not running or when the system refuses to kill the timer. A tick that was
    // already queued for this timer finds no timer afterwards.
    [[nodiscard]] bool stop();
    // start() for true, stop() for false.
    [[nodiscard]] bool setRunning(bool run);
    // Stops the timer and keeps the new interval; callers start it again.
    void setInterval(unsigned int ms);
    // Calls the callback with this timer.
    void fire();

    bool isRunning() const { return running; }
    unsigned int getInterval() const { return interval; }
    // The id of the last start, 0 before the first.
    unsigned int getTimerId() const { return timerId; }

    // The system's timer procedure for every GTimer: fires the timer registered under id, if any.
    static void timerProc(std::uint32_t window, unsigned int message, std::uintptr_t id, std::uint32_t time);

private:
    unsigned int timerId = 0;
    CbGTimer* callback;
    unsigned int interval;
    bool running = false;
};

using TimerMap = GMap<unsigned int, GTimer*>;
// The process-wide map from system timer id to running timer.
TimerMap& timerMap();
