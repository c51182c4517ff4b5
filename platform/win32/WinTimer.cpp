// Window-less system timers over Qt timers on the main thread.
#include "platform/win32/WinTimer.h"

#include "platform/win32/QtApplication.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <map>

namespace {

struct TimerEntry {
    int qtTimerId;
    TimerProc proc;
};

// Receives the Qt timer events of every system timer and maps them back to our ids.
class TimerHost : public QObject {
public:
    std::uintptr_t start(unsigned intervalMs, TimerProc proc)
    {
        int qtId = startTimer(static_cast<int>(intervalMs), Qt::PreciseTimer);
        if (qtId == 0)
            return 0;
        do {
            ++lastId_;
        } while (lastId_ == 0 || timers_.count(lastId_));
        timers_[lastId_] = TimerEntry{qtId, proc};
        byQtId_[qtId] = lastId_;
        return lastId_;
    }

    bool stop(std::uintptr_t id)
    {
        auto it = timers_.find(id);
        if (it == timers_.end())
            return false;
        killTimer(it->second.qtTimerId);
        byQtId_.erase(it->second.qtTimerId);
        timers_.erase(it);
        return true;
    }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        auto q = byQtId_.find(e->timerId());
        if (q == byQtId_.end())
            return;
        std::uintptr_t id = q->second;
        TimerProc proc = timers_.at(id).proc;
        proc(0, WM_TIMER, id, static_cast<std::uint32_t>(clock_.elapsed()));
    }

private:
    std::map<std::uintptr_t, TimerEntry> timers_;
    std::map<int, std::uintptr_t> byQtId_;
    std::uintptr_t lastId_ = 0;
    QElapsedTimer clock_ = [] { QElapsedTimer t; t.start(); return t; }();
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
