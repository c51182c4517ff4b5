// The calls between the editor and the outside service bridge library: the library's interface,
// the editor's callback interface and the two exports. Both sides are built from this header, so
// the order of the virtual operations is the contract.
#pragma once
#include <cstddef>

// The editor's side, handed to the library on attach.
class IBridgeListener {
public:
    virtual ~IBridgeListener() = default;
    // Memory of that many bytes from the editor's heap; released through release.
    virtual void* allocate(std::size_t size) = 0;
    virtual void release(void* memory) = 0;
};

// The library's side. The editor calls attach, detach and showServicesOverview only.
class IBridge {
public:
    virtual ~IBridge() = default;
    // True when the library will serve this listener.
    virtual bool attach(IBridgeListener* listener) = 0;
    virtual void detach(IBridgeListener* listener) = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    virtual void reserved5() = 0;
    // Shows what the library offers the user.
    virtual void showServicesOverview() = 0;
};

// The library's exports, looked up by these names.
constexpr const char* kInstantiateBridgeName = "InstantiateBridge";
constexpr const char* kDeleteBridgeName = "DeleteBridge";
// True, and *out set, on success.
using InstantiateBridgeFn = bool (*)(IBridge** out);
using DeleteBridgeFn = void (*)(IBridge* bridge);

// The library's file in the program folder.
constexpr const char* kBridgeLibraryName = "Bridge.so";
