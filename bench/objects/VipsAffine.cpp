// libvips turning a picture with nearest-pixel sampling, as the mover's fast rendering does.
#include "bench/objects/VipsAffine.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <numbers>

namespace {

// These globals carry registerVipsAffine's arguments to vipsAffine, which reads them only when the
// row runs. They must therefore be set before RunSpecifiedBenchmarks, and the pixels they point at
// must outlive the run.
const uint8_t* g_picture = nullptr;
int g_width = 0, g_height = 0;
double g_degrees = 0;

void vipsAffine(benchmark::State& state)
{
    // The input image is made once, outside the loop, so only the turn and its write to memory are
    // timed.
    VipsImage* input =
        vips_image_new_from_memory(g_picture, size_t(g_width) * size_t(g_height) * 4, g_width, g_height, 4,
                                   VIPS_FORMAT_UCHAR);
    // The angle is converted to radians (10 degrees gives about 0.1745). The matrix below is the
    // plain rotation [cos −sin; sin cos].
    const double a = g_degrees * std::numbers::pi / 180.0;
    for (auto _ : state) {
        VipsImage* turned = nullptr;
        if (vips_affine(input, &turned, std::cos(a), -std::sin(a), std::sin(a), std::cos(a), "interpolate",
                        vips_interpolate_nearest_static(), nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            // turned is null here, so the loop stops rather than unref it.
            break;
        }
        size_t bytes = 0;
        // vips_affine only builds the operation; writing to memory is what computes the turned
        // pixels.
        void* memory = vips_image_write_to_memory(turned, &bytes);
        if (!memory)
            state.SkipWithError(vips_error_buffer());
        benchmark::DoNotOptimize(memory);
        g_free(memory);
        g_object_unref(turned);
    }
    g_object_unref(input);
}

} // namespace

bool startVipsOneThread(const char* argv0)
{
    if (VIPS_INIT(argv0) != 0)
        return false;
    // With no operation cache, each iteration computes anew instead of reusing a cached result.
    vips_cache_set_max(0);
    // One worker thread matches our side, which runs on one thread.
    vips_concurrency_set(1);
    return true;
}

void stopVips()
{
    vips_shutdown();
}

void registerVipsAffine(const uint8_t* picture, int width, int height, double degrees)
{
    g_picture = picture;
    g_width = width;
    g_height = height;
    g_degrees = degrees;
    benchmark::RegisterBenchmark("vips/affine/nearest/3000x2000/10deg", vipsAffine)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
