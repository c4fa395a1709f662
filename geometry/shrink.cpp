// Image reduction by area averaging: each destination pixel is the average
// of the source area it covers; a source pixel on a boundary is shared
// between its two destination pixels by overlap.
#include <cstdlib>
#include "geometry/geometry.h"
#include "geometry/shrink.h"

namespace {

// One source row into the accumulator rows: column by column, the pixels
// inside a column summed in registers, each accumulator taking the same
// products in the same order as pixel by pixel. CH is the channel count
// (0: ch at run time).
template <int CH, bool NextRow, class T>
void AccumulateRow(const T* row, const shrink::Frame& f, double wy0, double wy1, double* a, double* b) {
    const size_t ch = CH > 0 ? CH : f.ch;
    const uint32_t dw = f.dw;
    const shrink::Column* columns = f.columns;
    const shrink::WeightPair* wx = f.wx;
    // Inside a column the horizontal weight is constant, so one product per accumulator row serves
    // the whole run. Reducing 5 by 5 to 2 by 2, a row with wy0 = 0.4 gives f00 = 0.4 * 0.4 = 0.16.
    const double f00 = f.inside * wy0, f01 = f.inside * wy1;
    for (uint32_t c = 0; c < dw; ++c) {
        const shrink::Column& col = columns[c];
        double* a0 = a + c * ch;
        double* b0 = b + c * ch;
        if constexpr (CH > 0) {
            // Unrolled, so that the sums stay in registers.
            double sa[CH], sb[CH];
#pragma GCC unroll 4
            // a0 may already hold earlier rows and the share spilled by the previous column, so
            // the sums start from it rather than from zero. This is why columns must run left to
            // right.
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
            // Channels are interleaved: k picks the channel, and stepping by ch stays on it.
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
        // The closing pixel is left out of the loops above because its share w0 may be smaller
        // than f.inside. When it ends exactly on the boundary, w0 equals f.inside and w1 is -1.
        const shrink::WeightPair w = wx[col.end];
        const T* px = row + size_t(col.end) * ch;
        // The four products split one pixel between two columns and two rows. In the 5 by 5 to 2
        // by 2 case the centre pixel has weights 0.2 and 0.2 on both axes, so 0.04 goes to each of
        // the four destinations.
        const double g00 = w.w0 * wy0, g10 = w.w1 * wy0, g01 = w.w0 * wy1, g11 = w.w1 * wy1;
#pragma GCC unroll 4
        for (size_t k = 0; k < ch; ++k) {
            const double v = static_cast<double>(px[k]);
            a0[k] += v * g00;
            // Without this test a w1 of -1 would be subtracted from the next column, and the last
            // column would write past the end of the row.
            if (col.spill) a0[ch + k] += v * g10;
            if constexpr (NextRow) {
                b0[k] += v * g01;
                if (col.spill) b0[ch + k] += v * g11;
            }
        }
    }
}

// Turns the run-time flag into a template argument, so the pixel loops carry no branch on it.
template <int CH, class T>
void AccumulateRow(const T* row, const shrink::Frame& f, double wy0, double wy1, bool nextRow, double* a, double* b) {
    if (nextRow)
        AccumulateRow<CH, true>(row, f, wy0, wy1, a, b);
    else
        AccumulateRow<CH, false>(row, f, wy0, wy1, a, b);
}

template <class T>
void Shrink(const T* source, uint32_t sw, uint32_t sh, T* destination, uint32_t dw, int32_t dh, int32_t channels,
            uint64_t destinationStride) {
    shrink::Reduce(source, sw, sh, destination, dw, dh, channels, destinationStride,
                   [channels](const T* row, const shrink::Frame& f, double wy0, double wy1, double* a, double* b) {
                       // A wy1 of 0 or -1 means the row gives nothing to the next destination row;
                       // -1 is a marker and must not be used as a factor.
                       const bool nextRow = wy1 > 0.0;
                       switch (channels) {
                       case 1: AccumulateRow<1>(row, f, wy0, wy1, nextRow, a, b); break;
                       case 3: AccumulateRow<3>(row, f, wy0, wy1, nextRow, a, b); break;
                       case 4: AccumulateRow<4>(row, f, wy0, wy1, nextRow, a, b); break;
                       default: AccumulateRow<0>(row, f, wy0, wy1, nextRow, a, b); break;
                       }
                   });
}

// Row stride in values, not bytes, rounded up to a multiple of 4: width 5 with 3 channels gives
// 15, hence 16. A negative channel count becomes 0 instead of a huge unsigned number; Reduce then
// rejects it.
uint64_t RoundedRow(uint32_t width, int32_t channels) {
    uint64_t values = uint64_t(width) * uint64_t(channels > 0 ? channels : 0);
    return (values + 3) & ~uint64_t(3);
}

}  // namespace

// Walks the axis in integers, a source pixel being m long and a destination pixel n long, so
// boundaries are hit exactly. For n = 5, m = 2, normalised, the pairs are (0.4, 0), (0.4, 0),
// (0.2, 0.2), (0.4, 0), (0.4, -1), and both destinations sum to 1. Not normalised, a whole pixel
// weighs 1 and they sum to 2.5. The caller frees the block.
double* ShrinkWeights(int32_t n, int32_t m, int32_t normalise) {
    if (n <= 0 || m <= 0) return nullptr;
    auto* weights = static_cast<double*>(std::malloc(sizeof(double) * 2 * size_t(n)));
    if (!weights) return nullptr;
    const double d = normalise ? n : m;
    const double inside = normalise ? double(m) / double(n) : 1.0;
    int64_t p = 0;
    for (int32_t i = 0; i < n; ++i) {
        // 64 bits, since p + m can exceed the int32_t range on long axes.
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
    // Float rows are packed without the padding of the integer versions.
    Shrink(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight, channels,
           uint64_t(destinationWidth) * uint64_t(channels > 0 ? channels : 0));
}
