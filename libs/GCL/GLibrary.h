// A shared library loaded while the program runs, by its absolute path only.
#pragma once
#include "libs/GCL/GFileName.h"

// Loads on construction and unloads on destruction. Only an absolute path is loaded: a bare name
// would let the system's search path pick some other library of that name.
class GLibrary {
public:
    explicit GLibrary(const GFileName& path);
    // Loads the library open at the descriptor, taking the descriptor over: through
    // "/proc/self/fd/N", so that what is loaded is the very file that was opened (and checked),
    // whatever lies under its path by now.
    struct FromDescriptor {};
    GLibrary(FromDescriptor, int fd);
    ~GLibrary();
    GLibrary(const GLibrary&) = delete;
    GLibrary& operator=(const GLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // The address of an exported symbol; null when not loaded or not exported.
    void* symbol(const char* name) const;
    // Why the load failed; "" after a successful load.
    const GString& error() const { return error_; }

private:
    void load(const char* path);

    void* handle_ = nullptr;
    GString error_;
    // The descriptor of a library loaded through it, or -1. The loader knows such a library by
    // the name "/proc/self/fd/N": the descriptor stays open as long as the library is loaded, so
    // that the number never names another file to the loader.
    int fd_ = -1;
};
