// Global hot keys over the platform's key grabs.
#include "platform/vcl/HotKeys.h"

#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/ScreenCapture.h"

#include <map>
#include <utility>

namespace {

// The grab ids by window and hot-key id; grab ids are the process's own, so that two windows
// may use the same hot-key id.
std::map<std::pair<HWND, int>, int>& registered()
{
    static std::map<std::pair<HWND, int>, int> table;
    return table;
}

} // namespace

bool RegisterHotKey(HWND window, int id, unsigned modifiers, unsigned virtualKey)
{
    static int nextGrab = 1;
    if (!window || registered().count({window, id}))
        return false;
    const int grab = nextGrab++;
    const LPARAM keys = LPARAM(modifiers & 0xFFFF) | LPARAM(virtualKey & 0xFFFF) << 16;
    if (!pmwin32::grabGlobalKey(grab, modifiers, virtualKey,
                                [window, id, keys](int) { PostMessage(window, WM_HOTKEY, WPARAM(id), keys); }))
        return false;
    registered()[{window, id}] = grab;
    return true;
}

bool UnregisterHotKey(HWND window, int id)
{
    const auto it = registered().find({window, id});
    if (it == registered().end())
        return false;
    pmwin32::releaseGlobalKey(it->second);
    registered().erase(it);
    return true;
}
