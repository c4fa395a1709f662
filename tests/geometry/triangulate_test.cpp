// Ear-clipping triangulation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include "fixture.h"

namespace {

using Point = std::array<double, 3>;
using Triangle = std::array<uint32_t, 3>;

// Feeds fixed and random polygons to QY_PolygonTriple and checks the triangles against written
// lists, by summed area, and against LiteralSteps, a second implementation of the same clipping.
// Run adds the points to the fixture's object and copies the flat result into triangles; tests
// that look at the pointers or the index array call the function directly. Point indices refer to
// the object's own table, so the case loop and the random test make a new object for each polygon.
// The call shortens the index array it is given, so a caller that needs the order afterwards
// passes a copy.
class TriangulateTest : public GeometryTest {
protected:
    ObjectRecord* object = nullptr;
    void SetUp() override {
        GeometryTest::SetUp();
        object = MakeObject();
    }
    // Triangulates the points in order 0..n-1 (or the given order).
    std::vector<Triangle> Run(const std::vector<Point>& points, std::vector<uint32_t> order = {}) {
        AddPoints(object, points);
        if (order.empty())
            for (uint32_t i = 0; i < points.size(); ++i) order.push_back(i);
        uint32_t* out = nullptr;
        // Clipped vertices are removed from the array passed in. The order here is this function's
        // own copy, so the caller's stays whole.
        int32_t count = QY_PolygonTriple(object, order.data(), static_cast<int32_t>(order.size()), &out);
        std::vector<Triangle> result;
        // A collinear polygon leaves the pointer null, so it is tested before anything is read
        // through it.
        for (int32_t t = 0; out && t < count; ++t) result.push_back({out[3 * t], out[3 * t + 1], out[3 * t + 2]});
        return result;
    }
};

// The ear-clipping steps written out literally over a full-size buffer: a
// removed vertex leaves its old copy in the slot past the end, and a corner
// index past the end reads that copy.
std::vector<Triangle> LiteralSteps(const std::vector<Point>& points, std::vector<uint32_t> idx) {
    int n = static_cast<int>(idx.size());
    std::vector<Point> w(n);
    // w[i] and idx[i] describe the same polygon position and must be shifted together. A repeated
    // index gets its own copy of the point.
    for (int i = 0; i < n; ++i) w[i] = points[idx[i]];
    int dup = 0;
    // Counts the positions whose index occurs again further on. The keyhole order 0 1 2 3 0 4 5 6
    // 7 4 gives 2: the first 0 and the first 4.
    for (int i = 0; i + 1 < n; ++i)
        if (std::find(idx.begin() + i + 1, idx.end(), idx[i]) != idx.end()) ++dup;
    double nx = 0, ny = 0, nz = 0;
    // Adds the cross products of a fan around vertex 0, which gives a normal as long as twice the
    // area. The unit square in z = 0 gives nz = 1 + 1 = 2.
    for (int k = 1; k + 1 < n; ++k) {
        double ax = w[k][0] - w[0][0], ay = w[k][1] - w[0][1], az = w[k][2] - w[0][2];
        double bx = w[k + 1][0] - w[0][0], by = w[k + 1][1] - w[0][1], bz = w[k + 1][2] - w[0][2];
        nx += ay * bz - az * by;
        ny += az * bx - ax * bz;
        nz += ax * by - ay * bx;
    }
    int W, ua, va;
    // Drops the axis with the largest normal component, so the outline keeps its widest
    // projection; ties prefer z. W is 1 for counter-clockwise in (ua, va), 2 for clockwise and 0
    // for no direction. The square in x = 0 has nx = -2, so it gets W = 1 in (z, y).
    if (std::fabs(nz) >= std::fabs(nx) && std::fabs(nz) >= std::fabs(ny)) {
        ua = 0, va = 1, W = nz < 0 ? 2 : nz > 0 ? 1 : 0;
    } else if (std::fabs(ny) >= std::fabs(nx) && std::fabs(ny) > std::fabs(nz)) {
        ua = 2, va = 0, W = ny < 0 ? 2 : ny > 0 ? 1 : 0;
    } else {
        ua = 2, va = 1, W = nx > 0 ? 2 : nx < 0 ? 1 : 0;
    }
    std::vector<Triangle> out;
    // The bow-tie ends here as well as the collinear points: its fan terms are -1 and 1 and
    // cancel.
    if (W == 0) return out;
    // The new point is built in full before it is assigned, so reading p[va] is right even when va
    // is 0.
    for (auto& p : w) p = {p[ua], p[va], 0};
    // R is the number of vertices outside the current corner. The limit starts at 3n and loses 3
    // with each clip, so it stays at three tries per remaining vertex.
    int a = 0, b = 1, c = 2, R = n - 3, tries = 0, limit = 3 * n;
    while (n >= 3) {
        // S uses the same coding as W, so S == W means a convex corner. A flat corner gives 0,
        // which cannot match because W is not 0 here.
        double s = (w[b][0] - w[a][0]) * (w[c][1] - w[a][1]) - (w[c][0] - w[a][0]) * (w[b][1] - w[a][1]);
        int S = s < 0 ? 2 : s > 0 ? 1 : 0;
        bool inside = false;
        int d = c;
        for (int r = 0; r < R; ++r) {
            d = (d + 1) % n;
            // Skips other positions of a corner's own point, as at a bridge, since that point
            // would count as inside. The step count ends the loop when every remaining index is a
            // corner's.
            for (int steps = 0; (idx[d] == idx[a] || idx[d] == idx[b] || idx[d] == idx[c]) && steps < n; ++steps)
                d = (d + 1) % n;
            // d can be a corner only after a whole turn without finding another index. The sum is
            // a longer way of writing R > dup.
            if ((d == a || d == b || d == c) && 3 - dup + R > 3) break;
            double tri[6] = {w[a][0], w[a][1], w[b][0], w[b][1], w[c][0], w[c][1]};
            if (PointInTriangle2D(tri, 3, w[d].data())) {
                inside = true;
                break;
            }
        }
        bool clipped = false;
        if (S == W && !inside) {
            out.push_back({idx[a], idx[b], idx[c]});
            limit -= 3;
            tries = 0;
            // The buffers are shifted but not shortened. If a was the last position and b was 0, a
            // now equals n, and the slot there still holds the same vertex.
            std::copy(idx.begin() + b + 1, idx.begin() + n, idx.begin() + b);
            std::copy(w.begin() + b + 1, w.begin() + n, w.begin() + b);
            --n;
            --R;
            clipped = true;
        }
        if (++tries > limit) break;
        if (clipped) {
            // After a clip a stays, and b already names the old c, so a convex outline is cut as a
            // fan. When b was last, b and c both become 0: in the concave pentagon the third
            // triangle comes only after two flat corners, once the corner has moved on to 0, 1, 2.
            b %= n;
            c %= n;
        } else {
            a = b % n;
            b = c % n;
            c = (c + 1) % n;
        }
    }
    return out;
}

// Signed area in x and y, positive for counter-clockwise corners.
double Area2D(const std::vector<Point>& p, const Triangle& t) {
    return 0.5 * ((p[t[1]][0] - p[t[0]][0]) * (p[t[2]][1] - p[t[0]][1]) -
                  (p[t[2]][0] - p[t[0]][0]) * (p[t[1]][1] - p[t[0]][1]));
}

double PolygonArea(const std::vector<Point>& p, const std::vector<uint32_t>& order) {
    double sum = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const Point& a = p[order[i]];
        const Point& b = p[order[(i + 1) % order.size()]];
        sum += a[0] * b[1] - b[0] * a[1];
    }
    return 0.5 * sum;
}

std::vector<Point> RandomStar(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> radius(0.2, 1.0), jitter(0.0, 1.0);
    std::vector<Point> p;
    for (int i = 0; i < n; ++i) {
        // Each vertex stays between 0.1 and 0.9 of its own sector, so the angles strictly rise and
        // the outline does not cross itself. For n = 4, vertex 1 lies between 99 and 171 degrees.
        double angle = (i + 0.1 + 0.8 * jitter(rng)) * 2 * M_PI / n;
        double r = radius(rng);
        p.push_back({r * std::cos(angle), r * std::sin(angle), 0});
    }
    return p;
}

}  // namespace

TEST_F(TriangulateTest, GivesTheExpectedTrianglesInOrder) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<uint32_t> order;
        std::vector<Triangle> expected;
    };
    const std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<Case> cases = {
        {"square", square, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}},
        {"reversed square", square, {0, 3, 2, 1}, {{0, 3, 2}, {0, 2, 1}}},
        // Normal along x: projected to (z, y), same triangles as in z = 0.
        {"square in x = 0", {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}},
        {"square in y = 0", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}},
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 1, 2}}},
        {"concave pentagon",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}},
         {0, 1, 2, 3, 4},
         {{1, 2, 3}, {3, 4, 0}, {0, 1, 3}}},
        {"L-shape",
         {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
         {0, 1, 2, 3, 4, 5},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}},
        {"bow-tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 3}, {}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Renewing the fixture gives every case its own object, so its indices start at its own
        // first point. The last SetUp is paired with the framework's TearDown.
        TearDown();
        SetUp();
        EXPECT_EQ(Run(c.points, c.order), c.expected);
    }
}

TEST_F(TriangulateTest, OutputPointerAndEdgeCases) {
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    uint32_t idx[5] = {0, 1, 2, 3, 0};
    uint32_t* out = reinterpret_cast<uint32_t*>(&idx);

    // Fewer than 3 indices: 0 with the pointer at the buffer.
    EXPECT_EQ(QY_PolygonTriple(object, idx, 2, &out), 0);
    ASSERT_NE(out, nullptr);
    // buffer + 1 serves below as a marker: it is neither null nor the buffer's start, so an
    // untouched pointer can be told from a cleared or a set one.
    uint32_t* buffer = out;
    // Collinear: 0 with the pointer cleared.
    EXPECT_EQ(QY_PolygonTriple(object, idx, 3, &out), 0);
    EXPECT_EQ(out, nullptr);
    // A point index outside the table gives no triangles.
    uint32_t bad[3] = {0, 3, 9};
    EXPECT_EQ(QY_PolygonTriple(object, bad, 3, &out), 0);
    // No object, or no point table: the pointer is not touched.
    out = buffer + 1;
    EXPECT_EQ(QY_PolygonTriple(nullptr, idx, 3, &out), 0);
    EXPECT_EQ(out, buffer + 1);
    ObjectRecord* empty = MakeObject();
    EXPECT_EQ(QY_PolygonTriple(empty, idx, 3, &out), 0);
    EXPECT_EQ(out, buffer + 1);
    // More than the buffers hold.
    std::vector<uint32_t> many(TRIANGULATE_MAX_VERTICES + 1, 0);
    EXPECT_EQ(QY_PolygonTriple(object, many.data(), static_cast<int32_t>(many.size()), &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(TriangulateTest, IndexArrayLosesTheClippedVertices) {
    uint32_t order[5] = {0, 1, 2, 3, 4};
    AddPoints(object, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}});
    uint32_t* out = nullptr;
    ASSERT_EQ(QY_PolygonTriple(object, order, 5, &out), 3);
    // Removed in clipping order: 2, then 4, then 1; 0 and 3 are left.
    EXPECT_EQ(order[0], 0u);
    EXPECT_EQ(order[1], 3u);
}

TEST_F(TriangulateTest, ParallelValuesFollowTheIndices) {
    AddPoints(object, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}});
    uint32_t order[5] = {0, 1, 2, 3, 4};
    uint32_t values[5] = {100, 101, 102, 103, 104};
    uint32_t *out = nullptr, *valuesOut = nullptr;
    ASSERT_EQ(QY_PolygonTriple2(object, order, values, 5, &out, &valuesOut), 3);
    ASSERT_NE(valuesOut, nullptr);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(valuesOut[k], out[k] + 100) << k;
    // Each function keeps its own result.
    uint32_t order1[3] = {0, 1, 2};
    uint32_t* single = nullptr;
    ASSERT_EQ(QY_PolygonTriple(object, order1, 3, &single), 1);
    EXPECT_NE(single, out);
    // The pentagon's first triangle is 1, 2, 3. Shared storage would show the 0 of the later
    // triangle 0, 1, 2.
    EXPECT_EQ(out[0], 1u);
}

// Every simple polygon gives n - 2 triangles of positive area that cover
// it; and the steps give what the literal reading gives.
TEST_F(TriangulateTest, RandomStarPolygonsAreCoveredExactly) {
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> size(3, 40);
    for (int round = 0; round < 3000; ++round) {
        std::vector<Point> p = RandomStar(rng, size(rng));
        const uint32_t n = static_cast<uint32_t>(p.size());
        std::vector<uint32_t> order(n);
        for (uint32_t i = 0; i < n; ++i) order[i] = i;
        const double area = PolygonArea(p, order);

        ObjectRecord* o = MakeObject();
        AddPoints(o, p);
        // The call shortens this copy, while LiteralSteps needs the full order below.
        std::vector<uint32_t> work = order;
        uint32_t* out = nullptr;
        int32_t count = QY_PolygonTriple(o, work.data(), static_cast<int32_t>(n), &out);
        ASSERT_EQ(count, static_cast<int32_t>(n - 2)) << "round " << round;
        std::vector<Triangle> got;
        double sum = 0;
        for (int32_t t = 0; t < count; ++t) {
            got.push_back({out[3 * t], out[3 * t + 1], out[3 * t + 2]});
            double a = Area2D(p, got.back());
            ASSERT_GT(a, 0) << "round " << round;
            sum += a;
        }
        // Positive pieces that add up to the polygon's area leave no room for a reversed triangle
        // hidden by a larger one.
        EXPECT_NEAR(sum, area, 1e-9 * std::max(1.0, area)) << "round " << round;
        EXPECT_EQ(got, LiteralSteps(p, order)) << "round " << round;
    }
}

TEST_F(TriangulateTest, KeyholeWithRepeatedCorners) {
    // Outer square, bridge to an inner square walked the other way round.
    std::vector<Point> p = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                            {3, 3, 0}, {3, 7, 0},  {7, 7, 0},   {7, 3, 0}};
    std::vector<uint32_t> order = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4};
    std::vector<Triangle> got = Run(p, order);
    ASSERT_EQ(got.size(), order.size() - 2);
    double sum = 0;
    for (const Triangle& t : got) {
        double a = Area2D(p, t);
        EXPECT_GT(a, 0);
        sum += a;
    }
    // The outer square less the inner one: 100 - 16.
    EXPECT_NEAR(sum, 84.0, 1e-9);
}

TEST(PointInTriangle, EdgesCountAsInsideAndDegenerateAsOutside) {
    const double tri[6] = {0, 0, 2, 0, 0, 2};
    struct Case {
        double u, v;
        int32_t inside;
    };
    for (const Case& c : std::vector<Case>{{0.5, 0.5, 1}, {1, 1, 1}, {0, 0, 1}, {2, 0, 1}, {1.5, 1.5, 0},
                                           {-0.1, 0.5, 0}, {0.5, -0.1, 0}, {NAN, 0.5, 0}}) {
        const double p[2] = {c.u, c.v};
        EXPECT_EQ(PointInTriangle2D(tri, 3, p), c.inside) << c.u << "," << c.v;
    }
    // A.u == C.u takes the other branch.
    const double upright[6] = {0, 2, 2, 0, 0, 0};
    const double inside[2] = {0.5, 0.5};
    EXPECT_EQ(PointInTriangle2D(upright, 3, inside), 1);
    const double flat[6] = {0, 0, 1, 0, 2, 0};
    EXPECT_EQ(PointInTriangle2D(flat, 3, inside), 0);
}
