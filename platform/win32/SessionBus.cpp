// The session bus the first window's accessibility bridge connects to, without a launch that can
// only fail.
#include "platform/win32/SessionBus.h"
#include "platform/win32/RuntimeFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pmwin32 {

std::string sessionBusAddressWithoutDoomedLaunch(const SessionBusEnvironment& environment,
                                                 const std::function<bool(const std::string&)>& isUsersSocket,
                                                 const std::function<bool(const std::string&)>& isExecutable)
{
    // A named bus (even a wrong one) is the session's own choice; without a runtime folder there
    // is no better address to give.
    if (environment.address || !environment.runtimeFolder || environment.runtimeFolder[0] != '/')
        return "";
    const std::string socket = std::string(environment.runtimeFolder) + "/bus";
    if (isUsersSocket(socket))
        return "";   // the library connects there itself, without launching anything
    const auto launcherIn = [&](const std::string& folder) {
        return isExecutable((folder.empty() ? std::string(".") : folder) + "/dbus-launch");
    };
    if (environment.launcherFolder && launcherIn(environment.launcherFolder))
        return "";
    // The C library's own search path when none is set.
    const std::string path = environment.path ? environment.path : "/bin:/usr/bin";
    for (std::size_t from = 0;;) {
        const std::size_t end = path.find(':', from);
        if (launcherIn(path.substr(from, end == std::string::npos ? std::string::npos : end - from)))
            return "";   // a launch that may well start a bus: the library's to make
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return "unix:path=" + escapedBytes(socket, "-_/.\\*", '%');
}

bool avoidDoomedSessionBusLaunch(const char* launcherFolder)
{
    SessionBusEnvironment environment;
    environment.address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    environment.runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    environment.path = std::getenv("PATH");
    environment.launcherFolder = launcherFolder;
    const std::string address = sessionBusAddressWithoutDoomedLaunch(
        environment,
        [](const std::string& file) {
            struct stat s {};
            return ::stat(file.c_str(), &s) == 0 && S_ISSOCK(s.st_mode) && s.st_uid == ::getuid();
        },
        [](const std::string& file) {
            struct stat s {};
            return ::stat(file.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(file.c_str(), X_OK) == 0;
        });
    return !address.empty() && ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 0) == 0;
}

} // namespace pmwin32
