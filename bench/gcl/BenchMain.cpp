// The one main of the foundation library's benchmark program; each benchmark file only registers.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
