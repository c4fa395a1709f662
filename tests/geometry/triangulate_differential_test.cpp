// The triangulator against the one it replaced, on seeded random polygons
// of every shape: the same triangles in the same order, and the index and
// value arrays left exactly as the old moves left them.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include "fixture.h"
#include "reference/triangulate_before.h"

namespace {

using UV = std::array<double, 2>;

constexpr int kPool = TRIANGULATE_MAX_VERTICES + 8;

class TriangulateDifferentialTest : public GeometryTest {
protected:
    ObjectRecord* object = nullptr;
    std::mt19937_64 rng{20};
    std::vector<uint32_t> pool_ = std::vector<uint32_t>(kPool);

    void SetUp() override {
        GeometryTest::SetUp();
        object = MakeObject();
        for (int i = 0; i < kPool; ++i) {
            ASSERT_NE(QY_AddPoint(object, 0, 0, 0), nullptr);
            pool_[i] = static_cast<uint32_t>(i);
        }
    }

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Places the plane coordinates on one of the three coordinate planes
    // (either way round) with a little depth, so every projection is used.
    void Place(const std::vector<UV>& uv, const std::vector<uint32_t>& indices) {
        const int plane = Int(0, 5);
        for (size_t i = 0; i < uv.size(); ++i) {
            double x = uv[i][0], y = uv[i][1], z = Int(0, 3) == 0 ? 0.0 : 1e-3 * Uniform(-1, 1) * std::fabs(x);
            double p[3];
            switch (plane) {
            case 0: p[0] = x, p[1] = y, p[2] = z; break;
            case 1: p[0] = y, p[1] = x, p[2] = z; break;
            case 2: p[0] = y, p[1] = z, p[2] = x; break;
            case 3: p[0] = z, p[1] = y, p[2] = x; break;
            case 4: p[0] = x, p[1] = z, p[2] = y; break;
            default: p[0] = z, p[1] = x, p[2] = y; break;
            }
            std::memcpy(object->Geometry->Points[indices[i]]->Coords0, p, sizeof p);
        }
    }

    // Runs both triangulators on the same input and compares everything
    // they give back.
    void Compare(const std::vector<UV>& uv, std::vector<uint32_t> indices, const char* shape, int round) {
        Place(uv, indices);
        const int32_t n = static_cast<int32_t>(indices.size());
        std::vector<uint32_t> values(indices.size());
        for (auto& v : values) v = static_cast<uint32_t>(rng());
        const bool two = Int(0, 3) == 0;
        std::vector<uint32_t> oldIdx = indices, newIdx = indices, oldVal = values, newVal = values;
        uint32_t *oldTri = nullptr, *newTri = nullptr, *oldValTri = nullptr, *newValTri = nullptr;
        int32_t oldCount, newCount;
        if (two) {
            oldCount = reference::PolygonTriple2(object, oldIdx.data(), oldVal.data(), n, &oldTri, &oldValTri);
            newCount = QY_PolygonTriple2(object, newIdx.data(), newVal.data(), n, &newTri, &newValTri);
        } else {
            oldCount = reference::PolygonTriple(object, oldIdx.data(), n, &oldTri);
            newCount = QY_PolygonTriple(object, newIdx.data(), n, &newTri);
        }
        SCOPED_TRACE(testing::Message() << shape << " round " << round << " n " << n);
        ASSERT_EQ(newCount, oldCount);
        ASSERT_EQ(newTri == nullptr, oldTri == nullptr);
        for (int32_t k = 0; k < 3 * newCount; ++k) ASSERT_EQ(newTri[k], oldTri[k]) << "triangle entry " << k;
        for (int32_t k = 0; two && k < 3 * newCount; ++k) ASSERT_EQ(newValTri[k], oldValTri[k]) << "value entry " << k;
        ASSERT_EQ(newIdx, oldIdx);
        ASSERT_EQ(newVal, oldVal);
    }

    // n distinct point numbers out of the pool, shuffled or ascending.
    std::vector<uint32_t> Distinct(int n) {
        for (int i = 0; i < n; ++i) std::swap(pool_[i], pool_[Int(i, kPool - 1)]);
        std::vector<uint32_t> picked(pool_.begin(), pool_.begin() + n);
        if (Int(0, 1)) std::sort(picked.begin(), picked.end());
        return picked;
    }

    int Size() {
        const int pick = Int(0, 99);
        if (pick < 10) return Int(3, 8);
        if (pick < 30) return Int(9, 30);
        if (pick < 98) return Int(20, 100);
        return Int(120, 300);
    }

    // A circle of n points, optionally with wobbling radii (a star).
    std::vector<UV> Round(int n, double r0, double r1, bool alternate) {
        std::vector<UV> uv;
        const double spin = Uniform(0, 2 * M_PI);
        for (int i = 0; i < n; ++i) {
            const double r = alternate ? (i % 2 ? r0 : r1) : Uniform(r0, r1);
            const double a = spin + 2 * M_PI * i / n;
            uv.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return uv;
    }

    std::vector<UV> Comb(int n) {
        const int teeth = std::max(1, (n - 4) / 4);
        const double h = Uniform(1.5, 20);
        std::vector<UV> uv = {{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 0.5}, {2.0 * teeth, 1}};
        for (int t = teeth - 1; t >= 0 && static_cast<int>(uv.size()) + 4 <= n; --t) {
            uv.push_back({2.0 * t + 1, 1});
            uv.push_back({2.0 * t + 1, h});
            uv.push_back({2.0 * t, h});
            uv.push_back({2.0 * t, 1});
        }
        while (static_cast<int>(uv.size()) < n) uv.push_back({0, 0.5 * Uniform(0, 1)});
        uv.resize(n);  // fewer than the base's four: its first corners
        return uv;
    }

    // Points on a small integer lattice: many exact collinear triples,
    // coincident coordinates and self-intersections.
    std::vector<UV> Lattice(int n) {
        const int side = Int(2, 12);
        std::vector<UV> uv;
        for (int i = 0; i < n; ++i) uv.push_back({double(Int(0, side)), double(Int(0, side))});
        return uv;
    }

    // A star-shaped polygon whose vertices sit within a few units in the
    // last place of another vertex or of the segment between two others.
    std::vector<UV> NearEdges(int n) {
        std::vector<UV> uv = Round(n, 0.4, 1.0, false);
        for (int i = 0; i < n; ++i) {
            if (Int(0, 2)) continue;
            const UV& p = uv[Int(0, n - 1)];
            const UV& q = uv[Int(0, n - 1)];
            const double f = Int(0, 1) ? 0.5 : Uniform(0, 1);
            UV x = {p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f};
            for (int k = Int(0, 4); k > 0; --k)
                for (double& c : x) c = std::nextafter(c, Int(0, 1) ? 10.0 : -10.0);
            uv[i] = x;
        }
        return uv;
    }

    // Corners nearly above each other on u: the badly conditioned branch
    // of the point test.
    std::vector<UV> NearlyUpright(int n) {
        std::vector<UV> uv;
        for (int i = 0; i < n; ++i) {
            const double u = Int(0, 4) * 0.25;
            uv.push_back({Int(0, 1) ? u : std::nextafter(u, 1.0 + Int(0, 1)) * (1 + 1e-15 * Int(0, 3)), Uniform(-1, 1)});
        }
        return uv;
    }

    // A fan: one apex and a run of nearly collinear points, the ears all
    // thin slivers from the apex. Some run points repeat another's
    // coordinates, sit a few units in the last place off the line, or
    // exactly on the segment from the apex to another (a later diagonal).
    std::vector<UV> Fan(int n) {
        const UV apex = {Uniform(-1, 1), Int(0, 1) ? 0.0 : Uniform(-1, 1)};
        const double bow = Int(0, 2) == 0 ? Uniform(-1e-3, 1e-3) : 0.0;
        std::vector<UV> uv = {apex};
        for (int k = n - 2; k >= 0; --k) {
            const double x = k;
            uv.push_back({x, 1 + bow * x * (n - 2 - x)});
        }
        for (int i = 1; i < n; ++i) {
            switch (Int(0, 9)) {
            case 0: uv[i] = uv[Int(1, n - 1)]; break;
            case 1: {
                const UV& q = uv[Int(1, n - 1)];
                uv[i] = {apex[0] + (q[0] - apex[0]) * 0.5, apex[1] + (q[1] - apex[1]) * 0.5};
                break;
            }
            case 2:
                for (int k = Int(1, 3); k > 0; --k) uv[i][1] = std::nextafter(uv[i][1], Int(0, 1) ? 10.0 : -10.0);
                break;
            default: break;
            }
        }
        return uv;
    }

    std::vector<UV> Scaled(std::vector<UV> uv) {
        static const double scales[] = {1e-300, 1e-160, 1e-20, 1e20, 1e150, 1e300, 4.9e-324 * 1e10};
        const double scale = scales[Int(0, 6)];
        const double shift = Int(0, 1) ? 0.0 : Uniform(-1e3, 1e3) * scale;
        for (auto& p : uv) p = {p[0] * scale + shift, p[1] * scale};
        return uv;
    }
};

TEST_F(TriangulateDifferentialTest, SameResultsOnRandomPolygons) {
    for (int round = 0; round < 100000; ++round) {
        const int n = Size();
        std::vector<UV> uv;
        const char* shape = "";
        switch (round % 10) {
        case 0: shape = "convex", uv = Round(n, 1, 1, false); break;
        case 1: shape = "star", uv = Round(n, 0.2, 1, Int(0, 1)); break;
        case 2: shape = "comb", uv = Comb(n); break;
        case 3: shape = "random", uv.clear(); for (int i = 0; i < n; ++i) uv.push_back({Uniform(-1, 1), Uniform(-1, 1)}); break;
        case 4: shape = "lattice", uv = Lattice(n); break;
        case 5: shape = "near edges", uv = NearEdges(n); break;
        case 6: shape = "nearly upright", uv = NearlyUpright(n); break;
        case 7: shape = "scaled star", uv = Scaled(Round(n, 0.3, 1, false)); break;
        case 8: shape = "scaled lattice", uv = Scaled(Lattice(n)); break;
        default: shape = "star with collinear runs", uv = Round(n, 0.5, 1, false);
            for (int i = 1; i + 1 < n; i += Int(2, 6))
                uv[i] = {(uv[i - 1][0] + uv[i + 1][0]) / 2, (uv[i - 1][1] + uv[i + 1][1]) / 2};
            break;
        }
        if (Int(0, 1)) std::reverse(uv.begin(), uv.end());
        std::vector<uint32_t> indices = Distinct(n);
        // Some polygons repeat indices (keyholes, spikes) or carry
        // coordinates that are not finite: both take the scan.
        if (Int(0, 19) == 0) {
            const int i = Int(0, n - 1), j = Int(0, n - 1);
            indices[i] = indices[j];
        }
        if (Int(0, 49) == 0) uv[Int(0, n - 1)][Int(0, 1)] = Int(0, 1) ? NAN : INFINITY;
        Compare(uv, indices, shape, round);
        if (HasFatalFailure()) return;
    }
}

TEST_F(TriangulateDifferentialTest, SameResultsOnFans) {
    for (int round = 0; round < 20000; ++round) {
        const int n = std::max(3, Int(0, 499) == 0 ? Int(300, TRIANGULATE_MAX_VERTICES) : Size());
        std::vector<UV> uv = Fan(n);
        if (Int(0, 3) == 0) uv = Scaled(uv);
        if (Int(0, 1)) std::reverse(uv.begin(), uv.end());
        Compare(uv, Distinct(n), "fan", round);
        if (HasFatalFailure()) return;
    }
}

TEST_F(TriangulateDifferentialTest, SameResultsOnLargePolygons) {
    const int n = TRIANGULATE_MAX_VERTICES;
    for (int round = 0; round < 24; ++round) {
        std::vector<UV> uv;
        switch (round % 4) {
        case 0: uv = Round(n, 1, 1, false); break;
        case 1: uv = Round(n, 0.5, 1, true); break;
        case 2: uv = Comb(n); break;
        default: uv = NearEdges(n); break;
        }
        std::vector<uint32_t> indices = Distinct(n);
        Compare(uv, indices, "large", round);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
