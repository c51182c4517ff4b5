// Window-less system timers over Qt timers on the main thread, and the clock they count in.
#include "platform/win32/WinTimer.h"

#include "platform/win32/QtApplication.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct Clock {
    QElapsedTimer real = [] { QElapsedTimer t; t.start(); return t; }();
    std::int64_t offset = 0;       // added to the real clock, so that leaving the manual clock
                                   // never sets the time back
    bool manual = false;
    std::uint64_t manualNow = 0;   // milliseconds, while manual

    std::uint64_t realNow() const { return std::uint64_t(offset + real.elapsed()); }
    std::uint64_t now() const { return manual ? manualNow : realNow(); }
};

Clock& layerClock()
{
    static Clock* c = new Clock;   // lives as long as the process
    return *c;
}

struct TimerEntry {
    unsigned interval;
    TimerProc proc;
    bool idle = false;           // fires when the event loop is idle, not by the clock
    int qtTimerId = 0;           // the Qt timer while the real clock runs
    std::uint64_t nextDue = 0;   // the next tick while the manual clock runs
};

// Receives the Qt timer events of every system timer and maps them back to our ids.
class TimerHost : public QObject {
public:
    std::uintptr_t start(unsigned intervalMs, TimerProc proc, bool idle = false)
    {
        TimerEntry entry{intervalMs, proc, idle};
        if (!arm(entry))
            return 0;
        do {
            ++lastId_;
        } while (lastId_ == 0 || timers_.count(lastId_));
        timers_[lastId_] = entry;
        if (entry.qtTimerId)
            byQtId_[entry.qtTimerId] = lastId_;
        return lastId_;
    }

    bool stop(std::uintptr_t id)
    {
        auto it = timers_.find(id);
        if (it == timers_.end())
            return false;
        disarm(it->second);
        timers_.erase(it);
        return true;
    }

    // Moves every live timer to the clock now in force.
    void rearmAll()
    {
        for (auto& [id, entry] : timers_) {
            disarm(entry);
            arm(entry);
            if (entry.qtTimerId)
                byQtId_[entry.qtTimerId] = id;
        }
    }

    void advance(std::uint64_t target)
    {
        Clock& c = layerClock();
        for (;;) {
            // The earliest tick due within the advance; of equal times the older timer first.
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (!it->second.idle && it->second.nextDue <= target && (due == timers_.end() || it->second.nextDue < due->second.nextDue))
                    due = it;
            if (due == timers_.end())
                break;
            c.manualNow = std::max(c.manualNow, due->second.nextDue);
            due->second.nextDue += due->second.interval;
            const std::uintptr_t id = due->first;
            due->second.proc(0, WM_TIMER, id, static_cast<std::uint32_t>(c.manualNow));
        }
        c.manualNow = target;
    }

    void idlePass()
    {
        // A tick may stop or start idle timers: walk the ids that were live when the pass began.
        std::vector<std::uintptr_t> ids;
        for (const auto& [id, entry] : timers_)
            if (entry.idle)
                ids.push_back(id);
        for (std::uintptr_t id : ids) {
            auto it = timers_.find(id);
            if (it != timers_.end())
                it->second.proc(0, WM_TIMER, id, static_cast<std::uint32_t>(layerClock().now()));
        }
    }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        auto q = byQtId_.find(e->timerId());
        if (q == byQtId_.end())
            return;
        std::uintptr_t id = q->second;
        TimerProc proc = timers_.at(id).proc;
        proc(0, WM_TIMER, id, GetTickCount());
    }

private:
    bool arm(TimerEntry& entry)
    {
        if (layerClock().manual) {
            entry.qtTimerId = 0;
            if (entry.idle)
                return true;
            entry.nextDue = layerClock().now() + entry.interval;
            return true;
        }
        entry.qtTimerId = entry.idle ? startTimer(0) : startTimer(static_cast<int>(entry.interval), Qt::PreciseTimer);
        return entry.qtTimerId != 0;
    }

    void disarm(TimerEntry& entry)
    {
        if (entry.qtTimerId) {
            killTimer(entry.qtTimerId);
            byQtId_.erase(entry.qtTimerId);
            entry.qtTimerId = 0;
        }
    }

    std::map<std::uintptr_t, TimerEntry> timers_;
    std::map<int, std::uintptr_t> byQtId_;
    std::uintptr_t lastId_ = 0;
};

TimerHost* host()
{
    static TimerHost* h = new TimerHost;   // lives as long as the application object
    return h;
}

} // namespace

std::uintptr_t SetTimer(TimerWindow window, std::uintptr_t, unsigned intervalMs, TimerProc proc)
{
    if (window != 0 || !proc || !ensureQtApplication())
        return 0;
    // As the system does: shorter intervals are raised to 10 ms (a zero timer would fire on every
    // pass of the event loop), longer ones kept to what a timer can count.
    const unsigned kMinimum = 10, kMaximum = 0x7FFFFFFF;
    return host()->start(std::clamp(intervalMs, kMinimum, kMaximum), proc);
}

bool KillTimer(TimerWindow window, std::uintptr_t id)
{
    if (window != 0 || !ensureQtApplication())
        return false;
    return host()->stop(id);
}

std::uint64_t GetTickCount64()
{
    return layerClock().now();
}

std::uint32_t GetTickCount()
{
    return static_cast<std::uint32_t>(layerClock().now());
}

namespace pmwin32 {

void setManualClock(bool on)
{
    Clock& c = layerClock();
    if (c.manual == on)
        return;
    // The clock goes on from where it stands, so that it never runs backwards.
    if (on)
        c.manualNow = c.realNow();
    else
        c.offset = std::int64_t(c.manualNow) - c.real.elapsed();
    c.manual = on;
    if (ensureQtApplication())
        host()->rearmAll();
}

bool manualClockOn()
{
    return layerClock().manual;
}

void advanceManualClock(std::uint32_t ms)
{
    if (!layerClock().manual || !ensureQtApplication())
        return;
    host()->advance(layerClock().manualNow + ms);
}

std::uintptr_t SetIdleTimer(TimerProc proc)
{
    if (!proc || !ensureQtApplication())
        return 0;
    return host()->start(0, proc, true);
}

bool KillIdleTimer(std::uintptr_t id)
{
    if (!ensureQtApplication())
        return false;
    return host()->stop(id);
}

void runIdleTick()
{
    if (!layerClock().manual || !ensureQtApplication())
        return;
    host()->idlePass();
}

} // namespace pmwin32
