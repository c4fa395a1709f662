// Finishing an edit of a quad grid (surface table, bounds, half-edges,
// smoothing, normals), and building the grid point by point and polygon by
// polygon (each table grows by one slot per element through the host).
#include <benchmark/benchmark.h>
#include <array>
#include "geometry_host.h"

namespace {

ObjectRecord* BuildGrid(uint32_t w, uint32_t h) {
    ObjectRecord* object = bench_host::MakeObject();
    QY_SurfaceCreate(object, nullptr);
    for (uint32_t j = 0; j <= h; ++j)
        for (uint32_t i = 0; i <= w; ++i) QY_AddPoint(object, i, j, 0.001 * ((i * 7 + j * 3) % 11));
    auto at = [w](uint32_t i, uint32_t j) { return static_cast<int32_t>(j * (w + 1) + i); };
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            const std::array<int32_t, 4> quad = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            QY_AddPolygon(object, 0, 4, quad.data(), 1);
        }
    return object;
}

void BM_GridBuild(benchmark::State& state) {
    bench_host::Start();
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        ObjectRecord* object = BuildGrid(n, n);
        state.PauseTiming();
        bench_host::Release(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}

void BM_ObjectEditEnd(benchmark::State& state) {
    bench_host::Start();
    const auto n = static_cast<uint32_t>(state.range(0));
    uint64_t peak = 0, before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ObjectRecord* object = BuildGrid(n, n);
        before = bench_host::gLive;
        bench_host::gPeak = before;
        state.ResumeTiming();
        QY_ObjectEditEnd(object);
        state.PauseTiming();
        after = bench_host::gLive;
        peak = bench_host::gPeak - before;
        bench_host::Release(object);
        state.ResumeTiming();
    }
    state.counters["grid_MB"] = double(before) / (1 << 20);
    state.counters["edit_end_peak_MB"] = double(peak) / (1 << 20);
    state.counters["edit_end_kept_MB"] = double(after - before) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}

}  // namespace

BENCHMARK(BM_GridBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjectEditEnd)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
