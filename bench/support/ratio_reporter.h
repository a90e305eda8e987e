#pragma once

// Keeps each benchmark's time per iteration, so a benchmark program can close
// with the ratio of two of them against its target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // With repetitions, the best one: on a shared machine the quietest run compares.
                const double time = run.real_accumulated_time / double(run.iterations);
                benchmark::BenchmarkName name = run.run_name;
                name.repetitions.clear(); // "/repeats:N" names no other benchmark
                const auto [at, fresh] = seconds.emplace(name.str(), time);
                if (!fresh)
                    at->second = std::min(at->second, time);
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<what>", both times and their ratio against `bound`; false when either did not run.
    bool printRatio(const std::string &what, const std::string &base, const std::string &measured, double bound) const
    {
        const auto b = seconds.find(base);
        const auto m = seconds.find(measured);
        if (b == seconds.end() || m == seconds.end())
            return false;
        const double ratio = m->second / b->second;
        std::printf("\n%s\n%-18s%.3f ms\n%-18s%.3f ms\nratio:            %.2f (target at most %.2f: %s)\n", what.c_str(),
                    (base + ":").c_str(), b->second * 1e3, (measured + ":").c_str(), m->second * 1e3, ratio, bound,
                    ratio <= bound ? "met" : "MISSED");
        return true;
    }
};

// The benchmarks of the program, then the ratio of `measured` to `base` under the title `what` gives.
inline int runWithRatio(int argc, char **argv, const std::function<std::string()> &what, const std::string &base,
                        const std::string &measured, double bound)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio(what(), base, measured, bound);
    return 0;
}

} // namespace velmora::bench
