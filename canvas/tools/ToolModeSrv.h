// The service that holds the one instance of every tool mode and knows the current one.
#pragma once
#include "canvas/tools/ToolMode.h"

#include "libs/GCL/GMap.h"

using ToolModeMap = GMap<ToolModeID, ToolMode*>;

// The program has one; picture windows reach it through toolModeSrv().
class ToolModeSrv {
public:
    // Creates every mode; none is current afterwards. Becomes the program's service unless
    // another one is.
    ToolModeSrv();
    ToolModeSrv(const ToolModeSrv&) = delete;
    ToolModeSrv& operator=(const ToolModeSrv&) = delete;
    // Deletes every mode in id order; stops being the program's service.
    ~ToolModeSrv();

    // The temporary mode when asked for and set, else the current mode (null before the first switch).
    ToolMode* current(bool includeTemporary) const;
    // The registered instance; null for an id no mode has.
    ToolMode* mode(ToolModeID id) const;
    // Makes the mode current and, when a picture window is active, deactivates the previous mode
    // and activates the new one on it.
    void setMode(ToolModeID id);
    bool isSelectionMode(ToolModeID id) const;
    ToolMode* temporaryMode() const { return temporary_; }
    void setTemporaryMode(ToolModeID id) { temporary_ = mode(id); }
    void clearTemporaryMode() { temporary_ = nullptr; }
    const ToolModeMap& modes() const { return modes_; }
    // Puts the mode (owned from now on) in place of the one of its id, which the caller gets back
    // and owns; current and temporary modes follow. Tools built later replace their least forms so.
    ToolMode* exchangeMode(ToolMode* mode);

private:
    ToolMode* current_ = nullptr;
    ToolMode* temporary_ = nullptr;
    ToolModeMap modes_;
};

// The program's tool-mode service, or null while none exists.
ToolModeSrv* toolModeSrv();
