// Global hot keys registered on a window: each press reaches the window's procedure as
// WM_HOTKEY with the id in wParam, whichever program has the focus.
#pragma once
#include "platform/vcl/VclTypes.h"

constexpr unsigned WM_HOTKEY = 0x0312;
constexpr unsigned MOD_ALT = 0x0001;
constexpr unsigned MOD_CONTROL = 0x0002;
constexpr unsigned MOD_SHIFT = 0x0004;

// False when the key is held by another program, the id is registered already, or the display
// offers no global keys; a failed registration leaves nothing behind.
bool RegisterHotKey(HWND window, int id, unsigned modifiers, unsigned virtualKey);
// False when the window has no hot key of that id.
bool UnregisterHotKey(HWND window, int id);
