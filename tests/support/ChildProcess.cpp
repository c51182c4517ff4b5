// Child processes for tests: a forked child that runs a function, and one test of this program run again with its own environment.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include <spawn.h>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace pmtest {

ChildProcess::ChildProcess(std::function<int(int)> body)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any program the parent or child later executes.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("ChildProcess: no pipe");
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("ChildProcess: fork failed");
    if (pid_ == 0) {
        ::close(fds[0]);
        int result = 120;
        try {
            // The body gets the pipe's write end for report. Its return value becomes the exit
            // code, and an exception becomes 121.
            result = body(fds[1]);
        } catch (...) {
            result = 121;
        }
        ::_exit(result);
    }
    ::close(fds[1]);
    // The parent closes its copy of the write end, so a read sees end-of-file once the child has
    // exited.
    readFd_ = fds[0];
}

ChildProcess::~ChildProcess()
{
    // An unreaped child is killed and reaped here, so a hung child cannot outlive the test.
    if (!reaped_)
        kill();
    ::close(readFd_);
}

// Reads exactly n bytes. A timeout, a poll error or end-of-file before then gives an empty string.
// Each poll waits up to timeoutMs afresh, so the total wait can exceed it.
std::string ChildProcess::readReport(std::size_t n, int timeoutMs)
{
    std::string bytes;
    while (bytes.size() < n) {
        pollfd p{readFd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[256];
        const ssize_t got = ::read(readFd_, buffer, std::min(sizeof buffer, n - bytes.size()));
        if (got <= 0)
            return {};
        bytes.append(buffer, std::size_t(got));
    }
    return bytes;
}

int ChildProcess::wait()
{
    if (!reaped_) {
        // Restart waitpid on EINTR. The status is cached, so later calls return the same code
        // without reaping again. A child ended by a signal gives -1.
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::hasEnded()
{
    // WNOHANG checks without blocking, and marks the child reaped only if it has really ended.
    if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

void ChildProcess::kill()
{
    // Sends SIGKILL only to a child not yet reaped. wait then collects it, so no zombie remains.
    if (!reaped_)
        ::kill(pid_, SIGKILL);
    wait();
}

void ChildProcess::report(int reportFd, const std::string& bytes)
{
    std::size_t done = 0;
    // Retries partial writes and EINTR. Any other failure, such as a closed reader, ends the write
    // silently.
    while (done < bytes.size()) {
        const ssize_t put = ::write(reportFd, bytes.data() + done, bytes.size() - done);
        if (put <= 0 && errno != EINTR)
            return;
        if (put > 0)
            done += std::size_t(put);
    }
}

} // namespace pmtest

extern char** environ;

namespace pmtest {

ChildRun runTestInChild(const std::string& test, const std::vector<std::string>& set,
                        const std::vector<std::string>& unset)
{
    ChildRun run;
    std::vector<std::string> env;
    // The environment is copied minus each unset name and minus each name that set redefines. Then
    // set is appended, so a set entry like "X=1" replaces an inherited "X=0" through the prefix
    // "X=".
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
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    // Runs this same program again with a filter for one test. The flag lets DISABLED_ tests run,
    // so they run only here.
    std::string self = "/proc/self/exe", all = "--gtest_also_run_disabled_tests", filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
    ScratchDir dir;
    const std::string log = dir.file("child.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to a scratch log, and stderr is duplicated onto it, so the output
    // stays in order.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // If spawning or waiting fails, run is returned without output or exit status.
    if (spawned != 0)
        return run;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return run;
    run.output = ScratchDir::read(log);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    // A child ended by a signal has no exit code, so the signal number is added to the output
    // instead.
    if (!run.exited)
        run.output += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return run;
}

} // namespace pmtest
