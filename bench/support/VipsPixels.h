// The libvips start the anchor rows share: libvips started once per program on one thread, and
// the benchmark's pixels (rows packed, 4 bands of bytes) copied into an image of its own.
#pragma once
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstddef>

// The copy, or null after marking the benchmark skipped; the caller unrefs it.
inline VipsImage* vipsImageOfPixels(benchmark::State& state, const char* program, const void* pixels, int width,
                                    int height)
{
    static const bool started = VIPS_INIT(program) == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return nullptr;
    }
    vips_concurrency_set(1);
    return vips_image_new_from_memory_copy(pixels, std::size_t(width) * std::size_t(height) * 4, width, height, 4,
                                           VIPS_FORMAT_UCHAR);
}
