// GTmpCurDir.
#include "libs/GCL/GTmpCurDir.h"

#include "libs/GCL/GSysUtils.h"

GTmpCurDir::GTmpCurDir() : saved(currentDirectory()) {}

// Saved before changing, so the destructor returns to the earlier folder whether or not this
// change succeeds.
GTmpCurDir::GTmpCurDir(const GString& path) : saved(currentDirectory()) {
    (void)setCurrentDirectory(path);
}

GTmpCurDir::~GTmpCurDir() {
    if (saved.length() > 0)
        (void)setCurrentDirectory(saved);
}
