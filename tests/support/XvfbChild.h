// Tests that need a real X server: an Xvfb of the test's own, which says its display number once
// it takes clients, and one test of the running program run again in a child on it with Qt's xcb
// platform.
#pragma once
#include "tests/support/TestInChild.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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
            // -noreset: the server stays as it is when its last client leaves (the probe below, the
            // window manager's check): a server resetting then refuses the clients that connect
            // while it does.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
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

// The window manager the tests run where a desktop would have one: a small one, which frames,
// maximises, minimises and focuses windows as the desktops users run do.
constexpr const char* kWindowManager = "openbox";

// Whether a program of that name is on the PATH.
inline bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string file = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The X connection of this program's Qt, when it runs on xcb.
inline xcb_connection_t* qtXConnection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom of a name on the connection's server, XCB_NONE when it cannot be had.
inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// The window manager on a display, taken as running once it has announced itself on the root
// window (_NET_SUPPORTING_WM_CHECK), which it does after it has taken the management of the
// screen's windows; ended and waited for with the object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display)
    {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        if (const int error = xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            why_ = "no connection to " + display + " (xcb error " + std::to_string(error) + ")";
            return;
        }
        // The root's property changes are asked for before the manager starts, so none is missed.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
        xcb_flush(c);
        std::vector<std::string> env{"DISPLAY=" + display};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = kWindowManager, noSession = "--sm-disable";
        char* argv[] = {program.data(), noSession.data(), nullptr};
        // Its complaints about what a bare server lacks (no session, no themes' fonts) are not the
        // test's output.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        if (posix_spawnp(&pid_, kWindowManager, &quiet, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
            why_ = "it could not be started";
        }
        posix_spawn_file_actions_destroy(&quiet);
        // Waits on the connection for the property, bounded; each change of the root's properties
        // looks again.
        for (int changes = 0; pid_ > 0 && changes < 1000 && !running_; ++changes) {
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            running_ = p && xcb_get_property_value_length(p) == 4;
            std::free(p);
            if (running_)
                break;
            if (xcb_connection_has_error(c)) {
                why_ = "the server closed the connection";
                break;
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e && poll(&fd, 1, 20000) <= 0) {
                why_ = "no change on the root window in 20 s";
                break;
            }
            std::free(e ? e : xcb_poll_for_event(c));
        }
        if (!running_ && pid_ > 0 && why_.empty())
            why_ = "it did not announce itself";
        int status = 0;
        if (!running_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            why_ += ", it ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            pid_ = -1;
        }
        xcb_disconnect(c);
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool running() const { return running_; }
    // Why it is not running.
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
    std::string why_;
};

// Runs the test named (Suite.Name) in a child on an Xvfb of its own, of the screen given
// ("<width>x<height>x<depth>"), with the window manager on it when asked; skipped, saying why,
// where that window manager is not installed.
inline void runOnX(const char* test, const char* screen = "800x600x24", bool withWindowManager = false)
{
    if (withWindowManager && !onPath(kWindowManager))
        GTEST_SKIP() << "no window manager to run the test under: " << kWindowManager << " is not installed";
    Xvfb x(screen);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::unique_ptr<WindowManager> manager;
    if (withWindowManager) {
        manager = std::make_unique<WindowManager>(x.display());
        ASSERT_TRUE(manager->running()) << kWindowManager << " did not start on " << x.display() << ": " << manager->why();
    }
    // The X keyboard library copies key names with strndup from buffers that end at the bound,
    // not at a terminator: strict string checks would stop the child inside that library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const ChildRun run = runTestInChild(test, {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", noSessionBus(),
                                               std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                                   ":strict_string_checks=0"});
    EXPECT_TRUE(run.passed()) << run.output;
}

} // namespace pmtest
