// Benchmarks of the pixel loops on a 6000 x 4000 map (24 megapixels, a camera's picture), with libvips on the same memory image doing
// the same work, each at one thread and at all; prints the medians side by side and their ratio.
#include "bench/support/BenchRun.h"
#include "bench/support/PhotoContent.h"
#include "bench/support/RecordingReporter.h"
#include "libs/GCL/GParallel.h"
#include "model/pixels/ChannelFilters.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Resample.h"
#include "model/pixels/Selection.h"

#include "bench/pixels/VipsBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
#include <memory>
#include <numbers>
#include <string>

namespace {

// 6000 × 4000 ARGB words make 96,000,000 bytes per map.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;


// The map is built on the first call and never freed. This keeps the pointers handed to libvips at
// registration valid until the program ends.
const PixMapARGB32& baseMap()
{
    static PixMapARGB32* map = [] {
        auto* m = new PixMapARGB32(GSize(kWidth, kHeight));
        paint(*m, 1, false);
        return m;
    }();
    return *map;
}

// It has the same size as baseMap but is painted with different arguments. It is the second
// operand of the blends and the overlay image of the libvips rows.
const PixMapARGB32& overlayMap()
{
    static PixMapARGB32* map = [] {
        auto* m = new PixMapARGB32(GSize(kWidth, kHeight));
        paint(*m, 2, true);
        return m;
    }();
    return *map;
}

// ---- ours ----

// The thread count of a row: its argument, 0 for all.
void useThreads(const benchmark::State& state)
{
    GParallel::setThreadCount(int(state.range(0)));
}

// The Gaussian's kernel width for the side-by-side row: 21 taps.
constexpr int kGaussRadius = 10;

// Takes bits 8–15 of each ARGB word as one byte per pixel: 0xFFAA5533 gives 0x55. The same plane
// is handed to libvips, so both Gaussian rows blur identical data.
const std::vector<uint8_t>& channelPlane()
{
    static const std::vector<uint8_t> plane = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight);
        const uint32_t* argb = baseMap().data();
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = uint8_t(argb[i] >> 8);
        return p;
    }();
    return plane;
}

// mode and transparency come from registration. The pairs are 0/50 for Normal at 50%, 1 for
// Addition, 3 for Multiplication and 8 for Color, as the row names give them.
void mixMaps(benchmark::State& state, int mode, int transparency)
{
    useThreads(state);
    PixMapARGB32 out(GSize(kWidth, kHeight));
    out.fill(0u); // its pages in place before the timing, as libvips' buffer is
    for (auto _ : state) {
        out.mixMaps(baseMap(), overlayMap(), nullptr, transparency, mode, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(out.data());
    }
}

void drawBlended(benchmark::State& state)
{
    useThreads(state);
    // The copy is made once before the loop, so only the blend of the overlay onto it is timed.
    PixMapARGB32 out(baseMap());
    for (auto _ : state) {
        out.drawBlended(overlayMap(), GPoint(0, 0), 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
}

void resampleBy(benchmark::State& state, double factor)
{
    useThreads(state);
    for (auto _ : state) {
        // resample changes the map in place, so every iteration needs a fresh copy of the base.
        // The copy's cost is kept out of the timing.
        state.PauseTiming();
        PixMapARGB32 map(baseMap());
        state.ResumeTiming();
        // A factor of 0.5 gives a 3000 × 2000 target and 2.0 gives 12000 × 8000. The int
        // conversion truncates any fraction.
        if (!map.resample(GSize(int(kWidth * factor), int(kHeight * factor)), ResampleCubic, nullptr))
            state.SkipWithError("resample failed");
        benchmark::DoNotOptimize(map.data());
    }
}

// Turned by the angle: 5 degrees samples bilinearly, 90 moves whole pixels as the quarter-turn
// command does.
void rotateBy(benchmark::State& state, double degrees)
{
    useThreads(state);
    for (auto _ : state) {
        state.PauseTiming();
        PixMapARGB32 map(baseMap());
        state.ResumeTiming();
        // Degrees are converted to radians: 5 becomes about 0.0873 and 90 becomes π/2.
        if (!map.rotate(false, degrees * std::numbers::pi / 180, 0, 100, GColor(0, 0, 0, 255), nullptr))
            state.SkipWithError("rotate failed");
        benchmark::DoNotOptimize(map.data());
    }
}

void gaussChannel(benchmark::State& state)
{
    useThreads(state);
    // A local copy, so the in-place blur never changes the shared plane that the libvips row
    // reads.
    std::vector<uint8_t> plane = channelPlane();
    for (auto _ : state) {
        // In place: the work does not depend on the values.
        if (!featherPlane(plane.data(), kWidth, kHeight, 1, kWidth, kGaussRadius, false, coreMemSrv()))
            state.SkipWithError("feather failed");
        benchmark::DoNotOptimize(plane.data());
    }
}

void featherFifty(benchmark::State& state)
{
    useThreads(state);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh selection is built each time because feather works on it in place. Building it
        // is not timed.
        Selection selection(GSize(kWidth, kHeight));
        (void)selection.selectEllipse(SelNew, GRect(500, 400, 3500, 2600), 0);
        state.ResumeTiming();
        if (!selection.feather(50, false))
            state.SkipWithError("feather failed");
        benchmark::DoNotOptimize(selection.data());
    }
}

void growNinetyNine(benchmark::State& state)
{
    useThreads(state);
    for (auto _ : state) {
        state.PauseTiming();
        Selection selection(GSize(kWidth, kHeight));
        (void)selection.selectEllipse(SelNew, GRect(500, 400, 3500, 2600), 0);
        state.ResumeTiming();
        if (!selection.growBy(99))
            state.SkipWithError("grow failed");
        benchmark::DoNotOptimize(selection.data());
    }
}

void magicWand(benchmark::State& state)
{
    useThreads(state);
    for (auto _ : state) {
        state.PauseTiming();
        Selection selection(GSize(kWidth, kHeight));
        state.ResumeTiming();
        // The flood starts at the centre pixel (3000, 2000) of the base map.
        if (!selection.selectFloodFill(SelNew, baseMap(), GPoint(kWidth / 2, kHeight / 2),
                                       FloodFillSettings{255, 255, 255, false}))
            state.SkipWithError("flood fill failed");
        benchmark::DoNotOptimize(selection.data());
    }
}

void autoContrast(benchmark::State& state)
{
    useThreads(state);
    for (auto _ : state) {
        state.PauseTiming();
        PixMapARGB32 map(baseMap());
        state.ResumeTiming();
        (void)map.autoContrast();
        benchmark::DoNotOptimize(map.data());
    }
}

void renderDeformed(benchmark::State& state)
{
    useThreads(state);
    LayerDeformation deformation;
    deformation.setFromRect(GRect(0, 0, kWidth, kHeight));
    // Corner 2 moves 10% outward to (6600, 4400), so the bounding rectangle is larger than the
    // source. The target is sized from it once, before the loop.
    deformation.setCorner(2, P2D(kWidth * 1.1, kHeight * 1.1));
    const GRect bounds = deformation.boundingRect();
    PixMapARGB32 target(bounds.size());
    for (auto _ : state) {
        deformation.render(target, baseMap(), 1);
        benchmark::DoNotOptimize(target.data());
    }
}

// Our row beside the libvips row that does the same work.
const std::pair<const char*, const char*> kPairs[] = {
    {"ours/drawBlended/Normal", "vips/composite2/over"},
    {"ours/mixMaps/Normal/50%", "vips/composite2/over"},
    {"ours/mixMaps/Addition", "vips/add+cast"},
    {"ours/reduce/50%/area", "vips/shrink/2/area"},
    {"ours/enlarge/200%/cubic", "vips/resize/2.0/cubic"},
    {"ours/rotate/5deg/bilinear", "vips/rotate/5deg/bilinear"},
    {"ours/rotate/90deg/exact", "vips/rot/d90"},
    {"ours/featherPlane/channel/21taps", "vips/gaussblur/channel"},
};

void registerAll()
{
    // threadRows gives each row its thread arguments, which useThreads reads as state.range(0).
    auto rows = [](benchmark::internal::Benchmark* b) { benchrun::threadRows(b); };
    rows(benchmark::RegisterBenchmark("ours/drawBlended/Normal", drawBlended));
    rows(benchmark::RegisterBenchmark("ours/mixMaps/Normal/50%", mixMaps, 0, 50));
    rows(benchmark::RegisterBenchmark("ours/mixMaps/Addition", mixMaps, 1, 0));
    rows(benchmark::RegisterBenchmark("ours/mixMaps/Multiplication", mixMaps, 3, 0));
    rows(benchmark::RegisterBenchmark("ours/mixMaps/Color", mixMaps, 8, 0));
    rows(benchmark::RegisterBenchmark("ours/reduce/50%/area", resampleBy, 0.5));
    rows(benchmark::RegisterBenchmark("ours/enlarge/200%/cubic", resampleBy, 2.0));
    rows(benchmark::RegisterBenchmark("ours/rotate/5deg/bilinear", rotateBy, 5.0));
    rows(benchmark::RegisterBenchmark("ours/rotate/90deg/exact", rotateBy, 90.0));
    rows(benchmark::RegisterBenchmark("ours/featherPlane/channel/21taps", gaussChannel));
    rows(benchmark::RegisterBenchmark("ours/feather/50", featherFifty));
    rows(benchmark::RegisterBenchmark("ours/grow/99", growNinetyNine));
    rows(benchmark::RegisterBenchmark("ours/magicWand/whole", magicWand));
    rows(benchmark::RegisterBenchmark("ours/autoContrast", autoContrast));
    rows(benchmark::RegisterBenchmark("ours/deformation/render", renderDeformed));
    // The libvips rows receive the same pixel memory as ours and a Gaussian of 2 × 10 + 1 = 21
    // taps.
    registerVipsBenchmarks(BenchImage{baseMap().data(), kWidth, kHeight, 4},
                           BenchImage{overlayMap().data(), kWidth, kHeight, 4},
                           BenchImage{channelPlane().data(), kWidth, kHeight, 1}, 2 * kGaussRadius + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (!startVips(argv[0]))
        return 1;
    // Runs before benchmark::Initialize parses the remaining arguments.
    benchrun::takeSweepFlag(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians of %d repetitions, cv = standard deviation / mean; ratio = libvips / ours (1 or more:\n"
                "we are at least as fast).\n",
                benchrun::sweep() ? 5 : 3);
    std::printf("%-34s %-8s %16s %16s %7s\n", "operation", "threads", "ours ms (cv)", "libvips ms (cv)", "ratio");
    for (const auto& [ours, theirs] : kPairs) {
        for (const char* threads : {"threads:1", "threads:0"}) {
            // Each key is a row name followed by "/threads:1" or "/threads:0", the form the
            // recording reporter is looked up with here.
            const auto a = reporter.figures.find(std::string(ours) + "/" + threads);
            const auto b = reporter.figures.find(std::string(theirs) + "/" + threads);
            // A pair with either row missing, for example one excluded by a filter, prints no
            // line.
            if (a == reporter.figures.end() || b == reporter.figures.end())
                continue;
            char oursText[32], theirsText[32];
            std::snprintf(oursText, sizeof oursText, "%.1f (%.0f%%)", a->second.median, a->second.cv * 100);
            std::snprintf(theirsText, sizeof theirsText, "%.1f (%.0f%%)", b->second.median, b->second.cv * 100);
            // ours + 5 skips the "ours/" prefix. threads[8] is the character after "threads:". The
            // ratio is libvips over ours: 60 ms against 40 ms prints 1.50.
            std::printf("%-34s %-8s %16s %16s %7.2f\n", ours + 5, threads[8] == '1' ? "1" : "all", oursText,
                        theirsText, b->second.median / a->second.median);
        }
    }
    benchmark::Shutdown();
    // libvips is shut down only after every benchmark, including the libvips rows, has finished.
    stopVips();
    return 0;
}
