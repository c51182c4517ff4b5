// WM_COPYDATA between processes of one user: a frame {code, size, payload} over a Unix socket in
// the runtime folder named after the receiving window, answered with the 32-bit result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pmwin32 {

// The most payload bytes one message carries; larger ones are neither sent nor accepted.
constexpr std::uint32_t kCopyDataMaxBytes = 64 * 1024;
// How long a sender waits for its answer, and a receiver for a connected sender's frame.
constexpr unsigned kCopyDataTimeoutMs = 5000;

// One message as the receiving window gets it. data is valid during the handler's call only.
struct CopyDataMessage {
    std::uint32_t window = 0;   // the receiving window
    std::uint32_t code = 0;     // the request code (the message's dwData)
    const void* data = nullptr;
    std::uint32_t size = 0;
    int senderPid = 0;          // the sending process, as the kernel vouches for it
};
// Answers the message's 32-bit result; called on the main thread.
using CopyDataHandler = std::function<std::uint32_t(const CopyDataMessage&)>;

// Where the receiver of a window listens: the runtime folder and "window-" and the handle in
// decimal; "" when there is no runtime folder.
std::string copyDataSocketPath(std::uint32_t window);

// Sends the message to the window and answers its result. When the window is this process's own
// and the caller is on the main thread, the handler is called directly (a process never waits on
// itself). 0 when size is above kCopyDataMaxBytes, nobody listens for the window, the listener
// belongs to another user, it refuses the message, or no answer came within timeoutMs.
std::uint32_t sendCopyData(std::uint32_t window, std::uint32_t code, const void* data, std::size_t size,
                           unsigned timeoutMs = kCopyDataTimeoutMs);

// Listens for the window while it lives, delivering each message to the handler on the main
// thread's event loop and sending back the handler's answer. It takes only senders of its own
// user (by their peer credentials) and only frames whose size field matches the bytes that came
// and stays within kCopyDataMaxBytes; anything else is dropped unanswered, so its sender gets 0.
// A socket left behind by a process that died is replaced; one whose listener lives is not.
class CopyDataReceiver {
public:
    // Made on the main thread (the one of the Qt application, made here when missing).
    CopyDataReceiver(std::uint32_t window, CopyDataHandler handler);
    ~CopyDataReceiver();
    CopyDataReceiver(const CopyDataReceiver&) = delete;
    CopyDataReceiver& operator=(const CopyDataReceiver&) = delete;

    // False when the socket could not be set up (no runtime folder, another process listens for
    // the same window, not on the main thread): nothing arrives then.
    bool isListening() const;
    std::uint32_t window() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace pmwin32
