// Runs one test of the running test program again in a child process with a changed
// environment: for what must be set before the application object is made (QT_SCALE_FACTOR), a
// process without a display, or one without an application object at all.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace pmtest {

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
// removed from the environment, each "NAME=value" of set added. A child still running after
// timeoutMs (when given) is killed, and its run says so; it has not passed then.
ChildRun runTestInChild(const std::string& test, const std::vector<std::string>& set,
                        const std::vector<std::string>& unset = {}, int timeoutMs = -1);

// Whether a child of this process ends within timeoutMs, without reaping it (the caller does):
// a pidfd turns readable when it ends, so the wait is bounded without pauses. True also when no
// bounded wait can be made (no pidfd), so that the caller's own wait decides.
bool endsWithin(pid_t child, int timeoutMs);

} // namespace pmtest
