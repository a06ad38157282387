// The container library's integer map against std::map at 10^6 keys: inserting, finding and
// erasing the same shuffled keys. Each printed as a ratio to std::map measured in the same run.
// Goal: at most 1.5.

#include "BenchReport.h"

#include "ClientLayer/containers/AATree.h"
#include "ClientLayer/containers/Views.h"

#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Even, so that halving it centres the keys on zero: they run from -500000 to 499999.
constexpr int KeyCount = 1000000;

const std::vector<int32_t>& Keys() {
    // Built on the first call and shared from then on. The fixed seed gives both maps the same
    // order, and since the keys are distinct no insertion meets a duplicate.
    static const std::vector<int32_t> Shuffled = [] {
        std::vector<int32_t> K(KeyCount);
        std::iota(K.begin(), K.end(), -KeyCount / 2);
        std::shuffle(K.begin(), K.end(), std::mt19937(1));
        return K;
    }();
    return Shuffled;
}

// An integer view over TCMap storage; the caller owns it, and each call gives a new, empty map.
std::unique_ptr<TTInteger> NewMap() {
    return std::make_unique<TTInteger>(&StorageClass<TCMap>, std::initializer_list<TViewClass>{&TTInteger::Class});
}

void BM_Map_Insert(benchmark::State& State) {
    for (auto _ : State) {
        auto Map = NewMap();
        for (int32_t Key : Keys())
            Map->AddPair(Key, Key);
        benchmark::DoNotOptimize(Map->Count());
        // Freeing a million nodes is no part of inserting, so the map is destroyed with the clock
        // stopped instead of at the end of the scope.
        State.PauseTiming();
        Map.reset();
        State.ResumeTiming();
    }
}

void BM_Baseline_StdMapInsert(benchmark::State& State) {
    for (auto _ : State) {
        auto Map = std::make_unique<std::map<int32_t, int32_t>>();
        for (int32_t Key : Keys())
            Map->emplace(Key, Key);
        benchmark::DoNotOptimize(Map->size());
        State.PauseTiming();
        Map.reset();
        State.ResumeTiming();
    }
}

// Lookups leave the map as it was, so one map filled before the loop serves each iteration.
void BM_Map_Find(benchmark::State& State) {
    auto Map = NewMap();
    for (int32_t Key : Keys())
        Map->AddPair(Key, Key);
    for (auto _ : State) {
        int64_t Sum = 0;
        for (int32_t Key : Keys())
            Sum += Map->Find(Key);
        benchmark::DoNotOptimize(Sum);
    }
}

void BM_Baseline_StdMapFind(benchmark::State& State) {
    std::map<int32_t, int32_t> Map;
    for (int32_t Key : Keys())
        Map.emplace(Key, Key);
    for (auto _ : State) {
        // 64 bits are needed: the keys add up to only -500000, but in shuffled order a partial sum
        // can pass the 32-bit range. Every key looked up was inserted, so find never returns
        // end().
        int64_t Sum = 0;
        for (int32_t Key : Keys())
            Sum += Map.find(Key)->second;
        benchmark::DoNotOptimize(Sum);
    }
}

// Erasing uses the map up, so each iteration fills a new one with the clock stopped. Only the
// removals, in the order of insertion, and the release of the emptied map are timed.
void BM_Map_Erase(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto Map = NewMap();
        for (int32_t Key : Keys())
            Map->AddPair(Key, Key);
        State.ResumeTiming();
        for (int32_t Key : Keys())
            Map->Remove(Key);
        benchmark::DoNotOptimize(Map->Count());
    }
}

void BM_Baseline_StdMapErase(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        std::map<int32_t, int32_t> Map;
        for (int32_t Key : Keys())
            Map.emplace(Key, Key);
        State.ResumeTiming();
        for (int32_t Key : Keys())
            Map.erase(Key);
        benchmark::DoNotOptimize(Map.size());
    }
}

// A fixed count of two iterations keeps the library from choosing its own, so both maps do equal
// work: five repetitions of two passes, from which the reporter keeps the median.
void Runs(benchmark::internal::Benchmark* B) {
    B->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_Map_Insert)->Apply(Runs);
BENCHMARK(BM_Baseline_StdMapInsert)->Apply(Runs);
BENCHMARK(BM_Map_Find)->Apply(Runs);
BENCHMARK(BM_Baseline_StdMapFind)->Apply(Runs);
BENCHMARK(BM_Map_Erase)->Apply(Runs);
BENCHMARK(BM_Baseline_StdMapErase)->Apply(Runs);

int main(int argc, char** argv) {
    TMedianReporter Reporter;
    RunInterleaved(argc, argv, Reporter);
    // The names must match the registered functions exactly, as the reporter files its medians
    // under the bare function name. A benchmark left out by a filter reads as 0 and its ratio is
    // not printed. Medians of 180 ms and 120 ms would print 1.50; the exit code does not depend on
    // the goal.
    const auto Ratio = [&](const char* Name, const char* Baseline) {
        const double Time = Reporter.Times[Name];
        const double Base = Reporter.Times[Baseline];
        if (Time > 0 && Base > 0)
            std::printf("ratio %s / %s (medians): %.2f (goal: at most 1.5)\n", Name, Baseline, Time / Base);
    };
    Ratio("BM_Map_Insert", "BM_Baseline_StdMapInsert");
    Ratio("BM_Map_Find", "BM_Baseline_StdMapFind");
    Ratio("BM_Map_Erase", "BM_Baseline_StdMapErase");
    return 0;
}
