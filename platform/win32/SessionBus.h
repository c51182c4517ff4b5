// The session bus the first window's accessibility bridge connects to, without a launch that can
// only fail.
#pragma once
#include <functional>
#include <string>

namespace pmwin32 {

// What the bus library finds of the session bus in an environment: the session's bus address
// (DBUS_SESSION_BUS_ADDRESS), the runtime folder (XDG_RUNTIME_DIR), the search path (PATH) and
// the folder where the library looks for its launcher first. Null for an unset variable.
struct SessionBusEnvironment {
    const char* address = nullptr;
    const char* runtimeFolder = nullptr;
    const char* path = nullptr;
    const char* launcherFolder = nullptr;
};

// The folder the distribution's bus library looks for its launcher in before the search path.
constexpr const char* kBusLauncherFolder = "/usr/bin";

// The address to give the session bus where the library's last resort could only fail, else ""
// (the environment stays as it is). Where no address is set and the runtime folder holds no bus
// socket of the user's (isUsersSocket), the library forks the whole program to run
// "dbus-launch"; where that program is neither in the launcher folder nor on the search path
// (isExecutable), the fork fails, having made every page of the program copy-on-write for nothing:
// each page written after it faults once more while the first window is being shown. The address
// given is the one the library tries before that, the runtime folder's "bus" socket, so a bus
// started there later is still found, by the program's children too.
std::string sessionBusAddressWithoutDoomedLaunch(const SessionBusEnvironment& environment,
                                                 const std::function<bool(const std::string&)>& isUsersSocket,
                                                 const std::function<bool(const std::string&)>& isExecutable);

// Sets DBUS_SESSION_BUS_ADDRESS as above from the process's own environment and file system;
// true when it did. Changes the environment: to be called before any other thread runs.
bool avoidDoomedSessionBusLaunch(const char* launcherFolder = kBusLauncherFolder);

} // namespace pmwin32
