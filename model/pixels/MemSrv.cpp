// The memory service: heap blocks up to the threshold, mapped memory above.
#include "model/pixels/MemSrv.h"

#include "model/pixels/MemChunk.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr uint32_t kHugePageHint = 4u << 20;
} // namespace

MemSrv::MemSrv() : threshold_(kThreshold) {}

MemSrv::~MemSrv() = default;

void* MemSrv::allocate(uint32_t size, bool zeroed)
{
    if (size > threshold_) {
        // Anonymous mappings arrive zero-filled, like committed virtual memory.
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        // Pictures are written whole right after they are made: large pages take one fault where
        // small ones take 512. Only a hint; the kernel may decline.
        if (size >= kHugePageHint)
            (void)madvise(block, size, MADV_HUGEPAGE);
        return block;
    }
    // malloc(0) may answer null; an empty block must still be a valid one.
    const size_t bytes = size == 0 ? 1 : size;
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}

void MemSrv::release(void* block, uint32_t size)
{
    if (!block)
        return;
    if (size > threshold_)
        munmap(block, size);
    else
        std::free(block);
}

void MemSrv::releaseChunk(MemChunk& chunk)
{
    release(chunk.data(), uint32_t(chunk.size()));
}

namespace {
MemSrv* g_coreService = nullptr;
} // namespace

MemSrv& coreMemSrv()
{
    if (g_coreService)
        return *g_coreService;
    static MemSrv builtIn;
    return builtIn;
}

void setCoreMemSrv(MemSrv* service)
{
    g_coreService = service;
}
