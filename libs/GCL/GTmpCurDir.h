// GTmpCurDir, the current folder changed for a scope.
#pragma once
#include "libs/GCL/GFileName.h"

// Remembers the current folder and, when given one, changes to it (a failure to change is
// ignored); the destructor changes back. The current folder is process-wide: main thread only.
class GTmpCurDir {
public:
    GTmpCurDir();
    explicit GTmpCurDir(const GString& path);
    GTmpCurDir(const GTmpCurDir&) = delete;
    GTmpCurDir& operator=(const GTmpCurDir&) = delete;
    virtual ~GTmpCurDir();

    const GFileName& savedFolder() const { return saved; }

private:
    GFileName saved;
};
