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
#include <sys/wait.h>
#include <unistd.h>

namespace pmtest {

// An Xvfb that picks a free display itself and is taken as ready only once it has said which one:
// it says so when it takes clients, so no fixed number can meet another server or a socket left
// behind by a killed one.
class Xvfb {
public:
    explicit Xvfb(const char* screen = "800x600x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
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
        if (!number.empty())
            display_ = ":" + number;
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
    pid_t pid_ = -1;
    std::string display_;
};

// Runs the test named (Suite.Name) in a child on an Xvfb of its own.
inline void runOnX(const char* test)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The X keyboard library copies key names with strndup from buffers that end at the bound,
    // not at a terminator: strict string checks would stop the child inside that library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const ChildRun run = runTestInChild(test, {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb",
                                               std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                                   ":strict_string_checks=0"});
    EXPECT_TRUE(run.passed()) << run.output;
}

} // namespace pmtest
