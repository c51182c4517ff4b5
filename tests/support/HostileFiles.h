// Things planted where a file of ours is read: a pipe nobody writes to (an open that waits for
// ever), a link to an endless device, and a plain file larger than the reader's cap. Readers must
// answer each at once and never write over it; run the read in a ChildProcess with a bound, so
// that a read that hangs fails the test instead of stopping it.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pmtest {

struct HostileFile {
    const char* what;
    const char* name;   // for a file name: no "/"
    enum Kind { Pipe, EndlessDevice, Oversized } kind;
};

inline const std::vector<HostileFile>& hostileFiles()
{
    static const std::vector<HostileFile> files = {
        {"a pipe nobody writes to", "pipe", HostileFile::Pipe},
        {"a link to /dev/zero", "endless", HostileFile::EndlessDevice},
        {"a file larger than its cap", "oversized", HostileFile::Oversized},
    };
    return files;
}

// Plants the thing at path; an oversized file is made sparse, of size bytes. False when it could
// not be made.
inline bool plantHostileFile(const HostileFile& file, const std::string& path, std::uint64_t size)
{
    switch (file.kind) {
    case HostileFile::Pipe: return ::mkfifo(path.c_str(), 0600) == 0;
    case HostileFile::EndlessDevice: return ::symlink("/dev/zero", path.c_str()) == 0;
    case HostileFile::Oversized: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool sized = ::ftruncate(fd, off_t(size)) == 0;
        return ::close(fd) == 0 && sized;
    }
    }
    return false;
}

// What lies at path now (without following a link): its inode, kind and size, to show that
// nothing was written over it.
struct PlantedState {
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = -1;
    bool operator==(const PlantedState&) const = default;
};

inline PlantedState plantedState(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return PlantedState{st.st_ino, st.st_mode, st.st_size};
}

} // namespace pmtest
