// Window handles of the platform layer and the Qt widgets behind them.
#include "platform/win32/WindowRegistry.h"

#include <unordered_map>

namespace {
std::unordered_map<std::uint32_t, QWidget*>& widgets()
{
    static auto* map = new std::unordered_map<std::uint32_t, QWidget*>;
    return *map;
}
} // namespace

void registerWindowWidget(std::uint32_t window, QWidget* widget)
{
    widgets()[window] = widget;
}

void unregisterWindowWidget(std::uint32_t window)
{
    widgets().erase(window);
}

QWidget* windowWidget(std::uint32_t window)
{
    auto it = widgets().find(window);
    return it == widgets().end() ? nullptr : it->second;
}
