// Image reduction by area averaging: each destination pixel is the average
// of the source area it covers; a source pixel on a boundary is shared
// between its two destination pixels by overlap.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include "geometry/geometry.h"

namespace {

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
T Convert(double value) {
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
void Shrink(const T* source, uint32_t sw, uint32_t sh, T* destination, uint32_t dw, int32_t dhSigned,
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

uint64_t RoundedRow(uint32_t width, int32_t channels) {
    uint64_t values = uint64_t(width) * uint64_t(channels > 0 ? channels : 0);
    return (values + 3) & ~uint64_t(3);
}

}  // namespace

double* ShrinkWeights(int32_t n, int32_t m, int32_t normalise) {
    if (n <= 0 || m <= 0) return nullptr;
    auto* weights = static_cast<double*>(std::malloc(sizeof(double) * 2 * size_t(n)));
    if (!weights) return nullptr;
    const double d = normalise ? n : m;
    const double inside = normalise ? double(m) / double(n) : 1.0;
    int64_t p = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t t = p + m;
        double* w = weights + 2 * size_t(i);
        if (t > n) {
            w[0] = double(n - p) / d;
            w[1] = double(t - n) / d;
            p = t - n;
        } else if (t == n) {
            w[0] = inside;
            w[1] = -1.0;
            p = 0;
        } else {
            w[0] = inside;
            w[1] = 0.0;
            p = t;
        }
    }
    return weights;
}

void QY_cShrinkImage(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* destination,
                     uint32_t destinationWidth, int32_t destinationHeight, int32_t channels) {
    Shrink(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight, channels,
           RoundedRow(destinationWidth, channels));
}

void QY_sShrinkImage(const uint16_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint16_t* destination,
                     uint32_t destinationWidth, int32_t destinationHeight, int32_t channels) {
    Shrink(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight, channels,
           RoundedRow(destinationWidth, channels));
}

void QY_fShrinkImage(const float* source, uint32_t sourceWidth, uint32_t sourceHeight, float* destination,
                     uint32_t destinationWidth, int32_t destinationHeight, int32_t channels) {
    Shrink(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight, channels,
           uint64_t(destinationWidth) * uint64_t(channels > 0 ? channels : 0));
}
