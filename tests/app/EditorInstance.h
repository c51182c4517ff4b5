// An editor start in a child process: this test program again, running the entry point with a
// recording main window that reports what it gets, line by line, through a pipe.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <string>
#include <vector>
#include <sys/types.h>

namespace pmtest {

// The request code that makes a recording main window close (ending the child's message loop).
constexpr unsigned kCloseRequest = 999;

class EditorInstance {
public:
    enum class Mode {
        Record,         // the main window records every request
        RecordToolWindows, // as Record, each request also telling whether the tool windows exist
        HangBeforeMain, // start-up stops for good while making the main window, before publishing
    };
    // Starts the child with the command line, in the runtime folder of this process.
    explicit EditorInstance(const std::string& commandLine, Mode mode = Mode::Record);
    // Starts the child with the arguments as a program receives them from the system.
    explicit EditorInstance(const std::vector<std::string>& arguments);
    // Kills and reaps a child still running.
    ~EditorInstance();
    EditorInstance(const EditorInstance&) = delete;
    EditorInstance& operator=(const EditorInstance&) = delete;

    pid_t pid() const { return pid_; }
    // The next reported line without its end, waiting at most timeoutMs; "" when none came.
    std::string nextLine(int timeoutMs = 10000);
    // Reads lines until one starts with "ready " and answers the published window; 0 when none.
    HWND waitReady(int timeoutMs = 10000);
    // Waits for the end: the exit code, -1 for a signal, -2 when it did not end in time.
    int waitExit(int timeoutMs = 10000);
    void kill();

private:
    void start(const std::vector<std::string>& extraEnv);

    pid_t pid_ = -1;
    int reportFd_ = -1;
    std::string pending_;
    bool reaped_ = false;
};

} // namespace pmtest
