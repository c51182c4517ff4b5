// One test of this program again, in a child process with its own environment.
#include "tests/support/TestInChild.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pmtest {

// The child is not reaped here, so its pid stays valid for the caller's kill and waitpid. The
// remaining time is worked out again on each pass, so a poll cut short by a signal waits only for
// what is left: with timeoutMs 100 and an interruption at 70 ms, the next poll waits 30.
bool endsWithin(pid_t child, int timeoutMs)
{
    const int pidfd = int(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd < 0)
        return true;   // nothing to wait on with a bound: the caller waits for the end
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{pidfd, POLLIN, 0};
        // Past the deadline, left is negative and is clamped to 0, so poll only checks and does
        // not block.
        const int ready = ::poll(&p, 1, int(std::max<long long>(0, left)));
        if (ready > 0) {
            ended = true;
            break;
        }
        // A negative ready with time left loops again; with none left, it ends as not ended.
        if (ready == 0 || left <= 0)
            break;
        // Interrupted by a signal: wait on for what is left.
    }
    ::close(pidfd);
    return ended;
}

ChildRun runTestInChild(const std::string& test, const std::vector<std::string>& set,
                        const std::vector<std::string>& unset, int timeoutMs)
{
    ChildRun run;
    std::vector<std::string> env;
    // A variable is dropped when unset names it or when set carries a value for the same name, so
    // set replaces rather than duplicates: set {"QT_SCALE_FACTOR=2"} drops an inherited
    // "QT_SCALE_FACTOR=1". Each set entry needs an '=', since an empty name prefix would match
    // every variable.
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool drop = false;
        for (const std::string& name : unset)
            drop = drop || v.rfind(name + "=", 0) == 0;
        for (const std::string& entry : set)
            drop = drop || v.rfind(entry.substr(0, entry.find('=') + 1), 0) == 0;
        if (!drop)
            env.push_back(v);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    // envp points into env's strings, so env must stay unchanged until posix_spawn has run.
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string self = "/proc/self/exe", all = "--gtest_also_run_disabled_tests", filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
    ScratchDir dir;
    const std::string log = dir.file("child.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the log and standard error is duplicated onto it, so output holds
    // both, interleaved in the order they were written.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn leaves the defaults (not exited, code -1), so passed() is false.
    if (spawned != 0)
        return run;
    int status = 0;
    // A negative timeoutMs waits without a bound. On a timeout, the child is killed and then
    // reaped, so no zombie is left and exited stays false.
    if (timeoutMs >= 0 && !endsWithin(child, timeoutMs)) {
        ::kill(child, SIGKILL);
        waitpid(child, &status, 0);
        run.output = ScratchDir::read(log) + "\n(still running after " + std::to_string(timeoutMs) + " ms: killed)";
        return run;
    }
    if (waitpid(child, &status, 0) != child)
        return run;
    run.output = ScratchDir::read(log);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    if (!run.exited)
        run.output += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return run;
}

} // namespace pmtest
