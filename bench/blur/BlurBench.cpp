// The Gaussian blur (and the unsharp mask, which shares its kernel) on photo-like pictures of 1, 4,
// 16 and 64 megapixels at radii 1, 10, 50 and 100, beside libvips' gaussblur of the same standard
// deviation on the same pixels, both at all threads. Our kernel spreads 2R + 1 taps over 6.6
// standard deviations, so libvips is given sigma = (2R + 1) / 6.6 and its own default mask extent.
// By default the rows of 1 and 4 megapixels run (within a minute on two cores); --sweep adds 16
// and 64 megapixels. Ends with a table of medians and ratios (libvips / ours: 1 or more means we
// are at least as fast).
#include "bench/support/PhotoContent.h"
#include "bench/blur/VipsBlur.h"
#include "bench/support/BenchRun.h"
#include "effects/blur/FxGaussBlur.h"
#include "effects/blur/FxUnsharpMask.h"

#include "libs/GCL/GParallel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Size {
    int megapixels, width, height;
};
const Size kSizes[] = {{1, 1200, 840}, {4, 2400, 1680}, {16, 4800, 3360}, {64, 9600, 6720}};
const int kRadii[] = {1, 10, 50, 100};

const PixMapARGB32& picture(const Size& s)
{
    // Kept to the end of the program: the model's memory service goes before static maps would.
    static std::map<int, PixMapARGB32*> pictures;
    PixMapARGB32*& map = pictures[s.megapixels];
    if (!map) {
        map = new PixMapARGB32(GSize(s.width, s.height));
        paint(*map, 7, false);
    }
    return *map;
}

void ours(benchmark::State& state, const Size& s, int radius, bool unsharp)
{
    GParallel::setThreadCount(0);
    const PixMapARGB32& source = picture(s);
    PixMapARGB32 target(source);
    std::unique_ptr<PM::Effect> fx;
    if (unsharp) {
        auto u = std::make_unique<FxUnsharpMask>();
        u->sigma = float(radius);
        fx = std::move(u);
    } else {
        auto g = std::make_unique<FxGaussBlur>();
        g->sigma = float(radius);
        fx = std::move(g);
    }
    for (auto _ : state) {
        fx->apply(GRect(0, 0, s.width, s.height), target, source, nullptr);
        fx->endProgress();
        benchmark::DoNotOptimize(target.data());
    }
}

const char* g_program = "bench_blur";

// Medians by row name, for the closing table.
class MedianTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

std::string rowName(const char* side, const Size& s, int radius)
{
    return std::string(side) + "/" + std::to_string(s.megapixels) + "MP/r" + std::to_string(radius);
}

} // namespace

int main(int argc, char** argv)
{
    g_program = argv[0];
    const bool sweep = benchrun::takeSweepFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto rows = [](benchmark::internal::Benchmark* b) {
        benchrun::repeated(b->Unit(benchmark::kMillisecond)->UseRealTime());
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Size& s : kSizes) {
        if (!sweep && s.megapixels > 4)
            continue;
        for (int radius : kRadii) {
            const std::string gauss = rowName("gaussBlur", s, radius), anchor = rowName("vipsGaussblur", s, radius);
            rows(benchmark::RegisterBenchmark(gauss.c_str(), [&s, radius](benchmark::State& st) { ours(st, s, radius, false); }));
            rows(benchmark::RegisterBenchmark(anchor.c_str(), [&s, radius](benchmark::State& st) {
                const PixMapARGB32& p = picture(s);
                vipsGaussblur(st, g_program, p.data(), s.width, s.height, (2.0 * radius + 1.0) / 6.6);
            }));
            pairs.emplace_back(gauss, anchor);
            if (radius <= 30) {
                const std::string unsharp = rowName("unsharpMask", s, radius);
                rows(benchmark::RegisterBenchmark(unsharp.c_str(), [&s, radius](benchmark::State& st) { ours(st, s, radius, true); }));
                pairs.emplace_back(unsharp, anchor);
            }
        }
    }
    MedianTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    std::printf("\n%-28s %12s %12s %8s\n", "ours", "median ms", "libvips ms", "ratio");
    for (const auto& [mine, theirs] : pairs) {
        auto a = table.medians.find(mine), b = table.medians.find(theirs);
        if (a == table.medians.end() || b == table.medians.end())
            continue;
        std::printf("%-28s %12.2f %12.2f %8.2f\n", mine.c_str(), a->second, b->second, b->second / a->second);
    }
    benchmark::Shutdown();
    return 0;
}
