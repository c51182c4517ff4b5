// The libvips side of the flood-fill benchmark.
#include "bench/undo/VipsFlood.h"

#include "bench/support/VipsPixels.h"

void runVipsDrawFlood(void* benchmarkState, const void* pixels, int width, int height, int x, int y,
                      const unsigned char* inkA, const unsigned char* inkB)
{
    auto& state = *static_cast<benchmark::State*>(benchmarkState);
    // A null image returns before the timing loop, so nothing is timed and nothing is released.
    VipsImage* image = vipsImageOfPixels(state, "bench_undo", pixels, width, height);
    if (!image)
        return;
    // libvips takes ink as doubles, one per band; the 4 passed below is that band count.
    double a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = inkA[i];
        b[i] = inkB[i];
    }
    bool flip = false;
    for (auto _ : state) {
        // On failure the libvips error text becomes the skip message and the loop stops; the image
        // is still released below.
        if (vips_draw_flood(image, flip ? b : a, 4, x, y, nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        flip = !flip;
    }
    g_object_unref(image);
}
