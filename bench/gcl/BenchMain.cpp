// The one main of the foundation library's benchmark program; each benchmark file only registers.
#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    return benchrun::runRows(argc, argv);
}
