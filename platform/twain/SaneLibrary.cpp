// SANE's library, loaded on first use.
#include "platform/twain/SaneLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace pmtwain {

namespace {

// The file name used when none is set, and the one restored when setSaneLibraryName receives an
// empty string.
constexpr const char* kSaneLibrary = "libsane.so.1";

// State shared by sane() and setSaneLibraryName under one mutex. tried stops a failed dlopen from
// being retried until the name changes, and complete is true only when every entry point was
// resolved.
struct Loaded {
    std::mutex mutex;
    std::string name = kSaneLibrary;
    bool tried = false;
    SaneCalls calls{};
    bool complete = false;
};

Loaded& loaded()
{
    // A function-local static is made on first use, so the mutex exists before any caller locks
    // it, whatever the order of static initialisation.
    static Loaded state;
    return state;
}

// Stores dlsym's result cast to the pointer type of the target; true only when the symbol was
// found.
template <typename Function> bool resolve(void* library, const char* symbol, Function& to)
{
    to = reinterpret_cast<Function>(::dlsym(library, symbol));
    return to != nullptr;
}

} // namespace

const SaneCalls* sane()
{
    Loaded& l = loaded();
    std::lock_guard lock(l.mutex);
    if (!l.tried) {
        l.tried = true;
        l.complete = false;
        // Never closed: SANE keeps its backends loaded between sane_init and sane_exit, and a
        // scan's reader threads may still be ending inside it.
        if (void* library = ::dlopen(l.name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            SaneCalls& c = l.calls;
            // The && chain stops at the first missing symbol, so calls may stay partly filled; it
            // is never handed out then, because complete stays false.
            l.complete = resolve(library, "sane_init", c.init) && resolve(library, "sane_exit", c.exit) &&
                         resolve(library, "sane_get_devices", c.getDevices) && resolve(library, "sane_open", c.open) &&
                         resolve(library, "sane_close", c.close) &&
                         resolve(library, "sane_get_option_descriptor", c.getOptionDescriptor) &&
                         resolve(library, "sane_control_option", c.controlOption) &&
                         resolve(library, "sane_get_parameters", c.getParameters) &&
                         resolve(library, "sane_start", c.start) && resolve(library, "sane_read", c.read) &&
                         resolve(library, "sane_cancel", c.cancel);
        }
    }
    return l.complete ? &l.calls : nullptr;
}

void setSaneLibraryName(const std::string& name)
{
    Loaded& l = loaded();
    std::lock_guard lock(l.mutex);
    l.name = name.empty() ? kSaneLibrary : name;
    // Clearing tried makes the next sane() try the new name. A library opened under the old name
    // is not closed.
    l.tried = false;
}

} // namespace pmtwain
