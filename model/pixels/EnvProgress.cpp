// The progress display of the effect environment, as the document model reaches it.
#include "model/pixels/EnvProgress.h"

#include <climits>
#include <cstdint>

namespace {
EnvProgressDisplay* g_display = nullptr;
int g_lastPercent = INT_MIN;
} // namespace

void setEnvProgressDisplay(EnvProgressDisplay* display)
{
    g_display = display;
    g_lastPercent = INT_MIN;
}

EnvProgressDisplay* envProgressDisplay()
{
    return g_display;
}

void envProgress(int done, int total)
{
    if (!g_display || total <= 0)
        return;
    // The product is taken in 64 bits: done = 30,000,000 would overflow int when multiplied by
    // 100.
    const int64_t wide = int64_t(done) * 100 / total;
    const int percent = wide > INT_MAX ? INT_MAX : wide < INT_MIN + 1 ? INT_MIN + 1 : int(wide);
    if (percent == g_lastPercent)
        return;
    g_lastPercent = percent;
    // Values of 0 and 100 still set the bar but hide it.
    g_display->setProgress(percent, percent >= 1 && percent <= 99);
}

void envProgressPercent(int percent)
{
    envProgress(percent, 100);
}
