// A program folder for the companion programs' tests: programs and libraries copied in (so that
// each finds its own folder there), and the event channel its stand-ins report to, read with a
// bound on the wait.
#pragma once
#include "tests/companions/CompanionRecord.h"
#include "tests/support/TestInChild.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace companiontest {

class CompanionFolder {
public:
    CompanionFolder()
    {
        folder_ = dir_.path() + "/";
        const std::string fifo = folder_ + kEventsName;
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Read and write: the channel never reaches its end while the test holds it.
        events_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(events_, 0);
        // Blocks, sockets and downloads of this folder's programs stay among themselves.
        ::mkdir(file("run").c_str(), 0700);
        ::mkdir(file("cache").c_str(), 0700);
        runtime_ = std::make_unique<pmtest::ScopedEnv>("XDG_RUNTIME_DIR", file("run"));
        cache_ = std::make_unique<pmtest::ScopedEnv>("XDG_CACHE_HOME", file("cache"));
    }
    ~CompanionFolder()
    {
        for (pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (events_ >= 0)
            ::close(events_);
    }

    // The folder, ending with "/".
    const std::string& path() const { return folder_; }
    std::string file(const std::string& name) const { return folder_ + name; }
    std::string write(const std::string& name, const std::string& text) const { return dir_.write(name, text); }
    // Copies a built file in under a name, keeping its mode.
    void install(const std::string& from, const std::string& as) const
    {
        std::filesystem::copy_file(from, folder_ + as, std::filesystem::copy_options::overwrite_existing);
    }
    // A shell script of the folder, executable.
    void script(const std::string& name, const std::string& body) const
    {
        ::chmod(write(name, "#!/bin/sh\n" + body + "\n").c_str(), 0700);
    }

    // Starts a program with arguments; its standard error goes to the folder's "stderr" file.
    // Children it leaves running are ended with the folder.
    // With cwd, it runs there; with output, its standard output is a pipe whose read end is
    // stored there (the caller closes it).
    pid_t start(const std::vector<std::string>& args, const std::string& cwd = {}, int* output = nullptr)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, file("stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (!cwd.empty())
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        int out[2] = {-1, -1};
        if (output) {
            EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        }
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (output) {
            ::close(out[1]);
            *output = out[0];
        }
        EXPECT_EQ(rc, 0) << args[0];
        if (rc == 0)
            started_.push_back(pid);
        return rc == 0 ? pid : -1;
    }
    // Waits at most timeoutMs for the end of a child started here: its exit code, -1 when it did
    // not end in time (it is killed) or ended by a signal.
    int finish(pid_t pid, int timeoutMs = 20000)
    {
        const bool ended = pmtest::endsWithin(pid, timeoutMs);
        if (!ended)
            ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::erase(started_, pid);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Reads events until one starts with last (answered true) or timeoutMs pass (false); every
    // event read is kept in events.
    bool waitFor(const std::string& last, int timeoutMs = 20000) { return waitForAny({last}, timeoutMs); }
    bool waitForAny(const std::vector<std::string>& lasts, int timeoutMs = 20000)
    {
        const auto matches = [&lasts](const std::string& e) {
            for (const std::string& last : lasts)
                if (e.rfind(last, 0) == 0)
                    return true;
            return false;
        };
        for (const std::string& e : events)
            if (matches(e))
                return true;
        for (;;) {
            pollfd p{events_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) != 1)
                return false;
            char buffer[4096];
            const ssize_t n = ::read(events_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            pending_.append(buffer, std::size_t(n));
            bool found = false;
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                events.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
                found = found || matches(events.back());
            }
            if (found)
                return true;
        }
    }
    // Takes in what has arrived so far without waiting.
    void drain() { (void)waitFor("\x01", 0); }
    // How many events start with prefix.
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The events in order, one a line (for failure messages).
    std::string all() const
    {
        std::string text;
        for (const std::string& e : events)
            text += e + "\n";
        return text;
    }

    std::vector<std::string> events;

private:
    pmtest::ScratchDir dir_;
    std::string folder_;
    int events_ = -1;
    std::string pending_;
    std::vector<pid_t> started_;
    std::unique_ptr<pmtest::ScopedEnv> runtime_, cache_;
};

} // namespace companiontest
