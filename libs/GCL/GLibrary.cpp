// Run-time loading of shared libraries.
#include "libs/GCL/GLibrary.h"

#include <dlfcn.h>

GLibrary::GLibrary(const GFileName& path)
{
    if (path.isEmpty() || path.at(0) != '/') {
        error_ = "not an absolute path";
        return;
    }
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot be loaded";
    }
}

GLibrary::~GLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

void* GLibrary::symbol(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}
