// The libvips side of the pixel benchmarks, kept apart: glib's GString clashes with ours.
#include "bench/pixels/VipsBench.h"
#include "libs/GCL/GParallel.h"

#include "bench/support/BenchRun.h"
#include "bench/support/VipsPixels.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by registerVipsBenchmarks and read by the rows when they run. They borrow the pixel memory
// owned by the caller.
BenchImage g_base, g_overlay, g_channel;
// These defaults are replaced at registration by values derived from the tap count.
double g_gaussSigma = 1.0, g_gaussMinAmpl = 0.2;

VipsImage* vipsOf(const BenchImage& source)
{
    // Wraps the caller's memory without copying it. The size is width × height × bands: 6000 ×
    // 4000 × 4 gives 96,000,000 bytes.
    VipsImage* raw = vips_image_new_from_memory(source.pixels,
                                                size_t(source.width) * size_t(source.height) * size_t(source.bands),
                                                source.width, source.height, source.bands, VIPS_FORMAT_UCHAR);
    VipsImage* typed = nullptr;
    // Setting the interpretation makes libvips treat one band as B_W and four as sRGB. The copy
    // holds its own reference to raw, so the unref below drops only the local one.
    vips_copy(raw, &typed, "interpretation", source.bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB,
              nullptr);
    g_object_unref(raw);
    return typed;
}

int threadsOf(const benchmark::State& state)
{
    // A thread argument of 0, or anything not positive, means every processor.
    return state.range(0) > 0 ? int(state.range(0)) : int(GParallel::processorCount());
}

// Builds the operation on every iteration and makes libvips compute every pixel into one buffer,
// allocated before the loop as ours are.
template <typename Op>
void vipsRun(benchmark::State& state, const BenchImage& first, Op&& op)
{
    vips_concurrency_set(threadsOf(state));
    // Both images are wrapped for every row. Single-input operations simply ignore their second
    // argument.
    vipsComputeEach(state, vipsOf(first), vipsOf(g_overlay), op);
}

void vipsOver(benchmark::State& state)
{
    vipsRun(state, g_base, vipsOverToBytes);
}

void vipsAdd(benchmark::State& state)
{
    vipsRun(state, g_base, [](VipsImage* base, VipsImage* overlay, VipsImage** out) {
        VipsImage* sum = nullptr;
        if (vips_add(base, overlay, &sum, nullptr) != 0)
            return -1;
        // The cast to 8 bits clamps at 255, as our addition does.
        const int r = vips_cast(sum, out, VIPS_FORMAT_UCHAR, nullptr);
        // The cast's output holds its own reference to sum, so the local one can be dropped here.
        g_object_unref(sum);
        return r;
    });
}

void vipsShrink(benchmark::State& state)
{
    vipsRun(state, g_base, [](VipsImage* base, VipsImage*, VipsImage** out) {
        return vips_shrink(base, out, 2.0, 2.0, nullptr);
    });
}

void vipsEnlarge(benchmark::State& state)
{
    vipsRun(state, g_base, [](VipsImage* base, VipsImage*, VipsImage** out) {
        return vips_resize(base, out, 2.0, "kernel", VIPS_KERNEL_CUBIC, nullptr);
    });
}

void vipsRotate(benchmark::State& state)
{
    vipsRun(state, g_base, [](VipsImage* base, VipsImage*, VipsImage** out) {
        // The interpolator is created per build and released after vips_rotate, which has taken
        // its own reference.
        VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
        const int r = vips_rotate(base, out, 5.0, "interpolate", bilinear, nullptr);
        g_object_unref(bilinear);
        return r;
    });
}

void vipsRotateQuarter(benchmark::State& state)
{
    vipsRun(state, g_base, [](VipsImage* base, VipsImage*, VipsImage** out) {
        return vips_rot(base, out, VIPS_ANGLE_D90, nullptr);
    });
}

void vipsGauss(benchmark::State& state)
{
    vipsRun(state, g_channel, [](VipsImage* channel, VipsImage*, VipsImage** out) {
        return vips_gaussblur(channel, out, g_gaussSigma, "min_ampl", g_gaussMinAmpl, nullptr);
    });
}

// The width of libvips' Gaussian mask for sigma and min_ampl.
int maskWidth(double sigma, double minAmpl)
{
    VipsImage* mask = nullptr;
    // A separable mask is a single row, so its Xsize is the tap count.
    if (vips_gaussmat(&mask, sigma, minAmpl, "separable", TRUE, nullptr) != 0)
        return -1;
    const int width = mask->Xsize;
    g_object_unref(mask);
    return width;
}

} // namespace

bool startVips(const char* argv0)
{
    if (VIPS_INIT(argv0))
        return false;
    vips_cache_set_max(0);
    return true;
}

void stopVips()
{
    vips_shutdown();
}

void registerVipsBenchmarks(BenchImage base, BenchImage overlay, BenchImage channel, int gaussTaps)
{
    g_base = base;
    g_overlay = overlay;
    g_channel = channel;
    // Our kernel spans -3.3 .. 3.3 standard deviations over its taps; libvips' mask ends where the
    // density falls below min_ampl: put that just past the last of as many taps.
    const int r = gaussTaps / 2;
    // For 21 taps, sigma = 21 / 6.6 ≈ 3.18, so the taps span ±3.3 sigma.
    g_gaussSigma = double(gaussTaps) / 6.6;
    // With r = 10: exp(−100 / (2 × 10.12)) ≈ 0.00716, times 0.999 ≈ 0.00715. The tap at distance
    // 10 then stays just above min_ampl.
    g_gaussMinAmpl = std::exp(-double(r * r) / (2 * g_gaussSigma * g_gaussSigma)) * 0.999;
    // The printed width shows whether libvips' mask really has as many taps as ours.
    const int width = maskWidth(g_gaussSigma, g_gaussMinAmpl);
    std::printf("libvips Gaussian: sigma %.3f, min_ampl %.5f, mask of %d taps (ours %d)\n", g_gaussSigma,
                g_gaussMinAmpl, width, gaussTaps);
    // These names must match the libvips side of kPairs in the pixel benchmarks, or main leaves
    // the pair out.
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"vips/composite2/over", vipsOver},     {"vips/add+cast", vipsAdd},
        {"vips/shrink/2/area", vipsShrink},     {"vips/resize/2.0/cubic", vipsEnlarge},
        {"vips/rotate/5deg/bilinear", vipsRotate}, {"vips/gaussblur/channel", vipsGauss},
        {"vips/rot/d90", vipsRotateQuarter},
    };
    for (const auto& [name, run] : rows)
        benchrun::threadRows(benchmark::RegisterBenchmark(name, run));
}
