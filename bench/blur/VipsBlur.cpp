// The libvips side of the blur benchmark.
#include "bench/blur/VipsBlur.h"
#include "libs/GCL/GParallel.h"

#include "bench/support/VipsPixels.h"


// Gives libvips the same pixels as our side and blurs only their first three bands, so that the
// alpha band is left out.
void vipsGaussblur(benchmark::State& state, const char* program, const void* pixels, int width, int height,
                   double sigma)
{
    VipsImage* in = vipsImageOfPixels(state, program, pixels, width, height);
    if (!in)
        return;
    // Sets libvips to the processor count, to match the all-threads setting our side runs with.
    vips_concurrency_set(GParallel::processorCount());
    vipsComputeEach(state, in, nullptr, [sigma](VipsImage* base, VipsImage*, VipsImage** out) {
        VipsImage* bands = nullptr;
        if (vips_extract_band(base, &bands, 0, "n", 3, nullptr) != 0)
            return -1;
        // The extracted bands are released whatever the blur returns.
        const int r = vips_gaussblur(bands, out, sigma, nullptr);
        g_object_unref(bands);
        return r;
    });
}
