// Tests that need a real X server: an Xvfb of the test's own, which says its display number once
// it takes clients, and one test of the running program run again in a child on it with Qt's xcb
// platform.
#pragma once
#include "tests/support/TestInChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pmtest {

// An Xvfb that picks a free display itself and is taken as ready only once it has said which one
// and has then accepted a client: it says its number as soon as it listens, before it sets up its
// keyboard, and a server that dies in that set-up (a full disk for its keymap, for one) would
// otherwise be handed to the test as ready. A server that never accepts is replaced by a new one.
class Xvfb {
public:
    explicit Xvfb(const char* screen = "800x600x24")
    {
        for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
            const std::string number = start(screen);
            if (!number.empty() && acceptsClients(number))
                display_ = ":" + number;
            else
                stop();
        }
    }
    ~Xvfb() { stop(); }
    // Ends the server and waits for it.
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

private:
    // Starts a server and gives the display number it says, or nothing.
    std::string start(const char* screen)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (poll(&p, 1, 20000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        return number;
    }
    // Whether the server on that display completes a client's connection set-up: the set-up
    // request of the X protocol (little-endian, version 11.0, no authorisation), whose answer's
    // first byte is 1 on success. The server answers only once its own set-up has finished.
    static bool acceptsClients(const std::string& number)
    {
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + number;
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        bool ok = false;
        if (connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            unsigned char answer = 0;
            pollfd p{s, POLLIN, 0};
            ok = write(s, request, sizeof request) == ssize_t(sizeof request) && poll(&p, 1, 20000) > 0 &&
                 read(s, &answer, 1) == 1 && answer == 1;
        }
        close(s);
        return ok;
    }

    pid_t pid_ = -1;
    std::string display_;
};

// The session bus address of a program run on a test's X server: one where no bus answers, at
// once. A desktop session names its bus; without any address, the accessibility bridge of the
// first window shown has the bus library start a bus, forking the program while its other
// threads run, and under the sanitizers such a child can stop for good on a lock one of those
// threads held at the fork (the program then waits for it for ever).
inline std::string noSessionBus()
{
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pictomender-test-session-bus";
}

// Runs the test named (Suite.Name) in a child on an Xvfb of its own.
inline void runOnX(const char* test)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The X keyboard library copies key names with strndup from buffers that end at the bound,
    // not at a terminator: strict string checks would stop the child inside that library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const ChildRun run = runTestInChild(test, {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", noSessionBus(),
                                               std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                                   ":strict_string_checks=0"});
    EXPECT_TRUE(run.passed()) << run.output;
}

} // namespace pmtest
