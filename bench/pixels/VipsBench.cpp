// The libvips side of the pixel benchmarks, kept apart: glib's GString clashes with ours.
#include "bench/pixels/VipsBench.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdlib>

namespace {

BenchImage g_base, g_overlay;

VipsImage* vipsOf(const BenchImage& source)
{
    VipsImage* raw = vips_image_new_from_memory(source.pixels, size_t(source.width) * size_t(source.height) * 4,
                                                source.width, source.height, 4, VIPS_FORMAT_UCHAR);
    VipsImage* typed = nullptr;
    vips_copy(raw, &typed, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(raw);
    return typed;
}

// Runs the operation and makes libvips compute every pixel into memory.
template <typename Op>
void vipsRun(benchmark::State& state, Op&& op)
{
    VipsImage* base = vipsOf(g_base);
    VipsImage* overlay = vipsOf(g_overlay);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (op(base, overlay, &out) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        size_t bytes = 0;
        void* pixels = vips_image_write_to_memory(out, &bytes);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        g_object_unref(out);
    }
    g_object_unref(base);
    g_object_unref(overlay);
}

void vipsComposite(benchmark::State& state, VipsBlendMode mode)
{
    vipsRun(state, [mode](VipsImage* base, VipsImage* overlay, VipsImage** out) {
        VipsImage* blended = nullptr;
        if (vips_composite2(base, overlay, &blended, mode, nullptr) != 0)
            return -1;
        // Back to 8 bits, as our maps hold them.
        const int r = vips_cast(blended, out, VIPS_FORMAT_UCHAR, nullptr);
        g_object_unref(blended);
        return r;
    });
}

void vipsResize(benchmark::State& state, double scale)
{
    vipsRun(state, [scale](VipsImage* base, VipsImage*, VipsImage** out) {
        return vips_resize(base, out, scale, "kernel", VIPS_KERNEL_CUBIC, nullptr);
    });
}

void vipsRotate(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
        const int r = vips_rotate(base, out, 5.0, "interpolate", bilinear, nullptr);
        g_object_unref(bilinear);
        return r;
    });
}

} // namespace

bool startVips(const char* argv0)
{
    setenv("VIPS_CONCURRENCY", "1", 1);
    if (VIPS_INIT(argv0))
        return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
}

void stopVips()
{
    vips_shutdown();
}

void registerVipsBenchmarks(BenchImage base, BenchImage overlay)
{
    g_base = base;
    g_overlay = overlay;
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("vips/composite/over", vipsComposite, VIPS_BLEND_MODE_OVER));
    ms(benchmark::RegisterBenchmark("vips/composite/multiply", vipsComposite, VIPS_BLEND_MODE_MULTIPLY));
    ms(benchmark::RegisterBenchmark("vips/composite/screen", vipsComposite, VIPS_BLEND_MODE_SCREEN));
    ms(benchmark::RegisterBenchmark("vips/resize/0.5/cubic", vipsResize, 0.5));
    ms(benchmark::RegisterBenchmark("vips/resize/2.0/cubic", vipsResize, 2.0));
    ms(benchmark::RegisterBenchmark("vips/rotate/5deg/bilinear", vipsRotate));
}
