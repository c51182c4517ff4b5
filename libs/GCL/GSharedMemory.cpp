// GSharedMemory over POSIX shared memory, with advisory file locks in the runtime folder.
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

// The POSIX name of a block: one slash, the user id, a short hash of the runtime folder and the
// name made safe. The block's locks live in that folder, so processes that see another folder
// (another login session's) must not meet on the block either.
std::string GSharedMemory::systemName(const GString& name)
{
    std::uint32_t hash = 2166136261u;   // FNV-1a over the folder's path
    for (unsigned char c : pmwin32::runtimeFolder())
        hash = (hash ^ c) * 16777619u;
    char folderHash[9];
    std::snprintf(folderHash, sizeof folderHash, "%08x", hash);
    return "/PictoMender-" + std::to_string(::geteuid()) + "-" + folderHash + "-" + pmwin32::fileSafeName(name.c_str());
}

GSharedMemory::GSharedMemory(const GString& blockName, std::uint32_t size) : dataSize(size), name(blockName)
{
    const std::string folder = pmwin32::runtimeFolder();
    const std::string shmName = systemName(name);
    if (folder.empty() || shmName.size() > NAME_MAX)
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
        ::shm_unlink(shmName.c_str());
    if (::flock(holders, LOCK_SH | LOCK_NB) != 0) {
        release();
        throw GExSharedMemory();
    }

    mapping = ::shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (mapping >= 0) {
        struct stat st;
        if (::fstat(mapping, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0 ||
            std::uint64_t(st.st_size) < total) {
            release();
            throw GExSharedMemory();
        }
    } else if (errno == ENOENT) {
        mapping = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        created = mapping >= 0;
        // The new block is zero-filled; fchmod because the umask may have narrowed 0600 further.
        if (!created || ::fchmod(mapping, 0600) != 0 || ::ftruncate(mapping, off_t(total)) != 0) {
            if (created)
                ::shm_unlink(shmName.c_str());
            release();
            throw GExSharedMemory();
        }
    } else {
        release();
        throw GExSharedMemory();
    }

    void* mapped = ::mmap(nullptr, std::size_t(total), PROT_READ | PROT_WRITE, MAP_SHARED, mapping, 0);
    if (mapped == MAP_FAILED) {
        if (created)
            ::shm_unlink(shmName.c_str());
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
            ::shm_unlink(systemName(name).c_str());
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
