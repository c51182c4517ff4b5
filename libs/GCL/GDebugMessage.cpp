// Debug messages shown through the system message box.
#include "libs/GCL/GDebugMessage.h"

#include "platform/win32/MessageBox.h"

namespace {
// Kept per thread, so quieting one thread still lets the messages of every other thread show.
thread_local bool quiet = false;
}

void showSourceMessage(const GString& message, const GString& file, int line, const GString& caption) {
    GString where;
    where.format(" (%d)\n\n", line);
    const GString text = file + where + message;
    (void)pmwin32::messageBox({caption.c_str(), text.c_str(), pmwin32::MB_OK | pmwin32::MB_TASKMODAL});
}

void debugMessage(const GString& message, const GString& file, int line) {
    if (quiet)
        return;
    showSourceMessage(message, file, line, "Debug message");
}

// The previous state is saved so nested guards unwind correctly: the inner destructor restores
// true, and the outer one restores false.
QuietDebugMessages::QuietDebugMessages() : before_(quiet) { quiet = true; }

QuietDebugMessages::~QuietDebugMessages() { quiet = before_; }
