// Replacing a file safely: write a temporary file beside it, rename it over the target on success.
#include "imageio/loaders/SafeFileWriter.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SafeFileWriter::SafeFileWriter(std::string target) : target_(std::move(target)) {}

SafeFileWriter::~SafeFileWriter() {
    if (!temp_.empty() && !committed_)
        ::unlink(temp_.c_str());
}

bool SafeFileWriter::begin() {
    if (target_.empty() || target_.back() == '/')
        return false;
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string templ = folder + "." + name + ".XXXXXX";
    int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    temp_ = templ;
    struct stat st {};
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

bool SafeFileWriter::commit() {
    if (temp_.empty() || committed_)
        return false;
    // Replacing a file waits until the new content is on disk, so that a crash right after the
    // rename cannot leave an empty file where the old one was.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!synced)
            return false;
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
        return false;
    committed_ = true;
    return true;
}
