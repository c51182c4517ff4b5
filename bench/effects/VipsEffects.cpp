// The libvips side of the effect benchmarks.
#include "bench/effects/VipsEffects.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <thread>
#include <vector>

namespace {

VipsPicture g_base, g_overlay;
unsigned char g_table[256];

VipsImage* vipsOf(const VipsPicture& p)
{
    VipsImage* raw = vips_image_new_from_memory(p.pixels, size_t(p.width) * size_t(p.height) * 4, p.width, p.height, 4,
                                                VIPS_FORMAT_UCHAR);
    VipsImage* typed = nullptr;
    vips_copy(raw, &typed, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(raw);
    return typed;
}

// Builds the operation on every iteration and computes every pixel into one buffer allocated
// before the loop, as ours write into a map made beforehand.
template <typename Op>
void vipsRun(benchmark::State& state, Op&& op)
{
    vips_concurrency_set(state.range(0) > 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency()));
    VipsImage* base = vipsOf(g_base);
    VipsImage* overlay = vipsOf(g_overlay);
    std::vector<unsigned char> buffer;
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (op(base, overlay, &out) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        const size_t bytes = VIPS_IMAGE_SIZEOF_IMAGE(out);
        if (buffer.size() != bytes) {
            state.PauseTiming();
            buffer.assign(bytes, 0);
            state.ResumeTiming();
        }
        VipsImage* target =
            vips_image_new_from_memory(buffer.data(), bytes, out->Xsize, out->Ysize, out->Bands, out->BandFmt);
        const int r = vips_image_write(out, target);
        g_object_unref(target);
        g_object_unref(out);
        if (r != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    g_object_unref(base);
    g_object_unref(overlay);
}

void vipsLinear(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        const double a[4] = {1.1, 1.1, 1.1, 1.0}, b[4] = {7, 7, 7, 0};
        VipsImage* scaled = nullptr;
        if (vips_linear(base, &scaled, a, b, 4, "uchar", TRUE, nullptr) != 0)
            return -1;
        *out = scaled;
        return 0;
    });
}

void vipsMaplut(benchmark::State& state)
{
    VipsImage* lut = vips_image_new_from_memory(g_table, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
    vipsRun(state, [lut](VipsImage* base, VipsImage*, VipsImage** out) { return vips_maplut(base, out, lut, nullptr); });
    g_object_unref(lut);
}

void vipsOver(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage* overlay, VipsImage** out) {
        VipsImage* blended = nullptr;
        if (vips_composite2(base, overlay, &blended, VIPS_BLEND_MODE_OVER, nullptr) != 0)
            return -1;
        const int r = vips_cast(blended, out, VIPS_FORMAT_UCHAR, nullptr);
        g_object_unref(blended);
        return r;
    });
}

void vipsConv5x5(benchmark::State& state)
{
    double weights[25];
    for (int i = 0; i < 25; ++i)
        weights[i] = kUserKernel5x5[i];
    VipsImage* mask = vips_image_new_matrix_from_array(5, 5, weights, 25);
    vips_image_set_double(mask, "scale", kUserKernelDivisor);
    vipsRun(state, [mask](VipsImage* base, VipsImage*, VipsImage** out) {
        return vips_conv(base, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    });
    g_object_unref(mask);
}

} // namespace

bool startVipsEffects(const char* argv0)
{
    if (VIPS_INIT(argv0))
        return false;
    vips_cache_set_max(0);
    return true;
}

void stopVipsEffects()
{
    vips_shutdown();
}

void registerVipsEffectRows(VipsPicture base, VipsPicture overlay, const uint8_t* table256)
{
    g_base = base;
    g_overlay = overlay;
    for (int i = 0; i < 256; ++i)
        g_table[i] = table256[i];
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"vips/linear", vipsLinear}, {"vips/maplut", vipsMaplut}, {"vips/composite2/over", vipsOver},
        {"vips/conv/5x5", vipsConv5x5}};
    for (const auto& [name, run] : rows)
        benchmark::RegisterBenchmark(name, run)
            ->ArgName("threads")
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->DisplayAggregatesOnly(true);
}
