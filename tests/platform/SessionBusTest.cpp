// The session bus address given where the bus library could only fork the program for a launch
// that fails, and left alone wherever the library finds or may start a bus.
#include "platform/win32/SessionBus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

using pmwin32::SessionBusEnvironment;

TEST(SessionBus, AnAddressIsGivenOnlyWhereTheLaunchCouldOnlyFail)
{
    const std::set<std::string> sockets = {"/run/user/7/bus"};
    const std::set<std::string> programs = {"/opt/dbus/bin/dbus-launch", "./dbus-launch", "/usr/bin/dbus-launch"};
    const auto isSocket = [&](const std::string& f) { return sockets.count(f) > 0; };
    const auto isProgram = [&](const std::string& f) { return programs.count(f) > 0; };
    struct Case {
        const char* what;
        SessionBusEnvironment environment;
        const char* expected;
    } cases[] = {
        {"nothing to find or launch", {nullptr, "/run/user/1000", "/usr/local/bin:/sbin", "/none"},
         "unix:path=/run/user/1000/bus"},
        {"the session names its bus", {"unix:path=/x", "/run/user/1000", "/sbin", "/none"}, ""},
        {"even an empty name is the session's", {"", "/run/user/1000", "/sbin", "/none"}, ""},
        {"the runtime folder holds the user's bus", {nullptr, "/run/user/7", "/sbin", "/none"}, ""},
        {"no runtime folder", {nullptr, nullptr, "/sbin", "/none"}, ""},
        {"a relative runtime folder", {nullptr, "run/user/1000", "/sbin", "/none"}, ""},
        {"the launcher in the library's folder", {nullptr, "/run/user/1000", "/sbin", "/usr/bin"}, ""},
        {"the launcher on the path", {nullptr, "/run/user/1000", "/sbin:/opt/dbus/bin", "/none"}, ""},
        {"an empty path entry is the working folder", {nullptr, "/run/user/1000", "/sbin::/bin", "/none"}, ""},
        {"no path: the C library's own", {nullptr, "/run/user/1000", nullptr, "/none"}, ""},
        {"the value escaped as bus addresses are",
         {nullptr, "/tmp/my run;1=%", "/sbin", "/none"},
         "unix:path=/tmp/my%20run%3B1%3D%25/bus"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pmwin32::sessionBusAddressWithoutDoomedLaunch(c.environment, isSocket, isProgram), c.expected)
            << c.what;
    // Without a path the C library searches /bin and /usr/bin: a launcher only in /bin counts.
    const std::set<std::string> inBin = {"/bin/dbus-launch"};
    EXPECT_EQ(pmwin32::sessionBusAddressWithoutDoomedLaunch(
                  {nullptr, "/run/user/1000", nullptr, "/none"}, isSocket,
                  [&](const std::string& f) { return inBin.count(f) > 0; }),
              "");
}

namespace {

// DBUS_SESSION_BUS_ADDRESS unset for the scope, put back after.
class NoBusAddress {
public:
    NoBusAddress()
    {
        if (const char* v = std::getenv(kName)) {
            had_ = true;
            old_ = v;
        }
        ::unsetenv(kName);
    }
    ~NoBusAddress()
    {
        if (had_)
            ::setenv(kName, old_.c_str(), 1);
        else
            ::unsetenv(kName);
    }

private:
    static constexpr const char* kName = "DBUS_SESSION_BUS_ADDRESS";
    bool had_ = false;
    std::string old_;
};

std::string busAddress()
{
    const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return v ? v : "(unset)";
}

} // namespace

// On the file system: an executable launcher or a listening socket of the user's keeps the
// environment as it is; a launcher that is not executable, or a plain file where the socket would
// be, does not.
TEST(SessionBus, TheEnvironmentIsSetFromWhatTheFileSystemHolds)
{
    const pmtest::ScratchDir runtime, bin, launcherFolder;
    const pmtest::ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const pmtest::ScopedEnv path("PATH", bin.path());
    const std::string expected = "unix:path=" + runtime.path() + "/bus";
    {
        NoBusAddress unset;
        runtime.write("bus", "not a socket");
        bin.write("dbus-launch", "#!/bin/sh\n");   // not executable
        EXPECT_TRUE(pmwin32::avoidDoomedSessionBusLaunch(launcherFolder.path().c_str()));
        EXPECT_EQ(busAddress(), expected);
        // Set once, it is the session's: a second call keeps it.
        EXPECT_FALSE(pmwin32::avoidDoomedSessionBusLaunch(launcherFolder.path().c_str()));
    }
    {
        NoBusAddress unset;
        ASSERT_EQ(::chmod(bin.file("dbus-launch").c_str(), 0700), 0);
        EXPECT_FALSE(pmwin32::avoidDoomedSessionBusLaunch(launcherFolder.path().c_str()));
        EXPECT_EQ(busAddress(), "(unset)");
        ASSERT_EQ(::unlink(bin.file("dbus-launch").c_str()), 0);
    }
    {
        NoBusAddress unset;
        ASSERT_EQ(::unlink(runtime.file("bus").c_str()), 0);
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = runtime.file("bus");
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_FALSE(pmwin32::avoidDoomedSessionBusLaunch(launcherFolder.path().c_str()));
        EXPECT_EQ(busAddress(), "(unset)");
        ::close(listening);
    }
}
