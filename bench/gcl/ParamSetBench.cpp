// Benchmarks of GParamSet: reading and storing by name in sets of the sizes effects and loaders
// use, copying a set, and a std::map of the same names as the baseline for the look-up.
#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "libs/GCL/GParamSet.h"

namespace {

// Names run "Parameter000", "Parameter001", … with the index padded to three digits, so up to 1000
// names are distinct and all the same length; for 256 the last is "Parameter255".
std::vector<GString> makeNames(int64_t count) {
    std::vector<GString> names;
    for (int64_t i = 0; i < count; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Parameter%03d", static_cast<int>(i));
        names.emplace_back(buf);
    }
    return names;
}

// Each name gets its own index as its value, so name i holds i.
GParamSet makeSet(const std::vector<GString>& names) {
    GParamSet set;
    for (size_t i = 0; i < names.size(); ++i)
        set.setInt(names[i], static_cast<int32_t>(i));
    return set;
}

} // namespace

static void BM_ParamSetGetInt(benchmark::State& state) {
    const auto names = makeNames(state.range(0));
    const GParamSet set = makeSet(names);
    size_t i = 0;
    for (auto _ : state) {
        int32_t v = 0;
        // Both the return value and v go through DoNotOptimize, so the look-up cannot be dropped
        // as unused.
        benchmark::DoNotOptimize(set.getInt(names[i], v));
        benchmark::DoNotOptimize(v);
        // The look-ups go round the names in turn, so every key is read equally often; with 4
        // names, i runs 0, 1, 2, 3, 0.
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParamSetGetInt)->Arg(4)->Arg(32)->Arg(256)->Apply(benchrun::repeatedRows);

// This is the baseline: the same names as std::string keys, built before the timed loop, so only
// find is measured.
static void BM_StdMapFindInt(benchmark::State& state) {
    const auto gnames = makeNames(state.range(0));
    std::vector<std::string> names;
    std::map<std::string, int32_t> map;
    for (size_t i = 0; i < gnames.size(); ++i) {
        names.emplace_back(gnames[i].c_str());
        map[names.back()] = static_cast<int32_t>(i);
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto it = map.find(names[i]);
        // Every name looked up was inserted above, so find always lands on an entry.
        benchmark::DoNotOptimize(it->second);
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMapFindInt)->Arg(4)->Arg(32)->Arg(256)->Apply(benchrun::repeatedRows);

static void BM_ParamSetSetInt(benchmark::State& state) {
    const auto names = makeNames(state.range(0));
    GParamSet set = makeSet(names);
    size_t i = 0;
    int32_t v = 0;
    for (auto _ : state) {
        // Only existing names are stored, so the set keeps its size, and ++v writes a new value
        // each time.
        set.setInt(names[i], ++v);
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParamSetSetInt)->Arg(4)->Arg(32)->Arg(256)->Apply(benchrun::repeatedRows);

static void BM_ParamSetClone(benchmark::State& state) {
    const GParamSet set = makeSet(makeNames(state.range(0)));
    for (auto _ : state) {
        // The copy is made on the heap and deleted within the same iteration, so both allocation
        // and release are timed.
        GParamSet* copy = set.clone();
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
    // Items are the parameters copied; for example, 1000 iterations of a 32-entry set count
    // 32,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParamSetClone)->Arg(4)->Arg(32)->Apply(benchrun::repeatedRows);
