// The two runs of every bench program. By default a short one that finishes within a minute on two
// cores and still prints each anchor beside its figure; with --sweep the long one: every thread
// count, size or radius the program measures, with five repetitions a row.
#pragma once
#include <benchmark/benchmark.h>

#include <cstring>

namespace benchrun {

inline bool& sweepSetting()
{
    static bool sweep = false;
    return sweep;
}

// True when the long run was asked for.
inline bool sweep()
{
    return sweepSetting();
}

// Takes --sweep out of the arguments (call it before benchmark::Initialize, which rejects flags it
// does not know) and remembers whether it was there.
inline bool takeSweepFlag(int& argc, char** argv)
{
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--sweep") == 0)
            sweepSetting() = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[kept] = nullptr;
    return sweepSetting();
}

// Repetitions of a row: five in the sweep; three by default, each at least a tenth of a second,
// which is enough for a median beside its anchor from the same run.
inline benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b)
{
    if (sweep())
        return b->Repetitions(5)->DisplayAggregatesOnly(true);
    return b->Repetitions(3)->MinTime(0.1)->DisplayAggregatesOnly(true);
}

// A row over the worker pool's thread count (its argument "threads": 0 is all the processor's
// threads): one thread and all in the sweep, all by default; wall-clock milliseconds.
inline benchmark::internal::Benchmark* threadRows(benchmark::internal::Benchmark* b)
{
    b->ArgName("threads");
    if (sweep())
        b->Arg(1);
    b->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    return repeated(b);
}

} // namespace benchrun

namespace benchrun {

// The whole main of a program whose rows only register: --sweep taken, then Google Benchmark's
// own flags, then every row run.
inline int runRows(int argc, char** argv)
{
    takeSweepFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchrun
