// A descriptor watched on the main thread's event loop: the stand-in for waiting on a process or
// pipe handle while the message loop runs.
#pragma once
#include <functional>
#include <memory>

namespace pmwin32 {

// While it lives, calls onReady on the main thread's event loop each time the descriptor has
// something to read or has reached its end: a pipe whose every writer closed, a process
// descriptor (pidfd) whose process ended. The descriptor stays the caller's.
class DescriptorWatch {
public:
    DescriptorWatch(int fd, std::function<void()> onReady);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // False when nothing can be watched (no application, not the main thread, a bad descriptor).
    bool isWatching() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace pmwin32
