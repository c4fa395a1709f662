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

// Keeps each benchmark's time per iteration for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Nanoseconds[r.benchmark_name()] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace bench_support
