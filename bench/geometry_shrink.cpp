// Image reduction of an 8192 x 8192 RGBA8 image to 1920 x 1080.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>
#include "geometry/geometry.h"

namespace {

void BM_ShrinkRGBA8(benchmark::State& state) {
    const uint32_t sw = 8192, sh = 8192, dw = 1920;
    const int32_t dh = 1080, channels = 4;
    std::vector<uint8_t> source(size_t(sw) * sh * channels);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::vector<uint8_t> destination(size_t((dw * channels + 3) & ~3u) * dh);
    for (auto _ : state) {
        QY_cShrinkImage(source.data(), sw, sh, destination.data(), dw, dh, channels);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}

}  // namespace

BENCHMARK(BM_ShrinkRGBA8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
