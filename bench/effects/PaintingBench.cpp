// The painting effect on a 6000 x 4000 picture (24 megapixels): at its defaults and at the densest
// grid, a 1000 x 700 preview frame drawn a row at a time beside one whole-frame call (to stay within
// 3x of it), and loading the shipped brush and paper with the work copies. No library paints
// strokes like this, so the rows stand alone, and run in the sweep only; threads 1 and all.
#include "bench/effects/PaintingRows.h"
#include "bench/support/BenchRun.h"
#include "effects/painting/CharMap.h"
#include "effects/painting/FxPenvara.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GParallel.h"

#include "tests/support/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Photo-like content: smooth gradients with a little noise.
const PixMapARGB32& photo()
{
    static PixMapARGB32* map = [] {
        auto* m = new PixMapARGB32(GSize(kWidth, kHeight));
        uint32_t state = 7;
        for (int y = 0; y < kHeight; ++y) {
            uint32_t* row = m->row(y);
            for (int x = 0; x < kWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                const uint32_t noise = (state >> 24) & 15;
                const uint32_t r = (uint32_t(x) * 255 / kWidth + noise) & 0xFF;
                const uint32_t g = (uint32_t(y) * 255 / kHeight + noise) & 0xFF;
                const uint32_t b = (uint32_t(x + y) / 28 + noise) & 0xFF;
                row[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        return m;
    }();
    return *map;
}

std::unique_ptr<FxPenvara> painting()
{
    auto fx = std::make_unique<FxPenvara>(GFileName(pmtest::binPath("/").c_str()));
    fx->disableProgress();
    return fx;
}

void paintWhole(benchmark::State& state, int density)
{
    GParallel::setThreadCount(int(state.range(0)));
    auto fx = painting();
    fx->brushDensity = density;
    const PixMapARGB32& source = photo();
    PixMapARGB32 target(source);
    for (auto _ : state) {
        fx->apply(GRect(0, 0, kWidth, kHeight), target, source, nullptr);
        benchmark::DoNotOptimize(target.data());
    }
}

void paintDefaults(benchmark::State& state)
{
    paintWhole(state, 33);
}

void paintDensest(benchmark::State& state)
{
    paintWhole(state, 40);
}

void previewFrame(benchmark::State& state, bool byRows)
{
    GParallel::setThreadCount(int(state.range(0)));
    auto fx = painting();
    PixMapARGB32 source(GSize(1000, 700)), target(GSize(1000, 700));
    source.copyRect(photo(), GRect(0, 0, 1000, 700), GPoint(0, 0));
    for (auto _ : state) {
        if (byRows) {
            for (int y = 0; y < 700; ++y)
                fx->apply(GRect(0, y, 1000, y + 1), target, source, nullptr);
        } else {
            fx->apply(GRect(0, 0, 1000, 700), target, source, nullptr);
        }
        benchmark::DoNotOptimize(target.data());
    }
}

void previewRows(benchmark::State& state)
{
    previewFrame(state, true);
}

void previewWhole(benchmark::State& state)
{
    previewFrame(state, false);
}

void loadMaps(benchmark::State& state)
{
    const GFileName fx(pmtest::binPath("/fx/").c_str());
    for (auto _ : state) {
        CharMap brush("t_brush2.bmp", CharMap::Brush, fx), paper("canvas.bmp", CharMap::Paper, fx);
        CharMap brushWork(brush), paperWork(paper);
        benchmark::DoNotOptimize(brushWork.bytes());
        benchmark::DoNotOptimize(paperWork.bytes());
    }
}

void rows(benchmark::internal::Benchmark* b)
{
    benchrun::threadRows(b);
}

} // namespace

void registerPaintingRows()
{
    if (!benchrun::sweep())
        return;
    rows(benchmark::RegisterBenchmark("ours/painting/6000x4000/defaults", paintDefaults));
    rows(benchmark::RegisterBenchmark("ours/painting/6000x4000/density40", paintDensest));
    rows(benchmark::RegisterBenchmark("ours/painting/preview/1000x700/rows", previewRows));
    rows(benchmark::RegisterBenchmark("ours/painting/preview/1000x700/frame", previewWhole));
    benchmark::RegisterBenchmark("ours/painting/loadMaps", loadMaps)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
}
