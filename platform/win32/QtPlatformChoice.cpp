// Which of Qt's window-system back ends the programs ask for.
#include "platform/win32/QtPlatformChoice.h"

const char* preferredQtPlatform(const char* qpaPlatform, const char* display)
{
    if (qpaPlatform && *qpaPlatform)
        return nullptr;
    if (display && *display)
        return "xcb";
    return nullptr;
}
