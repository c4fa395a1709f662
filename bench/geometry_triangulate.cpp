// Triangulation: many small polygons, and single polygons of 4,096 vertices
// (convex, comb, star).
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>
#include "geometry_host.h"

namespace {

struct Polygon {
    ObjectRecord* object;
    std::vector<uint32_t> order;
};

Polygon MakePolygon(const std::vector<std::array<double, 2>>& xy) {
    Polygon p{bench_host::MakeObject(), {}};
    for (uint32_t i = 0; i < xy.size(); ++i) {
        QY_AddPoint(p.object, xy[i][0], xy[i][1], 0);
        p.order.push_back(i);
    }
    return p;
}

std::vector<std::array<double, 2>> Convex(int n) {
    std::vector<std::array<double, 2>> xy;
    for (int i = 0; i < n; ++i) xy.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n)});
    return xy;
}

std::vector<std::array<double, 2>> Star(int n) {
    std::vector<std::array<double, 2>> xy;
    for (int i = 0; i < n; ++i) {
        double r = (i % 2) ? 0.5 : 1.0;
        xy.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
    }
    return xy;
}

// A base with teeth: 3 + 4 per tooth vertices, one more on the right side.
std::vector<std::array<double, 2>> Comb(int n) {
    const int teeth = (n - 4) / 4;
    std::vector<std::array<double, 2>> xy = {{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 0.5}, {2.0 * teeth, 1}};
    for (int t = teeth - 1; t >= 0; --t) {
        xy.push_back({2.0 * t + 1, 1});
        xy.push_back({2.0 * t + 1, 10});
        xy.push_back({2.0 * t, 10});
        xy.push_back({2.0 * t, 1});
    }
    return xy;
}

void RunOne(benchmark::State& state, const std::vector<std::array<double, 2>>& xy) {
    bench_host::Start();
    Polygon p = MakePolygon(xy);
    std::vector<uint32_t> work(p.order.size());
    int32_t count = 0;
    for (auto _ : state) {
        work = p.order;
        uint32_t* out = nullptr;
        count = QY_PolygonTriple(p.object, work.data(), static_cast<int32_t>(work.size()), &out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["triangles"] = count;
    bench_host::Release(p.object);
}

void BM_TriangulateConvex4096(benchmark::State& state) { RunOne(state, Convex(4096)); }
void BM_TriangulateComb4096(benchmark::State& state) { RunOne(state, Comb(4096)); }
void BM_TriangulateStar4096(benchmark::State& state) { RunOne(state, Star(4096)); }

// 10,000 random star-shaped polygons of 3 to 12 vertices on one point table.
void BM_TriangulateManySmall(benchmark::State& state) {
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
    std::vector<uint32_t> work;
    int64_t triangles = 0;
    for (auto _ : state) {
        for (const auto& order : polygons) {
            work = order;
            uint32_t* out = nullptr;
            triangles += QY_PolygonTriple(object, work.data(), static_cast<int32_t>(work.size()), &out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(polygons.size()));
    bench_host::Release(object);
}

}  // namespace

BENCHMARK(BM_TriangulateManySmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateConvex4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateComb4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateStar4096)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
