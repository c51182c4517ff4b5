// Child processes for tests. A forked child process for things that processes share: it runs a function and ends
// with its result, reporting bytes back through a pipe.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace pmtest {

class ChildProcess {
public:
    // Forks; the child runs body(reportFd) and ends with its result through _exit, so none of the
    // parent's objects are destroyed twice and no test framework runs in the child.
    explicit ChildProcess(std::function<int(int reportFd)> body);
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Reads exactly n reported bytes, waiting at most timeoutMs; "" when they did not all come.
    std::string readReport(std::size_t n, int timeoutMs = 10000);
    // Waits for the end: the exit code, or -1 for a child ended by a signal.
    int wait();
    // Whether the child has ended (reaping it then), without waiting.
    bool hasEnded();
    // Ends the child at once (SIGKILL, no clean-up of its own) and reaps it.
    void kill();

    // Writes bytes to a report descriptor, from the child.
    static void report(int reportFd, const std::string& bytes);

private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    int status_ = 0;
    bool reaped_ = false;
};

// Runs one test of the running test program again in a child process with a changed
// environment: for what must be set before the application object is made (QT_SCALE_FACTOR), a
// process without a display, or one without an application object at all.
// Set in the child's environment: TestMain makes no application object then.
constexpr const char* kWithoutApplication = "PM_TEST_WITHOUT_APPLICATION";

struct ChildRun {
    bool exited = false;   // ended normally (not by a signal)
    int exitCode = -1;
    std::string output;    // standard output and error together
    // Ended normally with 0, having passed the one test.
    bool passed() const { return exited && exitCode == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos; }
};

// Runs the test named (Suite.Name; disabled tests run too) in a child: the variables of unset
// removed from the environment, each "NAME=value" of set added.
ChildRun runTestInChild(const std::string& test, const std::vector<std::string>& set,
                        const std::vector<std::string>& unset = {});

} // namespace pmtest
