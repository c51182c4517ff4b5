// The libvips side of the flood-fill benchmark.
#include "bench/undo/VipsFlood.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstddef>

void runVipsDrawFlood(void* benchmarkState, const void* pixels, int width, int height, int x, int y,
                      const unsigned char* inkA, const unsigned char* inkB)
{
    auto& state = *static_cast<benchmark::State*>(benchmarkState);
    static const bool started = VIPS_INIT("bench_undo") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_concurrency_set(1);
    VipsImage* image = vips_image_new_from_memory_copy(pixels, size_t(width) * size_t(height) * 4, width, height, 4,
                                                       VIPS_FORMAT_UCHAR);
    double a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = inkA[i];
        b[i] = inkB[i];
    }
    bool flip = false;
    for (auto _ : state) {
        if (vips_draw_flood(image, flip ? b : a, 4, x, y, nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        flip = !flip;
    }
    g_object_unref(image);
}
