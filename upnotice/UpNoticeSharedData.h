// The upgrade block: the request the editor hands the upgrade-offer program, in the shared block
// "PictoMender-UpNotice".
#pragma once
#include "libs/GCL/GSharedRequest.h"

#include <cstdint>

// Data layout (after the block's 4-byte opener count; integers little-endian):
//   0     1024  the editor's program path, zero-terminated
//   1024  4     the editor's main window handle
//   1028  4     the offer mode (UpgradeTrigger)
class UpNoticeSharedData : public GSharedRequest {
public:
    static constexpr const char* kName = "PictoMender-UpNotice";
    static constexpr std::uint32_t kDataSize = 1032;
    static constexpr std::uint32_t kTextField = 1024;
    static constexpr std::uint32_t kWindowOffset = 1024;
    static constexpr std::uint32_t kModeOffset = 1028;

    // Opens the block or creates it, zeroed (throws GExSharedMemory when it cannot be had).
    UpNoticeSharedData();

    // Under the lock: the request. False when the lock was not had or the path does not end
    // inside its field (outside input: nothing is read past the field).
    [[nodiscard]] bool read(GString& programPath, std::uint32_t& window, std::int32_t& mode);
    // Under the lock: the request. False when the lock was not had or the path does not fit its
    // field with its terminating zero; nothing is written then.
    [[nodiscard]] bool write(const GString& programPath, std::uint32_t window, std::int32_t mode);
};

// When the offer is made: from the menu or the promotion panel, at start, at exit.
enum UpgradeTrigger : std::int32_t { UpgradeFromMenu = 0, UpgradeAtStart = 1, UpgradeAtExit = 2 };
