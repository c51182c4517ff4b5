// The memory service that hands out every pixel buffer of the document model.
#pragma once

#include <cstdint>

class MemChunk;

// Blocks up to `threshold` bytes come from the process heap, larger ones are mapped memory.
// Never throws: a refused block is a null result. Called from the main thread (prefault from any).
class MemSrv {
public:
    static constexpr uint32_t kThreshold = 0x100000;

    MemSrv();
    virtual ~MemSrv();
    MemSrv(const MemSrv&) = delete;
    MemSrv& operator=(const MemSrv&) = delete;

    uint32_t threshold() const { return threshold_; }

    // A block of size bytes, or null. Large blocks are always zero-filled; heap blocks only when
    // zeroed is set. A size of 0 gives a valid (empty) block. Virtual so that a test can install
    // a service that refuses blocks.
    virtual void* allocate(uint32_t size, bool zeroed);
    // Gives a block back; size must be the size it was allocated with.
    void release(void* block, uint32_t size);
    // Releases the chunk's block with the chunk's size.
    void releaseChunk(MemChunk& chunk);

    // For a large block about to be written whole (a picture being decoded): its first large page
    // is made present at once, the rest on a background thread, front first, so that the writer
    // does not stop for a page fault on each. Only a hint, and safe to race with writes to the
    // block: heap blocks, systems without the means and blocks released meanwhile are left alone.
    // The caller holds the block for the call.
    void prefault(void* block, uint32_t size);
    // Off: prefault does nothing, for comparing both ways. On by default.
    static void setPrefaultEnabled(bool enabled);
    // Waits until every block asked for is present, refused or released.
    static void waitForPrefaults();

private:
    uint32_t threshold_;
};

// The one memory service of the program. The application's core installs its own; until then (and
// in tests) a service made on first use answers.
MemSrv& coreMemSrv();
// Installs the core's service (not owned); null goes back to the built-in one.
void setCoreMemSrv(MemSrv* service);

// The largest pixel count of a map or channel we agree to hold: room for a 200-megapixel photo with
// margin, while every byte count of a 32-bit map still fits a signed 32-bit size.
constexpr int64_t kMaxMapPixels = 500000000;
