// The calls the picture window subsystem makes up to the application shell.
#pragma once
#include "libs/GCL/GString.h"

#include <cstdint>
#include <functional>

class PictureWindow;

namespace PM {
class Brush;
}

// One set of functors that the main window and start-up fill in. An unset functor does nothing
// and its question gets the answer that holds while no main window exists.
struct ShellHooks {
    // TMainForm::UpdateControlStates with the active picture window.
    std::function<void()> refreshControls;
    // The main window's active picture window, or null.
    std::function<PictureWindow*()> activeWindow;
    // How many picture windows are open.
    std::function<int()> pictureWindowCount;
    // The active picture is a disc-layout alpha or background picture.
    std::function<bool()> isDVDLayoutPictureActive;
    // The layer clipboard holds no layer.
    std::function<bool()> layerClipboardEmpty;
    // The main window's window state, and switching its full-screen display.
    std::function<uint8_t()> mainWindowState;
    std::function<void(bool on, uint8_t restoreState)> setFullScreen;
    // Text into the main window's status bar.
    std::function<void(const GString&)> showStatus;
    // Shows a tool's new brush in the brush dialog.
    std::function<void(PM::Brush*)> showBrush;
};

// The program's one set; tests fill it with recorders and clear it again.
ShellHooks& shellHooks();

// The hooks called with their defaults.
namespace Shell {
void refreshControls();
PictureWindow* activeWindow();
int pictureWindowCount();
bool isDVDLayoutPictureActive();
bool layerClipboardEmpty();
uint8_t mainWindowState();
void setFullScreen(bool on, uint8_t restoreState);
void showStatus(const GString& text);
void showBrush(PM::Brush* brush);
} // namespace Shell
