#pragma once
// SANE's "test" device for the scan tests.

#include "platform/twain/SaneLibrary.h"

#include <dlfcn.h>

#include <string>

namespace pmtest {

// SANE loads its device modules itself and unloads them when it ends. A block the test device's
// module leaves behind would then be reported by the leak check with frames that name no module,
// and so could not be told from a leak of ours. Holding the module loaded for the whole process
// keeps its name on those frames. Call before SANE starts.
inline void keepSaneTestModuleLoaded()
{
    const pmtwain::SaneCalls* sane = pmtwain::sane();
    Dl_info info{};
    if (!sane || !dladdr(reinterpret_cast<void*>(sane->init), &info) || !info.dli_fname)
        return;
    std::string dir = info.dli_fname;
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    for (const char* name : {"/sane/libsane-test.so.1", "/sane/libsane-test.so"})
        if (::dlopen((dir + name).c_str(), RTLD_LAZY | RTLD_NODELETE))
            return;
}

} // namespace pmtest
