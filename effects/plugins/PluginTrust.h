// Whether a filter plug-in module may run in the editor's process, judged on the opened file.
//
// A module runs with every right of the user, so it must be the user's (or the system's), and
// nobody else may have been able to change it: as ssh judges its key files, a module is refused
// when another user owns it, when group or others may write it, or when it lies under a folder
// (up to the root) that group or others may write without the sticky bit. The module is opened
// once and judged on that descriptor, and the same descriptor is what gets loaded, so a file
// swapped in after the check is never run.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <sys/stat.h>

#include <functional>

namespace plugintrust {

enum class Verdict {
    Trusted,
    Unreadable,           // cannot be opened, or is no plain file (not listed at all)
    OtherOwner,           // owned by neither the user nor root
    WritableByOthers,     // group or others may write the module
    InOpenFolder,         // a folder above it may be written by group or others, without sticky bit
};

// A module file opened for checking and loading; closes its descriptor when it goes.
class OpenedModule {
public:
    explicit OpenedModule(const GFileName& path);
    ~OpenedModule();
    OpenedModule(const OpenedModule&) = delete;
    OpenedModule& operator=(const OpenedModule&) = delete;

    Verdict verdict() const { return verdict_; }
    bool trusted() const { return verdict_ == Verdict::Trusted; }
    // The open descriptor (-1 when the file could not be opened); release() hands it over (to
    // GLibrary, which loads the very file that was judged through it).
    int fd() const { return fd_; }
    int release();

private:
    int fd_ = -1;
    Verdict verdict_ = Verdict::Unreadable;
};

// The text the plug-in settings show for a skipped module; "" for Trusted and Unreadable.
GString reasonText(Verdict verdict, const GFileName& path);

// For tests that cannot give a file to another user: sees and may change the result of the
// module's fstat before it is judged. An empty function removes the hook.
void setCheckedStatHook(std::function<void(struct stat&)> hook);

} // namespace plugintrust
