// The memory service: heap blocks up to the threshold, mapped memory above.
#include "model/pixels/MemSrv.h"

#include "model/pixels/MemChunk.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels answer EINVAL
#endif

namespace {

constexpr uintptr_t kLargePage = 2u << 20;

uintptr_t pageSize()
{
    static const uintptr_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? uintptr_t(n) : uintptr_t(4096);
    }();
    return size;
}

uintptr_t roundUp(uintptr_t n, uintptr_t to)
{
    return (n + to - 1) / to * to;
}

// The length mapped for a large block: whole large pages. The slack past the block's end is at
// most one large page less a byte, and is never written.
uintptr_t mappedLength(uint32_t size)
{
    return roundUp(size, kLargePage);
}

// A mapping for a block of size bytes that starts on a large-page boundary and asks for large pages,
// or null. The kernel places mappings on small-page boundaries only, and small pages cost a fault
// each: hundreds at the two ends of an unaligned picture, and on a virtual machine each fault is
// dear. The slack around the aligned part is given back at once.
void* mapLarge(uint32_t size)
{
    const uintptr_t length = mappedLength(size);
    const uintptr_t span = length + kLargePage - pageSize();
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = roundUp(base, kLargePage);
    if (start > base)
        munmap(raw, start - base);
    const uintptr_t end = start + length;
    if (base + span > end)
        munmap(reinterpret_cast<void*>(end), base + span - end);
    // Pixel blocks are mostly written whole soon after they are made: a large page takes one fault
    // where small ones take 512. Only a hint; the kernel may decline.
    (void)madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

// Makes the pages of blocks present on one background thread, a large page at a time and front
// first, so that a thread about to write a block whole finds its pages mapped and zeroed instead of
// stopping for a fault on each. A block given back waits for the piece in progress and is then
// forgotten: the thread never touches an address after it was unmapped.
class PageWarmer {
public:
    void add(uint8_t* block, size_t size)
    {
        {
            std::lock_guard lock(mutex_);
            if (unsupported_)
                return;
        }
        // The first piece is made here: the writer starts on it at once, before the thread would
        // be awake.
        const size_t first = std::min<size_t>(kLargePage, size);
        const int error = populate(block, first);
        {
            std::lock_guard lock(mutex_);
            if (error == EINVAL)
                unsupported_ = true;
            if (error != 0 || first == size)
                return;
            // Without room for the job or a thread to run it, the writer makes its own pages.
            try {
                jobs_.push_back({block, size, first});
                if (!thread_.joinable())
                    thread_ = std::thread([this] { run(); });
            } catch (...) {
                std::erase_if(jobs_, [&](const Job& job) { return job.block == block; });
                return;
            }
        }
        work_.notify_one();
    }

    void forget(uint8_t* block)
    {
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [&] { return busy_ != block; });
        std::erase_if(jobs_, [&](const Job& job) { return job.block == block; });
    }

    void waitIdle()
    {
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    }

private:
    struct Job {
        uint8_t* block;
        size_t size;
        size_t done;
    };

    // Makes the pages present; 0, or the error (EINVAL: the kernel cannot).
    static int populate(uint8_t* from, size_t size)
    {
        int result = 0;
        do
            result = madvise(from, size, MADV_POPULATE_WRITE);
        while (result != 0 && errno == EINTR);
        return result == 0 ? 0 : errno;
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !jobs_.empty(); });
            uint8_t* const block = jobs_.front().block;
            const size_t from = jobs_.front().done;
            const size_t piece = std::min<size_t>(kLargePage, jobs_.front().size - from);
            busy_ = block;
            lock.unlock();
            const int error = populate(block + from, piece);
            lock.lock();
            busy_ = nullptr;
            // Jobs may have come and gone meanwhile; this one is still here (its release waits for
            // busy_ to clear).
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
                if (it->block != block)
                    continue;
                it->done = from + piece;
                // A refusal (no memory to spare) ends the block's warming: the writer's own faults
                // then meet the shortage as they would have without it.
                if (error != 0 || it->done >= it->size)
                    jobs_.erase(it);
                break;
            }
            if (error == EINVAL) {
                unsupported_ = true;
                jobs_.clear();
            }
            settled_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, settled_;
    std::vector<Job> jobs_;
    uint8_t* busy_ = nullptr;
    bool unsupported_ = false;
    std::thread thread_;
};

// Made on first use and never destroyed: blocks may still be released by destructors that run at
// exit, and its thread must not outlive it.
std::atomic<PageWarmer*> g_warmer{nullptr};
std::atomic<bool> g_prefaultEnabled{true};

PageWarmer& warmer()
{
    static PageWarmer* const instance = [] {
        auto* made = new PageWarmer;
        g_warmer.store(made, std::memory_order_release);
        return made;
    }();
    return *instance;
}

} // namespace

MemSrv::MemSrv() : threshold_(kThreshold) {}

MemSrv::~MemSrv() = default;

void* MemSrv::allocate(uint32_t size, bool zeroed)
{
    // Anonymous mappings arrive zero-filled, like committed virtual memory.
    if (size > threshold_)
        return mapLarge(size);
    // malloc(0) may answer null; an empty block must still be a valid one.
    const size_t bytes = size == 0 ? 1 : size;
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}

void MemSrv::release(void* block, uint32_t size)
{
    if (!block)
        return;
    if (size > threshold_) {
        if (PageWarmer* w = g_warmer.load(std::memory_order_acquire))
            w->forget(static_cast<uint8_t*>(block));
        munmap(block, mappedLength(size));
    } else {
        std::free(block);
    }
}

void MemSrv::releaseChunk(MemChunk& chunk)
{
    release(chunk.data(), uint32_t(chunk.size()));
}

void MemSrv::prefault(void* block, uint32_t size)
{
    if (!block || size <= threshold_ || !g_prefaultEnabled.load(std::memory_order_relaxed))
        return;
    warmer().add(static_cast<uint8_t*>(block), size);
}

void MemSrv::setPrefaultEnabled(bool enabled)
{
    g_prefaultEnabled.store(enabled, std::memory_order_relaxed);
}

void MemSrv::waitForPrefaults()
{
    if (PageWarmer* w = g_warmer.load(std::memory_order_acquire))
        w->waitIdle();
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
