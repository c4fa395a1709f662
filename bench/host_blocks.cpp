// The stand-in host's allocator with many blocks live, as in a large scene:
// each operation releases a block picked at random and allocates one; beside
// today's bookkeeping in an ordered map. Counts and checks stay the host's.
#include <benchmark/benchmark.h>
#include <random>
#include <vector>
#include "hostsim/sim_host.h"
#include "today_host.h"
#include "versus_today.h"

namespace {

void BM_HostBlocks(benchmark::State& state, bool today) {
    const int64_t live = state.range(0);
    sim::Host& host = sim::Host::Get();
    host.Reset();
    auto alloc = today ? today_host::Alloc : host.iface->HostAlloc;
    auto release = today ? today_host::Free : host.iface->HostFree;
    std::vector<void*> blocks;
    for (int64_t i = 0; i < live; ++i) blocks.push_back(alloc(1, 16 + i % 200));
    std::mt19937 random(7);
    versus_today::Stopwatch watch;
    watch.Start();
    for (auto _ : state) {
        void*& block = blocks[random() % blocks.size()];
        release(block);
        block = alloc(1, 16 + random() % 200);
    }
    watch.Stop();
    for (void* block : blocks) release(block);
    versus_today::Report(state, "blocks/" + std::to_string(live), today, watch.Seconds(), double(state.iterations()), true);
}

}  // namespace

BENCHMARK_CAPTURE(BM_HostBlocks, today, true)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_HostBlocks, now, false)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK_MAIN();
