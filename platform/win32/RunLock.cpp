// RunLock over flock on a private file; the descriptor is closed on exec, so a program started by
// the holder never keeps the lock alive after it.
#include "platform/win32/RunLock.h"

#include "platform/win32/RuntimeFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pmwin32 {

RunLock::RunLock(const std::string& name)
{
    const std::string folder = runtimeFolder();
    if (!folder.empty())
        path_ = folder + fileSafeName(name) + ".run";
}

RunLock::~RunLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RunLock::tryHold()
{
    if (held_)
        return true;
    if (path_.empty())
        return false;
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return false;
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    return held_;
}

} // namespace pmwin32
