// Uuencoding 10 MiB of custom data into a new buffer, beside today's encoder
// (every line appended with QY_BuffWrite, the buffer growing a block at a
// time). Twice: on memory the C heap hands back warm, then on fresh memory
// for every buffer (large blocks mapped anew, as for the first large custom
// block a process writes); page_faults: the minor faults of one encoding.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <random>
#include <string>
#include <vector>
#include "files/custom_data.h"
#include "tests/reference/uuencode_today.h"
#include "versus_today.h"

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_UUEncode10MiB(benchmark::State& state, bool today, bool fresh) {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(10u << 20);
        std::mt19937 random(10);
        for (auto& c : b) c = static_cast<unsigned char>(random());
        return b;
    }();
    // Fixed thresholds keep the heap from holding on to a large block: each
    // buffer then grows on newly mapped pages. (They stay for the runs after.)
    if (fresh) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
    const auto encode = today ? uuencode_today::QY_UUEncode : QY_UUEncode;
    versus_today::Stopwatch watch;
    long faults = 0;
    for (auto _ : state) {
        BuffData* buffer = nullptr;
        QY_AllocBuffData(&buffer);
        const long before = MinorFaults();
        watch.Start();
        benchmark::DoNotOptimize(encode(bytes.data(), static_cast<int32_t>(bytes.size()), buffer));
        watch.Stop();
        faults += MinorFaults() - before;
        QY_FreeBuffData(&buffer);
    }
    state.counters["page_faults"] = double(faults) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
    versus_today::Report(state, fresh ? "fresh" : "warm", today, watch.Seconds(), double(state.iterations()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_UUEncode10MiB, today_warm, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UUEncode10MiB, now_warm, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UUEncode10MiB, today_fresh, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UUEncode10MiB, now_fresh, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
