// Face, point and vertex normals, smoothing and half-edges.
#include <cmath>
#include "fixture.h"

namespace {

using V3 = std::array<float, 3>;

// Divides in double and narrows to float only at the end. The length must not be zero, so tests
// that expect a zero normal write it out instead of calling this.
V3 Unit(double x, double y, double z) {
    double l = std::sqrt(x * x + y * y + z * z);
    return {float(x / l), float(y / l), float(z / l)};
}

void ExpectNear(const float* got, const V3& want, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " component " << k;
}

class NormalsTest : public GeometryTest {
protected:
    // Builds a finished object: surface, points, polygons, then the end of the edit, which also
    // works out the normals and half-edges the tests read. The angle and the surface flags are
    // therefore set before QY_ObjectEditEnd; a later change would not show in the normals already
    // made. The polygons use surface 1, the default of AddPolygon.
    ObjectRecord* Built(const std::vector<std::array<double, 3>>& points,
                        const std::vector<std::vector<int32_t>>& polygons, float angle = 89.5f, bool smooth = true) {
        ObjectRecord* object = MakeObject(0x1234);
        EXPECT_EQ(QY_SurfaceCreate(object, nullptr), 1);
        object->Geometry->SurfaceList->SmoothingAngle = angle;
        // Clearing the surface flags is how a test turns smoothing off; the angle stays set but no
        // longer joins faces.
        if (!smooth) object->Geometry->SurfaceList->SurfaceFlags = 0;
        AddPoints(object, points);
        for (const auto& p : polygons) EXPECT_NE(AddPolygon(object, p), nullptr);
        EXPECT_EQ(QY_ObjectEditEnd(object), 1);
        return object;
    }
    static PolygonRecord* Poly(ObjectRecord* o, uint32_t i) { return o->Geometry->Polygons[i]; }
    // Finds the corner of a polygon that sits on the given point, or null if the polygon does not
    // use it. A point shared by two polygons has a separate vertex in each, so the two can carry
    // different normals.
    static PolygonVertex* VertexAt(ObjectRecord* o, uint32_t polygon, uint32_t point) {
        PolygonRecord* p = Poly(o, polygon);
        for (uint32_t v = 0; v < p->VertexCount; ++v)
            if (p->Vertices[v]->Point->Index == point) return p->Vertices[v];
        return nullptr;
    }
    // Walks the edge list of each point. A half-edge is listed at one point only, so the sum
    // counts it once, made twins included.
    static size_t HalfEdgeCount(ObjectRecord* o) {
        size_t n = 0;
        for (uint32_t i = 0; i < o->Geometry->PointCount; ++i)
            for (HalfEdge* e = o->Geometry->Points[i]->EdgeList.Head; e; e = e->NextAtPoint) ++n;
        return n;
    }
};

// Two unit squares: A in z = 0 and B folded up at y = 1 (normals +z and -y).
const std::vector<std::array<double, 3>> kFolded = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1}, {0, 1, 1}};
// The fold is side 2-3. A runs it from 2 to 3 and B from 3 to 2, so the two sides can pair as
// twins. B's normal follows from its corner at point 3: (1,0,0) x (0,0,1) = (0,-1,0).
const std::vector<std::vector<int32_t>> kFoldedQuads = {{0, 1, 2, 3}, {3, 2, 4, 5}};

}  // namespace

TEST_F(NormalsTest, FaceNormalFromTheLastFirstAndSecondCorner) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        V3 expected;
    };
    // The tilted square has the edges (c, 0, sin 0.3) and (0, 1, 0) at its first corner. Their
    // cross product is (-sin 0.3, 0, c), the direction expected in the last case.
    const double c = std::cos(0.3);
    const std::vector<Case> cases = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"degenerate triangle", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}},
        {"two vertices", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0}},
        // A slightly warped convex quad keeps its three-corner normal.
        {"warped quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.2}, {0, 1, 0}}, {0, 0, 1}},
        // First corner reflex (the three corners alone give -z).
        {"reflex first corner", {{2, 1, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 0, 1}},
        // First corner on a straight side (the three corners give nothing).
        {"collinear first corner", {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 1}},
        {"tilted square", {{0, 0, 0}, {c, 0, std::sin(0.3)}, {c, 1, std::sin(0.3)}, {0, 1, 0}},
         Unit(-std::sin(0.3), 0, c)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ObjectRecord* o = MakeObject();
        AddPoints(o, k.points);
        // The corners are taken in the order of the table, so the first point of a case is the
        // corner whose reflex or straight shape is being tried.
        std::vector<int32_t> order;
        for (int32_t i = 0; i < int32_t(k.points.size()); ++i) order.push_back(i);
        PolygonRecord* p = AddPolygon(o, order);
        ASSERT_NE(p, nullptr);
        p->Normal0[0] = p->Normal1[0] = 9;  // stale values are overwritten
        // Mode 2 writes both slots. The call returns 1 for the degenerate triangle and the
        // two-vertex polygon as well: they get a zero normal rather than an error, so a caller
        // can't tell them by the result.
        ASSERT_EQ(ComputePolygonNormal(o->Geometry->Points, p, 0, 2), 1);
        ExpectNear(p->Normal0, k.expected, "slot 0");
        ExpectNear(p->Normal1, k.expected, "slot 1");
    }
    EXPECT_EQ(ComputePolygonNormal(nullptr, nullptr, 0, 2), 0);
}

// Mode 0 writes slot 0, mode 1 slot 1 and mode 2 both; the unknown mode 7 acts like 0. The polygon
// of kind 2 lies on the same three points, yet both its slots stay zero because the pass leaves it
// out.
TEST_F(NormalsTest, SlotModesAndKinds) {
    struct Case {
        uint32_t mode;
        bool slot0, slot1;
    };
    for (const Case& c : std::vector<Case>{{0, true, false}, {1, false, true}, {2, true, true}, {7, true, false}}) {
        SCOPED_TRACE(c.mode);
        ObjectRecord* o = MakeObject();
        AddPoints(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        PolygonRecord* p = AddPolygon(o, {0, 1, 2});
        PolygonRecord* other = QY_AddPolygon(o, 2, 3, std::array<int32_t, 3>{0, 1, 2}.data(), 1);  // kind 2
        ASSERT_EQ(QY_NormalSetPolygonAll(o, 0, c.mode), 1);
        EXPECT_EQ(p->Normal0[2], c.slot0 ? 1.0f : 0.0f);
        EXPECT_EQ(p->Normal1[2], c.slot1 ? 1.0f : 0.0f);
        EXPECT_EQ(other->Normal0[2], 0.0f);
        EXPECT_EQ(other->Normal1[2], 0.0f);
    }
    // The update of the face normals writes the current slot only.
    ObjectRecord* o = MakeObject();
    AddPoints(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    PolygonRecord* p = AddPolygon(o, {0, 1, 2});
    ASSERT_EQ(QY_NormalUpdateFaceNormals(o, 2), 1);
    EXPECT_EQ(Vec(p->Normal0), (V3{0, 0, 0}));
    EXPECT_EQ(Vec(p->Normal1), (V3{0, 0, 1}));
    EXPECT_EQ(QY_NormalUpdateFaceNormals(nullptr, 0), 0);
    // The two entry points differ on an object without polygons: the update counts it as done and
    // returns 1, while QY_NormalSetPolygonAll returns 0.
    EXPECT_EQ(QY_NormalUpdateFaceNormals(MakeObject(), 0), 1);  // no polygons
    EXPECT_EQ(QY_NormalSetPolygonAll(nullptr, 0, 2), 0);
    EXPECT_EQ(QY_NormalSetPolygonAll(MakeObject(), 0, 2), 0);  // no tables
}

// The quads have 2 * 4 = 8 sides and share one of them, which leaves 7 unique edges. The 6 open
// sides each get a made twin, hence 8 + 6 = 14 half-edges. The edge list is built directly here,
// with no surface and no end of edit.
TEST_F(NormalsTest, TwoQuadsGiveSevenUniqueEdges) {
    ObjectRecord* o = MakeObject();
    AddPoints(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    AddPolygon(o, {0, 1, 4, 3});
    AddPolygon(o, {1, 2, 5, 4});
    ASSERT_EQ(QY_EdgeListCreate(o), 1);
    ObjectGeometry* g = o->Geometry;
    ASSERT_EQ(g->UniqueEdgeCount, 7u);
    EXPECT_EQ(HalfEdgeCount(o), 14u);  // 8 sides and 6 made twins
    int paired = 0, open = 0;
    for (uint32_t i = 0; i < g->UniqueEdgeCount; ++i) {
        // The table holds one half of each pair, the forward one. The other half is reached
        // through Twin, and the link must lead back to the same half-edge.
        HalfEdge* e = g->UniqueEdges[i];
        ASSERT_NE(e->Twin, nullptr);
        EXPECT_EQ(e->Twin->Twin, e);
        EXPECT_EQ(e->Direction, HALF_EDGE_FORWARD);
        // The flags are compared as a whole on purpose. Open sides carry EDGE_FLAG_PAIRED too, so
        // testing that bit alone would count all seven edges as paired.
        if (e->EdgeFlags == EDGE_FLAG_PAIRED) {
            ++paired;
            // The shared side 1-4: first half in quad 0, second in quad 1.
            EXPECT_EQ(e->Polygon, g->Polygons[0]);
            EXPECT_EQ(e->From->Point->Index, 1u);
            EXPECT_EQ(e->To->Point->Index, 4u);
            EXPECT_EQ(e->Twin->Polygon, g->Polygons[1]);
            EXPECT_EQ(e->Twin->EdgeFlags, EDGE_FLAG_PAIRED | EDGE_FLAG_SECOND);
        } else {
            ++open;
            EXPECT_EQ(e->EdgeFlags, EDGE_FLAG_OPEN | EDGE_FLAG_PAIRED);
            EXPECT_EQ(e->Twin->EdgeFlags, EDGE_FLAG_OPEN | EDGE_FLAG_SECOND | EDGE_FLAG_PAIRED);
            EXPECT_EQ(e->Twin->Direction, HALF_EDGE_MADE_TWIN);
            // The twin runs back and is listed at the side's end point.
            EXPECT_EQ(e->Twin->From, e->To);
            EXPECT_EQ(e->Twin->To, e->From);
            EXPECT_EQ(e->Twin->Polygon, e->Polygon);
        }
    }
    EXPECT_EQ(paired, 1);
    EXPECT_EQ(open, 6);

    // A second build starts from scratch.
    ASSERT_EQ(QY_EdgeListCreate(o), 1);
    // Still 14 and not 28: QY_EdgeListCreate drops the earlier half-edges before it makes new
    // ones.
    EXPECT_EQ(HalfEdgeCount(o), 14u);
    EXPECT_EQ(g->UniqueEdgeCount, 7u);

    QY_FreeEdgeList(o);
    EXPECT_EQ(HalfEdgeCount(o), 0u);
    // HalfEdgeCount follows the lists from Head only, so Tail is checked apart. A tail left behind
    // would point to a released half-edge and spoil the next append.
    for (uint32_t i = 0; i < g->PointCount; ++i) EXPECT_EQ(g->Points[i]->EdgeList.Tail, nullptr);
    EXPECT_EQ(g->UniqueEdges, nullptr);
}

// The published linking may run again on a finished object: after a walk
// that shrank the table to its count, and after the half-edges were
// released with the table.
TEST_F(NormalsTest, LinkingAgainAppendsInsideTheTable) {
    struct Case {
        const char* name;
        bool release;       // QY_FreeEdgeList before the sides are made again
        uint32_t expected;  // unique edges afterwards
    };
    for (const Case& c : std::vector<Case>{{"more sides after a finished edit", false, 6},
                                           {"sides made again after a release", true, 3}}) {
        SCOPED_TRACE(c.name);
        // One triangle has three open sides, so the finished object starts with 3 unique edges.
        // Point 3 is unused until the second triangle is added.
        ObjectRecord* o = Built({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}});
        ObjectGeometry* g = o->Geometry;
        ASSERT_EQ(g->UniqueEdgeCount, 3u);
        PolygonRecord* p = g->Polygons[0];
        if (c.release) {
            QY_FreeEdgeList(o);
        } else {
            // The new triangle runs 1-3, 3-2, 2-1. Its last side lies on side 1-2 of the finished
            // triangle, which already has a made twin, so it is not joined to it: 3 + 3 = 6 unique
            // edges. After a release the count starts again from nothing and ends at 3.
            p = AddPolygon(o, {1, 3, 2});
            ASSERT_NE(p, nullptr);
        }
        // CreateEdge makes the half-edge of one side and EdgeLink then pairs the new ones and
        // enters them in the table. QY_EdgeListCreate would not do here, as it clears the earlier
        // edges first.
        for (int32_t i = 0; i < 3; ++i) ASSERT_NE(CreateEdge(o, p, i, 1), nullptr);
        EdgeLink(o);
        ASSERT_EQ(g->UniqueEdgeCount, c.expected);
        ASSERT_NE(g->UniqueEdges, nullptr);
        for (uint32_t i = 0; i < g->UniqueEdgeCount; ++i) {
            // Each slot up to the count must be filled. A gap, or an entry written past the table,
            // would break code that walks UniqueEdges by UniqueEdgeCount.
            ASSERT_NE(g->UniqueEdges[i], nullptr) << i;
            EXPECT_EQ(g->UniqueEdges[i]->Twin->Twin, g->UniqueEdges[i]) << i;
        }
    }
}

// The faces of the fold stand at 90 degrees. An angle of 180 takes them in and both sides use the
// point normal; 89.5 just leaves them out, so each vertex keeps the normal of its own face and is
// marked hard. Smoothing switched off gives the same normals as an angle too small.
TEST_F(NormalsTest, SmoothingAngleDecidesTheVertexNormals) {
    struct Case {
        const char* name;
        float angle;
        bool smooth;
        bool hard;          // hard vertices expected
        bool pointNormal;   // shared-edge vertices take the point normal
    };
    const std::vector<Case> cases = {
        {"angle 180", 180.0f, true, false, true},
        {"default 89.5", 89.5f, true, true, false},
        {"angle 0", 0.0f, true, true, false},
        {"smoothing off", 89.5f, false, true, false},
    };
    const V3 up = {0, 0, 1}, back = {0, -1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRecord* o = Built(kFolded, kFoldedQuads, c.angle, c.smooth);
        EXPECT_EQ((o->Flags & OBJECT_FLAG_HARD_EDGES) != 0, c.hard);
        ExpectNear(Poly(o, 0)->Normal1, up, "quad A");
        ExpectNear(Poly(o, 1)->Normal1, back, "quad B");
        // Points 2 and 3 are the ends of the fold, where both quads meet.
        for (uint32_t point : {2u, 3u}) {
            // The point normal is the mean of both faces, (0, -1, 1) / sqrt(2), or about (0,
            // -0.707, 0.707). It is the same in all four cases: the angle decides only whether the
            // vertices take it.
            const V3 shared = Unit(0, -1, 1);
            ExpectNear(VertexAt(o, 0, point)->Normal, c.pointNormal ? shared : up, "A on the fold");
            ExpectNear(VertexAt(o, 1, point)->Normal, c.pointNormal ? shared : back, "B on the fold");
            ExpectNear(o->Geometry->Points[point]->Normal1, shared, "point normal");
            // The marks on single vertices and points are checked only where the angle made the
            // fold hard. With smoothing off, the test relies on the object's flag and the normals.
            if (c.smooth && c.hard) {
                EXPECT_TRUE(VertexAt(o, 0, point)->VertexFlags & VERTEX_FLAG_HARD);
                EXPECT_TRUE(o->Geometry->Points[point]->PointFlags & POINT_FLAG_HARD);
            }
        }
        // Point 0 belongs to quad A alone, so its vertex has the face normal whatever the angle.
        ExpectNear(VertexAt(o, 0, 0)->Normal, up, "A away from the fold");
    }
}

// A hard vertex averages exactly the neighbours within the angle: each once,
// although an open side's made twin lists its polygon a second time there.
TEST_F(NormalsTest, HardVertexAveragesEachNeighbourOnce) {
    // Point 2 is a corner of A, B and C. A and C differ by 20 degrees and lie within the default
    // 89.5, while B stands at 90 degrees to both. So A and C average with each other and B keeps
    // its own normal.
    const double c = std::cos(20 * M_PI / 180), s = std::sin(20 * M_PI / 180);
    std::vector<std::array<double, 3>> points = kFolded;
    points.push_back({1 + c, 0, s});  // 6
    points.push_back({1 + c, 1, s});  // 7
    std::vector<std::vector<int32_t>> polygons = kFoldedQuads;
    polygons.push_back({1, 6, 7, 2});  // C: tilted 20 degrees from A, beside it
    ObjectRecord* o = Built(points, polygons);
    const V3 nA = {0, 0, 1}, nB = {0, -1, 0};
    const V3 nC = Unit(-s, 0, c);
    ExpectNear(Poly(o, 2)->Normal1, nC, "quad C");
    // The even mean lies 10 degrees from both faces. C's open side 7-2 ends at point 2, so its
    // made twin lists C there again; counting C twice would pull the result towards C and fail
    // here.
    const V3 ac = Unit(nA[0] + nC[0], nA[1] + nC[1], nA[2] + nC[2]);
    ExpectNear(VertexAt(o, 0, 2)->Normal, ac, "A at the corner");
    ExpectNear(VertexAt(o, 2, 2)->Normal, ac, "C at the corner");
    ExpectNear(VertexAt(o, 1, 2)->Normal, nB, "B at the corner");
}

TEST_F(NormalsTest, SmoothCurvedStripAgreesAtSharedPoints) {
    // An open strip bent along an arc in steps of 15 degrees.
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int32_t>> polygons;
    const int steps = 8;
    // Nine columns of two points bound the eight quads: point 2i is at z = 0 and point 2i + 1
    // above it at z = 1.
    for (int i = 0; i <= steps; ++i) {
        double a = i * 15 * M_PI / 180;
        points.push_back({std::cos(a), std::sin(a), 0});
        points.push_back({std::cos(a), std::sin(a), 1});
    }
    // The first quad is 0, 1, 3, 2 and the next 2, 3, 5, 4. The shared side runs 3-2 in one and
    // 2-3 in the other, so all quads face the same way and the sides pair.
    for (int i = 0; i < steps; ++i) polygons.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    ObjectRecord* o = Built(points, polygons);
    // Neighbours differ by 15 degrees, well under 89.5, so no edge is hard and each vertex takes
    // the normal of its point, as the loop below checks.
    EXPECT_FALSE(o->Flags & OBJECT_FLAG_HARD_EDGES);
    ObjectGeometry* g = o->Geometry;
    for (uint32_t p = 0; p < g->PolygonCount; ++p) {
        for (uint32_t v = 0; v < g->Polygons[p]->VertexCount; ++v) {
            PolygonVertex* vertex = g->Polygons[p]->Vertices[v];
            ExpectNear(vertex->Normal, Vec(vertex->Point->Normal1), "vertex against point");
            // Inner points face straight out of the arc (points outward or inward consistently).
            EXPECT_NEAR(std::fabs(vertex->Normal[2]), 0.0, 1e-6);
        }
    }
}

// QY_NormalUpdateWork does its work only while OBJECT_UPDATE_NORMALS is set, and clears it when
// done. It returns 1 if it updated and 0 if there was nothing to do or no object.
TEST_F(NormalsTest, UpdateWorkFollowsTheChangedMark) {
    ObjectRecord* o = Built(kFolded, kFoldedQuads);
    EXPECT_EQ(o->UpdateFlags & OBJECT_UPDATE_NORMALS, 0u);  // consumed during the build
    // Move a point: nothing changes until the mark is set.
    PointRecord* p = o->Geometry->Points[5];
    // This takes a corner of B out of the plane y = 1, so the face normal must change once it is
    // worked out again. QY_SetPoint does not set the mark itself: code that moves points has to do
    // so, or the old normals stay.
    QY_SetPoint(p, 0, 2, 0);
    const V3 before = Vec(Poly(o, 1)->Normal1);
    EXPECT_EQ(QY_NormalUpdateWork(o, 1), 0);
    EXPECT_EQ(Vec(Poly(o, 1)->Normal1), before);
    o->UpdateFlags |= OBJECT_UPDATE_NORMALS;
    EXPECT_EQ(QY_NormalUpdateWork(o, 1), 1);
    EXPECT_EQ(o->UpdateFlags & OBJECT_UPDATE_NORMALS, 0u);
    EXPECT_NE(Vec(Poly(o, 1)->Normal1), before);
    EXPECT_EQ(QY_NormalUpdateWork(nullptr, 1), 0);
}
