// The shell's folder chooser: SHBrowseForFolderA answers an item list for the chosen folder,
// SHGetPathFromIDListA turns it into a path, and the list is freed with the shell's allocator.
// Only file-system folders can be chosen (Qt's folder dialog).
#pragma once
#include "platform/vcl/VclTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace pmwin32 {

constexpr int MAX_PATH = 260;
constexpr unsigned BIF_RETURNONLYFSDIRS = 0x1;
constexpr unsigned BIF_NEWDIALOGSTYLE = 0x40;

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, unsigned, long, long);

struct BROWSEINFOA {
    HWND hwndOwner = 0;
    LPITEMIDLIST pidlRoot = nullptr;
    char* pszDisplayName = nullptr; // at least MAX_PATH characters; receives the folder's name
    const char* lpszTitle = nullptr;
    unsigned ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    long lParam = 0;
    int iImage = 0;
};

// Shows the chooser; null when the user cancels. The list is freed through SHGetMalloc.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// The list's path into path (MAX_PATH characters); false when it does not fit or for null.
bool SHGetPathFromIDListA(LPITEMIDLIST list, char* path);

// The shell's allocator, reference counted as the shell hands it out.
class IMalloc {
public:
    virtual void Free(void* block) = 0;
    virtual unsigned long Release() = 0;

protected:
    virtual ~IMalloc() = default;
};
using HRESULT = long;
constexpr HRESULT S_OK = 0;
HRESULT SHGetMalloc(IMalloc** allocator);

// Replaces the dialog by a function answering the chosen folder, or nothing for a cancel (tests);
// an empty function restores the dialog. Returns the hook set before.
using FolderChooserHook = std::function<std::optional<std::string>(const BROWSEINFOA&)>;
FolderChooserHook setFolderChooserHook(FolderChooserHook hook);

} // namespace pmwin32
