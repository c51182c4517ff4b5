// Replacing a file safely: write a temporary file beside it, rename it over the target on success.
#include "imageio/loaders/SafeFileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The umask as the process started, read before any thread could create a file: the C library
// reads it only by setting it, and a change while threads run gives their new files other modes.
const mode_t startUmask = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}();

// The process's umask without changing it: the kernel's status line ("Umask:\t0022"), else the
// one read at start.
mode_t processUmask() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return startUmask;
    char line[256];
    mode_t mask = startUmask;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            char* end = nullptr;
            const long value = std::strtol(line + 6, &end, 8);
            if (end != line + 6 && value >= 0 && value <= 0777)
                mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

} // namespace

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
        mode = 0666 & ~processUmask();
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
