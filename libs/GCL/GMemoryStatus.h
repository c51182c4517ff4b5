// GMemoryStatus, the system's memory facts.
#pragma once
#include <cstdint>

// Filled on construction; update() asks again.
class GMemoryStatus {
public:
    GMemoryStatus() { update(); }

    // false when the system could not be asked (all values 0 then).
    bool update();

    uint32_t memoryLoad = 0;         // percent of physical memory in use
    uint64_t totalPhysical = 0;      // bytes
    uint64_t availablePhysical = 0;  // bytes
    uint64_t totalPageFile = 0;      // physical memory and swap, bytes
    uint64_t availablePageFile = 0;  // bytes
};
