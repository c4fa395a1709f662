// The frame of image reduction that the three published functions share:
// the weights per axis, the accumulator rows and the writing of each
// finished destination row; the summing of a source row into the
// accumulators is the caller's.
#pragma once
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include "geometry/geometry.h"

namespace shrink {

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

// The source pixels of one destination column: first..end - 1 lie inside
// it, end is the pixel that closes it (sharing itself with the next column
// when spill is set).
struct Column {
    uint32_t first, end;
    bool spill;
};

// What a row's summing needs besides the row and its weights.
struct Frame {
    uint32_t sw, dw;
    size_t ch;
    const WeightPair* wx;
    const Column* columns;
    double inside;  // the weight of a pixel inside a column: m / n
};

// Reduces source into destination, handing each source row with its row
// weights (w0, w1) and the current and next accumulator rows to
// accumulate(row, frame, w0, w1, a, b).
template <class T, class Accumulate>
void Reduce(const T* source, uint32_t sw, uint32_t sh, T* destination, uint32_t dw, int32_t dhSigned,
            int32_t channels, uint64_t destinationStride, Accumulate accumulate) {
    if (!source || !destination || channels < 1 || sw == 0 || sh == 0 || dw == 0 || dhSigned <= 0) return;
    const uint32_t dh = static_cast<uint32_t>(dhSigned);
    if (dw > sw || dh > sh || sw > INT32_MAX || sh > INT32_MAX) return;
    auto* wx = reinterpret_cast<WeightPair*>(ShrinkWeights(static_cast<int32_t>(sw), static_cast<int32_t>(dw), 1));
    auto* wy = reinterpret_cast<WeightPair*>(ShrinkWeights(static_cast<int32_t>(sh), static_cast<int32_t>(dh), 1));
    const size_t rowValues = size_t(dw) * size_t(channels);
    auto* a = static_cast<double*>(std::calloc(rowValues, sizeof(double)));
    auto* b = static_cast<double*>(std::calloc(rowValues, sizeof(double)));
    auto* columns = static_cast<Column*>(std::malloc(sizeof(Column) * dw));
    if (wx && wy && a && b && columns) {
        // A pixel closes its column when w1 is nonzero; the last pixel
        // always closes the last column (the positions add up to n m).
        uint32_t x = 0;
        for (uint32_t c = 0; c < dw; ++c) {
            columns[c].first = x;
            while (wx[x].w1 == 0.0) ++x;
            columns[c].end = x;
            columns[c].spill = wx[x].w1 > 0.0 && c + 1 < dw;
            ++x;
        }
        const size_t ch = static_cast<size_t>(channels);
        const Frame frame = {sw, dw, ch, wx, columns, double(dw) / double(sw)};
        uint32_t r = 0;
        for (uint32_t y = 0; y < sh && r < dh; ++y) {
            const double wy1 = wy[y].w1;
            accumulate(source + size_t(y) * sw * ch, frame, wy[y].w0, wy1, a, b);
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
    std::free(columns);
}

}  // namespace shrink
