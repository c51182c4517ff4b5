// Whether input waits to be handled.
#include "platform/win32/QueueStatus.h"

#include "platform/win32/WinTimer.h"

#include <utility>

namespace {

constexpr std::uint64_t frameMs = 16;

std::uint64_t g_lastInput = 0;
pmwin32::QueueStatusHook g_hook;

} // namespace

std::uint32_t GetQueueStatus(unsigned flags)
{
    if (g_hook)
        return g_hook(flags);
    const unsigned asked = flags & (QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON);
    // Input counts as waiting only once 16 ms or more have passed since the last noted event;
    // flags that name none of the three kinds answer 0 at once.
    if (asked == 0 || GetTickCount64() - g_lastInput < frameMs)
        return 0;
    // The kinds asked for fill both words: asking for QS_KEY | QS_MOUSEBUTTON (5) answers
    // 0x00050005.
    return std::uint32_t(asked) << 16 | asked;
}

namespace pmwin32 {

void noteInputEventArrived()
{
    g_lastInput = GetTickCount64();
}

QueueStatusHook setQueueStatusHook(QueueStatusHook hook)
{
    std::swap(g_hook, hook);
    return hook;
}

} // namespace pmwin32
