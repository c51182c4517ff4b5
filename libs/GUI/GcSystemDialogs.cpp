/*
 * Wraps the shell folder dialog and the Win32 message box. The folder browser keeps its own copy
 * of the title because the BROWSEINFOA struct only points at it. messageBox turns small integer
 * codes into box flags and maps the pressed button back to GcMessageBoxResult values, using one
 * title shared by every box.
 */
#include "libs/GUI/GcSystemDialogs.h"

#include "libs/GCL/GFileName.h"
#include "platform/win32/MessageBox.h"

#include <stdexcept>

using namespace pmwin32;

GcFolderBrowser::GcFolderBrowser(HWND ownerWindow, const GString& title) : title(title)
{
    info.hwndOwner = ownerWindow;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    // Points into the member copy, which lives as long as the browser; copying is deleted so that
    // no copy keeps a pointer into another object's title.
    info.lpszTitle = this->title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = nullptr;
    info.lParam = 0;
    info.iImage = 0;
}

bool GcFolderBrowser::browse(GString& folder)
{
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    if (!list)
        return false;
    char path[MAX_PATH] = {};
    const bool converted = SHGetPathFromIDListA(list, path);
    IMalloc* allocator = nullptr;
    // The item list is freed through the shell allocator before the conversion result is checked,
    // so a failed conversion still releases it.
    if (SHGetMalloc(&allocator) != S_OK || !allocator)
        throw std::runtime_error("The shell's allocator is not available.");
    allocator->Free(list);
    allocator->Release();
    if (!converted)
        return false;
    GFileName chosen(path);
    chosen.ensureTrailingSeparator();
    folder = chosen;
    return true;
}

namespace {

GString& boxTitle()
{
    static GString title;
    return title;
}

} // namespace

void setMessageBoxTitle(const GString& title)
{
    boxTitle() = title;
}

int messageBox(const GString& text, int buttons, int icon, bool help)
{
    static const unsigned buttonFlags[] = {MB_OK, MB_OKCANCEL, MB_RETRYCANCEL, MB_YESNO, MB_YESNOCANCEL,
                                           MB_CANCELTRYCONTINUE};
    // Out-of-range codes, e.g. -1 or 6, fall back to OK.
    unsigned flags = buttons >= 0 && buttons <= 5 ? buttonFlags[buttons] : MB_OK;
    if (help)
        flags |= MB_HELP;
    if (icon == 1)
        flags |= MB_ICONINFORMATION;
    else if (icon == 2)
        flags |= MB_ICONWARNING;
    else if (icon == 3)
        flags |= MB_ICONERROR;
    bringApplicationToFront();
    switch (pmwin32::messageBox({boxTitle().c_str(), text.c_str(), flags})) {
    case IDOK: return mbrOk;
    case IDCANCEL: return mbrCancel;
    case IDABORT: return mbrAbort;
    case IDYES: return mbrYes;
    case IDNO: return mbrNo;
    case IDCONTINUE: return mbrContinue;
    case IDIGNORE: return mbrIgnore;
    case IDRETRY: return mbrRetry;
    case IDTRYAGAIN: return mbrTryAgain;
    // Any other result counts as Cancel.
    default: return mbrCancel;
    }
}

int errorBox(const GString& text)
{
    return messageBox(text, 0, 3, false);
}
