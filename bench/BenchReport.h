#pragma once

// What the link's benchmarks share: the median of each benchmark over its repetitions, latency
// percentiles and the process's peak memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Keeps the median real time of each benchmark and the medians of its counters (over repetitions
// interleaved with the other benchmarks', as the machine may be busy with other work).
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    // No colours: their escape bytes would stand before the figure lines in a log or a pipe.
    TMedianReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Times;
    std::map<std::string, double> CpuTimes; // the benchmark thread's own CPU time
    std::map<std::string, std::map<std::string, double>> Counters;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median") {
                Times[R.run_name.function_name] = R.GetAdjustedRealTime();
                CpuTimes[R.run_name.function_name] = R.GetAdjustedCPUTime();
                for (const auto& [name, counter] : R.counters)
                    Counters[R.run_name.function_name][name] = counter.value;
            }
        ConsoleReporter::ReportRuns(Runs);
    }
};

// The value below which that share of the samples lie.
inline double Percentile(std::vector<double> Samples, double Share) {
    if (Samples.empty())
        return 0;
    const size_t k = std::min(Samples.size() - 1, size_t(Share * double(Samples.size())));
    std::nth_element(Samples.begin(), Samples.begin() + long(k), Samples.end());
    return Samples[k];
}

// The process's peak resident memory in MiB.
inline double PeakMemoryMiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    std::fclose(f);
    return double(kb) / 1024.0;
}

// One timed run per repetition, in real time (the work runs on other threads): each run is a
// whole login, flood or series of requests.
template <int Repetitions> void WholeRuns(benchmark::internal::Benchmark* B) {
    B->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);
}

// One figure against its goal on one line, ending in "met" or "missed", so that a run reads at a glance.
// AtMost: the figure meets its goal when it is at or below it; otherwise when at or above.
inline void PrintGoal(const char* Figure, double Value, const char* Unit, double Goal, bool AtMost = true) {
    const bool met = AtMost ? Value <= Goal : Value >= Goal;
    std::printf("%s: %.2f%s (goal %s %.2f%s): %s\n", Figure, Value, Unit, AtMost ? "at most" : "at least", Goal, Unit,
                met ? "met" : "missed");
    std::fflush(stdout);
}

// Runs the benchmarks with their repetitions interleaved and reports the medians.
inline void RunInterleaved(int argc, char** argv, TMedianReporter& Reporter) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&Reporter);
}
