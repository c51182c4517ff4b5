// The system message box: a modal box with a caption, a text, buttons and an icon.
#pragma once
#include <functional>
#include <memory>
#include <string>

class QMessageBox;

namespace pmwin32 {

// Flags of a message box, combined by "|" (the values of the Windows call our code was written for).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_CANCELTRYCONTINUE = 0x6,
    // Ours: one Close button, answered with IDCLOSE.
    MB_CLOSE = 0x8,
    // Ours: Yes, Yes to all, No and Cancel (the file operations' replace question).
    MB_YESALLNOCANCEL = 0x9,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TASKMODAL = 0x2000,
    // Adds a Help button; pressing it does not close the box.
    MB_HELP = 0x4000,
    // Keeps the box above the windows of every program.
    MB_TOPMOST = 0x40000,
};

// Answers of a message box: the button that closed it.
enum : int {
    IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
    IDCLOSE = 8, IDTRYAGAIN = 10, IDCONTINUE = 11,
    // Ours: the "Yes to all" button.
    IDYESTOALL = 12,
};

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    unsigned flags = MB_OK;
};

// Shows the box and answers the button pressed. Where nobody can answer (a tool without a widget
// application, a headless run on the offscreen platform, a test) the box is written to standard
// error and answered with IDOK, or IDYES for a yes/no or yes/no/cancel question, so that nothing
// waits for a user who cannot answer.
int messageBox(const MessageBoxRequest& request);

// The box messageBox shows for the request, not yet shown: wide enough for the window
// manager's title bar to show the caption whole beside its icon and buttons.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest& request);

// Replaces the box by a function (tests record what would have been shown); an empty function
// restores the real box. Returns the hook that was set before.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// Restores the application's active window when it is minimised and raises it, so that a box
// that follows is seen above it; nothing without a widget application or an active window.
void bringApplicationToFront();

} // namespace pmwin32
