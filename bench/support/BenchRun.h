// The two runs of every bench program. By default a short one that finishes within a minute on two
// cores and still prints each anchor beside its figure; with --sweep the long one: every thread
// count, size or radius the program measures, with five repetitions a row.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace benchrun {

// Read from the command line itself, so that rows registered while the program is still being
// initialised (the BENCHMARK macros) already know which run this is.
inline bool& sweepSetting()
{
    static bool sweep = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        for (std::string arg; std::getline(in, arg, '\0');)
            if (arg == "--sweep")
                return true;
        return false;
    }();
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

// Rows a program leaves to the sweep: their anchors take seconds a run and their figures stand far
// from any bound, so the default run stays short. A program names them before it registers rows.
inline std::vector<std::string_view>& sweepOnlyRows()
{
    static std::vector<std::string_view> rows;
    return rows;
}

// Whether a row of that name belongs to this run.
inline bool runsNow(std::string_view row)
{
    const auto& only = sweepOnlyRows();
    return sweep() || std::find(only.begin(), only.end(), row) == only.end();
}

// repeated() for rows registered by the BENCHMARK macros: ->Apply(benchrun::repeatedRows).
inline void repeatedRows(benchmark::internal::Benchmark* b)
{
    repeated(b);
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

// A row on one worker thread, in either run: for a path that runs on one thread by design (a
// preview box's rows, one apply a row on its render thread) and the reference bounded against it,
// so that their ratio is what the path itself costs, not what the other threads add.
inline benchmark::internal::Benchmark* oneThreadRows(benchmark::internal::Benchmark* b)
{
    b->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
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
