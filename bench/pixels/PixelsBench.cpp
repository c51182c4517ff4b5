// Benchmarks of the pixel loops on a 4000 x 3000 map, with libvips on the same memory image for
// the operations it also has (one thread for both); prints our time, its time and the ratio.
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Resample.h"
#include "model/pixels/Selection.h"

#include "bench/pixels/VipsBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Deterministic photo-like content: smooth gradients with a little noise, alpha varying.
void paint(PixMapARGB32& map, uint32_t seed, bool varyAlpha)
{
    uint32_t state = seed;
    for (int y = 0; y < map.height(); ++y) {
        uint32_t* row = map.row(y);
        for (int x = 0; x < map.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = (state >> 24) & 15;
            const uint32_t r = (uint32_t(x) * 255 / uint32_t(map.width()) + noise) & 0xFF;
            const uint32_t g = (uint32_t(y) * 255 / uint32_t(map.height()) + noise) & 0xFF;
            const uint32_t b = (uint32_t(x + y) / 28 + noise) & 0xFF;
            const uint32_t a = varyAlpha ? 128 + ((uint32_t(x) / 16) & 127) : 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

const PixMapARGB32& baseMap()
{
    static PixMapARGB32* map = [] {
        auto* m = new PixMapARGB32(GSize(kWidth, kHeight));
        paint(*m, 1, false);
        return m;
    }();
    return *map;
}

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

void mixMaps(benchmark::State& state, int mode)
{
    PixMapARGB32 out(GSize(kWidth, kHeight));
    for (auto _ : state) {
        out.mixMaps(baseMap(), overlayMap(), nullptr, 0, mode, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(out.data());
    }
}

void resampleBy(benchmark::State& state, double factor)
{
    for (auto _ : state) {
        state.PauseTiming();
        PixMapARGB32 map(baseMap());
        state.ResumeTiming();
        if (!map.resample(GSize(int(kWidth * factor), int(kHeight * factor)), ResampleCubic, nullptr))
            state.SkipWithError("resample failed");
        benchmark::DoNotOptimize(map.data());
    }
}

void rotateFive(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PixMapARGB32 map(baseMap());
        state.ResumeTiming();
        if (!map.rotate(false, 5 * std::numbers::pi / 180, 0, 100, GColor(0, 0, 0, 255), nullptr))
            state.SkipWithError("rotate failed");
        benchmark::DoNotOptimize(map.data());
    }
}

void featherFifty(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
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
    for (auto _ : state) {
        state.PauseTiming();
        Selection selection(GSize(kWidth, kHeight));
        state.ResumeTiming();
        if (!selection.selectFloodFill(SelNew, baseMap(), GPoint(kWidth / 2, kHeight / 2),
                                       FloodFillSettings{255, 255, 255, false}))
            state.SkipWithError("flood fill failed");
        benchmark::DoNotOptimize(selection.data());
    }
}

void autoContrast(benchmark::State& state)
{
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
    LayerDeformation deformation;
    deformation.setFromRect(GRect(0, 0, kWidth, kHeight));
    deformation.setCorner(2, P2D(kWidth * 1.1, kHeight * 1.1));
    const GRect bounds = deformation.boundingRect();
    PixMapARGB32 target(bounds.size());
    for (auto _ : state) {
        deformation.render(target, baseMap(), 1);
        benchmark::DoNotOptimize(target.data());
    }
}

// Our benchmark beside the libvips one it is measured against.
const std::pair<const char*, const char*> kPairs[] = {
    {"ours/mixMaps/Normal", "vips/composite/over"},
    {"ours/mixMaps/Multiplication", "vips/composite/multiply"},
    {"ours/mixMaps/Addition", "vips/composite/screen"},
    {"ours/resample/50%/cubic", "vips/resize/0.5/cubic"},
    {"ours/resample/200%/cubic", "vips/resize/2.0/cubic"},
    {"ours/rotate/5deg/bilinear", "vips/rotate/5deg/bilinear"},
};

void registerAll()
{
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("ours/mixMaps/Normal", mixMaps, 0));
    ms(benchmark::RegisterBenchmark("ours/mixMaps/Multiplication", mixMaps, 3));
    ms(benchmark::RegisterBenchmark("ours/mixMaps/Addition", mixMaps, 1));
    ms(benchmark::RegisterBenchmark("ours/mixMaps/Color", mixMaps, 8));
    ms(benchmark::RegisterBenchmark("ours/resample/50%/cubic", resampleBy, 0.5));
    ms(benchmark::RegisterBenchmark("ours/resample/200%/cubic", resampleBy, 2.0));
    ms(benchmark::RegisterBenchmark("ours/rotate/5deg/bilinear", rotateFive));
    ms(benchmark::RegisterBenchmark("ours/feather/50", featherFifty));
    ms(benchmark::RegisterBenchmark("ours/grow/99", growNinetyNine));
    ms(benchmark::RegisterBenchmark("ours/magicWand/whole", magicWand));
    ms(benchmark::RegisterBenchmark("ours/autoContrast", autoContrast));
    ms(benchmark::RegisterBenchmark("ours/deformation/render", renderDeformed));
    registerVipsBenchmarks(BenchImage{baseMap().data(), kWidth, kHeight}, BenchImage{overlayMap().data(), kWidth, kHeight});
}

// Keeps the real time of every run for the comparison table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (!startVips(argv[0]))
        return 1;
    registerAll();
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-30s %12s %12s %8s\n", "operation (one thread)", "ours ms", "libvips ms", "ratio");
    for (const auto& [ours, theirs] : kPairs) {
        const auto a = reporter.times.find(std::string(ours) + "/real_time");
        const auto b = reporter.times.find(std::string(theirs) + "/real_time");
        if (a == reporter.times.end() || b == reporter.times.end())
            continue;
        // Ratio: libvips time over ours; 1 or more means we are at least as fast.
        std::printf("%-30s %12.1f %12.1f %8.2f\n", ours + 5, a->second, b->second, b->second / a->second);
    }
    benchmark::Shutdown();
    stopVips();
    return 0;
}
