// GMemoryStatus over sysinfo and the kernel's estimate of available memory.
#include "libs/GCL/GMemoryStatus.h"

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>

namespace {

// The kernel's estimate of the memory that can be had without swapping (free pages plus the
// reclaimable part of the page cache), in bytes; false on kernels that do not give it.
bool kernelAvailableMemory(uint64_t& bytes) {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return false;
    char line[256];
    bool found = false;
    unsigned long long kib = 0;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    std::fclose(f);
    if (found)
        bytes = uint64_t(kib) * 1024;
    return found;
}

} // namespace

bool GMemoryStatus::update() {
    struct sysinfo info;
    if (::sysinfo(&info) != 0 || info.totalram == 0) {
        memoryLoad = 0;
        totalPhysical = availablePhysical = totalPageFile = availablePageFile = 0;
        return false;
    }
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    totalPhysical = uint64_t(info.totalram) * unit;
    // Available is what a program can get without pages going to disk, cached files included;
    // free pages alone would leave out the whole page cache. Buffers are the fallback's share.
    if (!kernelAvailableMemory(availablePhysical))
        availablePhysical = (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
    if (availablePhysical > totalPhysical)
        availablePhysical = totalPhysical;
    totalPageFile = totalPhysical + uint64_t(info.totalswap) * unit;
    availablePageFile = availablePhysical + uint64_t(info.freeswap) * unit;
    memoryLoad = uint32_t((totalPhysical - availablePhysical) * 100 / totalPhysical);
    return true;
}
