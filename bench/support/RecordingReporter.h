// The console reporter that also keeps the median and the coefficient of variation of every row,
// for the comparison table a bench program prints after its rows.
#pragma once
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double median = NAN, cv = NAN;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.error_occurred)
                continue;
            Figure& f = figures[run.run_name.function_name + "/" + run.run_name.args];
            if (run.aggregate_name == "median")
                f.median = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "cv")
                f.cv = run.real_accumulated_time; // a ratio, not a time
        }
    }
    // The figures of a row at a thread count ("threads:0"); null when it did not run.
    const Figure* find(const std::string& row, const char* threads) const
    {
        const auto it = figures.find(row + "/" + threads);
        return it == figures.end() ? nullptr : &it->second;
    }
    std::map<std::string, Figure> figures;
};
