// A console reporter that ends the run with a table of ratios: every
// benchmark with a name component "before" (today's implementation, kept as
// a reference) against the one named alike with "now" in its place, both
// measured in the same run (the fastest of its repetitions, and how far the
// slowest lies above it).
#pragma once
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include "fair_start.h"

namespace bench_ratio {

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            // The component "now" or "before" names the side; the rest, the work.
            const std::string name = run.benchmark_name();
            std::string stem;
            bool now = false, before = false;
            for (size_t at = 0; at <= name.size();) {
                size_t end = name.find('/', at);
                if (end == std::string::npos) end = name.size();
                const std::string part = name.substr(at, end - at);
                if (part == "now")
                    now = true;
                else if (part == "before")
                    before = true;
                else if (part.rfind("iterations:", 0) != 0 && part.rfind("repeats:", 0) != 0)
                    stem += (stem.empty() ? "" : "/") + part;
                at = end + 1;
            }
            if (!now && !before) continue;
            Pair& pair = pairs_[stem];
            const double seconds = run.real_accumulated_time / double(run.iterations);
            // With repetitions the fastest one counts: others on the machine
            // only ever slow a run down.
            Side& side = now ? pair.now : pair.before;
            if (side.fastest == 0 || seconds < side.fastest) side.fastest = seconds;
            if (seconds > side.slowest) side.slowest = seconds;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %14s %7s %14s %7s %9s\n", "work", "now", "spread", "before", "spread", "speed-up");
        for (const auto& [stem, pair] : pairs_) {
            if (pair.now.fastest <= 0 || pair.before.fastest <= 0) continue;
            std::printf("%-44s %14s %6.1f%% %14s %6.1f%% %8.2fx\n", stem.c_str(), Format(pair.now.fastest).c_str(),
                        pair.now.Spread(), Format(pair.before.fastest).c_str(), pair.before.Spread(),
                        pair.before.fastest / pair.now.fastest);
        }
    }

private:
    struct Side {
        double fastest = 0, slowest = 0;
        // How far the slowest repetition lies above the fastest, in percent.
        double Spread() const { return fastest > 0 ? (slowest / fastest - 1.0) * 100.0 : 0.0; }
    };
    struct Pair {
        Side now, before;
    };
    static std::string Format(double seconds) {
        char text[32];
        if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        else if (seconds >= 1e-6)
            std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
        else
            std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
        return text;
    }
    std::map<std::string, Pair> pairs_;
};

// Runs the benchmarks the command line names, their repetitions shuffled,
// and ends with the table.
inline int Run(int argc, char** argv) {
    Reporter reporter;
    return fair_start::RunShuffled(argc, argv, reporter);
}

}  // namespace bench_ratio

#define BENCH_RATIO_MAIN() \
    int main(int argc, char** argv) { return bench_ratio::Run(argc, argv); }
