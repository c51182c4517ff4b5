// GMemoryStatus over sysinfo.
#include "libs/GCL/GMemoryStatus.h"

#include <sys/sysinfo.h>

bool GMemoryStatus::update() {
    struct sysinfo info;
    if (::sysinfo(&info) != 0 || info.totalram == 0) {
        memoryLoad = 0;
        totalPhysical = availablePhysical = totalPageFile = availablePageFile = 0;
        return false;
    }
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    totalPhysical = uint64_t(info.totalram) * unit;
    // Buffers are given back on demand, so they count as available.
    availablePhysical = (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
    if (availablePhysical > totalPhysical)
        availablePhysical = totalPhysical;
    totalPageFile = totalPhysical + uint64_t(info.totalswap) * unit;
    availablePageFile = availablePhysical + uint64_t(info.freeswap) * unit;
    memoryLoad = uint32_t((totalPhysical - availablePhysical) * 100 / totalPhysical);
    return true;
}
