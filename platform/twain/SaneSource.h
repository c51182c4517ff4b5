// What the TWAIN stand-in keeps of one SANE scan: sheets read whole, turned into TWAIN's pixel
// types and rows, and handed out in strips.
#pragma once
#include "platform/twain/SaneLibrary.h"
#include "platform/twain/Twain.h"
#include "platform/win32/LargeBlocks.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace pmtwain {

// Room for a frame's bytes: on large pages, and not zeroed when it is made, since SANE writes it
// at once.
template <typename T> struct FrameAllocator {
    using value_type = T;
    FrameAllocator() = default;
    template <typename U> FrameAllocator(const FrameAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* p = allocateLargeBlock(n * sizeof(T), false);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const FrameAllocator&, const FrameAllocator&) noexcept { return true; }
};

// The frames of one sane_start (more than one for a three-pass scanner) as they were read:
// parameters and bytes.
struct Frame {
    SANE_Parameters parameters{};
    std::vector<std::uint8_t, FrameAllocator<std::uint8_t>> bytes;
};

// One sheet as TWAIN hands it over: BW (1 bit, 1 black), GRAY (8 bits) or RGB (24 bits, red
// first), rows of (bits x width + 31) / 32 x 4 bytes, top row first. The rows are made from the
// frames as they are asked for.
struct Sheet {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    TW_INT16 pixelType = TWPT_RGB;
    double dpi = 0;
    std::size_t rowBytes = 0;
    std::vector<Frame> frames;
    // The frame and the sample in its pixel that red, green and blue (or grey) come from.
    int sourceFrame[3] = {0, 0, 0};
    int channelOf[3] = {0, 1, 2};

    // Writes row y (below height) to out, rowBytes bytes.
    void row(std::size_t y, std::uint8_t* out) const;
};

// Takes the frames of one sheet into sheet, whose rows then come in TWAIN's form: 16-bit samples
// to 8, 1-bit colour to 8-bit, three-pass frames merged, lines of any length repacked. False for
// frames that do not make one picture (mixed sizes, an unknown format, no lines).
bool sheetFromFrames(std::vector<Frame>&& frames, Sheet& sheet);

// Reads one sheet after a successful sane_start, through SANE's entry points: every frame to its
// end. SANE's status on failure (SANE_STATUS_CANCELLED for a cancel).
SANE_Status readSheet(const SaneCalls& sane, SANE_Handle handle, std::vector<Frame>& frames);

} // namespace pmtwain
