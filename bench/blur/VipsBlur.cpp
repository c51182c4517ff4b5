// The libvips side of the blur benchmark.
#include "bench/blur/VipsBlur.h"
#include "libs/GCL/GParallel.h"

#include "bench/support/VipsPixels.h"

#include <thread>
#include <vector>

void vipsGaussblur(benchmark::State& state, const char* program, const void* pixels, int width, int height,
                   double sigma)
{
    VipsImage* in = vipsImageOfPixels(state, program, pixels, width, height);
    if (!in)
        return;
    vips_concurrency_set(GParallel::processorCount());
    std::vector<unsigned char> buffer(size_t(width) * size_t(height) * 3);
    for (auto _ : state) {
        VipsImage *bands = nullptr, *out = nullptr;
        if (vips_extract_band(in, &bands, 0, "n", 3, nullptr) != 0 || vips_gaussblur(bands, &out, sigma, nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        VipsImage* target =
            vips_image_new_from_memory(buffer.data(), buffer.size(), out->Xsize, out->Ysize, out->Bands, out->BandFmt);
        const int r = vips_image_write(out, target);
        g_object_unref(target);
        g_object_unref(out);
        g_object_unref(bands);
        if (r != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    g_object_unref(in);
}
