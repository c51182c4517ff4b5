// Window handles of the platform layer: the Qt widget behind each live handle, so that the
// lower stand-ins (drag and drop) can reach a window by its handle.
#pragma once
#include <cstdint>

class QWidget;

void registerWindowWidget(std::uint32_t window, QWidget* widget);
void unregisterWindowWidget(std::uint32_t window);
// Null when no window with that handle lives.
QWidget* windowWidget(std::uint32_t window);
