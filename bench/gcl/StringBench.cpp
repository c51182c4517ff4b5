// Benchmarks of GString: appending pieces (the amortised growth of the power-of-two buffer),
// compared with std::string doing the same work.
#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <string>

#include "libs/GCL/GString.h"

static void BM_GStringAppend(benchmark::State& state) {
    const GString piece("pixel;");
    const int64_t count = state.range(0);
    for (auto _ : state) {
        GString s;
        for (int64_t i = 0; i < count; ++i)
            s += piece;
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetBytesProcessed(state.iterations() * count * piece.length());
}
BENCHMARK(BM_GStringAppend)->Arg(16)->Arg(1024)->Arg(65536)->Apply(benchrun::repeatedRows);

static void BM_StdStringAppend(benchmark::State& state) {
    const std::string piece("pixel;");
    const int64_t count = state.range(0);
    for (auto _ : state) {
        std::string s;
        for (int64_t i = 0; i < count; ++i)
            s += piece;
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetBytesProcessed(state.iterations() * count * int64_t(piece.size()));
}
BENCHMARK(BM_StdStringAppend)->Arg(16)->Arg(1024)->Arg(65536)->Apply(benchrun::repeatedRows);

// Reusing one string for texts of similar length: the shrink hysteresis keeps its buffer.
static void BM_GStringReuse(benchmark::State& state) {
    const GString longer(std::string(300, 'a').c_str());
    const GString shorter(std::string(200, 'b').c_str());
    GString s;
    for (auto _ : state) {
        s = longer;
        s = shorter;
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_GStringReuse)->Apply(benchrun::repeatedRows);
