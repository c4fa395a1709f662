// What the benchmarks that compute compiled variables share: the timed
// loop with its host-allocation counter, and a reporter that keeps each
// benchmark's time and counters for the ratio tables printed after the runs.
#pragma once
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>
#include "expr/entry.h"
#include "host/variable.h"
#include "hostsim/sim_host.h"

namespace bench_support {

// One computation of v, its value kept from the optimiser.
inline void ComputeOnce(Variable* v) {
    ComputeExpression(v);
    benchmark::DoNotOptimize(v->Value);
}

// Sets `counter` to the host allocations made since `before`, per computation.
inline void CountAllocations(benchmark::State& state, sim::Host& host, uint64_t before, const char* counter,
                             double computations) {
    state.counters[counter] = benchmark::Counter(static_cast<double>(host.AllocationCount() - before) / computations);
}

// Computes v once per iteration; `counter` gets the host allocations per
// computation.
inline void TimeComputations(benchmark::State& state, sim::Host& host, Variable* v, const char* counter) {
    uint64_t before = host.AllocationCount();
    for (auto _ : state) ComputeOnce(v);
    CountAllocations(state, host, before, counter, static_cast<double>(state.iterations()));
}

// The fastest of a benchmark's repetitions for one figure, and how far the
// slowest lies above it.
struct Figure {
    double Fastest = 0, SpreadPercent = 0;
};

// Keeps each benchmark's time per iteration and its counters for the table
// at the end: with repetitions the smallest value (others on the machine
// only ever slow a run down) and the largest, for the spread.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Nanoseconds;  // the fastest repetition
    std::map<std::string, double> Slowest;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string& name = r.benchmark_name();
            Widen(Nanoseconds, Slowest, name,
                  r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit));
            for (const auto& [counter, value] : r.counters)
                Widen(least_, most_, name + "#" + counter, static_cast<double>(value));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of `name`'s fastest repetition in ns and its spread (0 ns
    // when it never ran).
    Figure Time(const std::string& name) const { return Find(Nanoseconds, Slowest, name); }
    // A counter's smallest value over the repetitions of `name`, and its spread.
    Figure Counter(const std::string& name, const std::string& counter) const {
        return Find(least_, most_, name + "#" + counter);
    }

private:
    static void Widen(std::map<std::string, double>& least, std::map<std::string, double>& most,
                      const std::string& key, double value) {
        auto [low, fresh] = least.try_emplace(key, value);
        auto [high, none] = most.try_emplace(key, value);
        if (!fresh && value < low->second) low->second = value;
        if (!none && value > high->second) high->second = value;
    }
    static Figure Find(const std::map<std::string, double>& least, const std::map<std::string, double>& most,
                       const std::string& key) {
        auto f = least.find(key), s = most.find(key);
        if (f == least.end() || s == most.end() || f->second <= 0) return {};
        return {f->second, (s->second / f->second - 1.0) * 100.0};
    }
    std::map<std::string, double> least_, most_;  // counters, by "benchmark#counter"
};

}  // namespace bench_support
