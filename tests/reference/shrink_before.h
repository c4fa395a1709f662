// Image reduction as it stood before the loops ran per destination column
// without per-pixel branches: every source pixel tested for the column and
// row it spills into. The frame around the row loop is the mode's own,
// unchanged. Kept as the reference the differential tests and the
// benchmarks compare with; not part of the mode.
#pragma once
#include "geometry/shrink.h"

namespace reference {

template <class T>
inline void AccumulatePixelByPixel(const T* row, const shrink::Frame& f, double wy0, double wy1, double* a,
                                   double* b) {
    const size_t ch = f.ch;
    const bool nextRow = wy1 > 0.0;
    size_t c = 0;
    for (uint32_t x = 0; x < f.sw && c < f.dw; ++x) {
        const double wx0 = f.wx[x].w0, wx1 = f.wx[x].w1;
        const bool nextColumn = wx1 > 0.0 && c + 1 < f.dw;
        const T* px = row + size_t(x) * ch;
        double* a0 = a + c * ch;
        const double f00 = wx0 * wy0;
        if (!nextColumn && !nextRow) {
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
}

template <class T>
inline void Shrink(const T* source, uint32_t sw, uint32_t sh, T* destination, uint32_t dw, int32_t dh, int32_t channels,
                   uint64_t stride) {
    shrink::Reduce(source, sw, sh, destination, dw, dh, channels, stride, AccumulatePixelByPixel<T>);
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
