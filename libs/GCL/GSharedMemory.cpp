// GSharedMemory over a file mapped from the runtime folder, with advisory file locks beside it.
#include "libs/GCL/GSharedMemory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/RuntimeFolder.h"

namespace {

// A lock file of ours in the runtime folder; -1 when it cannot be had or what is there is not a
// plain file of the user's.
int openLockFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// flock with a bound: polls, waiting a little longer each time (1 ms up to 16 ms). The kernel
// offers no timed flock, and holders keep the lock for a few copies of memory only.
bool flockWithin(int fd, int operation, unsigned timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    long pauseNs = 1000000;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        const long leftNs = long(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count());
        timespec pause{0, std::min(pauseNs, leftNs)};
        ::nanosleep(&pause, nullptr);
        pauseNs = std::min(pauseNs * 2, 16000000L);
    }
}

} // namespace

// The block's file: in the runtime folder, which only its user can write to, so nobody else can
// make the name first; the locks live beside it.
std::string GSharedMemory::systemName(const GString& name)
{
    const std::string folder = pmwin32::runtimeFolder();
    return folder.empty() ? std::string() : folder + pmwin32::fileSafeName(name.c_str()) + ".block";
}

namespace {

// The block's file, opened or made under the lock. Only the user (or root) can have put anything
// under the name, but what is there is still checked: a file of another owner or not a plain
// file is replaced by a fresh one; one of ours that was opened to others is closed again and one
// that is too small is enlarged, keeping what it holds, so that a first instance's published
// data stays found. -1 when no block can be had.
int openBlockFile(const std::string& path, std::uint64_t total, bool& created)
{
    created = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                return -1;
            created = true;
        }
        struct stat st;
        const bool trusted = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        if (!trusted) {
            // Not ours to use (a link, a folder, another owner's): away with it and start afresh.
            if (fd >= 0)
                ::close(fd);
            if (::unlink(path.c_str()) != 0 && errno != ENOENT && ::rmdir(path.c_str()) != 0)
                return -1;
            created = false;
            continue;
        }
        // fchmod also because the umask may have narrowed 0600 further; the new file is zero-filled.
        if (((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) ||
            (std::uint64_t(st.st_size) < total && ::ftruncate(fd, off_t(total)) != 0)) {
            if (created)
                ::unlink(path.c_str());
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

} // namespace

GSharedMemory::GSharedMemory(const GString& blockName, std::uint32_t size) : dataSize(size), name(blockName)
{
    const std::string folder = pmwin32::runtimeFolder();
    const std::string blockPath = systemName(name);
    if (folder.empty() || blockPath.size() - folder.size() > NAME_MAX)
        throw GExSharedMemory();
    const std::uint64_t total = std::uint64_t(dataSize) + 4;

    mutex = openLockFile(folder + pmwin32::fileSafeName(mutexName().c_str()) + ".lock");
    if (mutex < 0 || !flockWithin(mutex, LOCK_EX, kLockWaitMs)) {
        release();
        throw GExSharedMemory();
    }
    // Everything from here to the count happens under the lock, so an opener never sees a block
    // half made.
    holders = openLockFile(folder + pmwin32::fileSafeName(name.c_str()) + ".open");
    if (holders < 0) {
        release();
        throw GExSharedMemory();
    }
    // Every live object holds this file shared. When nobody does, a block still there under the
    // name was left by processes that died without closing it: it is gone, as the system frees a
    // block with its last handle.
    if (::flock(holders, LOCK_EX | LOCK_NB) == 0)
        ::unlink(blockPath.c_str());
    if (::flock(holders, LOCK_SH | LOCK_NB) != 0) {
        release();
        throw GExSharedMemory();
    }

    mapping = openBlockFile(blockPath, total, created);
    if (mapping < 0) {
        release();
        throw GExSharedMemory();
    }
    void* mapped = ::mmap(nullptr, std::size_t(total), PROT_READ | PROT_WRITE, MAP_SHARED, mapping, 0);
    if (mapped == MAP_FAILED) {
        if (created)
            ::unlink(blockPath.c_str());
        release();
        throw GExSharedMemory();
    }
    view = mapped;
    auto* count = static_cast<std::uint32_t*>(view);
    *count = created ? 1 : *count + 1;
    ::flock(mutex, LOCK_UN);
}

GSharedMemory::~GSharedMemory()
{
    // The last live holder takes the name away with it. When the lock cannot be had in time, the
    // name stays; the next opener finds nobody holding it and starts afresh.
    if (mutex >= 0 && holders >= 0 && flockWithin(mutex, LOCK_EX, kLockWaitMs)) {
        if (::flock(holders, LOCK_EX | LOCK_NB) == 0)
            ::unlink(systemName(name).c_str());
        // Let go of the block while still under the lock, so that the next one to leave sees
        // exactly who is left.
        ::close(holders);
        holders = -1;
        ::flock(mutex, LOCK_UN);
    }
    release();
}

void GSharedMemory::release()
{
    if (holders >= 0)
        ::close(holders);
    if (mutex >= 0)
        ::close(mutex);
    if (view)
        ::munmap(view, std::size_t(dataSize) + 4);
    if (mapping >= 0)
        ::close(mapping);
    mutex = mapping = holders = -1;
    view = nullptr;
}

void* GSharedMemory::lock(unsigned timeoutMs)
{
    if (!view || !flockWithin(mutex, LOCK_EX, timeoutMs))
        return nullptr;
    return static_cast<char*>(view) + 4;
}

void GSharedMemory::unlock()
{
    if (mutex >= 0)
        ::flock(mutex, LOCK_UN);
}

GString GSharedMemory::mutexName() const
{
    return name + "-Mutex";
}
