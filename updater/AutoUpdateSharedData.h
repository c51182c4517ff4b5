// The update block: the request the editor hands the update launcher, in the shared block
// "PictoMender-Updater".
#pragma once
#include "libs/GCL/GSharedRequest.h"

#include <cstdint>

// Data layout (after the block's 4-byte opener count; texts zero-terminated in 1024-byte fields,
// integers little-endian):
//   0     the update-check address        3072  the editor's program path
//   1024  the program key (ProgName)      4096  the program folder, ending with "/"
//   2048  the program title               5120  the main window handle (4 bytes)
//                                         5124  the editor's process id (4 bytes)
class AutoUpdateSharedData : public GSharedRequest {
public:
    static constexpr const char* kName = "PictoMender-Updater";
    static constexpr std::uint32_t kDataSize = 5128;
    static constexpr std::uint32_t kTextField = 1024;
    static constexpr std::uint32_t kUrlOffset = 0;
    static constexpr std::uint32_t kNameOffset = 1024;
    static constexpr std::uint32_t kTitleOffset = 2048;
    static constexpr std::uint32_t kPathOffset = 3072;
    static constexpr std::uint32_t kFolderOffset = 4096;
    static constexpr std::uint32_t kWindowOffset = 5120;
    static constexpr std::uint32_t kPidOffset = 5124;

    struct Request {
        GString url;
        GString programName;
        GString title;
        GString programPath;
        GString programFolder;
        std::uint32_t window = 0;
        std::int32_t processId = 0;
    };

    // Opens the block or creates it, zeroed (throws GExSharedMemory when it cannot be had).
    AutoUpdateSharedData();

    // Under the lock: the request. False when the lock was not had or a text does not end inside
    // its field.
    [[nodiscard]] bool read(Request& out);
    // Under the lock: the request. False when the lock was not had or a text does not fit its
    // field with its terminating zero; nothing is written then.
    [[nodiscard]] bool write(const Request& request);
};
