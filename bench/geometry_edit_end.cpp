// Building a 1000 x 1000 quad grid point by point and polygon by polygon,
// and finishing the edit (surface table, bounds, half-edges, smoothing,
// normals), now and before (the references kept in tests/reference). Each
// reports the host bytes held at the peak of build and edit end against the
// bytes of the records they leave (tables exact), and the process's
// resident set afterwards. Every case first builds (and finishes) a grid
// untimed on the heap the run keeps, so that no timed run pays for fresh
// pages or inherits what the case before left; "faults" counts the page
// faults per timed run. Each figure is the fastest of 7 repetitions, run in
// a shuffled order.
#include <benchmark/benchmark.h>
#include <array>
#include <cstdio>
#include <cstring>
#include "fair_start.h"
#include "geometry_host.h"
#include "ratio_report.h"
#include "tests/reference/edit_end_before.h"

namespace {

using AddPointFn = PointRecord* (*)(ObjectRecord*, double, double, double);
using AddPolygonFn = PolygonRecord* (*)(ObjectRecord*, uint16_t, int32_t, const int32_t*, uint16_t);
using EditEndFn = int32_t (*)(ObjectRecord*);

struct Way {
    AddPointFn addPoint;
    AddPolygonFn addPolygon;
    EditEndFn editEnd;
};
const Way kNow = {QY_AddPoint, QY_AddPolygon, QY_ObjectEditEnd};
const Way kBefore = {reference::AddPoint, reference::AddPolygon, reference::ObjectEditEnd};

ObjectRecord* BuildGrid(const Way& way, uint32_t w, uint32_t h) {
    ObjectRecord* object = bench_host::MakeObject();
    QY_SurfaceCreate(object, nullptr);
    for (uint32_t j = 0; j <= h; ++j)
        for (uint32_t i = 0; i <= w; ++i) way.addPoint(object, i, j, 0.001 * ((i * 7 + j * 3) % 11));
    auto at = [w](uint32_t i, uint32_t j) { return static_cast<int32_t>(j * (w + 1) + i); };
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            const std::array<int32_t, 4> quad = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            way.addPolygon(object, 0, 4, quad.data(), 1);
        }
    return object;
}

double ResidentMB() {
    double mb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmRSS:", 6) == 0) mb = std::atof(line + 6) / 1024.0;
        std::fclose(status);
    }
    return mb;
}

// The page faults per timed run, from the faults counted within them.
void ReportFaults(benchmark::State& state, int64_t faults) {
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

void GridBuild(benchmark::State& state, const Way& way) {
    bench_host::Start();
    const auto n = static_cast<uint32_t>(state.range(0));
    bench_host::Release(BuildGrid(way, n, n));
    int64_t faults = 0;
    for (auto _ : state) {
        const int64_t from = fair_start::MinorFaults();
        ObjectRecord* object = BuildGrid(way, n, n);
        state.PauseTiming();
        faults += fair_start::MinorFaults() - from;
        bench_host::Release(object);
        state.ResumeTiming();
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}

void EditEnd(benchmark::State& state, const Way& way) {
    bench_host::Start();
    const auto n = static_cast<uint32_t>(state.range(0));
    ObjectRecord* first = BuildGrid(way, n, n);
    way.editEnd(first);
    bench_host::Release(first);
    uint64_t peak = 0, records = 0;
    double resident = 0;
    int64_t faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const uint64_t start = bench_host::gLive;
        bench_host::gPeak = start;
        ObjectRecord* object = BuildGrid(way, n, n);
        const int64_t from = fair_start::MinorFaults();
        state.ResumeTiming();
        way.editEnd(object);
        state.PauseTiming();
        faults += fair_start::MinorFaults() - from;
        peak = bench_host::gPeak - start;
        records = bench_host::gLive - start;
        resident = ResidentMB();
        bench_host::Release(object);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["records_MB"] = double(records) / (1 << 20);
    state.counters["peak_over_records"] = double(peak) / double(records ? records : 1);
    state.counters["rss_MB"] = resident;
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}

void Cases(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
}

}  // namespace

BENCHMARK_CAPTURE(GridBuild, now, kNow)->Apply(Cases);
BENCHMARK_CAPTURE(GridBuild, before, kBefore)->Apply(Cases);
BENCHMARK_CAPTURE(EditEnd, now, kNow)->Apply(Cases);
BENCHMARK_CAPTURE(EditEnd, before, kBefore)->Apply(Cases);

int main(int argc, char** argv) {
    fair_start::KeepHeap();
    bench_ratio::Reporter reporter;
    return fair_start::RunShuffled(argc, argv, reporter);
}
