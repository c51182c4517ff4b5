// The calls the picture window subsystem makes up to the application shell.
#include "canvas/Shell.h"

ShellHooks& shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

namespace Shell {

void refreshControls()
{
    if (shellHooks().refreshControls)
        shellHooks().refreshControls();
}

PictureWindow* activeWindow()
{
    return shellHooks().activeWindow ? shellHooks().activeWindow() : nullptr;
}

int pictureWindowCount()
{
    return shellHooks().pictureWindowCount ? shellHooks().pictureWindowCount() : 0;
}

bool isDVDLayoutPictureActive()
{
    return shellHooks().isDVDLayoutPictureActive && shellHooks().isDVDLayoutPictureActive();
}

bool layerClipboardEmpty()
{
    return !shellHooks().layerClipboardEmpty || shellHooks().layerClipboardEmpty();
}

uint8_t mainWindowState()
{
    return shellHooks().mainWindowState ? shellHooks().mainWindowState() : 0;
}

void setFullScreen(bool on, uint8_t restoreState)
{
    if (shellHooks().setFullScreen)
        shellHooks().setFullScreen(on, restoreState);
}

void showStatus(const GString& text)
{
    if (shellHooks().showStatus)
        shellHooks().showStatus(text);
}

void showBrush(PM::Brush* brush)
{
    if (shellHooks().showBrush)
        shellHooks().showBrush(brush);
}

} // namespace Shell
