// The shell namespace over the file system, and the shell's folder chooser.
// An item-id list names one item: a file-system path (absolute, or a name relative to the folder
// that enumerated it) or one of two virtual folders, the desktop (the root of the namespace) and
// "Computer" (the file system's root and every mounted volume). Under the desktop stand
// "Computer", the home folder, the user's XDG folders that exist and the desktop folder's own
// items. Lists are freed with the shell's allocator.
// SHBrowseForFolderA answers an item list for the chosen folder, SHGetPathFromIDListA turns it
// into a path. Only file-system folders can be chosen (Qt's folder dialog).
#pragma once
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pmwin32 {

constexpr int MAX_PATH = 260;
constexpr unsigned BIF_RETURNONLYFSDIRS = 0x1;
constexpr unsigned BIF_NEWDIALOGSTYLE = 0x40;

struct ITEMIDLIST {
    enum Kind : std::uint8_t { Path, Desktop, Computer };
    Kind kind = Path;
    std::string path;   // for Path: absolute, or relative to the enumerating folder
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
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

// ---- Item-id lists -------------------------------------------------------------------------------
// A copy of the list (null for null), freed with freePidl.
LPITEMIDLIST copyPidl(LPCITEMIDLIST list);
// The second list appended to the first: a relative name joined to the first's path; an absolute
// or virtual second list stands for itself. Null when both are null.
LPITEMIDLIST concatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second);
// Frees a list through the shell's allocator; null is allowed.
void freePidl(LPITEMIDLIST list);
struct PidlDeleter {
    void operator()(LPITEMIDLIST list) const { freePidl(list); }
};
using PidlPtr = std::unique_ptr<ITEMIDLIST, PidlDeleter>;

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_DRIVES = 0x0011;
// The list of a special folder: the virtual desktop, the desktop folder (XDG desktop, else home),
// the computer; null for another id.
LPITEMIDLIST SHGetSpecialFolderLocation(int csidl);
// The desktop folder's path (XDG desktop folder when it exists, else home), without a trailing
// separator unless it is "/".
std::string desktopDirectory();

// ---- Shell folders ---------------------------------------------------------------------------------
constexpr unsigned SFGAO_HIDDEN = 0x00080000;
constexpr unsigned SFGAO_FILESYSANCESTOR = 0x10000000;
constexpr unsigned SFGAO_FOLDER = 0x20000000;
constexpr unsigned SFGAO_FILESYSTEM = 0x40000000;
constexpr unsigned SFGAO_HASSUBFOLDER = 0x80000000;
constexpr unsigned SHCONTF_FOLDERS = 0x20;
constexpr unsigned SHCONTF_NONFOLDERS = 0x40;
constexpr unsigned SHCONTF_INCLUDEHIDDEN = 0x80;
constexpr unsigned SHGDN_NORMAL = 0;
constexpr unsigned SHGDN_FORPARSING = 0x8000;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

class IShellFolder;
using ShellFolderPtr = std::shared_ptr<IShellFolder>;

// One folder of the namespace; items are given relative to it (as its enumeration answers them).
class IShellFolder {
public:
    explicit IShellFolder(ITEMIDLIST location) : location_(std::move(location)) {}
    // The folder's own absolute list.
    const ITEMIDLIST& Location() const { return location_; }
    // A path (absolute, or relative to this folder) into a list relative to this folder
    // (absolute for the desktop); fails for a path that does not exist.
    HRESULT ParseDisplayName(const std::string& name, LPITEMIDLIST* out) const;
    // The folder's items, in the order of the namespace (virtual items first, then the file
    // system's order); entries whose name begins with "." only with SHCONTF_INCLUDEHIDDEN.
    HRESULT EnumObjects(unsigned flags, std::vector<PidlPtr>* out) const;
    HRESULT BindToObject(LPCITEMIDLIST item, ShellFolderPtr* out) const;
    // The attributes of the query that the item has.
    HRESULT GetAttributesOf(LPCITEMIDLIST item, unsigned* inOut) const;
    // SHGDN_NORMAL: the name to show; SHGDN_FORPARSING: the full path ("" for a virtual folder).
    HRESULT GetDisplayNameOf(LPCITEMIDLIST item, unsigned flags, std::string* out) const;
    // The item's absolute list.
    PidlPtr Absolute(LPCITEMIDLIST item) const;

private:
    ITEMIDLIST location_;
};
HRESULT SHGetDesktopFolder(ShellFolderPtr* out);

// ---- Volumes ------------------------------------------------------------------------------------
struct MountedVolume {
    std::string path;    // the mount point
    std::string label;   // what the user sees
};
// The real volumes mounted now: block devices from /proc/self/mountinfo, labelled by their file
// system label, else by the mount point's name.
std::vector<MountedVolume> mountedVolumes();
// Replaces where the volumes come from (tests); an empty function restores the system's.
using MountProvider = std::function<std::vector<MountedVolume>()>;
MountProvider setMountProvider(MountProvider provider);
// Names of the namespace's own items, in the user's language: the computer and the file
// system's root.
void setShellNames(const std::string& computer, const std::string& fileSystem);

// ---- File information -------------------------------------------------------------------------
// Indexes of the system image lists (SystemImageList): the same index in the small (16 x 16)
// and the large (32 x 32) list.
enum SystemIcon : int { ICON_FILE, ICON_FOLDER, ICON_FOLDER_OPEN, ICON_PICTURE, ICON_COMPUTER, ICON_DRIVE, ICON_HOME, ICON_DESKTOP, ICON_COUNT };
// The item's icon (an absolute list); open asks for the open folder's icon.
int shellIconIndex(LPCITEMIDLIST absolute, bool open);
// The type name of a file from the MIME database ("Folder" texts for folders).
std::string shellTypeName(const std::string& path, bool folder);
// What shellIconIndex and shellTypeName answer for a file that is no folder at the path, from one
// look-up of its type.
struct ShellFileInfo {
    int iconIndex = ICON_FILE;
    std::string typeName;
};
ShellFileInfo shellFileInfo(const std::string& path);

// Replaces the dialog by a function answering the chosen folder, or nothing for a cancel (tests);
// an empty function restores the dialog. Returns the hook set before.
using FolderChooserHook = std::function<std::optional<std::string>(const BROWSEINFOA&)>;
FolderChooserHook setFolderChooserHook(FolderChooserHook hook);

} // namespace pmwin32
