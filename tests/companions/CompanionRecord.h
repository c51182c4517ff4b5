// What the companion programs' test stand-ins share: each appends its events, one line each, to the
// event channel of the program folder they run in (a FIFO named "events" that the test reads).
#pragma once
#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace companiontest {

inline constexpr const char* kEventsName = "events";

// The folder (ending with "/") of the running program file.
inline std::string programFolder()
{
    char path[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return "";
    std::string p(path, std::size_t(n));
    return p.substr(0, p.rfind('/') + 1);
}

// The folder (ending with "/") of the shared object holding this function.
inline std::string libraryFolder()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname)
        return "";
    std::string p(info.dli_fname);
    return p.substr(0, p.rfind('/') + 1);
}

// One line to the folder's event channel; nothing when nobody reads it.
inline void record(const std::string& folder, const std::string& line)
{
    const int fd = ::open((folder + kEventsName).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

inline std::string readFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, std::size_t(n));
    ::close(fd);
    return bytes;
}

} // namespace companiontest
