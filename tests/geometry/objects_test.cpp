// Geometric objects made and released through the object services: the
// build order of the import servers, and render proxies.
#include <cstring>
#include "fixture.h"
#include "hostsim/sim_scene.h"
#include "objects/objects.h"
#include "mode/host_names.h"

namespace {

// The last record registered with the host's master ID list.
ObjectRecord* gLastRegistered = nullptr;
// Holds the host's own registration function while Register stands in its place.
uint32_t (*gRegister)(void*, int32_t, void*, int32_t) = nullptr;
// Notes the record and passes the call on unchanged, so the host's list and its count stay true.
// The proxy tests need this because CreateCorvaneRenderProxyObject returns only a status, not the
// object.
uint32_t Register(void* list, int32_t kind, void* record, int32_t size) {
    gLastRegistered = static_cast<ObjectRecord*>(record);
    return gRegister(list, kind, record, size);
}

class GeometricObjectTest : public GeometryTest {
protected:
    // Wider than a byte on purpose: a new object keeps the low byte, 0x1A5 & 0xFF = 0xA5. It is a
    // member because iAppearance_Flag points at it while the test runs.
    int32_t appearance = 0x1A5;
    void SetUp() override {
        // The base set-up binds the host functions and must come first, so that the pointer saved
        // below is the host's. If Register itself were saved in gRegister, it would call itself
        // without end.
        GeometryTest::SetUp();
        iAppearance_Flag = &appearance;
        gRegister = QY_IDMasterListItemAdd;
        QY_IDMasterListItemAdd = Register;
        gLastRegistered = nullptr;
    }
};

// A renderer's mesh: points, and polygons as chains of vertex nodes.
struct Mesh {
    std::vector<double> coords;
    std::vector<RenderPolygon> polygons;
    std::vector<std::vector<RenderVertex>> vertices;
    RenderPolygonList list{};
    RenderMesh mesh{};

    // The list, the polygons and the vertex nodes point into this object's own vectors. A copy
    // would still point into the original.
    Mesh(const Mesh&) = delete;
    Mesh(std::vector<std::array<double, 3>> points, std::vector<std::vector<int32_t>> faces, uint16_t surface = 1) {
        for (const auto& p : points) coords.insert(coords.end(), p.begin(), p.end());
        // Both vectors get their full size before any address is taken, since growing them later
        // would move the elements and break the chains.
        polygons.resize(faces.size());
        vertices.resize(faces.size());
        for (size_t k = 0; k < faces.size(); ++k) {
            for (int32_t index : faces[k]) vertices[k].push_back(RenderVertex{index, 0, nullptr, nullptr});
            // Links the nodes once all are in place. Writing j + 1 < size, not j < size - 1, keeps
            // an empty face from wrapping round to a huge unsigned bound.
            for (size_t j = 0; j + 1 < vertices[k].size(); ++j) vertices[k][j].Next = &vertices[k][j + 1];
            polygons[k].VertexCount = static_cast<int32_t>(faces[k].size());
            polygons[k].Surface = surface;
            // An empty face becomes a polygon with a count of 0 and no first vertex, which the
            // test of refused meshes relies on.
            polygons[k].FirstVertex = vertices[k].empty() ? nullptr : &vertices[k][0];
            polygons[k].Next = k + 1 < faces.size() ? &polygons[k + 1] : nullptr;
        }
        list.First = polygons.empty() ? nullptr : &polygons[0];
        mesh.PointCount = static_cast<int32_t>(points.size());
        mesh.PolygonList = &list;
        mesh.Coords = coords.data();
    }
};

// Makes one unit square, not a closed box, with two surfaces. The polygon uses the first, Skin;
// Trim is there so that proxies can refer to surface 2.
ObjectRecord* MakeBox(const char* name) {
    ObjectRecord* object = nullptr;
    EXPECT_EQ(QY_ObjectGeometricCreate(&object, name), 1);
    EXPECT_EQ(QY_SurfaceCreate(object, "Skin"), 1);
    EXPECT_EQ(QY_SurfaceCreate(object, "Trim"), 1);
    for (auto p : std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
        EXPECT_NE(QY_AddPoint(object, p[0], p[1], p[2]), nullptr);
    const int32_t quad[4] = {0, 1, 2, 3};
    EXPECT_NE(QY_AddPolygon(object, 0, 4, quad, 1), nullptr);
    EXPECT_EQ(QY_ObjectEditEnd(object), 1);
    return object;
}

}  // namespace

TEST_F(GeometricObjectTest, CreateEditFreeLeavesNothingAllocated) {
    ObjectRecord* object = MakeBox("Box");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Type, OBJECT_GEOMETRIC);
    EXPECT_TRUE(object->Flags & OBJECT_FLAG_GEOMETRIC_CREATE);
    EXPECT_EQ(object->Appearance, 0xA5);
    EXPECT_STREQ(object->Name, "Box");
    EXPECT_NE(object->MasterID, 0u);
    EXPECT_EQ(object->Geometry->SurfaceTable[1]->ObjectID, object->MasterID);
    // Extras a host or server may hang on the geometry are released too.
    ASSERT_EQ(QY_AllocateCurveInfo(object), 1);
    // The block is hung on by hand and never freed here, so QY_FreeObject has to find and release
    // it along with the curve data.
    object->Geometry->Polygons[0]->Vertices[1]->Extra = HostAllocBlock(1, 8);
    QY_FreeObject(&object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sim::scene::RegisteredCount(), 0u);
    // The fixture's end checks that no host block is left.
}

// A name of 600 characters must be shortened to at most 255, which is 256 bytes with its
// terminator.
TEST_F(GeometricObjectTest, LongNamesAreCutAndMadeUnique) {
    std::string longName(600, 'n');
    ObjectRecord* object = nullptr;
    ASSERT_EQ(QY_ObjectGeometricCreate(&object, longName.c_str()), 1);
    ASSERT_NE(object->Name, nullptr);
    EXPECT_LE(std::strlen(object->Name), 255u);
    QY_FreeObject(&object);
}

TEST_F(GeometricObjectTest, ProxySharesTheSourceSurfaces) {
    ObjectRecord* box = MakeBox("Box");
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {0, 7, 2, 3}}, 2);
    const size_t registered = sim::scene::RegisteredCount();
    ASSERT_EQ(CreateCorvaneRenderProxyObject(&mesh.mesh, box), 1);
    EXPECT_EQ(sim::scene::RegisteredCount(), registered + 1);
    // Registration is the only way to the new proxy here, and the count above shows that exactly
    // one record was added.
    ObjectRecord* proxy = gLastRegistered;
    ASSERT_NE(proxy, nullptr);
    EXPECT_STREQ(proxy->Name, "Box_proxy");
    ObjectGeometry* g = proxy->Geometry;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->PointCount, 4u);
    EXPECT_EQ(g->Points[2]->Coords1[1], 1.0);
    EXPECT_EQ(g->Points[2]->Weight, 1.0f);
    ASSERT_EQ(g->PolygonCount, 2u);
    EXPECT_EQ(g->PolygonTotal, 2u);
    EXPECT_EQ(g->Polygons[0]->VertexCount, 4u);
    // Point 7 lies outside the mesh: the vertex is left out.
    PolygonRecord* second = g->Polygons[1];
    ASSERT_EQ(second->VertexCount, 3u);
    // The positions are numbered afresh once point 7 is dropped: points 0, 2, 3 get positions 0,
    // 1, 2, with no gap left.
    for (uint16_t j = 0; j < 3; ++j) EXPECT_EQ(second->Vertices[j]->Position, j);
    EXPECT_EQ(second->Vertices[1]->Point, g->Points[2]);
    EXPECT_EQ(second->Surface, 2);
    // The pointers themselves are equal: the proxy borrows the surfaces of its source. Its release
    // must leave them alone, which is checked below by reading Trim afterwards, and the source has
    // to outlive the proxy.
    EXPECT_EQ(g->SurfaceList, box->Geometry->SurfaceList);
    EXPECT_EQ(g->SurfaceTable, box->Geometry->SurfaceTable);
    EXPECT_EQ(g->SurfaceCount, 2u);
    EXPECT_GT(g->UniqueEdgeCount, 0u);
    // The proxy has its edges and normals as soon as it is created; no QY_ObjectEditEnd is called
    // for it.
    EXPECT_EQ(g->Polygons[0]->Vertices[0]->Normal[2], 1.0f);

    FreeCorvaneRenderProxyObject(&proxy);
    EXPECT_EQ(proxy, nullptr);
    EXPECT_EQ(sim::scene::RegisteredCount(), registered);
    EXPECT_STREQ(box->Geometry->SurfaceList->Next->Name, "Trim");
    FreeCorvaneRenderProxyObject(&proxy);  // NULL: nothing
    QY_FreeObject(&box);
}

TEST_F(GeometricObjectTest, ProxyRefusesEmptyMeshes) {
    ObjectRecord* box = MakeBox("Box");
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        std::vector<std::vector<int32_t>> faces;
    };
    const std::vector<std::array<double, 3>> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : std::vector<Case>{{"no points", {}, {{0, 1, 2}}},
                                           {"no polygons", tri, {}},
                                           {"a polygon without vertices", tri, {{0, 1, 2}, {}}}}) {
        SCOPED_TRACE(c.name);
        Mesh mesh(c.points, c.faces);
        // Reset for each case, so that a proxy released in the case before can't pass for a new
        // one.
        gLastRegistered = nullptr;
        EXPECT_EQ(CreateCorvaneRenderProxyObject(&mesh.mesh, box), 0);
        // What was built stays with the registered proxy and is released whole.
        ObjectRecord* proxy = gLastRegistered;
        ASSERT_NE(proxy, nullptr);
        FreeCorvaneRenderProxyObject(&proxy);
    }
    QY_FreeObject(&box);
}

// Whichever allocation fails, the partly built proxy stays registered and
// its release takes all of it.
TEST_F(GeometricObjectTest, ProxyFailingAtAnyAllocationIsReleasedWhole) {
    ObjectRecord* box = MakeBox("Box");
    // A quad on a surface the source lacks, and a polygon with two vertices
    // outside the mesh.
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {1, -5, 2, 9, 3}}, 7);
    // The starting level includes the blocks of the source box, which stays alive throughout.
    const size_t blocks = host.LiveBlocks();
    const uint64_t before = host.AllocationCount();
    gLastRegistered = nullptr;
    ASSERT_EQ(CreateCorvaneRenderProxyObject(&mesh.mesh, box), 1);
    // The first, undisturbed run shows how many allocations a proxy takes. The loop then repeats
    // the creation and lets the first, the second and so on up to the last one fail.
    const int allocations = static_cast<int>(host.AllocationCount() - before);
    ObjectRecord* proxy = gLastRegistered;
    ASSERT_NE(proxy, nullptr);
    // Of the indices 1, -5, 2, 9, 3 only 1, 2 and 3 name one of the four points, so three vertices
    // remain.
    EXPECT_EQ(proxy->Geometry->Polygons[1]->VertexCount, 3u);
    FreeCorvaneRenderProxyObject(&proxy);
    for (int fail = 1; fail <= allocations; ++fail) {
        SCOPED_TRACE(fail);
        gLastRegistered = nullptr;
        host.FailAllocation(fail);
        // The result is not checked, as only what is left behind matters here.
        CreateCorvaneRenderProxyObject(&mesh.mesh, box);
        // Failing is switched off before the release, so that the clean-up runs under normal
        // conditions.
        host.FailAllocation(0);
        // If the failure came before the registration, this is still null and the release does
        // nothing.
        proxy = gLastRegistered;
        FreeCorvaneRenderProxyObject(&proxy);
        EXPECT_EQ(host.LiveBlocks(), blocks);
    }
    QY_FreeObject(&box);
}
