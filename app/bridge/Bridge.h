// The editor's side of the outside service bridge library: loads it from the program folder,
// attaches to it for the editor's run and opens its services overview.
#pragma once
#include "libs/GCL/GFileName.h"
#include "outside/bridge/BridgeInterface.h"

#include <memory>

class GLibrary;

class Bridge : public IBridgeListener {
public:
    // Loads the library from programFolder (ending with "/"), makes its interface and attaches;
    // ok is set only when all of it succeeded.
    Bridge(const GFileName& programFolder, bool& ok);
    // Detaches and frees the interface when one was made, then unloads the library.
    ~Bridge() override;
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void showServicesOverview();

    void* allocate(std::size_t size) override;
    void release(void* memory) override;

private:
    std::unique_ptr<GLibrary> library_;
    IBridge* bridge_ = nullptr;
};
