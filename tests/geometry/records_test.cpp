// Building geometry: surfaces, points, polygons, bounding boxes, type words,
// UV polygons, curve records and the end of an edit.
#include <cstdlib>
#include <cstring>
#include "fixture.h"
#include "hostsim/sim_geometry.h"

namespace {

// Fixture that gives a test one new object. The base SetUp has to run before MakeObject, and G()
// reads the geometry pointer from the object at each use instead of keeping a copy.
class RecordsTest : public GeometryTest {
protected:
    ObjectRecord* object = nullptr;
    void SetUp() override {
        GeometryTest::SetUp();
        object = MakeObject(0x4000007);
    }
    ObjectGeometry* G() { return object->Geometry; }
};

// Gives the bit pattern of a float, so a test can demand one exact value instead of a near one.
// The bytes are copied because reading a float through an integer pointer is undefined in C++.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

TEST_F(RecordsTest, NewSurfacesHaveTheDefaultsAndUniqueNames) {
    // A null name becomes "Default", which is why "default" is refused below: names are compared
    // without regard to case. The two refused calls leave the count at 2.
    ASSERT_EQ(QY_SurfaceCreate(object, nullptr), 1);
    ASSERT_EQ(QY_SurfaceCreate(object, "Metal"), 1);
    EXPECT_EQ(QY_SurfaceCreate(object, "mETAL"), 0);     // same name in other case
    EXPECT_EQ(QY_SurfaceCreate(object, "default"), 0);
    EXPECT_EQ(G()->SurfaceCount, 2u);
    SurfaceRecord* s = G()->SurfaceList;
    EXPECT_STREQ(s->Name, "Default");
    EXPECT_STREQ(s->Next->Name, "Metal");
    EXPECT_EQ(s->Next->Next, nullptr);
    EXPECT_EQ(s->Colour[0], 200);
    EXPECT_EQ(s->Colour[2], 200);
    // 0x3F48C8C9 is the float nearest to 200 / 255, about 0.7843: the byte colour scaled to 0..1.
    EXPECT_EQ(Bits(s->ColourF[1]), 0x3F48C8C9u);
    EXPECT_EQ(s->Params[1], 1.0f);
    EXPECT_EQ(s->SurfaceFlags, SURFACE_FLAG_SMOOTHING);
    EXPECT_EQ(s->Param6, 0.25f);
    EXPECT_EQ(s->Param7, 1.0f);
    EXPECT_EQ(s->SmoothingAngle, 89.5f);

    // The result depends on what is missing: a null object gives 1, an object without geometry
    // gives 0. A result of 1 alone therefore does not prove that a surface was made.
    EXPECT_EQ(QY_SurfaceCreate(nullptr, "x"), 1);
    ObjectRecord bare{};
    EXPECT_EQ(QY_SurfaceCreate(&bare, "x"), 0);
    EXPECT_EQ(QY_SurfaceSetDefault(nullptr), 0);
}

TEST_F(RecordsTest, EditEndNumbersSurfacesAndNotifies) {
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    AddPolygon(object, {0, 1, 2});
    // Points and a polygon are not enough: without a surface the call returns 0, builds no table
    // and sends no notice.
    EXPECT_EQ(QY_ObjectEditEnd(object), 0);  // no surfaces
    EXPECT_EQ(G()->SurfaceTable, nullptr);
    EXPECT_EQ(host.CountCalls("NotifyModes"), 0u);

    for (const char* name : {"A", "B", "C"}) ASSERT_EQ(QY_SurfaceCreate(object, name), 1);
    ASSERT_EQ(QY_ObjectEditEnd(object), 1);
    ASSERT_NE(G()->SurfaceTable, nullptr);
    uint32_t i = 0;
    // Table, chain and Index must agree: entry i is the i-th record of the chain, so the three
    // surfaces get 0, 1 and 2.
    for (SurfaceRecord* s = G()->SurfaceList; s; s = s->Next, ++i) {
        EXPECT_EQ(G()->SurfaceTable[i], s);
        EXPECT_EQ(s->Index, i);
        EXPECT_EQ(s->Tag, 29);
        EXPECT_EQ(s->ObjectID, 0x4000007u);
    }
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(host.CountCalls("NotifyModes 11 0x800"), 1u);
    // Bounds, half-edges and normals are there.
    EXPECT_EQ(G()->BoundingBox[1].Coords0[0], 1.0);
    EXPECT_EQ(G()->UniqueEdgeCount, 3u);
    // The points run counter-clockwise seen from +z: (1, 0, 0) x (0, 1, 0) = (0, 0, 1), so the
    // normals of both the point and the vertex have z = 1.
    EXPECT_EQ(G()->Points[0]->Normal0[2], 1.0f);
    EXPECT_EQ(G()->Polygons[0]->Vertices[0]->Normal[2], 1.0f);
    // Again after an edit: the old table and half-edges are replaced.
    QY_SetPoint(G()->Points[2], 0, 2, 0);
    ASSERT_EQ(QY_ObjectEditEnd(object), 1);
    // Corner 0 holds the largest y, which the edit moved from 1 to 2. The edge count stays at 3
    // instead of growing to 6, since the half-edges are built anew and not added to the old ones.
    EXPECT_EQ(G()->BoundingBox[0].Coords0[1], 2.0);
    EXPECT_EQ(G()->UniqueEdgeCount, 3u);
}

TEST_F(RecordsTest, BoundingBoxCorners) {
    PointRecord* one[1] = {nullptr};
    PointRecord p{}, q{};
    QY_SetPoint(&p, 1, 2, 3);
    one[0] = &p;
    PointRecord box[8] = {};
    // With a single point the minimum and the maximum coincide, so the eight corners must equal it
    // in both coordinate sets.
    ASSERT_EQ(QY_BoundingBoxGet(one, 1, box), 1);
    for (const PointRecord& c : box)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.Coords0[k], p.Coords0[k]);
            EXPECT_EQ(c.Coords1[k], p.Coords0[k]);
        }

    QY_SetPoint(&q, 0, 0, 0);
    PointRecord* two[2] = {&q, &p};
    ASSERT_EQ(QY_BoundingBoxGet(two, 2, box), 1);
    // Coords0 per corner as (x, y, z) with 0 = minimum and 1 = maximum;
    // Coords1 has the other x.
    const int corners[8][3] = {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
    for (int c = 0; c < 8; ++c) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(box[c].Coords0[k], corners[c][k] ? hi[k] : lo[k]) << c << "," << k;
        // Only x is swapped between the two sets. Corner 0 has x = 0 in Coords0 and x = 1 in
        // Coords1, with y = 2 and z = 3 in both.
        EXPECT_EQ(box[c].Coords1[0], corners[c][0] ? lo[0] : hi[0]) << c;
        EXPECT_EQ(box[c].Coords1[1], box[c].Coords0[1]);
        EXPECT_EQ(box[c].Coords1[2], box[c].Coords0[2]);
    }
    // A null table is refused, but a count of 0 is accepted and gives a box of zeros. Corner 1 had
    // z = 3 from the call before, so reading 0 shows that the box was written again.
    EXPECT_EQ(QY_BoundingBoxGet(nullptr, 2, box), 0);
    ASSERT_EQ(QY_BoundingBoxGet(two, 0, box), 1);
    EXPECT_EQ(box[1].Coords0[2], 0.0);

    G()->BoundingBox[3].Coords1[1] = 5;
    EXPECT_EQ(QY_BoundingBoxInit(object), 1);
    EXPECT_EQ(G()->BoundingBox[3].Coords1[1], 0.0);
    EXPECT_EQ(QY_BoundingBoxInit(nullptr), 0);
}

// The cases pin down which bits move. The type is the low three bits: 0x1235 gives 5. SetType
// clears those three and ORs in the kind without cutting it to three bits, so 0x1235 with kind 9
// becomes 0x1230 | 9 = 0x1239. SetHighFlag keeps the low ten bits and ORs the flag in from bit 8:
// 0xFFFF with 0x12 becomes 0x03FF | 0x1200 = 0x13FF.
TEST(TypeWord, Accessors) {
    struct Case {
        uint16_t word;
        uint16_t kind;    // for SetType
        uint8_t flag;     // for SetHighFlag
        uint16_t afterKind, afterFlag, type;
    };
    for (const Case& c : std::vector<Case>{{0xFFFF, 2, 0x12, 0xFFFA, 0x13FF, 7},
                                           {0x0000, 1, 0xFF, 0x0001, 0xFF00, 0},
                                           {0x1235, 9, 0x00, 0x1239, 0x0235, 5}}) {
        uint16_t w = c.word, out = 0;
        QY_GeometryGetType(c.word, &out);
        EXPECT_EQ(out, c.type);
        QY_GeometrySetType(&w, c.kind);
        EXPECT_EQ(w, c.afterKind);
        w = c.word;
        QY_GeometrySetHighFlag(&w, c.flag);
        EXPECT_EQ(w, c.afterFlag);
        // Starts at a value other than 0, so the 0 expected below has to come from the call.
        uint8_t high = 0x55;
        QY_GeometryGetHighFlag(c.word, &high);
        EXPECT_EQ(high, 0);
    }
}

TEST_F(RecordsTest, AddPolygonBuildsVerticesInOrder) {
    // With these sizes set before the points and polygons are added, their Data must be allocated.
    G()->PointDataSize = 12;
    G()->PolygonDataSize = 20;
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_NE(G()->Points[3]->Data, nullptr);
    EXPECT_EQ(G()->Points[3]->Index, 3u);
    EXPECT_EQ(G()->Points[3]->Weight, 1.0f);
    EXPECT_EQ(G()->Points[3]->Coords2[1], 1.0);
    // The indices run backwards, so a vertex's place in the polygon differs from its point number:
    // vertex 0 uses point 3. The last argument ends up in Surface.
    PolygonRecord* p = QY_AddPolygon(object, 0x0101, 4, std::array<int32_t, 4>{3, 2, 1, 0}.data(), 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VertexCount, 4u);
    EXPECT_EQ(p->TypeWord, 0x0101);
    EXPECT_EQ(p->Surface, 2);
    EXPECT_NE(p->Data, nullptr);
    for (uint16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p->Vertices[i]->Position, i);
        EXPECT_EQ(p->Vertices[i]->Point, G()->Points[3 - i]);
    }
    EXPECT_EQ(G()->PolygonCount, 1u);
    EXPECT_EQ(G()->PolygonTotal, 1u);
    // A polygon without vertices is allowed.
    ASSERT_NE(QY_AddPolygon(object, 0, 0, nullptr, 1), nullptr);
    EXPECT_EQ(G()->PolygonCount, 2u);
    ObjectRecord bare{};
    EXPECT_EQ(QY_AddPoint(&bare, 0, 0, 0), nullptr);
    EXPECT_EQ(QY_SetPoint(nullptr, 0, 0, 0), 0);
}

TEST_F(RecordsTest, BadPolygonsAreRefusedBeforeAnythingChanges) {
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_NE(AddPolygon(object, {0, 1, 2}), nullptr);
    // Taken after one good polygon, these are the state that a refused call must leave: same block
    // count, same table address, same counters.
    const size_t blocks = host.LiveBlocks();
    PolygonRecord** table = G()->Polygons;
    // Its 65536 indices are all 0, a valid point, so only the count can be the reason for refusal.
    // It is one more than 16 bits can hold.
    std::vector<int32_t> big(65536, 0);
    struct Case {
        const char* name;
        int32_t count;
        const int32_t* indices;
    };
    // In both lists valid indices come before the bad one, so looking at the first index alone
    // would not do. With three points, 3 is the first number out of range.
    const int32_t negative[3] = {0, -1, 2}, past[3] = {0, 1, 3};
    for (const Case& c : std::vector<Case>{{"negative count", -1, negative},
                                           {"too many vertices", 65536, big.data()},
                                           {"negative index", 3, negative},
                                           {"index past the points", 3, past},
                                           {"no indices", 3, nullptr}}) {
        EXPECT_EQ(QY_AddPolygon(object, 0, c.count, c.indices, 1), nullptr) << c.name;
        EXPECT_EQ(G()->PolygonCount, 1u) << c.name;
        EXPECT_EQ(G()->PolygonTotal, 1u) << c.name;
        EXPECT_EQ(G()->Polygons, table) << c.name;
        EXPECT_EQ(host.LiveBlocks(), blocks) << c.name;
    }
}

TEST_F(RecordsTest, FailedAllocationsKeepTheTablesWhole) {
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    PointRecord* first = G()->Points[0];
    // The table growth fails: the old table and its points stay.
    host.FailAllocation(1);
    EXPECT_EQ(QY_AddPoint(object, 5, 5, 5), nullptr);
    EXPECT_EQ(G()->PointCount, 3u);
    EXPECT_EQ(G()->Points[0], first);
    EXPECT_EQ(host.boxes.size(), 1u);
    // The third vertex fails: no half-built polygon stays behind.
    ASSERT_NE(AddPolygon(object, {0, 1, 2}), nullptr);
    const size_t blocks = host.LiveBlocks();
    host.FailAllocation(5);  // polygon, vertex table, two vertices, then the third (the table has room)
    EXPECT_EQ(AddPolygon(object, {2, 1, 0}), nullptr);
    EXPECT_EQ(G()->PolygonCount, 1u);
    // The slot after the last polygon must be null again, not a pointer to the polygon that was
    // given up. The equal block count below shows that the blocks obtained before the failure were
    // returned.
    EXPECT_EQ(G()->Polygons[1], nullptr);
    EXPECT_EQ(host.LiveBlocks(), blocks);
    // A surface whose name cannot be copied is not chained.
    host.FailAllocation(2);
    // The first allocation succeeds and the second fails, so the call has to back out with the
    // list and the count untouched.
    EXPECT_EQ(QY_SurfaceCreate(object, "S"), 0);
    EXPECT_EQ(G()->SurfaceList, nullptr);
    EXPECT_EQ(G()->SurfaceCount, 0u);
}

TEST_F(RecordsTest, UVPolygonsFollowPolygonsAddedBetweenCalls) {
    // Polygons added after the UV table was made must neither be read past
    // the table's end nor be left without room.
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    PolygonRecord* p0 = AddPolygon(object, {0, 1, 2});
    auto* map = static_cast<UVMapRecord*>(HostAllocBlock(1, sizeof(UVMapRecord)));
    map->PointUVs = static_cast<UVPair**>(HostAllocBlock(4, sizeof(UVPair*)));
    UVPair uv[4] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    for (int i = 0; i < 4; ++i) map->PointUVs[i] = &uv[i];
    // An entry holds u, v, the point and the polygon it applies to. The second one stays empty
    // until polygon 1 exists.
    DiscUVEntry disc[2] = {{0.9f, 0.8f, G()->Points[2], p0}, {}};
    map->DiscCount = 1;
    map->DiscEntries = disc;
    G()->UVMapCount = 1;
    // The geometry now points at a local variable, so the link has to be cut before the test ends.
    G()->UVMaps = &map;

    // The table is made here while there is one polygon. The second call below has to cope with
    // three.
    CreateDCUVPolys(object, 0);
    ASSERT_NE(map->PolyUVs, nullptr);
    PolygonRecord* p1 = AddPolygon(object, {0, 2, 3});
    PolygonRecord* p2 = AddPolygon(object, {1, 2, 3});
    ASSERT_NE(p2, nullptr);
    disc[1] = {0.25f, 0.75f, G()->Points[3], p1};
    map->DiscCount = 2;
    CreateDCUVPolys(object, 0);
    ASSERT_NE(map->PolyUVs[1], nullptr);
    // Vertex 2 of polygon 1 is point 3, whose own u is 0.7; the entry for that polygon overrides
    // it with 0.25. Polygon 2 has no entry, so its first vertex, point 1, keeps 0.3.
    EXPECT_EQ(map->PolyUVs[1][2].u, 0.25f);
    ASSERT_NE(map->PolyUVs[2], nullptr);
    EXPECT_EQ(map->PolyUVs[2][0].u, 0.3f);
    DeleteDCUVPolys(object, 0);
    EXPECT_EQ(map->PolyUVs, nullptr);

    // Unhook the map first, then free the two blocks made here. The UV pairs and entries live on
    // the stack and must not be freed.
    G()->UVMaps = nullptr;
    G()->UVMapCount = 0;
    HostFreeBlock(map->PointUVs);
    HostFreeBlock(map);
}

TEST_F(RecordsTest, UVPolygonsFromPointAndDiscontinuousUVs) {
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    PolygonRecord* p0 = AddPolygon(object, {0, 1, 2});
    AddPolygon(object, {0, 2, 3});
    // Point 3 has no UV of its own and none in polygon 1.
    auto* map = static_cast<UVMapRecord*>(HostAllocBlock(1, sizeof(UVMapRecord)));
    // Four slots are made and three filled; the test counts on the last slot, and on DiscCount,
    // reading as zero in a new block.
    map->PointUVs = static_cast<UVPair**>(HostAllocBlock(4, sizeof(UVPair*)));
    UVPair uv[3] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    for (int i = 0; i < 3; ++i) map->PointUVs[i] = &uv[i];
    DiscUVEntry disc = {0.9f, 0.8f, G()->Points[2], p0};
    G()->UVMapCount = 1;
    G()->UVMaps = &map;

    CreateDCUVPolys(object, 0);
    EXPECT_EQ(map->PolyUVs, nullptr);  // no discontinuous entries: nothing

    map->DiscCount = 1;
    map->DiscEntries = &disc;
    CreateDCUVPolys(object, 0);
    ASSERT_NE(map->PolyUVs, nullptr);
    ASSERT_NE(map->PolyUVs[0], nullptr);
    EXPECT_EQ(map->PolyUVs[0][0].u, 0.1f);
    EXPECT_EQ(map->PolyUVs[0][1].v, 0.4f);
    EXPECT_EQ(map->PolyUVs[0][2].u, 0.9f);  // the discontinuous UV wins
    EXPECT_EQ(map->PolyUVs[0][2].v, 0.8f);
    EXPECT_EQ(map->PolyUVs[0][2].w, 0.0f);
    EXPECT_EQ(map->PolyUVs[1], nullptr);    // point 3 has no UV
    CreateDCUVPolys(object, 5);             // no such map
    DeleteDCUVPolys(object, 0);
    EXPECT_EQ(map->PolyUVs, nullptr);
    // A second delete finds no table and must do nothing.
    DeleteDCUVPolys(object, 0);

    G()->UVMaps = nullptr;
    G()->UVMapCount = 0;
    HostFreeBlock(map->PointUVs);
    HostFreeBlock(map);
}

TEST_F(RecordsTest, CurveRecordsOnceForEveryVertex) {
    AddPoints(object, {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(QY_AllocateCurveInfo(object), 0);  // fewer than 3 points
    AddPoints(object, {{1, 1, 0}});
    EXPECT_EQ(QY_AllocateCurveInfo(object), 0);  // no polygon
    AddPolygon(object, {0, 1, 2});
    AddPolygon(object, {2, 1, 0});
    // Curve records belong to vertices, not points: the two triangles share three points but need
    // six records.
    ASSERT_EQ(QY_AllocateCurveInfo(object), 1);
    for (uint32_t p = 0; p < 2; ++p)
        for (uint32_t v = 0; v < 3; ++v) {
            void* curve = G()->Polygons[p]->Vertices[v]->Curve;
            ASSERT_NE(curve, nullptr);
            EXPECT_TRUE(host.Owns(curve));
        }
    // Counting allocations also catches a block that is obtained and then dropped, which comparing
    // the pointers would miss.
    const uint64_t allocations = host.AllocationCount();
    EXPECT_EQ(QY_AllocateCurveInfo(object), 1);  // the first vertex has one: nothing more
    EXPECT_EQ(host.AllocationCount(), allocations);
}

TEST_F(RecordsTest, SurfaceReleaseTakesItsHostData) {
    ASSERT_EQ(QY_SurfaceCreate(object, "A"), 1);
    ASSERT_EQ(QY_SurfaceCreate(object, "B"), 1);
    // The data hangs on the second surface, so the release has to get past the head of the chain
    // to reach it.
    SurfaceRecord* b = G()->SurfaceList->Next;
    b->OwnedText = HostAllocBlock(1, 10);
    b->OwnedData = HostAllocBlock(1, 10);
    ASSERT_NE(sim::geometry::AttachDataInstance(b, 32), nullptr);
    ASSERT_NE(sim::geometry::AppendListNode(&b->List, 24), nullptr);
    ASSERT_NE(sim::geometry::AppendListNode(&b->List, 24), nullptr);
    FreeSurfaceList(G()->SurfaceList);
    // The test clears the head itself, so the object keeps no pointer to the freed records.
    G()->SurfaceList = nullptr;
    EXPECT_EQ(sim::geometry::DataInstanceCount(b), 0u);
    // The fixture's end checks that no host block is left.
}
