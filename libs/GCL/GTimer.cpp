// GTimer: a window-less system timer that calls its functor on every tick, on the main thread.
#include "libs/GCL/GTimer.h"

#include "platform/win32/WinTimer.h"

TimerMap& timerMap()
{
    // Lives until the process ends, so that no tick or destructor at exit finds it gone.
    static TimerMap* map = new TimerMap;
    return *map;
}

GTimer::GTimer(CbGTimer* cb, unsigned int intervalMs) : callback(cb), interval(intervalMs) {}

GTimer::~GTimer()
{
    (void)stop();
    // Stopped or never started: no entry may still point here.
    auto it = timerMap().find(timerId);
    if (it != timerMap().end() && it->second == this)
        timerMap().erase(it);
    delete callback;
}

bool GTimer::start()
{
    if (running)
        return false;
    std::uintptr_t id = SetTimer(0, 0, interval, &GTimer::timerProc);
    if (id == 0)
        return false;
    timerId = static_cast<unsigned int>(id);
    timerMap()[timerId] = this;
    running = true;
    return true;
}

bool GTimer::stop()
{
    if (!running)
        return false;
    if (!KillTimer(0, timerId))
        return false;
    // Removed at once: the system may hand out the id again, and a tick queued before the kill
    // must not reach this object after it is gone.
    auto it = timerMap().find(timerId);
    if (it != timerMap().end() && it->second == this)
        timerMap().erase(it);
    running = false;
    return true;
}

bool GTimer::setRunning(bool run)
{
    return run ? start() : stop();
}

void GTimer::setInterval(unsigned int ms)
{
    (void)stop();
    interval = ms;
}

void GTimer::fire()
{
    if (callback)
        (*callback)(this);
}

void GTimer::timerProc(std::uint32_t, unsigned int, std::uintptr_t id, std::uint32_t)
{
    auto it = timerMap().find(static_cast<unsigned int>(id));
    if (it != timerMap().end() && it->second)
        it->second->fire();
}
