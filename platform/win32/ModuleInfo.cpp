// The running program's file (/proc/self/exe) and the "mailto:" hand-off through xdg-open.
#include "platform/win32/ModuleInfo.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace pmwin32 {

namespace {

std::mutex hookMutex;
MailAddressHook currentHook;

std::string& pathOverride() {
    static auto* path = new std::string;
    return *path;
}

// The path /proc/self/exe names now: after the file was replaced, the old path with
// " (deleted)" appended.
std::string readExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The real folder, once known; guarded by hookMutex.
std::string& realFolder() {
    static auto* folder = new std::string;
    return *folder;
}

} // namespace

void setExecutablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(hookMutex);
    pathOverride() = path;
}

std::string executablePath() {
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        if (!pathOverride().empty())
            return pathOverride();
    }
    return readExecutablePath();
}

std::string executableFolder() {
    std::lock_guard<std::mutex> lock(hookMutex);
    if (!pathOverride().empty())
        return folderOf(pathOverride());
    // Looked up once: resources and every file beside the program are found through it, many
    // times during the start.
    if (realFolder().empty())
        realFolder() = folderOf(readExecutablePath());
    return realFolder();
}

MailAddressHook setMailAddressHook(MailAddressHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    return std::exchange(currentHook, std::move(hook));
}

bool openMailAddress(const std::string& address) {
    MailAddressHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = currentHook;
    }
    if (hook)
        return hook(address);
    return launchXdgOpen(address);
}

bool launchXdgOpen(const std::string& target) {
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Reap the handler whenever it ends, without holding up the caller.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace pmwin32
