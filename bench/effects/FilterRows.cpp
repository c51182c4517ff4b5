// Our rows of the stylize and distortion filters.
#include "bench/effects/FilterRows.h"
#include "bench/support/BenchRun.h"

#include "effects/EffectSrv.h"
#include "model/picture/Effect.h"

#include "libs/GCL/GParallel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// One row per filter: the effect id and preset passed to EffectSrv::createEffect, then the three
// benchmark names for the full-picture run, the row-by-row preview and the whole-frame preview.
struct FilterRow {
    int id;
    int preset;
    const char* whole;
    const char* rows;
    const char* frame;
};

// Ids in order; the preset gives the filter a visible strength where its defaults have none.
const FilterRow kFilters[] = {
    {25, 0, "ours/dentBump", "ours/rows/dentBump", "ours/frame/dentBump"},
    {26, -1, "ours/twirl", "ours/rows/twirl", "ours/frame/twirl"},
    {27, -1, "ours/concentricWaves", "ours/rows/concentricWaves", "ours/frame/concentricWaves"},
    {28, -1, "ours/evenWaves", "ours/rows/evenWaves", "ours/frame/evenWaves"},
    {29, -1, "ours/findEdges", "ours/rows/findEdges", "ours/frame/findEdges"},
    {31, -1, "ours/relief", "ours/rows/relief", "ours/frame/relief"},
    {32, 0, "ours/mosaic", "ours/rows/mosaic", "ours/frame/mosaic"},
    {37, -1, "ours/flipPage", "ours/rows/flipPage", "ours/frame/flipPage"},
    {44, -1, "ours/bumpMap", "ours/rows/bumpMap", "ours/frame/bumpMap"},
    {45, -1, "ours/highlight", "ours/rows/highlight", "ours/frame/highlight"},
    {46, -1, "ours/emboss", "ours/rows/emboss", "ours/frame/emboss"},
    {50, 0, "ours/perspective", "ours/rows/perspective", "ours/frame/perspective"},
    {55, -1, "ours/barrel", "ours/rows/barrel", "ours/frame/barrel"},
};

// Set by registerFilterRows before any row runs. whole reads the picture in place, and preview
// copies its top-left 1000 x 700 corner, so the picture has to stay alive until the benchmarks
// have finished.
const PixMapARGB32* g_picture = nullptr;

// Creates the effect, then passes its parameters out through a GParamSet and back in, so one value
// can be changed in between. For every id except 55 the set is loaded back unchanged.
std::unique_ptr<PM::Effect> makeFilter(const FilterRow& f)
{
    EffectSrv srv;
    std::unique_ptr<PM::Effect> fx(srv.createEffect(f.id, f.preset));
    GParamSet set;
    fx->storeParams(set);
    // The barrel's default is no correction at all.
    if (f.id == 55)
        set.setInt("Value", 40);
    fx->loadParams(set);
    return fx;
}

// Times the effect on the full picture at the thread count given by range(0). target starts as a
// copy of source and is rewritten on each iteration. endProgress sits inside the timed loop, so
// its cost counts toward the time.
void whole(benchmark::State& state, const FilterRow& f)
{
    GParallel::setThreadCount(int(state.range(0)));
    auto fx = makeFilter(f);
    const PixMapARGB32& source = *g_picture;
    PixMapARGB32 target(source);
    for (auto _ : state) {
        fx->apply(GRect(0, 0, source.width(), source.height()), target, source, nullptr);
        fx->endProgress();
        benchmark::DoNotOptimize(target.data());
    }
}

// Times one 1000 x 700 frame, either as 700 apply calls or as a single call. Progress is disabled
// and endProgress is never called, unlike whole, so the two modes differ only in how the frame is
// split.
void preview(benchmark::State& state, const FilterRow& f, bool rowByRow)
{
    GParallel::setThreadCount(int(state.range(0)));
    auto fx = makeFilter(f);
    fx->disableProgress();
    PixMapARGB32 source(GSize(1000, 700)), target(GSize(1000, 700));
    source.copyRect(*g_picture, GRect(0, 0, 1000, 700), GPoint(0, 0));
    for (auto _ : state) {
        if (rowByRow) {
            // Each call passes one band, GRect(0, y, 1000, y + 1), for y from 0 to 699. For
            // example, y = 0 gives GRect(0, 0, 1000, 1). Comparing these 700 calls with the single
            // frame call shows how much each call costs on its own.
            for (int y = 0; y < 700; ++y)
                fx->apply(GRect(0, y, 1000, y + 1), target, source, nullptr);
        } else {
            fx->apply(GRect(0, 0, 1000, 700), target, source, nullptr);
        }
        benchmark::DoNotOptimize(target.data());
    }
}

} // namespace

// Stores the picture, then registers each filter that benchrun::runsNow admits. Filters it rejects
// get no rows at all, and outside the sweep the returned vector stays empty.
std::vector<std::pair<const char*, const char*>> registerFilterRows(const PixMapARGB32& picture)
{
    g_picture = &picture;
    auto rows = [](benchmark::internal::Benchmark* b) { benchrun::threadRows(b); };
    std::vector<std::pair<const char*, const char*>> bounded;
    for (const FilterRow& f : kFilters) {
        if (!benchrun::runsNow(f.whole))
            continue;
        // The lambda captures f by reference to an element of kFilters, a namespace-scope array
        // that lives for the whole program, so the reference still refers to it when the benchmark
        // runs later.
        rows(benchmark::RegisterBenchmark(f.whole, [&f](benchmark::State& s) { whole(s, f); }));
        // The preview frames, a row per call against whole, on one thread: in the sweep only.
        if (!benchrun::sweep())
            continue;
        benchrun::oneThreadRows(
            benchmark::RegisterBenchmark(f.rows, [&f](benchmark::State& s) { preview(s, f, true); }));
        benchrun::oneThreadRows(
            benchmark::RegisterBenchmark(f.frame, [&f](benchmark::State& s) { preview(s, f, false); }));
        // A pair is added only after both of its preview rows have been registered.
        bounded.emplace_back(f.rows, f.frame);
    }
    return bounded;
}
