// The shell's folder chooser and the program-wide message boxes with a fixed title.
#pragma once
#include "libs/GCL/GString.h"
#include "platform/vcl/ShellFolders.h"
#include "platform/vcl/VclTypes.h"

class GcFolderBrowser {
public:
    GcFolderBrowser(HWND ownerWindow, const GString& title);
    GcFolderBrowser(const GcFolderBrowser&) = delete;
    GcFolderBrowser& operator=(const GcFolderBrowser&) = delete;
    // Lets the user choose a file-system folder: true and folder set (ending with "/"); false and
    // folder unchanged when cancelled.
    bool browse(GString& folder);

private:
    GString title;
    pmwin32::BROWSEINFOA info;
    char displayName[pmwin32::MAX_PATH] = {};
};

// Result codes of messageBox.
enum GcMessageBoxResult : int {
    mbrOk = 0, mbrCancel = 1, mbrAbort = 2, mbrYes = 3, mbrNo = 4, mbrContinue = 5, mbrIgnore = 6,
    mbrRetry = 7, mbrTryAgain = 8,
};

// The title of every box; set once at start-up.
void setMessageBoxTitle(const GString& title);
// buttons: 0 OK (and any other value), 1 OK/Cancel, 2 Retry/Cancel, 3 Yes/No, 4 Yes/No/Cancel,
// 5 Cancel/Try again/Continue. icon: 1 information, 2 warning, 3 error, other none. The
// application's window is brought to the front first. Answers the pressed button's code.
int messageBox(const GString& text, int buttons, int icon, bool help);
// An error box with OK.
int errorBox(const GString& text);
