// Forked child processes for tests.
#include "tests/support/ChildProcess.h"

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
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("ChildProcess: no pipe");
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("ChildProcess: fork failed");
    if (pid_ == 0) {
        ::close(fds[0]);
        int result = 120;
        try {
            result = body(fds[1]);
        } catch (...) {
            result = 121;
        }
        ::_exit(result);
    }
    ::close(fds[1]);
    readFd_ = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (!reaped_)
        kill();
    ::close(readFd_);
}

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
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::hasEnded()
{
    if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

void ChildProcess::kill()
{
    if (!reaped_)
        ::kill(pid_, SIGKILL);
    wait();
}

void ChildProcess::report(int reportFd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(reportFd, bytes.data() + done, bytes.size() - done);
        if (put <= 0 && errno != EINTR)
            return;
        if (put > 0)
            done += std::size_t(put);
    }
}

} // namespace pmtest
