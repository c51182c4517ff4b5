// GTmpWaitCursor.
#include "libs/GCL/GTmpWaitCursor.h"

#include "platform/win32/SystemFacts.h"

GTmpWaitCursor::GTmpWaitCursor() : shown(pmwin32::pushWaitCursor()) {}

GTmpWaitCursor::~GTmpWaitCursor() {
    // Pops only when the constructor's push answered true, keeping pushes and pops paired.
    if (shown)
        pmwin32::popWaitCursor();
}
