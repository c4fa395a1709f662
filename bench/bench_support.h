// What the benchmarks that compute compiled variables share: the timed
// loop with its host-allocation counter, and a reporter that keeps each
// benchmark's time for the ratio tables printed after the runs.
#pragma once
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>
#include "expr/entry.h"
#include "host/variable.h"
#include "hostsim/sim_host.h"

namespace bench_support {

// Computes v once per iteration; `counter` gets the host allocations per
// computation.
inline void TimeComputations(benchmark::State& state, sim::Host& host, Variable* v, const char* counter) {
    uint64_t before = host.AllocationCount();
    for (auto _ : state) {
        ComputeExpression(v);
        benchmark::DoNotOptimize(v->Value);
    }
    state.counters[counter] = benchmark::Counter(static_cast<double>(host.AllocationCount() - before) /
                                                 static_cast<double>(state.iterations()));
}

// Keeps each benchmark's time per iteration for the table at the end: with
// repetitions the fastest one (others on the machine only ever slow a run
// down) and the slowest, for the spread.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Nanoseconds;  // the fastest repetition
    std::map<std::string, double> Slowest;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            auto [fast, first] = Nanoseconds.try_emplace(r.benchmark_name(), ns);
            auto [slow, none] = Slowest.try_emplace(r.benchmark_name(), ns);
            if (!first && ns < fast->second) fast->second = ns;
            if (!none && ns > slow->second) slow->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // How far the slowest repetition lies above the fastest, in percent.
    double SpreadPercent(const std::string& name) const {
        auto f = Nanoseconds.find(name), s = Slowest.find(name);
        if (f == Nanoseconds.end() || s == Slowest.end() || f->second <= 0) return 0.0;
        return (s->second / f->second - 1.0) * 100.0;
    }
};

}  // namespace bench_support
