// The triangulator as it stood before the linked ring and the vertex grid:
// every candidate ear scanned against every remaining vertex, and every
// clip moving the arrays down. Kept as the reference the differential tests
// and the benchmarks compare with; not part of the mode.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include "geometry/geometry.h"

namespace reference {

struct TriangulationBuffers {
    double work[TRIANGULATE_MAX_VERTICES][3];   // u, v, w per vertex
    uint32_t sorted[TRIANGULATE_MAX_VERTICES];  // scratch for counting repeats
    uint32_t triangles[TRIANGULATE_MAX_TRIANGLES * 3];
    uint32_t valueTriangles[TRIANGULATE_MAX_TRIANGLES * 3];
};

inline TriangulationBuffers gTripleBuffers;
inline TriangulationBuffers gTriple2Buffers;

template <class T>
inline void RemoveAt(T* array, int32_t position, int32_t count) {
    std::memmove(array + position, array + position + 1, sizeof(T) * static_cast<size_t>(count - position - 1));
}

// values may be NULL (no parallel list).
inline int32_t Triangulate(ObjectRecord* object, uint32_t* indices, uint32_t* values, int32_t n, uint32_t** triangles,
                    uint32_t** valueTriangles, TriangulationBuffers& buf) {
    // The input is read as it always was (the mode's own function).
    double (*w)[3] = buf.work;
    if (!ReadTriangulationInput(object, indices, n, triangles, valueTriangles, buf.triangles, buf.valueTriangles, w))
        return 0;

    // Positions whose index comes again later: n minus the distinct indices.
    std::copy(indices, indices + n, buf.sorted);
    std::sort(buf.sorted, buf.sorted + n);
    int32_t distinct = static_cast<int32_t>(std::unique(buf.sorted, buf.sorted + n) - buf.sorted);
    const int32_t repeats = n - distinct;

    // The plane is found as it always was (the mode's own function).
    const int winding = ProjectForTriangulation(w, n);
    if (winding == 0) return 0;

    int32_t a = 0, b = 1, c = 2;
    int32_t rest = n - 3;
    int32_t count = 0, tries = 0, limit = 3 * n;
    uint32_t* out = buf.triangles;
    uint32_t* valueOut = buf.valueTriangles;
    while (n >= 3) {
        const double* A = w[a];
        const double* B = w[b];
        const double* C = w[c];
        double s = (B[0] - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (B[1] - A[1]);
        int side = s < 0 ? 2 : s > 0 ? 1 : 0;
        bool clipped = false;
        if (side == winding) {
            // Is any other vertex inside the corner triangle (or on it)?
            const double tri[6] = {A[0], A[1], B[0], B[1], C[0], C[1]};
            const uint32_t ia = indices[a], ib = indices[b], ic = indices[c];
            bool inside = false;
            int32_t d = c;
            for (int32_t round = 0; round < rest; ++round) {
                d = (d + 1) % n;
                for (int32_t steps = 0; (indices[d] == ia || indices[d] == ib || indices[d] == ic) && steps < n;
                     ++steps)
                    d = (d + 1) % n;
                if ((d == a || d == b || d == c) && rest > repeats) break;
                if (PointInTriangle2D(tri, 3, w[d])) {
                    inside = true;
                    break;
                }
            }
            if (!inside) {
                out[3 * count] = ia;
                out[3 * count + 1] = ib;
                out[3 * count + 2] = ic;
                if (values) {
                    valueOut[3 * count] = values[a];
                    valueOut[3 * count + 1] = values[b];
                    valueOut[3 * count + 2] = values[c];
                }
                ++count;
                limit -= 3;
                tries = 0;
                RemoveAt(indices, b, n);
                if (values) RemoveAt(values, b, n);
                RemoveAt(w, b, n);
                --n;
                --rest;
                clipped = true;
            }
        }
        if (++tries > limit) break;
        if (clipped) {
            // The corner keeps its vertex when the removed one lay before it.
            if (b < a) --a;
            b %= n;
            c %= n;
        } else {
            a = b % n;
            b = c % n;
            c = (c + 1) % n;
        }
    }
    if (triangles) *triangles = buf.triangles;
    if (valueTriangles) *valueTriangles = buf.valueTriangles;
    return count;
}

inline int32_t PolygonTriple(ObjectRecord* object, uint32_t* indices, int32_t n, uint32_t** triangles) {
    return Triangulate(object, indices, nullptr, n, triangles, nullptr, gTripleBuffers);
}

inline int32_t PolygonTriple2(ObjectRecord* object, uint32_t* indices, uint32_t* values, int32_t n,
                              uint32_t** triangles, uint32_t** valueTriangles) {
    if (object && object->Geometry && object->Geometry->Points && n >= 3 && !values) {
        if (triangles) *triangles = nullptr;
        return 0;
    }
    return Triangulate(object, indices, values, n, triangles, valueTriangles, gTriple2Buffers);
}

}  // namespace reference
