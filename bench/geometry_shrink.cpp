// Image reduction of an 8192 x 8192 RGBA8 image to 1920 x 1080, now and
// before (the reference kept in tests/reference).
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>
#include "geometry/geometry.h"
#include "ratio_report.h"
#include "tests/reference/shrink_before.h"

namespace {

using ShrinkFn = void (*)(const uint8_t*, uint32_t, uint32_t, uint8_t*, uint32_t, int32_t, int32_t);

void ShrinkRGBA8(benchmark::State& state, ShrinkFn shrink) {
    const uint32_t sw = 8192, sh = 8192, dw = 1920;
    const int32_t dh = 1080, channels = 4;
    std::vector<uint8_t> source(size_t(sw) * sh * channels);
    // Bits 24 to 31 of the product become the byte, so i = 1 gives 0x9E (158); the fill is the
    // same on every run, and both ways reduce identical pixels.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    // Rows are padded up to a multiple of 4 bytes; here 1920 * 4 = 7680 already is one.
    std::vector<uint8_t> destination(size_t((dw * channels + 3) & ~3u) * dh);
    for (auto _ : state) {
        shrink(source.data(), sw, sh, destination.data(), dw, dh, channels);
        benchmark::DoNotOptimize(destination.data());
    }
    // The rate counts source bytes, 256 MiB per iteration, not the roughly 8 MB written.
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}

}  // namespace

BENCHMARK_CAPTURE(ShrinkRGBA8, now, QY_cShrinkImage)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(ShrinkRGBA8, before, reference::cShrinkImage)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCH_RATIO_MAIN()
