// The outside service bridge.
#include "app/bridge/Bridge.h"

#include "libs/GCL/GLibrary.h"

#include <cstdlib>

// Loads the bridge library from the program folder, asks its instantiate function for an
// interface, and attaches this object as the listener the library allocates and frees memory
// through. The destructor undoes these steps in reverse order.
Bridge::Bridge(const GFileName& programFolder, bool& ok)
{
    ok = false;
    library_ = std::make_unique<GLibrary>(GFileName(GFileName::withTrailingSeparator(programFolder) + kBridgeLibraryName));
    if (!library_->isLoaded())
        return;
    auto instantiate = reinterpret_cast<InstantiateBridgeFn>(library_->symbol(kInstantiateBridgeName));
    IBridge* made = nullptr;
    if (!instantiate || !instantiate(&made) || !made)
        return;
    bridge_ = made;
    ok = bridge_->attach(this);
}

Bridge::~Bridge()
{
    if (bridge_) {
        bridge_->detach(this);
        // The interface is deleted through the library's own function, so the code that made it
        // also frees it, and this happens before the library is unloaded below.
        if (auto remove = reinterpret_cast<DeleteBridgeFn>(library_->symbol(kDeleteBridgeName)))
            remove(bridge_);
        bridge_ = nullptr;
    }
    library_.reset();
}

void Bridge::showServicesOverview()
{
    if (bridge_)
        bridge_->showServicesOverview();
}

void* Bridge::allocate(std::size_t size)
{
    // A zero-size request is asked as one byte, so it still gets its own block from malloc.
    return std::malloc(size ? size : 1);
}

void Bridge::release(void* memory)
{
    std::free(memory);
}
