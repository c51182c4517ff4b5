// GFileStream over POSIX file descriptors.
#include "libs/GCL/GFileStream.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openFlags(int openMode, uint8_t& accessMode) {
    if ((openMode == 1 || openMode == 3) && accessMode == 0)
        accessMode = 2;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (accessMode) {
    case 1: flags |= O_WRONLY; break;
    case 2: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    switch (openMode) {
    case 0: break;
    case 1: flags |= O_CREAT | O_EXCL; break;
    case 2:
    case 3: flags |= O_CREAT; break;
    default: return -1;
    }
    return flags;
}

uint8_t adjustedAccess(int openMode, uint8_t accessMode) {
    openFlags(openMode, accessMode);
    return accessMode;
}

} // namespace

GFileStream::GFileStream(const GFileName& name, int openMode, uint8_t accessMode)
    : GStream(adjustedAccess(openMode, accessMode)), name(name) {
    uint8_t access = accessMode;
    const int flags = openFlags(openMode, access);
    if (flags < 0) {
        openFailed = true;
        throw GExFileStreamError();
    }
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; only regular files are accepted.
    int fd;
    do {
        fd = ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        openFailed = true;
        throw GExFileStreamError();
    }
    // The status flags are the ones just opened with: set without asking for them first. A regular
    // file's reads never wait whatever the flag says, so a stream that only reads keeps it.
    if ((flags & O_ACCMODE) != O_RDONLY)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle = fd;
    opened = fileIdentityOf(st);
    if (openMode == 3 && !setSize(0)) {
        ::close(handle);
        handle = -1;
        openFailed = true;
        throw GExFileStreamError();
    }
    position = 0;
}

GFileStream::GFileStream(const GFileName& name, int fd, uint8_t accessMode, bool)
    : GStream(accessMode), name(name), handle(fd) {
    if (fd < 0) {
        openFailed = true;
        throw GExFileStreamError();
    }
}

GFileStream::~GFileStream() {
    close();
}

bool GFileStream::close() {
    return closeHandle(true);
}

bool GFileStream::closeHandle(bool flushFirst) {
    if (parked) {
        // Nothing is open; what was written went to the file before it was parked.
        parked = false;
        atEnd = false;
        return true;
    }
    if (handle < 0)
        return false;
    atEnd = false;
    if (flushFirst && accessMode != 0)
        flush();
    const int rc = ::close(handle);
    handle = -1;
    return rc == 0;
}

void GFileStream::parkHandle() {
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return;
    parkedDevice = uint64_t(st.st_dev);
    parkedInode = uint64_t(st.st_ino);
    parkedSize = int64_t(st.st_size);
    parkedChangeSeconds = int64_t(st.st_mtim.tv_sec);
    parkedChangeNanoseconds = int64_t(st.st_mtim.tv_nsec);
    ::close(handle);
    handle = -1;
    parked = true;
}

bool GFileStream::reopenHandle() {
    if (!parked)
        return handle >= 0;
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_dev) != parkedDevice || uint64_t(st.st_ino) != parkedInode ||
        int64_t(st.st_size) != parkedSize || int64_t(st.st_mtim.tv_sec) != parkedChangeSeconds ||
        int64_t(st.st_mtim.tv_nsec) != parkedChangeNanoseconds || ::lseek(fd, off_t(position), SEEK_SET) != off_t(position)) {
        ::close(fd);
        return false;
    }
    handle = fd;
    parked = false;
    return true;
}

bool GFileStream::closeAndDelete() {
    // The file goes away at once: writing its data to disk first would only cost time.
    closeHandle(false);
    return ::unlink(name.c_str()) == 0;
}

bool GFileStream::seek(int32_t offset, int origin) {
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_SET; break;
    case 2: whence = SEEK_END; break;
    default: return false;
    }
    off_t target = offset;
    if (origin == 1)
        target = off_t(position) + offset;
    if (whence == SEEK_SET && (target < 0 || target > INT32_MAX))
        return false;
    if (!acquireHandle())
        return false;
    if (whence == SEEK_END) {
        // Check the result range before moving, so that a refused seek changes nothing.
        struct stat st;
        if (::fstat(handle, &st) != 0)
            return false;
        target = st.st_size + off_t(offset);
        if (target < 0 || target > INT32_MAX)
            return false;
    }
    // Reads and writes go to the stream's own position, so a seek moves nothing in the system.
    position = int32_t(target);
    return true;
}

int32_t GFileStream::read(void* buffer, int32_t count) {
    if (count <= 0)
        return 0;
    // Positions stay below 2 GiB.
    if (int64_t(position) + count > INT32_MAX)
        count = INT32_MAX - position;
    if (!acquireHandle())
        return 0;
    ssize_t n;
    do {
        n = ::pread(handle, buffer, size_t(count), off_t(position));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return 0;
    position += int32_t(n);
    if (n < count)
        atEnd = true;
    return int32_t(n);
}

int32_t GFileStream::write(const void* buffer, int32_t count) {
    atEnd = false;
    if (count <= 0)
        return 0;
    int32_t limit = count;
    if (int64_t(position) + count > INT32_MAX)
        limit = INT32_MAX - position;
    const char* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    if (!acquireHandle())
        limit = 0;
    // The system may take part of a block (a full disk); go on until it refuses.
    while (done < limit) {
        const ssize_t n = ::pwrite(handle, p + done, size_t(limit - done), off_t(position) + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int32_t(n);
    }
    position += done;
    if (done < count)
        writeFailed = true;
    return done;
}

int GFileStream::getByte() {
    unsigned char b;
    return read(&b, 1) == 1 ? b : -1;
}

int GFileStream::putByte(int value) {
    const unsigned char b = static_cast<unsigned char>(value);
    return write(&b, 1) == 1 ? int(b) : -1;
}

bool GFileStream::setSize(int32_t size) {
    if (!seek(size, 0))
        return false;
    int rc;
    do {
        rc = ::ftruncate(handle, off_t(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool GFileStream::flush() {
    return acquireHandle() && ::fsync(handle) == 0;
}
