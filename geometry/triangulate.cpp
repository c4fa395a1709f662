// Ear-clipping triangulation of a polygon given as point indices, on the
// coordinate plane its normal faces most. Fixed buffers: nothing is
// allocated per call.
//
// The remaining vertices form a linked ring in their first order, so a clip
// moves nothing; the caller's arrays are written once at the end, exactly as
// moving the later entries down at every clip would have left them. Whether
// a vertex lies in a candidate ear only matters for the vertices that
// PointInTriangle2D can accept: on larger polygons these are looked up in a
// tree of boxes over the vertices (EarReach bounds where they can lie).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include "geometry/geometry.h"

namespace {

constexpr int32_t kMaxVertices = TRIANGULATE_MAX_VERTICES;
// Nodes of the vertex tree: leaves of at most 8 vertices lie within depth 10.
constexpr int32_t kMaxNodes = 4096;
// Below this many vertices a scan of the ring costs less than a tree.
constexpr int32_t kTreeFrom = 24;
// Beyond this magnitude the products inside PointInTriangle2D could
// overflow, which the bounds below do not cover: such polygons are scanned.
constexpr double kTreeCoordinateLimit = 0x1p400;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct TriangulationBuffers {
    double work[kMaxVertices][3];   // u, v, w per vertex
    uint64_t sortKeys[kMaxVertices], sortScratch[kMaxVertices];  // for counting repeats and the tree's order
    uint32_t triangles[TRIANGULATE_MAX_TRIANGLES * 3];
    uint32_t valueTriangles[TRIANGULATE_MAX_TRIANGLES * 3];
    // The ring of remaining vertices, by first position.
    int32_t next[kMaxVertices], prev[kMaxVertices];
    // The entry each clip leaves behind at the old last position.
    uint32_t leftIndices[kMaxVertices], leftValues[kMaxVertices];
    // The vertex tree: vertices in tree order, each vertex's place and
    // state, each place's leaf, node boxes (u0, u1, v0, v1) and ranges of
    // places.
    struct TreeItem {
        double u, v;  // undefined while out of the boxes
        int32_t vertex;
    } treeItems[kMaxVertices];
    uint8_t treeState[kMaxVertices];
    int32_t treeWhere[kMaxVertices];
    int32_t treeLeafOf[kMaxVertices];
    double treeBox[kMaxNodes][4];
    int32_t treeRange[kMaxNodes][2];
};

TriangulationBuffers gTripleBuffers;
TriangulationBuffers gTriple2Buffers;

// A power of two no smaller than 1 / |x| for finite x != 0, without a
// division (infinite below the normal range).
double AtLeastReciprocal(double x) {
    const uint64_t exponent = std::bit_cast<uint64_t>(x) >> 52 & 0x7ff;
    if (exponent == 0) return kInfinity;
    if (exponent >= 2046) return 0x1p-1022;
    return std::bit_cast<double>((2046 - exponent) << 52);
}

// PointInTriangle2D for one triangle and many points: what depends on the
// triangle alone is worked out once, every value is formed by the same
// operations on the same operands, so each answer is the same.
class EarTest {
public:
    explicit EarTest(const double* t) : cu_(t[4]), cv_(t[5]), upright_(t[0] - t[4] == 0) {
        if (upright_) {
            first_ = t[2] - t[4];   // e
            second_ = t[1] - t[5];  // f
            cross_ = t[3] - t[5];   // B.v - C.v
            never_ = first_ == 0 || second_ == 0;
        } else {
            second_ = t[0] - t[4];  // d
            cross_ = t[1] - t[5];   // A.v - C.v
            other_ = t[2] - t[4];   // B.u - C.u
            first_ = (t[3] - t[5]) * second_ - cross_ * other_;  // det
            never_ = first_ == 0;
        }
    }

    // No point at all is accepted.
    bool Never() const { return never_; }

    bool Accepts(const double* p) const {
        double s, u;
        if (upright_) {
            u = (p[0] - cu_) / first_;
            if (!(u >= 0 && u <= 1)) return false;
            s = (p[1] - cv_ - cross_ * u) / second_;
        } else {
            u = ((p[1] - cv_) * second_ - (p[0] - cu_) * cross_) / first_;
            if (!(u >= 0 && u <= 1)) return false;
            s = ((p[0] - cu_) - u * other_) / second_;
        }
        return s >= 0 && s + u <= 1;
    }

private:
    double cu_, cv_;
    double first_ = 0, second_ = 0, cross_ = 0, other_ = 0;
    bool upright_, never_ = false;
};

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
// A quotient by |a.u| is taken as a product with a power of two no smaller
// than 1 / |a.u|: every rounding is monotonic, so the margin can only grow.
// Only for a triangle on which PointInTriangle2D can accept a point.
void EarReach(const double* t, double& mu, double& mv) {
    const double au = t[0] - t[4], av = t[1] - t[5], bu = t[2] - t[4], bv = t[3] - t[5];
    constexpr double kTiny = 0x1p-1040;
    if (au == 0) {
        mu = 0x1p-46 * std::fabs(bu) + kTiny;
        mv = 0x1p-46 * (std::fabs(av) + std::fabs(bv)) + kTiny;
    } else {
        mu = 0x1p-46 * (std::fabs(au) + std::fabs(bu)) + kTiny;
        mv = 0x1p-44 * (std::fabs(av) + std::fabs(bv)) + kTiny +
             (0x1p-44 * std::fabs(av) * std::fabs(bu) + kTiny * (1 + std::fabs(av))) * AtLeastReciprocal(au);
    }
    // An overflow (or 0 times an overflow) reaches everywhere.
    if (!(mv <= std::numeric_limits<double>::max())) mv = kInfinity;
}

// Sorts keys by their bytes First to Last (stable, least significant
// first); gives the array that holds the result, keys or scratch.
template <int First, int Last>
const uint64_t* RadixSort(uint64_t* keys, uint64_t* scratch, int32_t n) {
    constexpr int kPasses = Last - First + 1;
    uint32_t counts[kPasses][256] = {};
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t key = keys[i];
        [&]<int... k>(std::integer_sequence<int, k...>) {
            (++counts[k][key >> (8 * (First + k)) & 0xff], ...);
        }(std::make_integer_sequence<int, kPasses>{});
    }
    for (int k = 0; k < kPasses; ++k) {
        uint32_t* count = counts[k];
        const int shift = 8 * (First + k);
        if (count[keys[0] >> shift & 0xff] == static_cast<uint32_t>(n)) continue;  // one value: in order
        uint32_t sum = 0;
        for (uint32_t& c : std::span(count, 256)) sum += std::exchange(c, sum);
        for (int32_t i = 0; i < n; ++i) scratch[count[keys[i] >> shift & 0xff]++] = keys[i];
        std::swap(keys, scratch);
    }
    return keys;
}

// A bounding-box tree over the polygon's vertices in (u, v), built once per
// call: the vertices in z-order, every node a range of them split at the
// middle (the children of node i are 2i + 1 and 2i + 2). Each box holds
// exactly the vertices of its range that are still candidates: clipped
// vertices and the current corners are kept out of it, so that the thin
// ears of a fan from one corner meet few boxes. A query visits only the
// nodes whose box can meet the ear grown by its reach.
class VertexTree {
public:
    VertexTree(TriangulationBuffers& buf, const double (*w)[3], int32_t n)
        : items_(buf.treeItems),
          where_(buf.treeWhere),
          leafOf_(buf.treeLeafOf),
          box_(buf.treeBox),
          range_(buf.treeRange),
          state_(buf.treeState),
          w_(w) {
        double u0 = kInfinity, u1 = -kInfinity, v0 = kInfinity, v1 = -kInfinity;
        for (int32_t i = 0; i < n; ++i) {
            u0 = std::min(u0, w[i][0]);
            u1 = std::max(u1, w[i][0]);
            v0 = std::min(v0, w[i][1]);
            v1 = std::max(v1, w[i][1]);
        }
        reachU_ = std::max(std::fabs(u0), std::fabs(u1));
        reachV_ = std::max(std::fabs(v0), std::fabs(v1));
        // The z-order of the vertices on a square grid over their box (the
        // order only shapes the tree; ties keep the ring order).
        const double extent = std::max(u1 - u0, v1 - v0);
        const double scale = extent > 0 ? std::min(kGrid / extent, 0x1p900) : 0;
        const auto cell = [scale](double x, double origin) {
            const double at = (x - origin) * scale;
            return at > 0 ? static_cast<uint32_t>(std::min(at, kGrid)) : 0;
        };
        uint64_t* keys = buf.sortKeys;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t code = Spread(cell(w[i][0], u0)) | Spread(cell(w[i][1], v0)) << 1;
            keys[i] = uint64_t{code} << 32 | static_cast<uint32_t>(i);
        }
        const uint64_t* sorted = RadixSort<4, 6>(keys, buf.sortScratch, n);
        for (int32_t i = 0; i < n; ++i) {
            const auto vertex = static_cast<int32_t>(sorted[i] & 0xffffffffu);
            items_[i] = {w[vertex][0], w[vertex][1], vertex};
            state_[vertex] = 0;
            where_[vertex] = i;
        }
        Build(0, 0, n);
    }

    // A clipped vertex leaves the tree for good. It was a corner of the
    // ear just asked about, so the boxes hold it no longer.
    void Remove(int32_t vertex) { state_[vertex] |= kClipped; }

    // Keeps the corners of the next ear out of the boxes and lets the
    // remaining vertices of the last one back in.
    void SetCorners(int32_t a, int32_t b, int32_t c) {
        for (int32_t x : {a, b, c}) {
            if (state_[x]) continue;  // already out (or named twice)
            state_[x] = kCorner;
            Exclude(x);
        }
        for (int32_t x : corners_) {
            if (x < 0 || x == a || x == b || x == c || state_[x] != kCorner) continue;
            state_[x] = 0;
            Include(x);
        }
        corners_[0] = a, corners_[1] = b, corners_[2] = c;
    }

    // Does PointInTriangle2D accept any remaining vertex other than the
    // corners set last?
    [[gnu::noinline]] bool AnyInside(const double* t) const {
        const EarTest test(t);
        if (test.Never()) return false;
        double mu, mv;
        EarReach(t, mu, mv);
        Query q;
        q.u0 = std::min({t[0], t[2], t[4]}) - mu;
        q.u1 = std::max({t[0], t[2], t[4]}) + mu;
        q.v0 = std::min({t[1], t[3], t[5]}) - mv;
        q.v1 = std::max({t[1], t[3], t[5]}) + mv;
        // Down while the reach meets only one child's box.
        int32_t node = 0;
        while (range_[node][1] - range_[node][0] > kLeaf) {
            const bool left = MeetsBox(q, box_[2 * node + 1]), right = MeetsBox(q, box_[2 * node + 2]);
            if (left != right)
                node = left ? 2 * node + 1 : 2 * node + 2;
            else if (left)
                break;
            else
                return false;
        }
        // The diagonal first: on a fan of ears from one corner it alone
        // cuts off all the rest.
        q.sides = 0;
        AddSide(q, t + 4, t, t + 2, mu, mv);
        if (!Meets(q, box_[node])) return false;
        AddSide(q, t, t + 2, t + 4, mu, mv);
        AddSide(q, t + 2, t + 4, t, mu, mv);
        if (!Meets(q, box_[node])) return false;
        int32_t stack[64];
        int32_t top = 0;
        stack[top++] = node;
        while (top > 0) {
            const int32_t node = stack[--top];
            const int32_t lo = range_[node][0], hi = range_[node][1];
            if (hi - lo <= kLeaf) {
                for (int32_t i = lo; i < hi; ++i) {
                    const Item& p = items_[i];
                    if (!(p.u >= q.u0 && p.u <= q.u1 && p.v >= q.v0 && p.v <= q.v1)) continue;  // or out
                    if (test.Accepts(w_[p.vertex])) return true;
                }
                continue;
            }
            if (Meets(q, box_[2 * node + 2])) stack[top++] = 2 * node + 2;
            if (Meets(q, box_[2 * node + 1])) stack[top++] = 2 * node + 1;
        }
        return false;
    }

private:
    static constexpr int32_t kLeaf = 8;
    static constexpr double kGrid = 4095;  // 12 bits a coordinate
    static constexpr uint8_t kCorner = 1, kClipped = 2;
    static constexpr double kOut = std::numeric_limits<double>::quiet_NaN();
    using Item = TriangulationBuffers::TreeItem;

    struct Side {
        double cu, cv, c0, floor;  // sign * f(P) = cu P.u + cv P.v + c0
        int iu, iv;                // the box corner where it is largest
    };
    struct Query {
        double u0, u1, v0, v1;
        Side side[3];
        int sides;
    };

    // The side of edge p -> e that holds the third corner r: f(P) = du
    // (P.v - p.v) - dv (P.u - p.u) keeps one sign over the triangle, and
    // over the triangle grown by (mu, mv) it stays above -(|du| mv + |dv|
    // mu). A box is cut off when f, taken at its corner farthest into that
    // side, stays below that even with its rounding (a bound many times the
    // few roundings of f at any vertex coordinate).
    void AddSide(Query& q, const double* p, const double* e, const double* r, double mu, double mv) const {
        const double du = e[0] - p[0], dv = e[1] - p[1];
        const double rounding =
            0x1p-46 * (std::fabs(du) * (reachV_ + std::fabs(p[1])) + std::fabs(dv) * (reachU_ + std::fabs(p[0]))) +
            0x1p-1040;
        const double fr = du * (r[1] - p[1]) - dv * (r[0] - p[0]);
        if (!(std::fabs(fr) > rounding)) return;  // the side is not certain: no cut
        const double sign = fr > 0 ? 1.0 : -1.0;
        Side& side = q.side[q.sides++];
        side.cu = -sign * dv;
        side.cv = sign * du;
        side.c0 = sign * (dv * p[0] - du * p[1]);
        side.iu = side.cu > 0 ? 1 : 0;
        side.iv = side.cv > 0 ? 3 : 2;
        side.floor = -2 * (std::fabs(du) * mv + std::fabs(dv) * mu) - 2 * rounding;
    }

    // The 12 bits of x on the even bits.
    static uint32_t Spread(uint32_t x) {
        static constexpr auto kSpread = [] {
            std::array<uint32_t, 64> spread{};
            for (uint32_t i = 0; i < 64; ++i)
                for (int bit = 0; bit < 6; ++bit) spread[i] |= (i >> bit & 1) << (2 * bit);
            return spread;
        }();
        return kSpread[x & 63] | kSpread[x >> 6 & 63] << 12;
    }

    // The box of a leaf's candidates, and those above it, up to where a
    // box stays as it was.
    void Refit(int32_t node) {
        double u0 = kInfinity, u1 = -kInfinity, v0 = kInfinity, v1 = -kInfinity;
        for (int32_t i = range_[node][0]; i < range_[node][1]; ++i) {
            // An item out of the boxes has no coordinates: min and max
            // keep their first argument.
            const Item& p = items_[i];
            u0 = std::min(u0, p.u);
            u1 = std::max(u1, p.u);
            v0 = std::min(v0, p.v);
            v1 = std::max(v1, p.v);
        }
        while (true) {
            double* box = box_[node];
            if (box[0] == u0 && box[1] == u1 && box[2] == v0 && box[3] == v1) return;
            box[0] = u0, box[1] = u1, box[2] = v0, box[3] = v1;
            if (node == 0) return;
            // The parent's box: this one's and its sibling's.
            const double* sibling = box_[node & 1 ? node + 1 : node - 1];
            u0 = std::min(u0, sibling[0]);
            u1 = std::max(u1, sibling[1]);
            v0 = std::min(v0, sibling[2]);
            v1 = std::max(v1, sibling[3]);
            node = (node - 1) / 2;
        }
    }

    // Takes a vertex out of the boxes; a box it lies strictly inside keeps
    // its bounds.
    void Exclude(int32_t vertex) {
        const int32_t at = where_[vertex];
        Item& p = items_[at];
        const double* box = box_[leafOf_[at]];
        const bool inner = p.u > box[0] && p.u < box[1] && p.v > box[2] && p.v < box[3];
        p.u = p.v = kOut;
        if (!inner) Refit(leafOf_[at]);
    }

    // Takes a vertex back into the boxes.
    void Include(int32_t vertex) {
        const int32_t at = where_[vertex];
        Item& p = items_[at];
        p.u = w_[vertex][0];
        p.v = w_[vertex][1];
        for (int32_t node = leafOf_[at];; node = (node - 1) / 2) {
            double* box = box_[node];
            if (p.u >= box[0] && p.u <= box[1] && p.v >= box[2] && p.v <= box[3]) return;
            box[0] = std::min(box[0], p.u);
            box[1] = std::max(box[1], p.u);
            box[2] = std::min(box[2], p.v);
            box[3] = std::max(box[3], p.v);
            if (node == 0) return;
        }
    }

    // False only when no point of the box lies in the grown ear (an empty
    // box lies nowhere).
    static bool MeetsBox(const Query& q, const double* box) {
        return !(box[1] < q.u0 || box[0] > q.u1 || box[3] < q.v0 || box[2] > q.v1);
    }
    static bool Meets(const Query& q, const double* box) {
        if (!MeetsBox(q, box)) return false;
        for (int k = 0; k < q.sides; ++k) {
            const Side& s = q.side[k];
            if (s.cu * box[s.iu] + s.cv * box[s.iv] + s.c0 < s.floor) return false;
        }
        return true;
    }

    void Build(int32_t node, int32_t lo, int32_t hi) {
        range_[node][0] = lo;
        range_[node][1] = hi;
        double* box = box_[node];
        if (hi - lo <= kLeaf) {
            box[0] = box[2] = kInfinity;
            box[1] = box[3] = -kInfinity;
            for (int32_t i = lo; i < hi; ++i) {
                const Item& p = items_[i];
                box[0] = std::min(box[0], p.u);
                box[1] = std::max(box[1], p.u);
                box[2] = std::min(box[2], p.v);
                box[3] = std::max(box[3], p.v);
                leafOf_[i] = node;
            }
            return;
        }
        const int32_t mid = lo + (hi - lo) / 2;
        Build(2 * node + 1, lo, mid);
        Build(2 * node + 2, mid, hi);
        const double* l = box_[2 * node + 1];
        const double* r = box_[2 * node + 2];
        box[0] = std::min(l[0], r[0]);
        box[1] = std::max(l[1], r[1]);
        box[2] = std::min(l[2], r[2]);
        box[3] = std::max(l[3], r[3]);
    }

    Item* items_;  // the vertices in tree order
    int32_t* where_;
    int32_t* leafOf_;
    double (*box_)[4];
    int32_t (*range_)[2];
    uint8_t* state_;  // per vertex: a corner now, clipped
    const double (*w_)[3];
    double reachU_ = 0, reachV_ = 0;   // the largest |u| and |v| of any vertex
    int32_t corners_[3] = {-1, -1, -1};  // the corners kept out of the boxes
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
    const EarTest test(t);
    if (test.Never()) return false;
    const uint32_t ia = indices[a], ib = indices[b], ic = indices[c];
    int32_t d = c;
    for (int32_t round = 0; round < rest; ++round) {
        d = ring.next[d];
        for (int32_t steps = 0; (indices[d] == ia || indices[d] == ib || indices[d] == ic) && steps < ring.count;
             ++steps)
            d = ring.next[d];
        if ((d == a || d == b || d == c) && rest > repeats) return false;
        if (test.Accepts(w[d])) return true;
    }
    return false;
}

// The number of distinct entries: compared pairwise when few, else sorted.
int32_t DistinctCount(const uint32_t* indices, int32_t n, uint64_t* keys, uint64_t* scratch) {
    if (n < kTreeFrom) {
        int32_t distinct = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t j = 0;
            while (j < i && indices[j] != indices[i]) ++j;
            distinct += j == i;
        }
        return distinct;
    }
    std::copy(indices, indices + n, keys);
    const uint64_t* sorted = RadixSort<0, 3>(keys, scratch, n);
    int32_t distinct = 1;
    for (int32_t i = 1; i < n; ++i) distinct += sorted[i] != sorted[i - 1];
    return distinct;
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
int32_t ClipEars(TriangulationBuffers& buf, Ring& ring, VertexTree* tree, const uint32_t* indices, const uint32_t* values,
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
                {
                tree->SetCorners(a, b, c);
                inside = tree->AnyInside(tri);
            }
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

// Out of line, so that small polygons do not pay for the tree's frame.
[[gnu::noinline]] int32_t ClipEarsWithTree(TriangulationBuffers& buf, Ring& ring, const uint32_t* indices,
                                           const uint32_t* values, int32_t n, int winding) {
    VertexTree tree(buf, buf.work, n);
    return ClipEars<true>(buf, ring, &tree, indices, values, n, winding, 0);
}

// values may be NULL (no parallel list).
int32_t Triangulate(ObjectRecord* object, uint32_t* indices, uint32_t* values, int32_t n, uint32_t** triangles,
                    uint32_t** valueTriangles, TriangulationBuffers& buf) {
    double (*w)[3] = buf.work;
    if (!ReadTriangulationInput(object, indices, n, triangles, valueTriangles, buf.triangles, buf.valueTriangles, w))
        return 0;

    // Positions whose index comes again later: n minus the distinct indices.
    const int32_t repeats = n - DistinctCount(indices, n, buf.sortKeys, buf.sortScratch);

    const int winding = ProjectForTriangulation(w, n);
    if (winding == 0) return 0;

    // Without repeated indices the literal test asks exactly whether any
    // vertex other than the corners is accepted, which the tree answers.
    Ring ring(buf, n);
    int32_t count;
    if (repeats == 0 && n >= kTreeFrom && TreeCanServe(w, n))
        count = ClipEarsWithTree(buf, ring, indices, values, n, winding);
    else
        count = ClipEars<false>(buf, ring, nullptr, indices, values, n, winding, repeats);

    // The arrays as the moves leave them: the remaining entries in order,
    // then what each clip left behind.
    int32_t k = 0;
    for (int32_t i = ring.first; k < ring.count; i = ring.next[i], ++k) {
        indices[k] = indices[i];
        if (values) values[k] = values[i];
    }
    // A loop, not a library call: on the usual small polygon only one or
    // two entries are left behind.
    for (int32_t i = k; i < n; ++i) {
        indices[i] = buf.leftIndices[i];
        if (values) values[i] = buf.leftValues[i];
    }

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
