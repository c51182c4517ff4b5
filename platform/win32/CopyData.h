// WM_COPYDATA between processes of one user: a frame {message, wParam, code, size, payload} over a
// Unix socket in the runtime folder named after the receiving window, answered with the 32-bit
// result. The same socket carries the few other messages one program sends another's window
// (showing it, bringing it to the front).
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
// The message id of a copy-data request (the system's WM_COPYDATA).
constexpr std::uint32_t kCopyDataMessage = 0x004A;

// One message as the receiving window gets it. data is valid during the handler's call only.
struct CopyDataMessage {
    std::uint32_t window = 0;   // the receiving window
    std::uint32_t message = kCopyDataMessage;   // which window message the frame carries
    std::uint32_t wParam = 0;   // the message's first parameter (a copy-data request's sender window)
    std::uint32_t code = 0;     // the request code (the message's dwData)
    const void* data = nullptr;
    std::uint32_t size = 0;
    int senderPid = 0;          // the sending process, as the kernel vouches for it
};
// Answers the message's 32-bit result; called on the main thread.
using CopyDataHandler = std::function<std::uint32_t(const CopyDataMessage&)>;

// Reads one frame as it came from a sender: length is the frame's true length (it may exceed the
// bytes in hand only when it also exceeds the largest frame, which is refused unread). The header
// fields fill the message and its data points into frame. False for a frame shorter than its
// header, one with more than kCopyDataMaxBytes of payload, or one whose size field differs from
// the payload bytes that came; the message is then left as it was.
[[nodiscard]] bool readCopyDataFrame(const void* frame, std::size_t length, CopyDataMessage& message);

// Where the receiver of a window listens: the runtime folder and "window-" and the handle in
// decimal; "" when there is no runtime folder.
std::string copyDataSocketPath(std::uint32_t window);

// Sends the message to the window and answers its result. When the window is this process's own
// and the caller is on the main thread, the handler is called directly (a process never waits on
// itself). 0 when size is above kCopyDataMaxBytes, nobody listens for the window, the listener
// belongs to another user, it refuses the message, or no answer came within timeoutMs.
std::uint32_t sendCopyData(std::uint32_t window, std::uint32_t code, const void* data, std::size_t size,
                           unsigned timeoutMs = kCopyDataTimeoutMs);
// The same for any message the receiver knows: sendCopyData is this with kCopyDataMessage and
// wParam 0.
std::uint32_t sendWindowMessage(std::uint32_t window, std::uint32_t message, std::uint32_t wParam, std::uint32_t code,
                                const void* data, std::size_t size, unsigned timeoutMs = kCopyDataTimeoutMs);

// Whether a live receiver of the user listens for the window (a connection is taken at once);
// false for a socket left behind by a process that died, or none at all.
bool copyDataWindowListens(std::uint32_t window);
// Takes away the window's socket when nobody listens on it any more; true when none is left.
bool removeStaleCopyDataSocket(std::uint32_t window);
// The same for every window's socket in the runtime folder: those left by processes that died.
// A receiver's socket appears under its window's name only once it listens, so a live one is
// never taken for a stale one.
void removeStaleCopyDataSockets();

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
