// Benchmarks that run today's implementation (kept as a reference) beside
// the mode's in one run: each "today" run stores its time per unit under a
// key; the run of the mode's code with that key, registered after it,
// reports it as today_us (or today_ns) and its own as us (ns), and their
// ratio as x_today.
#pragma once
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <string>

namespace versus_today {

inline std::map<std::string, double>& TodaySeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// Wall time of a timed region, summed over a run's iterations.
class Stopwatch {
public:
    void Start() { from_ = std::chrono::steady_clock::now(); }
    void Stop() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - from_).count(); }
    double Seconds() const { return total_; }

private:
    std::chrono::steady_clock::time_point from_;
    double total_ = 0;
};

// Reports the time per unit (an item, a call) of one run, in microseconds
// or, with `nanoseconds`, in nanoseconds.
inline void Report(benchmark::State& state, const std::string& key, bool today, double seconds, double units,
                   bool nanoseconds = false) {
    if (units <= 0) return;
    const double perUnit = seconds / units;
    const double scale = nanoseconds ? 1e9 : 1e6;
    const std::string unit = nanoseconds ? "ns" : "us";
    state.counters[unit] = perUnit * scale;
    if (today) {
        TodaySeconds()[key] = perUnit;
        return;
    }
    auto it = TodaySeconds().find(key);
    if (it == TodaySeconds().end()) return;
    state.counters["today_" + unit] = it->second * scale;
    state.counters["x_today"] = it->second / perUnit;
}

}  // namespace versus_today
