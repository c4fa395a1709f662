// Image reduction as it stood before the loops ran per destination column
// without per-pixel branches. Kept as the reference the differential tests
// and the benchmarks compare with; not part of the mode.
#pragma once
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include "geometry/geometry.h"

namespace reference {

// w1 comes from the integer position test: above 0 exactly when the pixel
// straddles a boundary, -1 when it ends on one, 0 inside. Deciding by it
// rather than by the weight's size keeps long axes (1/n below any
// threshold) aligned.
struct WeightPair {
    double w0, w1;
};

// Integer channels: a uniform image must stay uniform although the weights
// do not sum to exactly 1; genuine fractions still truncate.
template <class T>
inline T Convert(double value) {
    if constexpr (std::numeric_limits<T>::is_integer) {
        double v = value + 1e-6;
        if (!(v > 0)) return 0;
        constexpr double top = static_cast<double>(std::numeric_limits<T>::max());
        if (v >= top) return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    } else {
        return static_cast<T>(value);
    }
}

template <class T>
inline void Shrink(const T* source, uint32_t sw, uint32_t sh, T* destination, uint32_t dw, int32_t dhSigned,
            int32_t channels, uint64_t destinationStride) {
    if (!source || !destination || channels < 1 || sw == 0 || sh == 0 || dw == 0 || dhSigned <= 0) return;
    const uint32_t dh = static_cast<uint32_t>(dhSigned);
    if (dw > sw || dh > sh || sw > INT32_MAX || sh > INT32_MAX) return;
    auto* wx = reinterpret_cast<WeightPair*>(ShrinkWeights(static_cast<int32_t>(sw), static_cast<int32_t>(dw), 1));
    auto* wy = reinterpret_cast<WeightPair*>(ShrinkWeights(static_cast<int32_t>(sh), static_cast<int32_t>(dh), 1));
    const size_t rowValues = size_t(dw) * size_t(channels);
    auto* a = static_cast<double*>(std::calloc(rowValues, sizeof(double)));
    auto* b = static_cast<double*>(std::calloc(rowValues, sizeof(double)));
    if (wx && wy && a && b) {
        const size_t ch = static_cast<size_t>(channels);
        uint32_t r = 0;
        for (uint32_t y = 0; y < sh && r < dh; ++y) {
            const T* row = source + size_t(y) * sw * ch;
            const double wy0 = wy[y].w0, wy1 = wy[y].w1;
            const bool nextRow = wy1 > 0.0;
            size_t c = 0;
            for (uint32_t x = 0; x < sw && c < dw; ++x) {
                const double wx0 = wx[x].w0, wx1 = wx[x].w1;
                const bool nextColumn = wx1 > 0.0 && c + 1 < dw;
                const T* px = row + size_t(x) * ch;
                double* a0 = a + c * ch;
                const double f00 = wx0 * wy0;
                if (!nextColumn && !nextRow) {
                    // Most pixels lie inside one destination pixel.
                    for (size_t k = 0; k < ch; ++k) a0[k] += static_cast<double>(px[k]) * f00;
                } else {
                    double* b0 = b + c * ch;
                    const double f10 = wx1 * wy0, f01 = wx0 * wy1, f11 = wx1 * wy1;
                    for (size_t k = 0; k < ch; ++k) {
                        const double v = static_cast<double>(px[k]);
                        a0[k] += v * f00;
                        if (nextColumn) a0[ch + k] += v * f10;
                        if (nextRow) {
                            b0[k] += v * f01;
                            if (nextColumn) b0[ch + k] += v * f11;
                        }
                    }
                }
                if (wx1 != 0.0) ++c;
            }
            if (wy1 != 0.0) {
                T* out = destination + uint64_t(r) * destinationStride;
                for (size_t i = 0; i < rowValues; ++i) out[i] = Convert<T>(a[i]);
                double* t = a;
                a = b;
                b = t;
                std::memset(b, 0, rowValues * sizeof(double));
                ++r;
            }
        }
    }
    std::free(wx);
    std::free(wy);
    std::free(a);
    std::free(b);
}

inline uint64_t RoundedRow(uint32_t width, int32_t channels) {
    uint64_t values = uint64_t(width) * uint64_t(channels > 0 ? channels : 0);
    return (values + 3) & ~uint64_t(3);
}

inline void cShrinkImage(const uint8_t* source, uint32_t sw, uint32_t sh, uint8_t* destination, uint32_t dw,
                         int32_t dh, int32_t channels) {
    Shrink(source, sw, sh, destination, dw, dh, channels, RoundedRow(dw, channels));
}

inline void sShrinkImage(const uint16_t* source, uint32_t sw, uint32_t sh, uint16_t* destination, uint32_t dw,
                         int32_t dh, int32_t channels) {
    Shrink(source, sw, sh, destination, dw, dh, channels, RoundedRow(dw, channels));
}

inline void fShrinkImage(const float* source, uint32_t sw, uint32_t sh, float* destination, uint32_t dw, int32_t dh,
                         int32_t channels) {
    Shrink(source, sw, sh, destination, dw, dh, channels, uint64_t(dw) * uint64_t(channels > 0 ? channels : 0));
}

}  // namespace reference
