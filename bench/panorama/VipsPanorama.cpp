// libvips joining pictures with smooth seams, as a panorama merge does.
#include "bench/panorama/VipsPanorama.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdlib>

namespace {

// Set by registerVipsMerge before the benchmarks run and read by vipsMerge. The picture pointers
// are only copied, not the pixels, so the caller's buffers must stay alive until the benchmark has
// run.
std::vector<const uint8_t*> g_pictures;
int g_width = 0, g_height = 0, g_overlap = 0;

void vipsMerge(benchmark::State& state)
{
    // The inputs are wrapped once, outside the timed loop. Each wrapper covers width × height × 4
    // bytes: for 3000 × 4000 that is 48,000,000 bytes.
    std::vector<VipsImage*> inputs;
    for (const uint8_t* p : g_pictures)
        inputs.push_back(vips_image_new_from_memory(p, size_t(g_width) * size_t(g_height) * 4, g_width, g_height, 4,
                                                    VIPS_FORMAT_UCHAR));
    for (auto _ : state) {
        VipsImage* joined = inputs[0];
        // An extra reference is taken so that the unrefs below release only this iteration's hold,
        // and inputs[0] survives for the next iteration.
        g_object_ref(joined);
        // Each pass widens the result by width − overlap. With four 3000-column pictures
        // overlapping by 300, the width goes 3000, 5700, 8400, 11100.
        for (size_t k = 1; k < inputs.size(); ++k) {
            VipsImage* next = nullptr;
            // The second picture's origin lies overlap columns left of the joined one's right edge.
            if (vips_merge(joined, inputs[k], &next, VIPS_DIRECTION_HORIZONTAL, -(joined->Xsize - g_overlap), 0,
                           "mblend", g_overlap, nullptr) != 0) {
                state.SkipWithError(vips_error_buffer());
                break;
            }
            // The previous intermediate is released here. The merge result in next carries its own
            // reference.
            g_object_unref(joined);
            joined = next;
        }
        size_t bytes = 0;
        // libvips evaluates lazily, so the merge pipeline is only computed when it is written out
        // here.
        void* memory = vips_image_write_to_memory(joined, &bytes);
        if (!memory)
            state.SkipWithError(vips_error_buffer());
        benchmark::DoNotOptimize(memory);
        // g_free accepts null, so a failed write still reaches the unref below without a separate
        // branch.
        g_free(memory);
        g_object_unref(joined);
    }
    for (VipsImage* image : inputs)
        g_object_unref(image);
}

} // namespace

bool startVipsOneThread(const char* argv0)
{
    if (VIPS_INIT(argv0) != 0)
        return false;
    // With the operation cache off, each iteration recomputes the merge instead of reusing a
    // cached result.
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    return true;
}

void stopVipsPanorama()
{
    vips_shutdown();
}

void registerVipsMerge(const std::vector<const uint8_t*>& pictures, int width, int height, int overlap)
{
    g_pictures = pictures;
    g_width = width;
    g_height = height;
    g_overlap = overlap;
    benchmark::RegisterBenchmark("vips/merge/4x3000x4000", vipsMerge)->Unit(benchmark::kMillisecond)->UseRealTime();
}
