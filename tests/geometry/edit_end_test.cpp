// Finishing an edit against the passes it replaced (bitwise the same
// normals, marks and half-edges on seeded random meshes), geometric table
// growth, and every allocation of a build and its edit end failed in turn.
#include <cstring>
#include <map>
#include <random>
#include "fixture.h"
#include "reference/edit_end_before.h"

namespace {

// A mesh as plain numbers, tied to no object, so the same one can be built twice through different
// add functions. points1[i] belongs to points[i], and kinds[p] and surfaces[p] belong to
// polygons[p].
struct RandomMesh {
    std::vector<std::array<double, 3>> points, points1;
    std::vector<std::vector<int32_t>> polygons;
    // Surface numbers count from 1, so the value 1 means surfaceList[0].
    std::vector<uint16_t> kinds, surfaces;
    struct Surface {
        float angle;
        bool smooth;
    };
    std::vector<Surface> surfaceList;
    bool changedMark = false;
};

// Draws the whole mesh from rng, so a fixed seed repeats the same series of meshes. Adding,
// removing or reordering a draw changes the meshes that follow.
RandomMesh MakeMesh(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    RandomMesh m;
    // Both limits, 0 and 180 degrees, and values just inside them are here because the smoothing
    // cosine is compared bit for bit. The pick(0, 6) below must match the length of this table.
    static const float angles[] = {0.0f, 0.0005f, 30.0f, 60.0f, 89.5f, 179.95f, 180.0f};
    for (int s = pick(1, 3); s > 0; --s) m.surfaceList.push_back({angles[pick(0, 6)], pick(0, 4) != 0});
    if (pick(0, 1)) {
        // A folded grid: shared edges, open borders, hard and soft vertices.
        const int w = pick(1, 6), h = pick(1, 6);
        // Points are stored row by row, w + 1 to a row, with heights of 0, 0.7 or 1.4, so
        // neighbouring cells meet at varying angles.
        for (int j = 0; j <= h; ++j)
            for (int i = 0; i <= w; ++i) m.points.push_back({double(i), double(j), double(pick(0, 2)) * 0.7});
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // The cell's first corner. With w = 3, i = 1 and j = 2 it is 9, and the corners in
                // order are 9, 10, 14, 13.
                const int at = j * (w + 1) + i;
                // About one cell in four is split into two triangles. They run along their shared
                // diagonal in opposite directions, as neighbouring cells do along a shared side.
                if (pick(0, 3) == 0) {
                    m.polygons.push_back({at, at + 1, at + w + 2});
                    m.polygons.push_back({at, at + w + 2, at + w + 1});
                } else {
                    m.polygons.push_back({at, at + 1, at + w + 2, at + w + 1});
                }
            }
    } else {
        // Random polygons over a few lattice points: degenerate, repeated
        // and short polygons, edges shared by several polygons.
        const int n = pick(3, 30);
        for (int i = 0; i < n; ++i)
            m.points.push_back({double(pick(0, 3)), double(pick(0, 3)), pick(0, 1) ? 0.0 : real(-1, 1)});
        for (int p = pick(1, 40); p > 0; --p) {
            // Indices are drawn independently, so one polygon can name a point twice, and it may
            // have just one or two vertices.
            std::vector<int32_t> polygon;
            for (int v = pick(1, 6); v > 0; --v) polygon.push_back(pick(0, n - 1));
            m.polygons.push_back(polygon);
        }
    }
    // Coordinate set 1 differs: the update the edit end leaves out works on it.
    for (const auto& p : m.points) m.points1.push_back({p[0] + real(-1, 1), p[1], p[2] * 2});
    for (size_t p = 0; p < m.polygons.size(); ++p) {
        m.kinds.push_back(static_cast<uint16_t>(pick(0, 9) == 0 ? pick(2, 4) : pick(0, 1)));
        m.surfaces.push_back(static_cast<uint16_t>(pick(1, static_cast<int>(m.surfaceList.size()))));
    }
    m.changedMark = pick(0, 1);
    return m;
}

using AddPointFn = PointRecord* (*)(ObjectRecord*, double, double, double);
using AddPolygonFn = PolygonRecord* (*)(ObjectRecord*, uint16_t, int32_t, const int32_t*, uint16_t);

// Puts the mesh into an object through the given add functions. Results are not asserted, because
// the allocation test also runs this with a failure armed and expects it to carry on.
void Build(ObjectRecord* object, const RandomMesh& m, AddPointFn addPoint, AddPolygonFn addPolygon) {
    for (size_t s = 0; s < m.surfaceList.size(); ++s) {
        const std::string name = "S" + std::to_string(s);
        QY_SurfaceCreate(object, name.c_str());
    }
    int s = 0;
    // Settings go by position in the object's list, not by name. The list must not be longer than
    // m.surfaceList, which s indexes unchecked.
    for (SurfaceRecord* surface = object->Geometry->SurfaceList; surface; surface = surface->Next, ++s) {
        surface->SmoothingAngle = m.surfaceList[s].angle;
        if (!m.surfaceList[s].smooth) surface->SurfaceFlags = 0;
    }
    for (size_t i = 0; i < m.points.size(); ++i) {
        PointRecord* point = addPoint(object, m.points[i][0], m.points[i][1], m.points[i][2]);
        // A failed add returns null and has no record to fill. Otherwise coordinate set 1 is
        // written directly, since addPoint takes a single set of coordinates.
        if (point) std::memcpy(point->Coords1, m.points1[i].data(), sizeof point->Coords1);
    }
    for (size_t p = 0; p < m.polygons.size(); ++p)
        addPolygon(object, m.kinds[p], static_cast<int32_t>(m.polygons[p].size()), m.polygons[p].data(),
                   m.surfaces[p]);
    if (m.changedMark) object->UpdateFlags |= OBJECT_UPDATE_NORMALS;
}

// Everything the edit end writes, with pointers turned into positions.
std::vector<std::string> Describe(const ObjectRecord* object) {
    const ObjectGeometry* g = object->Geometry;
    // Names such as "3.1", the second vertex of polygon 3, stand in for addresses, which differ
    // between two objects holding the same mesh.
    std::map<const PolygonVertex*, std::string> vertexName;
    std::vector<std::string> out;
    // Hex of the bytes in memory. Unlike a comparison of floats, it tells 0.0 from -0.0 and lets
    // identical NaNs match.
    auto bits = [](const void* data, size_t size) {
        std::string text;
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) text += "0123456789abcdef"[bytes[i] >> 4], text += "0123456789abcdef"[bytes[i] & 15];
        return text;
    };
    for (uint32_t p = 0; p < g->PolygonCount; ++p) {
        const PolygonRecord* polygon = g->Polygons[p];
        out.push_back("polygon " + std::to_string(p) + " " + bits(polygon->Normal0, 12) + " " +
                      bits(polygon->Normal1, 12));
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            const PolygonVertex* vertex = polygon->Vertices[v];
            // Filled before the half-edges are described, because vertexName.at throws for a
            // vertex it has not seen.
            vertexName[vertex] = std::to_string(p) + "." + std::to_string(v);
            out.push_back(" vertex " + bits(vertex->Normal, 12) + " flags " + std::to_string(vertex->VertexFlags) +
                          " position " + std::to_string(vertex->Position));
        }
    }
    std::map<const HalfEdge*, int> edgeNumber;
    // Half-edges are numbered from 0 along the points' lists in a pass of their own, since a twin
    // may sit at a later point and needs its number already.
    for (uint32_t i = 0; i < g->PointCount; ++i)
        for (const HalfEdge* e = g->Points[i]->EdgeList.Head; e; e = e->NextAtPoint) edgeNumber.emplace(e, edgeNumber.size());
    // A missing twin or tail reads "none", while a half-edge that is in no point's list makes at()
    // throw.
    auto edgeName = [&](const HalfEdge* e) { return e ? std::to_string(edgeNumber.at(e)) : std::string("none"); };
    for (uint32_t i = 0; i < g->PointCount; ++i) {
        const PointRecord* point = g->Points[i];
        out.push_back("point " + std::to_string(i) + " " + bits(point->Normal0, 12) + " " + bits(point->Normal1, 12) +
                      " flags " + std::to_string(point->PointFlags) + " tail " + edgeName(point->EdgeList.Tail));
        for (const HalfEdge* e = point->EdgeList.Head; e; e = e->NextAtPoint)
            out.push_back(" edge " + edgeName(e) + " " + vertexName.at(e->From) + ">" + vertexName.at(e->To) +
                          " polygon " + std::to_string(e->Polygon->Index) + " flags " + std::to_string(e->EdgeFlags) +
                          " direction " + std::to_string(e->Direction) + " twin " + edgeName(e->Twin));
    }
    std::string unique = "unique " + std::to_string(g->UniqueEdgeCount) + ":";
    // The table may be null. The count is already in the text, so a count without a table still
    // shows up in a comparison.
    for (uint32_t i = 0; g->UniqueEdges && i < g->UniqueEdgeCount; ++i) unique += " " + edgeName(g->UniqueEdges[i]);
    out.push_back(unique);
    for (uint32_t s = 0; s < g->SurfaceCount; ++s)
        out.push_back("surface " + std::to_string(g->SurfaceTable[s]->Index) + " cos " +
                      bits(&g->SurfaceTable[s]->SmoothingCos, 4));
    out.push_back("box " + bits(g->BoundingBox, sizeof g->BoundingBox));
    out.push_back("flags " + std::to_string(object->Flags) + " update " + std::to_string(object->UpdateFlags));
    out.push_back("counts " + std::to_string(g->PointCount) + " " + std::to_string(g->PolygonCount) + " " +
                  std::to_string(g->PolygonTotal));
    return out;
}

class EditEndTest : public GeometryTest {};

TEST_F(EditEndTest, SameNormalsMarksAndHalfEdgesAsTheFullPasses) {
    std::mt19937 rng(2);
    for (int round = 0; round < 600; ++round) {
        const RandomMesh mesh = MakeMesh(rng);
        ObjectRecord* now = MakeObject(7);
        ObjectRecord* before = MakeObject(7);
        Build(now, mesh, QY_AddPoint, QY_AddPolygon);
        Build(before, mesh, reference::AddPoint, reference::AddPolygon);
        // The result codes must agree too, so a mesh that one side refuses has to be refused by
        // the other.
        ASSERT_EQ(QY_ObjectEditEnd(now), reference::ObjectEditEnd(before)) << "round " << round;
        const std::vector<std::string> a = Describe(now), b = Describe(before);
        ASSERT_EQ(a.size(), b.size()) << "round " << round;
        // The sizes were checked first, so b[i] exists. Comparing line by line makes a failure
        // show the first differing record.
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "round " << round << " line " << i;
        // The published passes called alone keep their work: the edit end
        // run again through them gives the same once more.
        ASSERT_EQ(reference::ObjectEditEnd(now), 1) << "round " << round;
        ASSERT_EQ(Describe(now), a) << "round " << round;
        // Finished again with other smoothing, over the marks and half-edges
        // a finished edit left.
        for (ObjectRecord* object : {now, before})
            for (SurfaceRecord* s = object->Geometry->SurfaceList; s; s = s->Next) {
                // An angle of 30 becomes 150, and the flag below flips, so surfaces that Build
                // left without smoothing now get it. Both objects change alike.
                s->SmoothingAngle = 180.0f - s->SmoothingAngle;
                s->SurfaceFlags ^= SURFACE_FLAG_SMOOTHING;
            }
        // The first object has been through one more edit end than the second, so equality here
        // also needs that extra run to have left no trace.
        ASSERT_EQ(QY_ObjectEditEnd(now), reference::ObjectEditEnd(before)) << "round " << round;
        ASSERT_EQ(Describe(now), Describe(before)) << "round " << round;
    }
}

TEST_F(EditEndTest, TablesGrowGeometricallyAndGiveTheRoomBack) {
    ObjectRecord* object = MakeObject();
    ASSERT_EQ(QY_SurfaceCreate(object, nullptr), 1);
    // Taken after the object and its surface exist, so the difference below covers the points
    // alone.
    const uint64_t before = host.AllocationCount();
    // Ten growths are allowed for 1000 points. A table growing by a fixed 64 entries would need 16
    // and fail.
    for (int i = 0; i < 1000; ++i) ASSERT_NE(QY_AddPoint(object, i, 0, 0), nullptr);
    // One block per point and a few growths of the table, not one per point.
    EXPECT_LE(host.AllocationCount() - before, 1000u + 10u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(object->Geometry->Points[i]->Index, uint32_t(i));
    const int32_t triangle[3] = {0, 1, 2};
    // The same triangle 300 times: duplicates are accepted, and each of its edges ends up shared
    // by 300 polygons.
    for (int i = 0; i < 300; ++i) ASSERT_NE(QY_AddPolygon(object, 0, 3, triangle, 1), nullptr);
    EXPECT_EQ(object->Geometry->PolygonCount, 300u);
    EXPECT_EQ(object->Geometry->PolygonTotal, 300u);
    // A table resized through the published call is exact again, and the
    // next point grows it anew.
    ASSERT_EQ(ResizePointTable(object, 1000), 1);
    ASSERT_NE(QY_AddPoint(object, 5, 5, 5), nullptr);
    EXPECT_EQ(object->Geometry->Points[1000]->Index, 1000u);
    // Of the 1001 points, 998 belong to no polygon, so the edit end must also cope with points
    // that have no half-edges.
    ASSERT_EQ(QY_ObjectEditEnd(object), 1);
    EXPECT_EQ(object->Geometry->PointCount, 1001u);
    // A table the host made itself counts as exactly full.
    ObjectRecord* other = MakeObject();
    // The table has exactly two slots and PointCount is set by hand below. A third point stored
    // without growing the table would land past its end.
    other->Geometry->Points = static_cast<PointRecord**>(HostAllocBlock(2, sizeof(PointRecord*)));
    for (int i = 0; i < 2; ++i) {
        other->Geometry->Points[i] = static_cast<PointRecord*>(HostAllocBlock(1, sizeof(PointRecord)));
        other->Geometry->Points[i]->Index = uint32_t(i);
    }
    other->Geometry->PointCount = 2;
    ASSERT_NE(QY_AddPoint(other, 1, 2, 3), nullptr);
    EXPECT_EQ(other->Geometry->Points[2]->Coords0[2], 3.0);
}

TEST_F(EditEndTest, EveryFailedAllocationLeavesNothingBehind) {
    std::mt19937 rng(3);
    RandomMesh mesh;
    // Redraws until there are at least 12 polygons, so that the run has plenty of allocations to
    // fail.
    do mesh = MakeMesh(rng);
    while (mesh.polygons.size() < 12);
    // The whole build and edit end, counted once.
    const size_t baseline = host.LiveBlocks();
    // One complete life of an object with allocation number `fail` refused, or none for 0. Results
    // are ignored, since the test asks what stays allocated, not whether the build succeeded.
    auto run = [&](int fail) {
        ObjectRecord* object = nullptr;
        host.FailAllocation(fail);
        // Build follows object->Geometry without checking it, so a creation that failed part way
        // must stop here.
        if (QY_ObjectGeometricCreate(&object, "Mesh") && object && object->Geometry) {
            Build(object, mesh, QY_AddPoint, QY_AddPolygon);
            QY_ObjectEditEnd(object);
        }
        // Disarmed before the object is freed, so that a failure not yet reached cannot strike
        // during cleanup or in the next run.
        host.FailAllocation(0);
        if (object) QY_FreeObject(&object);
    };
    const uint64_t start = host.AllocationCount();
    run(0);
    const int allocations = static_cast<int>(host.AllocationCount() - start);
    // Guards the loop below, which would pass without testing much if the count were close to
    // zero.
    ASSERT_GT(allocations, 50);
    EXPECT_EQ(host.LiveBlocks(), baseline);
    for (int fail = 1; fail <= allocations; ++fail) {
        SCOPED_TRACE(fail);
        run(fail);
        // Stops at the first leak, because the blocks left over would make the later rounds fail
        // as well.
        ASSERT_EQ(host.LiveBlocks(), baseline);
    }
}

}  // namespace
