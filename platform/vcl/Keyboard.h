// The keyboard as window messages see it: Windows virtual-key codes, the key data of WM_KEYDOWN
// and its kin, the layer's own key state (GetKeyState), keyboard focus and short cuts.
#pragma once
#include "platform/vcl/Messages.h"
#include "platform/vcl/VclTypes.h"

#include <cstdint>

// ---- Virtual-key codes --------------------------------------------------------------------------
// Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
constexpr unsigned VK_LBUTTON = 0x01;
constexpr unsigned VK_RBUTTON = 0x02;
constexpr unsigned VK_CANCEL = 0x03;
constexpr unsigned VK_MBUTTON = 0x04;
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_CLEAR = 0x0C;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;   // Alt
constexpr unsigned VK_PAUSE = 0x13;
constexpr unsigned VK_CAPITAL = 0x14;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;   // Page Up
constexpr unsigned VK_NEXT = 0x22;    // Page Down
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_SNAPSHOT = 0x2C;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_HELP = 0x2F;
constexpr unsigned VK_LWIN = 0x5B;
// The right Alt key: AltGr counts as it held.
constexpr unsigned VK_RMENU = 0xA5;
constexpr unsigned VK_RWIN = 0x5C;
constexpr unsigned VK_APPS = 0x5D;
constexpr unsigned VK_NUMPAD0 = 0x60;   // .. VK_NUMPAD9 = 0x69
constexpr unsigned VK_MULTIPLY = 0x6A;
constexpr unsigned VK_ADD = 0x6B;
constexpr unsigned VK_SEPARATOR = 0x6C;
constexpr unsigned VK_SUBTRACT = 0x6D;
constexpr unsigned VK_DECIMAL = 0x6E;
constexpr unsigned VK_DIVIDE = 0x6F;
constexpr unsigned VK_F1 = 0x70;   // .. VK_F24 = 0x87
constexpr unsigned VK_F5 = 0x74;
constexpr unsigned VK_F10 = 0x79;
constexpr unsigned VK_F24 = 0x87;
constexpr unsigned VK_NUMLOCK = 0x90;
constexpr unsigned VK_SCROLL = 0x91;
constexpr unsigned VK_OEM_1 = 0xBA;       // ;:
constexpr unsigned VK_OEM_PLUS = 0xBB;    // =+
constexpr unsigned VK_OEM_COMMA = 0xBC;
constexpr unsigned VK_OEM_MINUS = 0xBD;
constexpr unsigned VK_OEM_PERIOD = 0xBE;
constexpr unsigned VK_OEM_2 = 0xBF;       // /?
constexpr unsigned VK_OEM_3 = 0xC0;       // `~
constexpr unsigned VK_OEM_4 = 0xDB;       // [{
constexpr unsigned VK_OEM_5 = 0xDC;       // \|
constexpr unsigned VK_OEM_6 = 0xDD;       // ]}
constexpr unsigned VK_OEM_7 = 0xDE;       // '"
constexpr unsigned VK_OEM_102 = 0xE2;     // <> beside the left Shift

// ---- Key data (LParam of WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR) ----------
// Bits 0-15 the repeat count, 16-23 the scan code, 24 an extended key, 29 Alt held, 30 the key
// was already down (an auto-repeat), 31 the key is being released.
constexpr LPARAM KF_REPEAT_COUNT_MASK = 0xFFFF;
constexpr LPARAM KF_EXTENDED_BIT = LPARAM(1) << 24;
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
constexpr LPARAM KF_PREVIOUS_BIT = LPARAM(1) << 30;
constexpr LPARAM KF_UP_BIT = LPARAM(1) << 31;
inline int KeyRepeatCount(LPARAM keyData) { return int(keyData & KF_REPEAT_COUNT_MASK); }
// Whether a key-down message is the first of a press (not an auto-repeat).
inline bool IsFirstPress(LPARAM keyData) { return (keyData & KF_PREVIOUS_BIT) == 0; }

// ---- Key state ---------------------------------------------------------------------------------
// The state of a key or mouse button as the layer last saw it in an input event of the program:
// the high bit (a negative answer) while it is down; bit 0 toggles with every press (Caps Lock
// and Num Lock are on while it is set). GetAsyncKeyState answers the same state.
std::int16_t GetKeyState(int virtualKey);
std::int16_t GetAsyncKeyState(int virtualKey);
// Shift, Alt, Ctrl and the three buttons as they are now.
TShiftState currentShiftState();

// ---- Focus -------------------------------------------------------------------------------------
// The window with the keyboard focus (0 when none of the program's windows has it); SetFocus
// gives it to a window and answers the window that had it.
HWND GetFocus();
HWND SetFocus(HWND window);

// ---- Short cuts ----------------------------------------------------------------------------------
// A short cut is the virtual key with the held modifiers as high bits, as menus store it.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(unsigned key, TShiftState shift);
