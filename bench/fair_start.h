// What a benchmark does so that each case starts from the same state,
// whatever ran before it: the C heap keeps what it is given back, the
// repetitions of all cases run in a shuffled order, and the page faults a
// case takes can be counted.
#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <malloc.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fair_start {

// The C heap keeps for the run what it is given back, its large blocks (up
// to 32 MB) included: else whether a case pays for fresh pages hangs on what
// the cases before it left on the heap, and the heap's own threshold for
// mapping blocks apart moves with every large block freed.
inline void KeepHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, -1);
}

// The page faults of this process so far.
inline int64_t MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The command line with the cases' repetitions shuffled and the benchmark's
// own `defaults` (further flags) put first, so that a busy spell of the
// machine slows them all alike rather than one case; a flag on the command
// line comes later and still says otherwise.
class ShuffledArgs {
public:
    ShuffledArgs(int argc, char** argv, std::vector<std::string> defaults = {}) : flags_(std::move(defaults)) {
        flags_.insert(flags_.begin(), "--benchmark_enable_random_interleaving=true");
        args_.assign(argv, argv + argc);
        auto at = args_.begin() + (argc > 0 ? 1 : 0);
        for (std::string& flag : flags_) at = args_.insert(at, flag.data()) + 1;
        count = static_cast<int>(args_.size());
        args_.push_back(nullptr);
    }
    ShuffledArgs(const ShuffledArgs&) = delete;
    ShuffledArgs& operator=(const ShuffledArgs&) = delete;
    char** Values() { return args_.data(); }
    int count = 0;

private:
    std::vector<std::string> flags_;
    std::vector<char*> args_;
};

// Runs the benchmarks the command line names, their repetitions shuffled,
// through `reporter`: main's exit status.
inline int RunShuffled(int argc, char** argv, benchmark::BenchmarkReporter& reporter,
                       std::vector<std::string> defaults = {}) {
    ShuffledArgs args(argc, argv, std::move(defaults));
    int count = args.count;
    benchmark::Initialize(&count, args.Values());
    if (benchmark::ReportUnrecognizedArguments(count, args.Values())) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace fair_start
