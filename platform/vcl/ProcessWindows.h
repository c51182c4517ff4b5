// Windows that other processes reach: a top-level window published under a handle unique among
// the user's processes, copy-data requests to it, and showing or raising a window by its handle,
// also one of another process.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <cstdint>

class TWinControl;

constexpr unsigned WM_COPYDATA = 0x004A;

// The record whose address a WM_COPYDATA message carries in LParam; WParam is the sending window.
// lpData is valid during the call only.
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;   // the request code
    std::uint32_t cbData = 0;    // the payload size in bytes
    void* lpData = nullptr;      // the payload
};

// Commands of ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Shows, hides, minimises, maximises or restores the window; answers whether it was visible
// before. A window of another process is asked over its socket (the answer is then whether it
// was reached).
bool ShowWindow(HWND window, int command);
// Brings the window to the front and activates it; answers whether that was done (for another
// process's window: whether it was reached).
bool SetForegroundWindow(HWND window);

// SendMessage with a bound on the wait for a window of another process: its answer, 0 when it was
// not reached or did not answer within timeoutMs. Windows of this process are called as by
// SendMessage.
LRESULT SendMessageTimeout(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam, unsigned timeoutMs);

namespace pmvcl {

// Published handles carry this bit, the process id and a count; the layer's own handles stay below.
constexpr HWND kPublishedHandleBit = 0x80000000u;

// Gives a top-level window a second handle, unique among the processes of the user while the
// process lives, under which other processes reach it: WM_COPYDATA sent to it arrives through the
// window procedure on the main thread, and ShowWindow and SetForegroundWindow work on it. The same
// handle for a window published before; 0 when nothing can listen for it (no runtime folder, the
// window lives on another thread's objects). The handle is served until the window is destroyed.
// FindControl knows the window under both handles.
HWND publishWindow(TWinControl* window);
// The published handle of the window, else its own handle.
HWND publicHandle(TWinControl* window);

// Sends a WM_COPYDATA to a window this process does not know, over its socket; 0 when it is not
// reached or does not answer within timeoutMs (the transport's bound when 0).
LRESULT sendCopyDataToProcess(HWND window, WPARAM wParam, const COPYDATASTRUCT* record, unsigned timeoutMs = 0);
// Whether the handle is another process's published window (callable from any thread).
bool isOtherProcessHandle(HWND window);
// While a message that came from another process over the transport is handled: the sending
// process as the kernel vouches for it. Otherwise (a message sent inside this process, or none)
// this process's id.
int copyDataSenderPid();

namespace detail {
// For TWinControl: the window goes, and its published handle and listener with it.
void windowDestroyed(TWinControl* window);
// For the publisher: a second key of the window registry.
void registerHandleAlias(HWND alias, TWinControl* window);
void unregisterHandleAlias(HWND alias);
} // namespace detail

} // namespace pmvcl
