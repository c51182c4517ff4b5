// A shared library loaded while the program runs, by its absolute path only.
#pragma once
#include "libs/GCL/GFileName.h"

// Loads on construction and unloads on destruction. Only an absolute path is loaded: a bare name
// would let the system's search path pick some other library of that name.
class GLibrary {
public:
    explicit GLibrary(const GFileName& path);
    ~GLibrary();
    GLibrary(const GLibrary&) = delete;
    GLibrary& operator=(const GLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // The address of an exported symbol; null when not loaded or not exported.
    void* symbol(const char* name) const;
    // Why the load failed; "" after a successful load.
    const GString& error() const { return error_; }

private:
    void* handle_ = nullptr;
    GString error_;
};
