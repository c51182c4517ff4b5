// Debug messages: boxes naming the source file and line, for faults a user should never meet.
#pragma once
#include "libs/GCL/GString.h"

// A task-modal box with only an OK button and no icon, captioned caption, whose text is the
// file, " (", the line, ")", an empty line and the message. Returns when the box is closed.
void showSourceMessage(const GString& message, const GString& file, int line, const GString& caption);
// showSourceMessage captioned "Debug message". Messages begin with the reporting component's
// name in square brackets ("[GcDialog] Unknown component: ").
void debugMessage(const GString& message, const GString& file, int line);

// While one lives, the debug messages of its thread are dropped: for a thread that works ahead
// of the main thread (with no windows to show a box on) and leaves any work that failed for the
// main thread to do again, which then reports it.
class QuietDebugMessages {
public:
    QuietDebugMessages();
    ~QuietDebugMessages();
    QuietDebugMessages(const QuietDebugMessages&) = delete;
    QuietDebugMessages& operator=(const QuietDebugMessages&) = delete;

private:
    bool before_;
};
