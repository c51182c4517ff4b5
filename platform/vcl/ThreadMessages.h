// Messages between threads: PostMessage and SendMessage to windows, which all live on the main
// thread, from any thread, with the ordering the system gives them.
#pragma once
#include "platform/vcl/Messages.h"
#include "platform/vcl/VclTypes.h"

#include <functional>

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_APP = 0x8000;

// Queues the message for the window's procedure and returns at once; callable from any thread.
// The main thread's event loop delivers it. Messages posted by one thread arrive in the order
// they were posted; a message for a window that is gone by then is dropped. False for window 0
// or when there is no application object to deliver it.
bool PostMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);

// Hands the message to the window's procedure and answers its result. On the main thread the
// procedure is called directly. From another thread the call waits until the main thread has
// handled the message: sent messages are handled before any posted message still waiting, and
// those of one thread in the order sent. A window that is gone answers 0, and so does every send
// once the main loop has ended (the application quits). The sender must not
// hold anything the main thread waits for (the main thread waiting for the sender deadlocks, as
// it does on the system). WM_COPYDATA to a window of another process (ProcessWindows.h) goes to that
// process and answers its result, 0 when it is not reached or does not answer in time.
LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);

namespace pmvcl {

// Runs work on the main thread: directly when called there, else queued behind the messages
// posted before it (the layer uses it for calls that the system allows from any thread, such as
// invalidating a window).
void runOnMainThread(std::function<void()> work);

} // namespace pmvcl
