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

// The source pixels of one destination column: first..end - 1 lie inside
// it, end is the pixel that closes it (sharing itself with the next column
// when spill is set).
struct Column {
    uint32_t first, end;
    bool spill;
};

// One source row into the accumulator rows: column by column, the pixels
// inside a column summed in registers, each accumulator taking the same
// products in the same order as pixel by pixel. CH is the channel count
// (0: ch at run time).
template <int CH, bool NextRow, class T>
void AccumulateRow(const T* row, const Column* columns, uint32_t dw, const WeightPair* wx, double inside,
                   double wy0, double wy1, size_t ch, double* a, double* b) {
    if constexpr (CH > 0) ch = CH;
    const double f00 = inside * wy0, f01 = inside * wy1;
    for (uint32_t c = 0; c < dw; ++c) {
        const Column& col = columns[c];
        double* a0 = a + c * ch;
        double* b0 = b + c * ch;
        if constexpr (CH > 0) {
            // Unrolled, so that the sums stay in registers.
            double sa[CH], sb[CH];
#pragma GCC unroll 4
            for (int k = 0; k < CH; ++k) sa[k] = a0[k], sb[k] = NextRow ? b0[k] : 0.0;
            for (const T* px = row + size_t(col.first) * CH; px < row + size_t(col.end) * CH; px += CH) {
#pragma GCC unroll 4
                for (int k = 0; k < CH; ++k) {
                    const double v = static_cast<double>(px[k]);
                    sa[k] += v * f00;
                    if constexpr (NextRow) sb[k] += v * f01;
                }
            }
#pragma GCC unroll 4
            for (int k = 0; k < CH; ++k) {
                a0[k] = sa[k];
                if constexpr (NextRow) b0[k] = sb[k];
            }
        } else {
            for (size_t k = 0; k < ch; ++k) {
                double sa = a0[k], sb = NextRow ? b0[k] : 0.0;
                for (const T* px = row + col.first * ch + k; px < row + col.end * ch + k; px += ch) {
                    const double v = static_cast<double>(*px);
                    sa += v * f00;
                    if constexpr (NextRow) sb += v * f01;
                }
                a0[k] = sa;
                if constexpr (NextRow) b0[k] = sb;
            }
        }
        const WeightPair w = wx[col.end];
        const T* px = row + size_t(col.end) * ch;
        const double g00 = w.w0 * wy0, g10 = w.w1 * wy0, g01 = w.w0 * wy1, g11 = w.w1 * wy1;
#pragma GCC unroll 4
        for (size_t k = 0; k < ch; ++k) {
            const double v = static_cast<double>(px[k]);
            a0[k] += v * g00;
            if (col.spill) a0[ch + k] += v * g10;
            if constexpr (NextRow) {
                b0[k] += v * g01;
                if (col.spill) b0[ch + k] += v * g11;
            }
        }
    }
}

template <int CH, class T>
void AccumulateRow(const T* row, const Column* columns, uint32_t dw, const WeightPair* wx, double inside,
                   double wy0, double wy1, bool nextRow, size_t ch, double* a, double* b) {
    if (nextRow)
        AccumulateRow<CH, true>(row, columns, dw, wx, inside, wy0, wy1, ch, a, b);
    else
        AccumulateRow<CH, false>(row, columns, dw, wx, inside, wy0, wy1, ch, a, b);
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
    auto* columns = static_cast<Column*>(std::malloc(sizeof(Column) * dw));
    if (wx && wy && a && b && columns) {
        // Every pixel inside a column has the weight m / n; a pixel closes
        // its column when w1 is nonzero. The last pixel always closes the
        // last column (the positions add up to n m).
        const double inside = double(dw) / double(sw);
        uint32_t x = 0;
        for (uint32_t c = 0; c < dw; ++c) {
            columns[c].first = x;
            while (wx[x].w1 == 0.0) ++x;
            columns[c].end = x;
            columns[c].spill = wx[x].w1 > 0.0 && c + 1 < dw;
            ++x;
        }
        const size_t ch = static_cast<size_t>(channels);
        uint32_t r = 0;
        for (uint32_t y = 0; y < sh && r < dh; ++y) {
            const T* row = source + size_t(y) * sw * ch;
            const double wy0 = wy[y].w0, wy1 = wy[y].w1;
            const bool nextRow = wy1 > 0.0;
            switch (channels) {
            case 1: AccumulateRow<1>(row, columns, dw, wx, inside, wy0, wy1, nextRow, ch, a, b); break;
            case 3: AccumulateRow<3>(row, columns, dw, wx, inside, wy0, wy1, nextRow, ch, a, b); break;
            case 4: AccumulateRow<4>(row, columns, dw, wx, inside, wy0, wy1, nextRow, ch, a, b); break;
            default: AccumulateRow<0>(row, columns, dw, wx, inside, wy0, wy1, nextRow, ch, a, b); break;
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
    std::free(columns);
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
