// Ear-clipping triangulation of a polygon given as point indices, on the
// coordinate plane its normal faces most. Fixed buffers: nothing is
// allocated per call.
//
// The remaining vertices form a linked ring in their first order, so a clip
// moves nothing; the caller's arrays are written once at the end, exactly as
// moving the later entries down at every clip would have left them. Whether
// a vertex lies in a candidate ear only matters for the vertices that
// PointInTriangle2D can accept: on larger polygons these are looked up in a
// kd-tree over the vertices (EarReach bounds where they can lie).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "geometry/geometry.h"

namespace {

constexpr int32_t kMaxVertices = TRIANGULATE_MAX_VERTICES;
// Nodes of the kd-tree: leaves of at most 8 vertices lie within depth 10.
constexpr int32_t kMaxNodes = 4096;
// Below this many vertices a scan of the ring costs less than a tree.
constexpr int32_t kTreeFrom = 24;
// Beyond this magnitude the products inside PointInTriangle2D could
// overflow, which the bounds below do not cover: such polygons are scanned.
constexpr double kTreeCoordinateLimit = 0x1p400;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct TriangulationBuffers {
    double work[kMaxVertices][3];   // u, v, w per vertex
    uint32_t sorted[kMaxVertices];  // scratch for counting repeats
    uint32_t triangles[TRIANGULATE_MAX_TRIANGLES * 3];
    uint32_t valueTriangles[TRIANGULATE_MAX_TRIANGLES * 3];
    // The ring of remaining vertices, by first position.
    int32_t next[kMaxVertices], prev[kMaxVertices];
    // The entry each clip leaves behind at the old last position.
    uint32_t leftIndices[kMaxVertices], leftValues[kMaxVertices];
    // The kd-tree: vertex order, each vertex's place in it (-1 once
    // clipped), node boxes (u0, u1, v0, v1) and remaining counts.
    int32_t treeWhere[kMaxVertices];
    double treeBox[kMaxNodes][4];
    int32_t treeLeft[kMaxNodes];
    double treeSplit[kMaxNodes];  // an inner node's split value and axis (0 u, 1 v)
    uint8_t treeAxis[kMaxNodes];
    struct TreeItem {
        double u, v;  // u infinite once clipped
        int32_t vertex;
    } treeItems[kMaxVertices];
};

TriangulationBuffers gTripleBuffers;
TriangulationBuffers gTriple2Buffers;

// Where PointInTriangle2D can accept a point: the triangle grown by mu
// along u and mv along v. With eps = 2^-53, a = A - C, b = B - C (a.u is
// the divisor d, b.u the e of the first branch), an accepted point has
// computed t in [0, 1], s >= 0 and s + t <= 1 + eps. Undoing each rounded
// operation in turn:
// - a.u != 0: P.u - C.u = t b.u + s a.u + E, |E| <= 6 eps (|a.u| + |b.u|)
//   + 2^-1073, from s = ((P.u - C.u) - t b.u) / a.u. Put into the
//   numerator of t, P.v - C.v = t b.v + s a.v + F with |F| <= 26 eps (|a.v|
//   + |b.v| + |a.v b.u / a.u|) + 2^-1072 (1 + |a.v|) / |a.u|; the error of
//   the determinant enters through that last quotient.
// - a.u == 0: t = (P.u - C.u) / b.u and s = (P.v - C.v - b.v t) / a.v give
//   E <= 3 eps |b.u| + 2^-1074 and F <= 6 eps (|a.v| + |b.v|) + 2^-1073.
// C + t b + s a lies in the triangle scaled by 1 + eps about C. The margins
// below are more than 16 times these bounds, so the rounding of the margins
// and of the tree's own tests is absorbed.
// False when PointInTriangle2D accepts no point at all.
bool EarReach(const double* t, double& mu, double& mv) {
    const double au = t[0] - t[4], av = t[1] - t[5], bu = t[2] - t[4], bv = t[3] - t[5];
    constexpr double kTiny = 0x1p-1040;
    if (au == 0) {
        if (bu == 0 || av == 0) return false;
        mu = 0x1p-46 * std::fabs(bu) + kTiny;
        mv = 0x1p-46 * (std::fabs(av) + std::fabs(bv)) + kTiny;
    } else {
        // The determinant exactly as PointInTriangle2D forms it.
        if ((t[3] - t[5]) * au - (t[1] - t[5]) * (t[2] - t[4]) == 0) return false;
        mu = 0x1p-46 * (std::fabs(au) + std::fabs(bu)) + kTiny;
        mv = 0x1p-44 * (std::fabs(av) + std::fabs(bv)) + kTiny +
             (0x1p-44 * std::fabs(av) * std::fabs(bu) + kTiny * (1 + std::fabs(av))) / std::fabs(au);
    }
    // An overflow (or 0 times an overflow) reaches everywhere.
    if (!(mv <= std::numeric_limits<double>::max())) mv = kInfinity;
    return true;
}

// A kd-tree over the polygon's vertices in (u, v), built once per call: the
// vertices are ordered so that every node holds a range of them, split at
// the middle along its box's longer side; the children of node i are 2i + 1
// and 2i + 2. A node counts its remaining vertices; a query visits only the
// nodes whose box can meet the ear grown by its reach.
class KdTree {
public:
    KdTree(TriangulationBuffers& buf, const double (*w)[3], int32_t n)
        : items_(buf.treeItems),
          where_(buf.treeWhere),
          box_(buf.treeBox),
          left_(buf.treeLeft),
          split_(buf.treeSplit),
          axis_(buf.treeAxis),
          w_(w),
          n_(n) {
        for (int32_t i = 0; i < n; ++i) items_[i] = {w[i][0], w[i][1], i};
        Build(0, 0, n);
        for (int32_t i = 0; i < n; ++i) {
            where_[items_[i].vertex] = i;
        }
        reachU_ = std::max(std::fabs(box_[0][0]), std::fabs(box_[0][1]));
        reachV_ = std::max(std::fabs(box_[0][2]), std::fabs(box_[0][3]));
    }

    void Remove(int32_t vertex) {
        int32_t path[32], lo, hi;
        const int32_t depth = PathTo(where_[vertex], path, lo, hi);
        for (int32_t k = 0; k < depth; ++k) --left_[path[k]];
        items_[where_[vertex]].u = kInfinity;  // within no reach (mu stays finite)
        where_[vertex] = -1;
    }

    // Corner a is never a candidate, and ears often fan out from one
    // corner: the boxes on its path leave it out, so that they shrink
    // away from it.
    void SetAside(int32_t vertex) {
        if (vertex == aside_) return;
        const int32_t before = aside_;
        aside_ = vertex;
        if (before >= 0 && where_[before] >= 0) Refit(where_[before]);
        if (where_[vertex] >= 0) Refit(where_[vertex]);
    }

    // Does PointInTriangle2D accept any remaining vertex other than the
    // corners a, b, c?
    [[gnu::noinline]] bool AnyInside(const double* t, int32_t a, int32_t b, int32_t c) {
        double mu, mv;
        if (!EarReach(t, mu, mv)) return false;
        SetAside(a);
        Query q;
        q.u0 = std::min({t[0], t[2], t[4]}) - mu;
        q.u1 = std::max({t[0], t[2], t[4]}) + mu;
        q.v0 = std::min({t[1], t[3], t[5]}) - mv;
        q.v1 = std::max({t[1], t[3], t[5]}) + mv;
        q.sides = 0;
        for (int k = 0; k < 3; ++k) {
            // The side of edge p -> e that holds the third corner r: f(P) =
            // du (P.v - p.v) - dv (P.u - p.u) keeps one sign over the
            // triangle, and over the triangle grown by (mu, mv) it stays
            // above -(|du| mv + |dv| mu). A box is cut off when f, taken at
            // its corner farthest into that side, stays below that even
            // with its rounding (a bound many times the few roundings of
            // f at any vertex coordinate).
            const double* p = t + 2 * k;
            const double* e = t + 2 * ((k + 1) % 3);
            const double* r = t + 2 * ((k + 2) % 3);
            const double du = e[0] - p[0], dv = e[1] - p[1];
            const double rounding =
                0x1p-46 * (std::fabs(du) * (reachV_ + std::fabs(p[1])) + std::fabs(dv) * (reachU_ + std::fabs(p[0]))) +
                0x1p-1040;
            const double fr = du * (r[1] - p[1]) - dv * (r[0] - p[0]);
            if (!(std::fabs(fr) > rounding)) continue;  // the side is not certain: no cut
            const double sign = fr > 0 ? 1.0 : -1.0;
            Side& side = q.side[q.sides++];
            side.cu = -sign * dv;
            side.cv = sign * du;
            side.c0 = sign * (dv * p[0] - du * p[1]);
            side.iu = side.cu > 0 ? 1 : 0;
            side.iv = side.cv > 0 ? 3 : 2;
            side.floor = -2 * (std::fabs(du) * mv + std::fabs(dv) * mu) - 2 * rounding;
        }
        // Down to the node whose split the reach straddles: every vertex
        // within the reach lies below it (a split leaves coordinates below
        // its value on the left and above it on the right).
        int32_t node = 0, lo = 0, hi = n_;
        while (hi - lo > kLeaf) {
            const int32_t mid = lo + (hi - lo) / 2;
            const double split = split_[node];
            const double low = axis_[node] ? q.v0 : q.u0, high = axis_[node] ? q.v1 : q.u1;
            if (high < split) {
                node = 2 * node + 1;
                hi = mid;
            } else if (low > split) {
                node = 2 * node + 2;
                lo = mid;
            } else {
                break;
            }
        }
        int32_t stack[64][3];
        int32_t top = 0;
        stack[top][0] = node, stack[top][1] = lo, stack[top][2] = hi, ++top;
        while (top > 0) {
            --top;
            const int32_t node = stack[top][0], lo = stack[top][1], hi = stack[top][2];
            if (left_[node] == 0 || !Meets(q, box_[node])) continue;
            if (hi - lo <= kLeaf) {
                for (int32_t i = lo; i < hi; ++i) {
                    const auto& p = items_[i];
                    if (p.u < q.u0 || p.u > q.u1 || p.v < q.v0 || p.v > q.v1) continue;
                    const int32_t d = p.vertex;
                    if (d == a || d == b || d == c) continue;
                    if (PointInTriangle2D(t, 3, w_[d])) return true;
                }
                continue;
            }
            const int32_t mid = lo + (hi - lo) / 2;
            stack[top][0] = 2 * node + 2, stack[top][1] = mid, stack[top][2] = hi, ++top;
            stack[top][0] = 2 * node + 1, stack[top][1] = lo, stack[top][2] = mid, ++top;
        }
        return false;
    }

private:
    static constexpr int32_t kLeaf = 8;

    struct Side {
        double cu, cv, c0, floor;  // sign * f(P) = cu P.u + cv P.v + c0
        int iu, iv;                // the box corner where it is largest
    };
    struct Query {
        double u0, u1, v0, v1;
        Side side[3];
        int sides;
    };

    // The nodes from the root down to the leaf holding place at, and that
    // leaf's range of places; the number of nodes.
    int32_t PathTo(int32_t at, int32_t* path, int32_t& lo, int32_t& hi) const {
        int32_t depth = 0, node = 0;
        lo = 0;
        hi = n_;
        while (true) {
            path[depth++] = node;
            if (hi - lo <= kLeaf) return depth;
            const int32_t mid = lo + (hi - lo) / 2;
            if (at < mid) {
                node = 2 * node + 1;
                hi = mid;
            } else {
                node = 2 * node + 2;
                lo = mid;
            }
        }
    }

    // The boxes on the path to place at, fitted anew to the remaining
    // vertices but the one set aside, up to where a box stays as it was.
    void Refit(int32_t at) {
        int32_t path[32], lo, hi;
        const int32_t depth = PathTo(at, path, lo, hi);
        double fitted[4] = {kInfinity, -kInfinity, kInfinity, -kInfinity};
        for (int32_t i = lo; i < hi; ++i) {
            const auto& p = items_[i];
            if (p.vertex == aside_ || p.u == kInfinity) continue;
            fitted[0] = std::min(fitted[0], p.u);
            fitted[1] = std::max(fitted[1], p.u);
            fitted[2] = std::min(fitted[2], p.v);
            fitted[3] = std::max(fitted[3], p.v);
        }
        for (int32_t k = depth - 1;; --k) {
            double* box = box_[path[k]];
            const bool same = std::memcmp(box, fitted, sizeof fitted) == 0;
            std::memcpy(box, fitted, sizeof fitted);
            if (same || k == 0) return;
            const double* l = box_[2 * path[k - 1] + 1];
            const double* r = box_[2 * path[k - 1] + 2];
            fitted[0] = std::min(l[0], r[0]);
            fitted[1] = std::max(l[1], r[1]);
            fitted[2] = std::min(l[2], r[2]);
            fitted[3] = std::max(l[3], r[3]);
        }
    }

    // False only when no point of the box lies in the grown ear.
    static bool Meets(const Query& q, const double* box) {
        if (box[1] < q.u0 || box[0] > q.u1 || box[3] < q.v0 || box[2] > q.v1) return false;
        for (int k = 0; k < q.sides; ++k) {
            const Side& s = q.side[k];
            if (s.cu * box[s.iu] + s.cv * box[s.iv] + s.c0 < s.floor) return false;
        }
        return true;
    }

    void Build(int32_t node, int32_t lo, int32_t hi) {
        double* box = box_[node];
        box[0] = box[2] = kInfinity;
        box[1] = box[3] = -kInfinity;
        for (int32_t i = lo; i < hi; ++i) {
            const auto& p = items_[i];
            box[0] = std::min(box[0], p.u);
            box[1] = std::max(box[1], p.u);
            box[2] = std::min(box[2], p.v);
            box[3] = std::max(box[3], p.v);
        }
        left_[node] = hi - lo;
        if (hi - lo <= kLeaf) return;
        const int axis = box[1] - box[0] >= box[3] - box[2] ? 0 : 1;
        const int32_t mid = lo + (hi - lo) / 2;
        if (axis == 0)
            std::nth_element(items_ + lo, items_ + mid, items_ + hi, [](const auto& x, const auto& y) { return x.u < y.u; });
        else
            std::nth_element(items_ + lo, items_ + mid, items_ + hi, [](const auto& x, const auto& y) { return x.v < y.v; });
        axis_[node] = static_cast<uint8_t>(axis);
        split_[node] = axis == 0 ? items_[mid].u : items_[mid].v;
        Build(2 * node + 1, lo, mid);
        Build(2 * node + 2, mid, hi);
    }

    TriangulationBuffers::TreeItem* items_;  // the vertices in tree order
    int32_t* where_;
    double (*box_)[4];
    int32_t* left_;
    double* split_;
    uint8_t* axis_;
    const double (*w_)[3];
    int32_t n_;
    double reachU_ = 0, reachV_ = 0;  // the largest |u| and |v| of any vertex
    int32_t aside_ = -1;              // the vertex the boxes leave out
};

// The remaining vertices in their first order, closed into a ring; first
// and last are the lowest and highest remaining positions.
struct Ring {
    int32_t* next;
    int32_t* prev;
    int32_t first, last, count;

    Ring(TriangulationBuffers& buf, int32_t n) : next(buf.next), prev(buf.prev), first(0), last(n - 1), count(n) {
        for (int32_t i = 0; i < n; ++i) {
            next[i] = i + 1;
            prev[i] = i - 1;
        }
        next[n - 1] = 0;
        prev[0] = n - 1;
    }
    void Remove(int32_t i) {
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        if (i == first) first = next[i];
        if (i == last) last = prev[i];
        --count;
    }
};

// The containment test read literally: from the vertex after c, rest
// rounds, each skipping entries that repeat a corner's index.
bool ScanInside(const Ring& ring, const uint32_t* indices, const double (*w)[3], const double* t, int32_t a,
                int32_t b, int32_t c, int32_t rest, int32_t repeats) {
    const uint32_t ia = indices[a], ib = indices[b], ic = indices[c];
    int32_t d = c;
    for (int32_t round = 0; round < rest; ++round) {
        d = ring.next[d];
        for (int32_t steps = 0; (indices[d] == ia || indices[d] == ib || indices[d] == ic) && steps < ring.count;
             ++steps)
            d = ring.next[d];
        if ((d == a || d == b || d == c) && rest > repeats) return false;
        if (PointInTriangle2D(t, 3, w[d])) return true;
    }
    return false;
}

// The number of distinct entries: compared pairwise when few, else sorted.
int32_t DistinctCount(const uint32_t* indices, int32_t n, uint32_t* scratch) {
    if (n < kTreeFrom) {
        int32_t distinct = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t j = 0;
            while (j < i && indices[j] != indices[i]) ++j;
            distinct += j == i;
        }
        return distinct;
    }
    std::copy(indices, indices + n, scratch);
    std::sort(scratch, scratch + n);
    return static_cast<int32_t>(std::unique(scratch, scratch + n) - scratch);
}

// Both coordinates finite and small enough for the tree's bounds.
bool TreeCanServe(const double (*w)[3], int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!(std::fabs(w[i][0]) <= kTreeCoordinateLimit && std::fabs(w[i][1]) <= kTreeCoordinateLimit))
            return false;
    return true;
}

// The ear clipping proper, on the ring; with Tree the containment test
// asks the tree, else it scans the ring. The number of triangles.
template <bool Tree>
int32_t ClipEars(TriangulationBuffers& buf, Ring& ring, KdTree* tree, const uint32_t* indices, const uint32_t* values,
                 int32_t n, int winding, int32_t repeats) {
    const double (*w)[3] = buf.work;
    // The corners walk the ring as the positions a, b, c (mod n) walked the
    // moved arrays.
    int32_t a = 0, b = 1, c = 2;
    int32_t rest = n - 3;
    int32_t count = 0, tries = 0, limit = 3 * n;
    uint32_t* out = buf.triangles;
    uint32_t* valueOut = buf.valueTriangles;
    while (ring.count >= 3) {
        const double* A = w[a];
        const double* B = w[b];
        const double* C = w[c];
        double s = (B[0] - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (B[1] - A[1]);
        int side = s < 0 ? 2 : s > 0 ? 1 : 0;
        bool clipped = false;
        // Corners that coincide give s = 0, so an ear's corners are three
        // neighbours on the ring.
        if (side == winding) {
            const double tri[6] = {A[0], A[1], B[0], B[1], C[0], C[1]};
            bool inside;
            if constexpr (Tree)
                inside = tree->AnyInside(tri, a, b, c);
            else
                inside = ScanInside(ring, indices, w, tri, a, b, c, rest, repeats);
            if (!inside) {
                out[3 * count] = indices[a];
                out[3 * count + 1] = indices[b];
                out[3 * count + 2] = indices[c];
                if (values) {
                    valueOut[3 * count] = values[a];
                    valueOut[3 * count + 1] = values[b];
                    valueOut[3 * count + 2] = values[c];
                }
                ++count;
                limit -= 3;
                tries = 0;
                // Moving the entries after b down leaves the last entry
                // where it was, one past the new end.
                buf.leftIndices[ring.count - 1] = indices[ring.last];
                if (values) buf.leftValues[ring.count - 1] = values[ring.last];
                // b at the last position: the arrays wrap, and the position
                // of c now names c itself again (b and c coincide once).
                const bool wrapped = b == ring.last;
                ring.Remove(b);
                if constexpr (Tree) tree->Remove(b);
                --rest;
                clipped = true;
                b = c;
                if (!wrapped) c = ring.next[c];
            }
        }
        if (++tries > limit) break;
        if (!clipped) {
            a = b;
            b = c;
            c = ring.next[c];
        }
    }

    return count;
}

// values may be NULL (no parallel list).
int32_t Triangulate(ObjectRecord* object, uint32_t* indices, uint32_t* values, int32_t n, uint32_t** triangles,
                    uint32_t** valueTriangles, TriangulationBuffers& buf) {
    double (*w)[3] = buf.work;
    if (!ReadTriangulationInput(object, indices, n, triangles, valueTriangles, buf.triangles, buf.valueTriangles, w))
        return 0;

    // Positions whose index comes again later: n minus the distinct indices.
    const int32_t repeats = n - DistinctCount(indices, n, buf.sorted);

    const int winding = ProjectForTriangulation(w, n);
    if (winding == 0) return 0;

    // Without repeated indices the literal test asks exactly whether any
    // vertex other than the corners is accepted, which the tree answers.
    Ring ring(buf, n);
    int32_t count;
    if (repeats == 0 && n >= kTreeFrom && TreeCanServe(w, n)) {
        KdTree tree(buf, w, n);
        count = ClipEars<true>(buf, ring, &tree, indices, values, n, winding, repeats);
    } else {
        count = ClipEars<false>(buf, ring, nullptr, indices, values, n, winding, repeats);
    }

    // The arrays as the moves leave them: the remaining entries in order,
    // then what each clip left behind.
    int32_t k = 0;
    for (int32_t i = ring.first; k < ring.count; i = ring.next[i], ++k) {
        indices[k] = indices[i];
        if (values) values[k] = values[i];
    }
    std::copy(buf.leftIndices + k, buf.leftIndices + n, indices + k);
    if (values) std::copy(buf.leftValues + k, buf.leftValues + n, values + k);

    if (triangles) *triangles = buf.triangles;
    if (valueTriangles) *valueTriangles = buf.valueTriangles;
    return count;
}

}  // namespace

bool ReadTriangulationInput(ObjectRecord* object, const uint32_t* indices, int32_t n, uint32_t** triangles,
                            uint32_t** valueTriangles, uint32_t* triangleBuffer, uint32_t* valueBuffer,
                            double (*w)[3]) {
    if (!object) return false;
    ObjectGeometry* g = object->Geometry;
    if (!g || !g->Points) return false;
    if (triangles) *triangles = nullptr;
    if (n > TRIANGULATE_MAX_VERTICES) return false;
    if (n < 3) {
        if (triangles) *triangles = triangleBuffer;
        if (valueTriangles) *valueTriangles = valueBuffer;
        return false;
    }
    if (!indices) return false;
    // Each vertex's coordinates, read once. An index outside the table
    // gives no triangles.
    for (int32_t i = 0; i < n; ++i) {
        uint32_t index = indices[i];
        if (index >= g->PointCount || !g->Points[index]) return false;
        std::memcpy(w[i], g->Points[index]->Coords0, sizeof w[i]);
    }
    return true;
}

int32_t ProjectForTriangulation(double (*w)[3], int32_t n) {
    double nx = 0, ny = 0, nz = 0;
    for (int32_t k = 1; k + 1 < n; ++k) {
        double ax = w[k][0] - w[0][0], ay = w[k][1] - w[0][1], az = w[k][2] - w[0][2];
        double bx = w[k + 1][0] - w[0][0], by = w[k + 1][1] - w[0][1], bz = w[k + 1][2] - w[0][2];
        nx += ay * bz - az * by;
        ny += az * bx - ax * bz;
        nz += ax * by - ay * bx;
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    int winding;
    int uAxis, vAxis;
    if (az >= ax && az >= ay) {
        uAxis = 0, vAxis = 1;
        winding = nz < 0 ? 2 : nz > 0 ? 1 : 0;
    } else if (ay >= ax && ay > az) {
        uAxis = 2, vAxis = 0;
        winding = ny < 0 ? 2 : ny > 0 ? 1 : 0;
    } else {
        uAxis = 2, vAxis = 1;
        winding = nx > 0 ? 2 : nx < 0 ? 1 : 0;
    }
    if (winding == 0) return 0;
    for (int32_t i = 0; i < n; ++i) {
        double u = w[i][uAxis], v = w[i][vAxis];
        w[i][0] = u;
        w[i][1] = v;
    }
    return winding;
}

int32_t PointInTriangle2D(const double* t, int32_t corners, const double* p) {
    (void)corners;
    const double au = t[0], av = t[1], bu = t[2], bv = t[3], cu = t[4], cv = t[5];
    double s, u;
    if (au - cu == 0) {
        double e = bu - cu;
        if (e == 0) return 0;
        u = (p[0] - cu) / e;
        if (!(u >= 0 && u <= 1)) return 0;
        double f = av - cv;
        if (f == 0) return 0;
        s = (p[1] - cv - (bv - cv) * u) / f;
    } else {
        double d = au - cu;
        double det = (bv - cv) * d - (av - cv) * (bu - cu);
        if (det == 0) return 0;
        u = ((p[1] - cv) * d - (p[0] - cu) * (av - cv)) / det;
        if (!(u >= 0 && u <= 1)) return 0;
        s = ((p[0] - cu) - u * (bu - cu)) / d;
    }
    return (s >= 0 && s + u <= 1) ? 1 : 0;
}

int32_t QY_PolygonTriple(ObjectRecord* object, uint32_t* indices, int32_t n, uint32_t** triangles) {
    return Triangulate(object, indices, nullptr, n, triangles, nullptr, gTripleBuffers);
}

int32_t QY_PolygonTriple2(ObjectRecord* object, uint32_t* indices, uint32_t* values, int32_t n,
                          uint32_t** triangles, uint32_t** valueTriangles) {
    if (object && object->Geometry && object->Geometry->Points && n >= 3 && !values) {
        if (triangles) *triangles = nullptr;
        return 0;
    }
    return Triangulate(object, indices, values, n, triangles, valueTriangles, gTriple2Buffers);
}
