// Triangulation, now and before (the reference kept in tests/reference):
// polygons of 4, 5 and 8 vertices, convex and concave; single polygons of
// 4,096 vertices (convex, star, comb); many small random star polygons.
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>
#include "geometry_host.h"
#include "ratio_report.h"
#include "tests/reference/triangulate_before.h"

namespace {

using Triangulator = int32_t (*)(ObjectRecord*, uint32_t*, int32_t, uint32_t**);
using Shape = std::vector<std::array<double, 2>>;

std::vector<std::array<double, 2>> Round(int n, double inner) {
    Shape xy;
    for (int i = 0; i < n; ++i) {
        double r = (i % 2) ? inner : 1.0;
        xy.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
    }
    return xy;
}

Shape Convex(int n) { return Round(n, 1.0); }
Shape Star(int n) { return Round(n, 0.5); }

// A base with teeth: 3 + 4 per tooth vertices, one more on the right side.
Shape Comb(int n) {
    const int teeth = (n - 4) / 4;
    Shape xy = {{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 0.5}, {2.0 * teeth, 1}};
    for (int t = teeth - 1; t >= 0; --t) {
        xy.push_back({2.0 * t + 1, 1});
        xy.push_back({2.0 * t + 1, 10});
        xy.push_back({2.0 * t, 10});
        xy.push_back({2.0 * t, 1});
    }
    return xy;
}

Shape Concave(int n) {
    if (n == 4) return {{0, 0}, {2, 1}, {4, 0}, {2, 3}};
    if (n == 5) return {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
    return Round(n, 0.4);
}

void RunOne(benchmark::State& state, const Shape& xy, Triangulator triangulate) {
    bench_host::Start();
    ObjectRecord* object = bench_host::MakeObject();
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < xy.size(); ++i) {
        QY_AddPoint(object, xy[i][0], xy[i][1], 0);
        order.push_back(i);
    }
    std::vector<uint32_t> work(order.size());
    int32_t count = 0;
    for (auto _ : state) {
        std::copy(order.begin(), order.end(), work.begin());
        uint32_t* out = nullptr;
        count = triangulate(object, work.data(), static_cast<int32_t>(work.size()), &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = count;
    bench_host::Release(object);
}

// 10,000 random star-shaped polygons of 3 to 12 vertices on one point table.
void RunManySmall(benchmark::State& state, Triangulator triangulate) {
    bench_host::Start();
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> size(3, 12);
    std::uniform_real_distribution<double> radius(0.3, 1.0);
    ObjectRecord* object = bench_host::MakeObject();
    std::vector<std::vector<uint32_t>> polygons;
    uint32_t next = 0;
    for (int k = 0; k < 10000; ++k) {
        int n = size(rng);
        std::vector<uint32_t> order;
        for (int i = 0; i < n; ++i) {
            double a = 2 * M_PI * (i + 0.5) / n, r = radius(rng);
            QY_AddPoint(object, r * std::cos(a), r * std::sin(a), 0);
            order.push_back(next++);
        }
        polygons.push_back(order);
    }
    std::vector<uint32_t> work(12);
    for (auto _ : state) {
        for (const auto& order : polygons) {
            std::copy(order.begin(), order.end(), work.begin());
            uint32_t* out = nullptr;
            triangulate(object, work.data(), static_cast<int32_t>(order.size()), &out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(polygons.size()));
    bench_host::Release(object);
}

// Registers the pair now/before for one input; repeated, since the
// fastest repetition of each is compared. The small polygons take many
// short repetitions: a busy spell of the machine then spoils a few of each
// side rather than the one that ran during it.
void Pair(const std::string& stem, const Shape& xy, benchmark::TimeUnit unit, int repetitions,
          double minSeconds = 0.5) {
    benchmark::RegisterBenchmark((stem + "/now").c_str(), [xy](benchmark::State& s) { RunOne(s, xy, QY_PolygonTriple); })
        ->Unit(unit)
        ->MinTime(minSeconds)
        ->Repetitions(repetitions);
    benchmark::RegisterBenchmark((stem + "/before").c_str(),
                                 [xy](benchmark::State& s) { RunOne(s, xy, reference::PolygonTriple); })
        ->Unit(unit)
        ->MinTime(minSeconds)
        ->Repetitions(repetitions);
}

const bool kRegistered = [] {
    for (int n : {4, 5, 8}) {
        Pair("Triangulate/convex" + std::to_string(n), Convex(n), benchmark::kNanosecond, 41, 0.1);
        Pair("Triangulate/concave" + std::to_string(n), Concave(n), benchmark::kNanosecond, 41, 0.1);
    }
    Pair("Triangulate/convex4096", Convex(4096), benchmark::kMillisecond, 9);
    Pair("Triangulate/star4096", Star(4096), benchmark::kMillisecond, 9);
    Pair("Triangulate/comb4096", Comb(4096), benchmark::kMillisecond, 9);
    benchmark::RegisterBenchmark("Triangulate/manySmall/now", [](benchmark::State& s) { RunManySmall(s, QY_PolygonTriple); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9);
    benchmark::RegisterBenchmark("Triangulate/manySmall/before",
                                 [](benchmark::State& s) { RunManySmall(s, reference::PolygonTriple); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9);
    return true;
}();

}  // namespace

BENCH_RATIO_MAIN()
