// The shell's file operation: copying, moving and trashing lists of files and folders, with the
// shell's own replace question (Yes, Yes to all, No, Cancel), a progress window once the work has
// run for a second of the layer's clock, and one error box per item that failed.
//
// A move within one file system renames; across file systems it copies, and each source item goes
// only once that very item was copied whole: what the user kept, what was skipped or failed, and
// the folders that hold such items stay in the source. A folder never goes into itself, by its
// path, through a link or through a bind mount of one of its folders (compared by device and
// inode), and such an item is refused before anything is written.
// Copies keep their modification times. Deleting moves the items into the desktop's trash (the
// freedesktop.org trash: the home trash under $XDG_DATA_HOME, on other volumes their
// ".Trash/$uid" or ".Trash-$uid"); nothing is ever deleted outright.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pmwin32 {

constexpr unsigned FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3;
constexpr unsigned FOF_NOCONFIRMATION = 0x10, FOF_ALLOWUNDO = 0x40;
// Our answers: the operation was cancelled, an item failed.
constexpr int DE_CANCELLED = 0x4C7;
constexpr int DE_ERROR = 0x402;

struct SHFILEOPSTRUCTA {
    std::uintptr_t hwnd = 0;
    unsigned wFunc = 0;
    // Full paths, each ended by a NUL, the list ended by one more NUL.
    const char* pFrom = nullptr;
    // The destination folder, ended by two NULs (unused for a delete).
    const char* pTo = nullptr;
    unsigned fFlags = 0;
    bool fAnyOperationsAborted = false;
    void* hNameMappings = nullptr;
    const char* lpszProgressTitle = nullptr;
};

// Runs the operation: 0 when every item was done (or skipped by the user's No), DE_CANCELLED
// when the user cancelled (fAnyOperationsAborted set), DE_ERROR when an item failed.
int SHFileOperationA(SHFILEOPSTRUCTA* operation);

// The multi-path form of a list of paths.
std::string multiPath(const std::vector<std::string>& paths);
// The paths of a multi-path form.
std::vector<std::string> splitMultiPath(const char* list);

// Renames within one folder or file system without ever replacing: false (errno set) when the
// target exists or the rename fails.
bool renameNoReplace(const std::string& from, const std::string& to);
// The rename under the operations and renameNoReplace, with renameat2's flags (0, or 1 for
// RENAME_NOREPLACE): 0, or -1 with errno set. Tests stand in a second file system (EXDEV) or one
// that does not know the flag (EINVAL). An empty call restores the system's; answers the call set
// before.
using RenameCall = std::function<int(const std::string& from, const std::string& to, unsigned flags)>;
RenameCall setRenameCall(RenameCall call);
// The system's rename, for a stand-in that hands calls on.
int systemRename(const std::string& from, const std::string& to, unsigned flags);
// A name the user typed for a file: not empty, not "." or "..", no "/".
bool isValidFileName(const std::string& name);

// Moves the file or folder into the trash of its volume; false with the reason in error.
bool moveToTrash(const std::string& path, std::string* error);
// The home trash folder ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
std::string homeTrashFolder();

// What the progress window shows; tests watch it through the hook.
struct FileOperationProgress {
    std::size_t index = 0;   // the item about to be done
    std::size_t total = 0;
    std::string item;
    bool shown = false;      // the progress window is up
};
// The texts the operation shows, in the user's language; "%s" and "%d" as noted.
struct FileOperationTexts {
    std::string trashQuestion = "Move %d items to the trash?";
    std::string trashQuestionOne = "Move %d item to the trash?";   // for a single item
    std::string replaceQuestion = "\"%s\" exists already. Replace it?";   // the target's path
    std::string copyFailed = "\"%s\" could not be copied: %s";          // path, reason
    std::string moveFailed = "\"%s\" could not be moved: %s";
    std::string trashFailed = "\"%s\" could not be moved to the trash: %s";
    // The reason of a refused trash: another user owns its folder (the folder's path).
    std::string trashOfAnotherUser = "The trash folder \"%s\" belongs to another user";
    std::string sameFile = "The source and the target are the same file";
    std::string intoItself = "A folder cannot go into itself";
    std::string copying = "Copying...";
    std::string moving = "Moving...";
    std::string trashing = "Moving to the trash...";
};
void setFileOperationTexts(const FileOperationTexts& texts);
// The caption of the operation's boxes (the program's title).
void setFileOperationCaption(const std::string& caption);

// Called before every item (also while no window shows); false cancels like the window's Cancel.
// An empty hook restores the window alone. Returns the hook set before.
using FileOperationProgressHook = std::function<bool(const FileOperationProgress&)>;
FileOperationProgressHook setFileOperationProgressHook(FileOperationProgressHook hook);

} // namespace pmwin32
