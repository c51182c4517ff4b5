// WM_COPYDATA between processes over Unix sequenced-packet sockets: one frame a message, so the
// receiver sees exactly the bytes that were sent and can check them against the size field.
#include "platform/win32/CopyData.h"

#include "platform/win32/QtApplication.h"
#include "platform/win32/RuntimeFolder.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <vector>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace pmwin32 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeaderBytes = 16;   // message, wParam, code, payload size: 32 bits each
// Connected senders that have not sent their frame yet; more are turned away, so that idle
// connections cannot pile up.
constexpr std::size_t kMaxPending = 32;

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsOurUser(int fd, int* pid)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    if (pid)
        *pid = cred.pid;
    return cred.uid == ::geteuid();
}

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(0, left));
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return (p.revents & events) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// The receivers of this process by window, so that a message to one of them is a call. Each
// with the process that made it: a forked child has a copy of the table but not the receivers.
struct LocalReceiver {
    CopyDataReceiver::Impl* impl;
    pid_t pid;
};
std::mutex g_localMutex;
std::map<std::uint32_t, LocalReceiver> g_local;

// Clears a socket file under our name when nobody listens on it any more.
bool clearStale(const std::string& path, const sockaddr_un& address)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISSOCK(st.st_mode)) {
        const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (probe < 0)
            return false;
        const int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int err = errno;
        ::close(probe);
        if (rc == 0 || err != ECONNREFUSED)
            return false;   // somebody listens there
    }
    return ::unlink(path.c_str()) == 0;
}

} // namespace

bool readCopyDataFrame(const void* frame, std::size_t length, CopyDataMessage& message)
{
    if (!frame || length < kHeaderBytes || length - kHeaderBytes > kCopyDataMaxBytes)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(frame);
    std::uint32_t header[4];
    std::memcpy(header, bytes, sizeof header);
    if (header[3] != length - kHeaderBytes)
        return false;
    message.message = header[0];
    message.wParam = header[1];
    message.code = header[2];
    message.size = header[3];
    message.data = bytes + kHeaderBytes;
    return true;
}

std::string copyDataSocketPath(std::uint32_t window)
{
    const std::string folder = runtimeFolder();
    return folder.empty() ? std::string() : folder + "window-" + std::to_string(window);
}

struct CopyDataReceiver::Impl {
    struct Pending {
        int fd = -1;
        int pid = 0;
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> expiry;
        ~Pending()
        {
            if (notifier)
                notifier->setEnabled(false);
            if (fd >= 0)
                ::close(fd);
        }
    };

    // Ends a connection from inside a signal of its own notifier or timer: those go from the
    // event loop, not while they are still emitting.
    static void retire(std::unique_ptr<Pending> connection)
    {
        connection->notifier->setEnabled(false);
        connection->notifier.release()->deleteLater();
        connection->expiry->stop();
        connection->expiry.release()->deleteLater();
    }

    std::uint32_t window;
    CopyDataHandler handler;
    std::string path;
    ino_t inode = 0;
    int listenFd = -1;
    std::unique_ptr<QSocketNotifier> listenNotifier;
    std::map<int, std::unique_ptr<Pending>> pending;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Impl(std::uint32_t w, CopyDataHandler h) : window(w), handler(std::move(h)) {}

    ~Impl()
    {
        *alive = false;
        pending.clear();
        listenNotifier.reset();
        if (listenFd >= 0) {
            ::close(listenFd);
            // Only our own socket goes: a later receiver may have replaced a stale-looking one.
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && st.st_ino == inode)
                ::unlink(path.c_str());
        }
    }

    bool listen()
    {
        path = copyDataSocketPath(window);
        sockaddr_un address;
        if (!socketAddress(path, address) || !clearStale(path, address))
            return false;
        listenFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listenFd < 0)
            return false;
        // Bound under a name of its own and put in place only when it listens, so that a socket
        // under a window's name that refuses a connection is always one left behind.
        const std::string binding = runtimeFolder() + ".bind-" + std::to_string(::getpid()) + "-" + std::to_string(window);
        sockaddr_un bindAddress;
        struct stat st;
        if (!socketAddress(binding, bindAddress)) {
            ::close(listenFd);
            listenFd = -1;
            return false;
        }
        ::unlink(binding.c_str());
        if (::bind(listenFd, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof bindAddress) != 0 ||
            ::chmod(binding.c_str(), 0600) != 0 || ::lstat(binding.c_str(), &st) != 0 ||
            ::listen(listenFd, 16) != 0 ||
            ::renameat2(AT_FDCWD, binding.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            ::unlink(binding.c_str());
            ::close(listenFd);
            listenFd = -1;
            return false;
        }
        inode = st.st_ino;
        listenNotifier = std::make_unique<QSocketNotifier>(listenFd, QSocketNotifier::Read);
        QObject::connect(listenNotifier.get(), &QSocketNotifier::activated, [this] { acceptAll(); });
        return true;
    }

    void acceptAll()
    {
        // The handler may end this receiver; the flag tells, as this is then gone.
        const std::shared_ptr<bool> stillAlive = alive;
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            int pid = 0;
            if (!peerIsOurUser(fd, &pid) || pending.size() >= kMaxPending) {
                ::close(fd);
                continue;
            }
            // Senders write their frame right after connecting: mostly it is there already, and
            // the connection is served without waiting in the loop.
            if (serve(fd, pid)) {
                ::close(fd);
                if (!*stillAlive)
                    return;
                continue;
            }
            pend(fd, pid);
        }
    }

    void pend(int fd, int pid)
    {
        auto connection = std::make_unique<Pending>();
        connection->fd = fd;
        connection->pid = pid;
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, [this, fd] { receive(fd); });
        // A sender that connects and says nothing is let go in time.
        connection->expiry = std::make_unique<QTimer>();
        connection->expiry->setSingleShot(true);
        QObject::connect(connection->expiry.get(), &QTimer::timeout, [this, fd] {
            auto it = pending.find(fd);
            if (it == pending.end())
                return;
            std::unique_ptr<Pending> idle = std::move(it->second);
            pending.erase(it);
            retire(std::move(idle));
        });
        connection->expiry->start(int(kCopyDataTimeoutMs));
        pending[fd] = std::move(connection);
    }

    void receive(int fd)
    {
        auto it = pending.find(fd);
        if (it == pending.end())
            return;
        // Out of the table and quiet before anything is called: the handler may run a loop of its
        // own (a sender that hangs up meanwhile would wake a live notifier on every round), or end
        // this receiver.
        std::unique_ptr<Pending> connection = std::move(it->second);
        pending.erase(it);
        connection->notifier->setEnabled(false);
        connection->expiry->stop();
        if (serve(fd, connection->pid)) {
            retire(std::move(connection));
        } else {
            // Woken without a frame: keep waiting.
            connection->notifier->setEnabled(true);
            connection->expiry->start();
            pending[fd] = std::move(connection);
        }
    }

    // Reads one frame from the connection, checks it, hands it to the handler and sends back the
    // answer; a frame that fails a check is dropped unanswered. False when no frame has arrived
    // yet. The caller closes the connection when true.
    bool serve(int fd, int pid)
    {
        // Left uncleared: only the bytes that arrived are read. One buffer a message, as a
        // handler may run a loop of its own in which the next message arrives.
        const std::size_t capacity = kHeaderBytes + kCopyDataMaxBytes;
        std::unique_ptr<unsigned char[]> frame(new unsigned char[capacity]);
        // MSG_TRUNC answers the frame's true length, so an oversized one is seen as such.
        ssize_t got;
        do {
            got = ::recv(fd, frame.get(), capacity, MSG_TRUNC | MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        CopyDataMessage message;
        if (got < 0 || !readCopyDataFrame(frame.get(), std::size_t(got), message))
            return true;
        message.window = window;
        message.senderPid = pid;
        // A copy: the handler may end this receiver, and its own function object with it.
        const CopyDataHandler call = handler;
        const std::uint32_t result = call ? call(message) : 0;
        ::send(fd, &result, sizeof result, MSG_NOSIGNAL | MSG_DONTWAIT);
        return true;
    }
};

CopyDataReceiver::CopyDataReceiver(std::uint32_t window, CopyDataHandler handler)
    : impl(std::make_unique<Impl>(window, std::move(handler)))
{
    if (!ensureQtApplication() || !impl->listen())
        return;
    std::lock_guard<std::mutex> guard(g_localMutex);
    g_local[window] = LocalReceiver{impl.get(), ::getpid()};
}

CopyDataReceiver::~CopyDataReceiver()
{
    std::lock_guard<std::mutex> guard(g_localMutex);
    auto it = g_local.find(impl->window);
    if (it != g_local.end() && it->second.impl == impl.get())
        g_local.erase(it);
}

bool CopyDataReceiver::isListening() const
{
    return impl->listenFd >= 0;
}

std::uint32_t CopyDataReceiver::window() const
{
    return impl->window;
}

std::uint32_t sendCopyData(std::uint32_t window, std::uint32_t code, const void* data, std::size_t size,
                           unsigned timeoutMs)
{
    return sendWindowMessage(window, kCopyDataMessage, 0, code, data, size, timeoutMs);
}

bool copyDataWindowListens(std::uint32_t window)
{
    sockaddr_un address;
    if (!socketAddress(copyDataSocketPath(window), address))
        return false;
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    // A full backlog (EAGAIN) still means somebody listens.
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const bool listens = connected ? peerIsOurUser(probe, nullptr) : errno == EAGAIN;
    ::close(probe);
    return listens;
}

bool removeStaleCopyDataSocket(std::uint32_t window)
{
    const std::string path = copyDataSocketPath(window);
    sockaddr_un address;
    return socketAddress(path, address) && clearStale(path, address);
}

void removeStaleCopyDataSockets()
{
    const std::string folder = runtimeFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::uint32_t> windows;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, "window-", 7) != 0 || name[7] == '\0')
            continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long long window = std::strtoull(name + 7, &end, 10);
        if (*end == '\0' && errno == 0 && window <= UINT32_MAX && std::isdigit(static_cast<unsigned char>(name[7])))
            windows.push_back(std::uint32_t(window));
    }
    ::closedir(dir);
    for (std::uint32_t window : windows)
        removeStaleCopyDataSocket(window);
}

std::uint32_t sendWindowMessage(std::uint32_t window, std::uint32_t messageId, std::uint32_t wParam,
                                std::uint32_t code, const void* data, std::size_t size, unsigned timeoutMs)
{
    if (size > kCopyDataMaxBytes || (size > 0 && !data))
        return 0;
    {
        std::unique_lock<std::mutex> guard(g_localMutex);
        auto it = g_local.find(window);
        if (it != g_local.end() && it->second.pid == ::getpid() && QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            CopyDataHandler handler = it->second.impl->handler;
            guard.unlock();
            CopyDataMessage message{window, messageId, wParam, code, data, std::uint32_t(size), int(::getpid())};
            return handler ? handler(message) : 0;
        }
    }

    sockaddr_un address;
    if (!socketAddress(copyDataSocketPath(window), address))
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    std::uint32_t result = 0;
    auto finish = [&](std::uint32_t answer) {
        ::close(fd);
        return answer;
    };

    // A full backlog answers EAGAIN to a non-blocking connect; it is tried again until the deadline.
    long pauseUs = 500;
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if ((errno != EAGAIN && errno != EINTR) || msLeft(deadline) == 0)
            return finish(0);
        ::usleep(useconds_t(std::min<long>(pauseUs, msLeft(deadline) * 1000L)));
        pauseUs = std::min(pauseUs * 2, 16000L);
    }
    if (!peerIsOurUser(fd, nullptr))
        return finish(0);

    std::uint32_t header[4] = {messageId, wParam, code, std::uint32_t(size)};
    iovec parts[2] = {{header, sizeof header}, {const_cast<void*>(data), size}};
    msghdr frame{};
    frame.msg_iov = parts;
    frame.msg_iovlen = size > 0 ? 2 : 1;
    for (;;) {
        if (::sendmsg(fd, &frame, MSG_NOSIGNAL) == ssize_t(sizeof header + size))
            break;
        if ((errno != EAGAIN && errno != EINTR) || !waitFor(fd, POLLOUT, deadline))
            return finish(0);
    }
    while (waitFor(fd, POLLIN, deadline)) {
        const ssize_t got = ::recv(fd, &result, sizeof result, MSG_DONTWAIT);
        if (got == ssize_t(sizeof result))
            return finish(result);
        if (got >= 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return finish(0);
}

} // namespace pmwin32
