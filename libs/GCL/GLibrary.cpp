// Run-time loading of shared libraries.
#include "libs/GCL/GLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

GLibrary::GLibrary(const GFileName& path)
{
    if (path.isEmpty() || path.at(0) != '/') {
        error_ = "not an absolute path";
        return;
    }
    load(path.c_str());
}

GLibrary::GLibrary(FromDescriptor, int fd) : fd_(fd)
{
    if (fd_ < 0) {
        error_ = "no descriptor";
        return;
    }
    load(("/proc/self/fd/" + std::to_string(fd_)).c_str());
}

void GLibrary::load(const char* path)
{
    handle_ = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot be loaded";
    }
}

GLibrary::~GLibrary()
{
    if (handle_)
        ::dlclose(handle_);
    if (fd_ < 0)
        return;
    // The loader may keep a library loaded after its last close (one that asks for it, or one
    // with unique symbols); its name then still names this descriptor's number, which must not
    // come to mean another file.
    const std::string name = "/proc/self/fd/" + std::to_string(fd_);
    if (handle_) {
        if (void* still = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            ::dlclose(still);
            return;
        }
    }
    ::close(fd_);
}

void* GLibrary::symbol(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}
