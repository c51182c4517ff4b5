// Packed bitmaps from the clipboard and from drops are outside input: whatever their header
// claims, reading must stay inside the bytes that are there.
#include "platform/win32/PackedDib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    if (readPackedDib(data, size, w, h, pixels)) {
        if (pixels.size() != std::size_t(w) * std::size_t(h))
            __builtin_trap();
        // What was read writes back as a bitmap that reads again to the same pixels.
        const std::string again = writePackedDib(w, h, pixels.data());
        int w2 = 0, h2 = 0;
        std::vector<std::uint32_t> back;
        if (!readPackedDib(again.data(), again.size(), w2, h2, back) || back != pixels)
            __builtin_trap();
    }
    return 0;
}
