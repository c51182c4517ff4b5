// What the update launcher hands the update library "TvAutoUpdate.so": a table of twelve
// callbacks in a fixed slot order, each taking the table's context first. Texts are zero-terminated
// and stay valid while the host lives.
#pragma once
#include <cstdint>

extern "C" {

struct AutoUpdateHost {
    void (*destroy)(void* context);                                                          // 0
    int (*reserved1)(void* context);                                                         // 1
    const char* (*getUpdateUrl)(void* context);                                              // 2
    void (*getProgramInfo)(void* context, const char** programName, const char** programPath);   // 3
    void (*getUsageLogFiles)(void* context, const char** iniPath, const char** packedPath);      // 4
    const char* (*getInstallConfigPath)(void* context);                                      // 5
    const char* (*getInstallationIniPath)(void* context);                                    // 6
    void (*reserved7)(void* context, std::int32_t, std::int32_t, std::int32_t);               // 7
    void (*reportMessage)(void* context, const char* operation, const char* text, std::uint32_t code);  // 8
    void (*queueRunAfterExit)(void* context, const char* path);                              // 9
    void (*reserved10)(void* context, std::int32_t);                                         // 10
    void (*reserved11)(void* context, std::int32_t);                                         // 11
    void* context;
};

// Non-zero when an update is prepared that needs the editor closed; its installers were queued
// through queueRunAfterExit before it returns.
typedef int (*DoAutoUpdateFn)(AutoUpdateHost* host);
}

inline constexpr const char* kAutoUpdateLibrary = "TvAutoUpdate.so";
inline constexpr const char* kAutoUpdateExport = "DoAutoUpdate";
