// Reading a small plain file whole: a non-blocking open, a plain file only, a size cap.
#include "platform/win32/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pmwin32 {

PlainFileRead readPlainFile(const std::string& path, std::uint64_t cap, std::string& bytes, struct stat* status)
{
    bytes.clear();
    if (path.empty())
        return PlainFileRead::Missing;
    // Without O_NONBLOCK the open of a pipe nobody writes to waits for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? PlainFileRead::Missing : PlainFileRead::Refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || std::uint64_t(st.st_size) > cap) {
        ::close(fd);
        return PlainFileRead::Refused;
    }
    bytes.reserve(std::size_t(st.st_size));
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + std::size_t(n) > cap) {
            ::close(fd);
            bytes.clear();
            return PlainFileRead::Refused;
        }
        if (n == 0)
            break;
        bytes.append(block, std::size_t(n));
    }
    if (status)
        *status = st;
    ::close(fd);
    return PlainFileRead::Read;
}

} // namespace pmwin32
