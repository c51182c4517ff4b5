// Editor instances as child processes, and the child's side: the entry point with a recording
// main window.
#include "tests/app/EditorInstance.h"

#include "app/CopyDataRequest.h"
#include "app/Core.h"
#include "app/MainWindows.h"
#include "app/WinMain.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ProcessWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pmtest {
namespace {

// start() puts the child's end of the report pipe on this descriptor, so every report() line from
// the child reaches the parent's nextLine().
constexpr int kReportFd = 3;
using Clock = std::chrono::steady_clock;

// The time left until the deadline, held at 0 once it has passed, so poll() returns at once
// instead of taking a negative timeout as "wait forever".
int msLeft(Clock::time_point deadline)
{
    return int(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

// The newline is what nextLine() splits on; the result of write() is discarded.
void report(const std::string& line)
{
    const std::string bytes = line + "\n";
    (void)!::write(kReportFd, bytes.data(), bytes.size());
}

// The child's main window: reports each request as it reads it, and whether it was shown then
// (and, asked to, whether the tool windows were made by then).
class RecordingMainForm : public TForm {
public:
    explicit RecordingMainForm(bool toolWindows) : toolWindows_(toolWindows) {}

protected:
    // Requests arrive as WM_COPYDATA; the close request and an unreadable record both return
    // before anything is recorded, and a refused record leaves Result unset.
    void WndProc(TMessage& m) override
    {
        if (m.Msg != WM_COPYDATA) {
            TForm::WndProc(m);
            return;
        }
        const auto& record = *reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        if (record.dwData == kCloseRequest) {
            Close();
            m.Result = 1;
            return;
        }
        ReceivedRequest r;
        if (!ReceivedRequest::read(record, r)) {
            report("refused " + std::to_string(record.dwData));
            return;
        }
        // For example "req <code> <path> page 2 shown": the page is added only for
        // OpenWithAssistant, and the visibility is taken at the moment the request is read.
        std::string line = "req " + std::to_string(r.code) + " " + r.path.c_str();
        if (r.code == CopyDataRequest::OpenWithAssistant)
            line += " page " + std::to_string(r.page);
        line += Visible() ? " shown" : " hidden";
        // " with tool windows" needs theCore and both of its tool windows to exist.
        if (toolWindows_)
            line += theCore && theCore->objectManager && theCore->brushDialog ? " with tool windows"
                                                                               : " without tool windows";
        report(line);
        m.Result = 1;
    }

private:
    bool toolWindows_;
};

} // namespace

// The child reads the mode back from PM_INSTANCE_MODE; any value other than "hang" or "tools"
// records plainly.
EditorInstance::EditorInstance(const std::string& commandLine, Mode mode)
{
    start({"PM_INSTANCE_LINE=" + commandLine,
           std::string("PM_INSTANCE_MODE=") +
               (mode == Mode::HangBeforeMain ? "hang" : mode == Mode::RecordToolWindows ? "tools" : "record")});
}

// {"a", "b"} becomes "PM_INSTANCE_ARGS=\x1fa\x1fb"; an empty list gives an empty value, yet the
// child still takes the argument form of WinMain.
EditorInstance::EditorInstance(const std::vector<std::string>& arguments)
{
    // Each argument after a unit separator, which no argument of the tests holds.
    std::string list = "PM_INSTANCE_ARGS=";
    for (const std::string& a : arguments)
        list += "\x1f" + a;
    start({"PM_INSTANCE_LINE=", "PM_INSTANCE_MODE=record", list});
}

// If pipe2 fails, pid_ and reportFd_ stay -1, so nextLine() answers "" and waitExit() answers -1.
void EditorInstance::start(const std::vector<std::string>& extraEnv)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    env.push_back("PM_TEST_WITHOUT_APPLICATION=1");
    env.push_back(std::string("PM_INSTANCE_RUNTIME=") + (runtime ? runtime : ""));
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    // envp points into env's strings, so env must outlive posix_spawn.
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    // The child is this same test program, limited to the disabled child test; without the flag,
    // googletest would skip that DISABLED_ test.
    std::string self = "/proc/self/exe", all = "--gtest_also_run_disabled_tests",
                filter = "--gtest_filter=EditorInstanceChild.DISABLED_RunEntryPoint";
    char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on descriptor 3 only, so the other O_CLOEXEC pipe ends do not
    // reach the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // With pid_ at -1, kill() and waitExit() do nothing.
    if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    reportFd_ = fds[0];
}

EditorInstance::~EditorInstance()
{
    kill();
    if (reportFd_ >= 0)
        ::close(reportFd_);
}

// Partial reads wait in pending_: with "ready 1A\nreq" buffered, the call returns "ready 1A"
// without polling and keeps "req". A timeout, the end of the pipe or an error gives "", and any
// partial line stays in pending_.
std::string EditorInstance::nextLine(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd p{reportFd_, POLLIN, 0};
        if (reportFd_ < 0 || ::poll(&p, 1, msLeft(deadline)) <= 0)
            return "";
        char buffer[512];
        const ssize_t got = ::read(reportFd_, buffer, sizeof buffer);
        if (got <= 0)
            return "";
        pending_.append(buffer, std::size_t(got));
    }
}

// Other lines, such as "session", are read and dropped. The rest of a ready line is parsed as hex
// to match "%X": "ready 3F" gives 0x3F. All reads share one deadline.
HWND EditorInstance::waitReady(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (std::string line; !(line = nextLine(msLeft(deadline))).empty();)
        if (line.rfind("ready ", 0) == 0)
            return HWND(std::strtoul(line.c_str() + 6, nullptr, 16));
    return 0;
}

int EditorInstance::waitExit(int timeoutMs)
{
    if (pid_ <= 0 || reaped_)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // A pidfd turns readable when the child ends, so the wait is bounded without pauses.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        if (msLeft(deadline) == 0) {
            if (pidfd >= 0)
                ::close(pidfd);
            return -2;
        }
        pollfd p{pidfd, POLLIN, 0};
        // A poll that times out returns 0, so the loop goes round again, finds msLeft at 0 and
        // answers -2.
        if (pidfd < 0 || ::poll(&p, 1, msLeft(deadline)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pidfd >= 0)
        ::close(pidfd);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The blocking waitpid reaps the child, so a later waitExit() answers -1.
void EditorInstance::kill()
{
    if (pid_ <= 0 || reaped_)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
}

} // namespace pmtest

// The child's side: the entry point as the program runs it, with the recording main window.
TEST(EditorInstanceChild, DISABLED_RunEntryPoint)
{
    // Outside start() the three variables are missing, so a plain run of the disabled tests skips
    // this one.
    const char* line = std::getenv("PM_INSTANCE_LINE");
    const char* runtime = std::getenv("PM_INSTANCE_RUNTIME");
    const char* mode = std::getenv("PM_INSTANCE_MODE");
    if (!line || !runtime || !mode)
        GTEST_SKIP() << "runs only as an editor instance";
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    const bool hang = std::string(mode) == "hang";
    const bool toolWindows = std::string(mode) == "tools";
    MainWindowHooks hooks;
    // In hang mode the parent sees "creating" but never "ready", because creation never returns.
    hooks.createMainForm = [hang, toolWindows]() -> TForm* {
        if (hang) {
            pmtest::report("creating");
            for (;;)
                ::pause();
        }
        return new pmtest::RecordingMainForm(toolWindows);
    };
    hooks.startDefaultSession = [] {
        pmtest::report("session");
        return true;
    };
    hooks.showPromotionPanel = [] {
        char text[32];
        // waitReady() parses this line; 32 bytes hold "ready " and any 32-bit hex value.
        std::snprintf(text, sizeof text, "ready %X", pmvcl::publicHandle(mainWindow()));
        pmtest::report(text);
    };
    installMainWindowHooks(hooks);
    if (const char* list = std::getenv("PM_INSTANCE_ARGS")) {
        GStringVector arguments;
        // Each argument runs from just after a separator to the next separator or to the end:
        // "\x1fa\x1f\x1fb" gives "a", "", "b".
        for (const char* at = std::strchr(list, '\x1f'); at; at = std::strchr(at + 1, '\x1f')) {
            const char* end = std::strchr(at + 1, '\x1f');
            arguments.push_back(GString(std::string(at + 1, end ? end : at + 1 + std::strlen(at + 1)).c_str()));
        }
        EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOWNORMAL, arguments), 0);
    } else {
        EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOWNORMAL), 0);
    }
    // "end" is reported only after WinMain returns, for example once a close request has ended the
    // message loop.
    pmtest::report("end");
}
