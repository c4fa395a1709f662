// Image reduction against the loops it replaced: the same bytes out for
// seeded random images, sizes, channel counts and all three channel types.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "reference/shrink_before.h"

namespace {

// Runs both reducers on the same random image and compares the whole output buffers, padding
// included. The comparison is by bytes, so even 0.0 against -0.0 would fail for floats.
template <class T, class Now, class Before>
void CompareOn(std::mt19937& rng, Now now, Before before, int rounds) {
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    for (int round = 0; round < rounds; ++round) {
        // About one side in ten may reach 300 pixels; the others stop at 40. The target is never
        // larger than the source, since these functions only reduce.
        const uint32_t sw = pick(1, pick(0, 9) ? 40 : 300), sh = pick(1, pick(0, 9) ? 40 : 300);
        const uint32_t dw = pick(1, sw), dh = pick(1, sh);
        const int32_t channels = static_cast<int32_t>(pick(1, 6));
        std::vector<T> source(size_t(sw) * sh * channels);
        for (T& v : source) {
            if constexpr (std::is_floating_point_v<T>)
                v = pick(0, 20) ? std::uniform_real_distribution<float>(-1e3f, 1e3f)(rng) : T(pick(0, 2));
            else
                v = static_cast<T>(pick(0, 3) ? rng() : (pick(0, 1) ? 0 : ~0u));
        }
        // Room for the padded rows and past them, filled alike.
        const size_t room = (size_t(dw) * channels + 4) * dh + 16;
        // Rounding a row up to a multiple of 4 adds at most 3 values: 5 pixels of 3 channels take
        // 16, and 19 are reserved.
        std::vector<T> a(room, T(7)), b(room, T(7));
        now(source.data(), sw, sh, a.data(), dw, static_cast<int32_t>(dh), channels);
        before(source.data(), sw, sh, b.data(), dw, static_cast<int32_t>(dh), channels);
        ASSERT_EQ(std::memcmp(a.data(), b.data(), room * sizeof(T)), 0)
            << "round " << round << ": " << sw << "x" << sh << " to " << dw << "x" << dh << ", " << channels;
    }
}

TEST(ShrinkDifferential, SameBytesAsBefore) {
    // One generator feeds the three runs, so changing the rounds of one changes the images of
    // those after it.
    std::mt19937 rng(8);
    CompareOn<uint8_t>(rng, QY_cShrinkImage, reference::cShrinkImage, 1500);
    CompareOn<uint16_t>(rng, QY_sShrinkImage, reference::sShrinkImage, 600);
    CompareOn<float>(rng, QY_fShrinkImage, reference::fShrinkImage, 600);
}

}  // namespace
