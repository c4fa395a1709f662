// Release depths, with a geometry of the test's own.
#include <algorithm>
#include <map>
#include "host/fileio_server.h"
#include "geometry/geometry.h"
#include "objects_fixture.h"

// Records the order in which labelled blocks go back to the host.
class Release : public ObjectsHost {
protected:
    // HostFree takes a plain function with no test object behind it, so the labels and the log are
    // static; SetUp empties both so that one test's entries do not reach the next.
    static inline std::map<void*, std::string> labels;
    static inline std::vector<std::string> freed;
    // Stands in for the host's free. The label is logged before the block goes back, and a block
    // without a label is passed on unrecorded, so helper allocations do not disturb the expected
    // order.
    static void RecordingFree(void* block) {
        auto it = labels.find(block);
        if (it != labels.end()) freed.push_back(it->second);
        sim::Host::Get().Free(block);
    }
    // Plays the loader's part: logs the callback, then releases the surface table through the
    // host, which puts "surface table" right after "FreeLoadedObject" in the log.
    static void ServerFree(ObjectRecord* object) {
        freed.push_back("FreeLoadedObject");
        // The server releases what it made.
        HostFreeBlock(object->Geometry->SurfaceTable);
        // Without this the release of the geometry, which follows the callback, would free the
        // table a second time.
        object->Geometry->SurfaceTable = nullptr;
    }

    FileIOServer server{};

    // The base SetUp has to run first, because it resets the host and publishes gHost; the
    // recording free is then put into that same interface.
    void SetUp() override {
        ObjectsHost::SetUp();
        labels.clear();
        freed.clear();
        host.iface->HostFree = RecordingFree;
        server.FreeLoadedObject = ServerFree;
    }
    // Allocates through the host, so that the block counts in LiveBlocks, and files the label
    // under its address. An address handed out again simply gets the new label. Loaded leaves some
    // fields unset, such as the second UV map and the second point's Data, and relies on them
    // being null.
    template <class T>
    T* Block(const std::string& label, uint64_t count = 1, uint64_t size = sizeof(T)) {
        void* block = HostAllocBlock(count, size);
        labels[block] = label;
        return static_cast<T*>(block);
    }
    // A geometric object with two points (one with data), one UV map, a
    // surface table, a layer entry and its three texts.
    ObjectRecord* Loaded(bool byServer) {
        // The record, its Exclusive block and its name come out of Make, so they can be labelled
        // only afterwards, by address. The file and path texts are likewise labelled after the
        // call that creates them.
        ObjectRecord* object = Make("Box", OBJECT_GEOMETRIC);
        labels[object] = "record";
        labels[object->Exclusive] = "Exclusive";
        labels[object->Name] = "Name";
        QY_ObjectRenameFile(object, "box.lwo");
        labels[object->File] = "File";
        QY_ObjectRenamePath(object, "/objects");
        labels[object->Path] = "Path";
        auto* g = object->Geometry = Block<ObjectGeometry>("geometry");
        g->PointCount = 2;
        g->Points = Block<PointRecord*>("point table", 2, sizeof(PointRecord*));
        g->Points[0] = Block<PointRecord>("point 0");
        g->Points[0]->Data = Block<char>("point 0 data", 16, 1);
        g->Points[1] = Block<PointRecord>("point 1");
        // A count of 2 with one map makes the release step over a null entry in the table.
        g->UVMapCount = 2;  // the second place is empty
        g->UVMaps = Block<UVMapRecord*>("UV map table", 2, sizeof(UVMapRecord*));
        UVMapRecord* map = g->UVMaps[0] = Block<UVMapRecord>("UV map");
        map->OwnedBlock1 = Block<char>("UV block 1", 8, 1);
        map->OwnedBlock2 = Block<char>("UV block 2", 8, 1);
        map->DiscEntries = Block<DiscUVEntry>("UV disc entries");
        map->PointUVs = Block<UVPair*>("UV point table", 2, sizeof(UVPair*));
        g->SurfaceTable = Block<SurfaceRecord*>("surface table", 1, sizeof(SurfaceRecord*));
        object->LayerInfo = Block<LayerRecord>("layer");
        object->LayerInfo->name = Block<char>("layer name", 8, 1);
        // This pointer is what separates the two cases: with it set the release calls the server
        // first, without it the mode frees the surface table itself.
        if (byServer) object->LoaderServer = &server;
        return object;
    }
};

TEST_F(Release, WholeRecordInOrderWithoutLeaks) {
    for (bool byServer : {true, false}) {
        SCOPED_TRACE(byServer ? "loaded by a server" : "made by the mode");
        // Each pass compares its own frees only. The labels stay, since the new blocks overwrite
        // their entries.
        freed.clear();
        ObjectRecord* object = Loaded(byServer);
        // Taken after the object is built, so that calls made while building it do not count
        // towards the two expected below.
        size_t from = host.calls.size();
        QY_FreeObject(&object);
        EXPECT_EQ(object, nullptr);
        // The server's callback comes before any block of the geometry.
        std::vector<std::string> expected = {
            "surface table",
            "UV block 1", "UV block 2", "UV disc entries", "UV point table", "UV map", "UV map table",
            "point 0 data", "point 0", "point 1", "point table", "geometry",
            "layer name", "layer", "Exclusive", "Name", "File", "Path", "record"};
        // The rest of the list is the same in both cases, because the server's callback sends the
        // surface table through the same recording free.
        if (byServer) expected.insert(expected.begin(), "FreeLoadedObject");
        EXPECT_EQ(freed, expected);
        EXPECT_EQ(CallsFrom(from, {"QY_IDMasterListItemDelete", "ClearMotion"}).size(), 2u);
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
}

TEST_F(Release, GeometryOnlyKeepsNameMotionAndRegistration) {
    ObjectRecord* object = Loaded(true);
    QY_FreeObjectGeometryOnly(&object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(freed.front(), "FreeLoadedObject");
    EXPECT_EQ(freed.back(), "Path");
    EXPECT_EQ(object->Geometry, nullptr);
    EXPECT_EQ(object->LayerInfo, nullptr);
    EXPECT_EQ(object->LoaderServer, nullptr);
    EXPECT_EQ(object->File, nullptr);
    EXPECT_EQ(object->Path, nullptr);
    EXPECT_STREQ(object->Name, "Box");
    EXPECT_NE(object->Motion.Values, nullptr);
    EXPECT_EQ(sim::scene::RegisteredCount(), 1u);
    // The record now has no geometry, layer, file or path, so this also shows that the full
    // release copes with those being null and frees what the partial one kept.
    QY_FreeObject(&object);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(Release, KeepSurfacesEmptiesTheRestWithoutAskingTheServer) {
    ObjectRecord* object = Loaded(true);
    ObjectGeometry* g = object->Geometry;
    // The same block is reached from the list and from the table, as one surface with a count of
    // 1.
    auto* surface = Block<SurfaceRecord>("surface");
    g->SurfaceList = surface;
    g->SurfaceTable[0] = surface;
    g->SurfaceCount = 1;
    // These counts have no blocks behind them; they are set to nonzero values so that the zeros
    // checked below come from the release.
    g->SecondEdgeCount = 4;
    g->UniqueEdgeCount = 5;
    g->PolygonCount = g->PolygonTotal = g->PolygonCounterA = g->PolygonCounterB = 0;
    QY_FreeObjectGeometryOnlyKeepSurfaces(&object);
    // The callback would have freed the surface table, which has to survive here, so the server
    // link is dropped without a call.
    EXPECT_EQ(std::count(freed.begin(), freed.end(), "FreeLoadedObject"), 0);
    EXPECT_EQ(object->LoaderServer, nullptr);
    EXPECT_EQ(object->Geometry, g);
    EXPECT_EQ(g->SurfaceList, surface);
    EXPECT_EQ(g->SurfaceCount, 1u);
    EXPECT_NE(g->SurfaceTable, nullptr);
    EXPECT_EQ(g->Points, nullptr);
    EXPECT_EQ(g->PointCount, 0u);
    EXPECT_EQ(g->UVMaps, nullptr);
    EXPECT_EQ(g->UVMapCount, 0);
    EXPECT_EQ(g->SecondEdgeCount, 0u);
    EXPECT_EQ(g->UniqueEdgeCount, 0u);
    EXPECT_EQ(object->LayerInfo, nullptr);
    EXPECT_STREQ(object->File, "box.lwo");

    QY_FreeObjectGeometryOnlyKeepSurfaces(nullptr);
    QY_FreeObjectGeometryOnly(nullptr);
    // The surface is freed by hand, and clearing SurfaceList keeps the final release from
    // following it to a block that is already gone.
    HostFreeBlock(surface);
    g->SurfaceList = nullptr;
    QY_FreeObject(&object);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(Release, BuiltObjectLeavesNothingBehind) {
    ObjectRecord* object = nullptr;
    ASSERT_EQ(QY_ObjectGeometricCreate(&object, "Cube face"), 1);
    ASSERT_EQ(QY_SurfaceCreate(object, nullptr), 1);
    ASSERT_EQ(QY_SurfaceCreate(object, "Metal"), 1);
    object->Geometry->PointDataSize = 8;
    for (double x : {0.0, 1.0})
        for (double y : {0.0, 1.0}) ASSERT_NE(QY_AddPoint(object, x, y, 0.0), nullptr);
    // The loops add the points as 0 (0,0), 1 (0,1), 2 (1,0) and 3 (1,1), so 0, 1, 3, 2 runs round
    // the edge of the square. The triangle shares three of those points.
    const int32_t square[] = {0, 1, 3, 2};
    const int32_t triangle[] = {0, 1, 3};
    ASSERT_NE(QY_AddPolygon(object, 0, 4, square, 1), nullptr);
    ASSERT_NE(QY_AddPolygon(object, 0, 3, triangle, 2), nullptr);
    ASSERT_EQ(QY_ObjectEditEnd(object), 1);

    // Emptied but kept, then rebuilt on the same surfaces, then released.
    QY_FreeObjectGeometryOnlyKeepSurfaces(&object);
    EXPECT_EQ(object->Geometry->SurfaceCount, 2u);
    EXPECT_EQ(object->Geometry->PolygonCount, 0u);
    EXPECT_EQ(object->Geometry->UniqueEdgeCount, 0u);
    // Adding a point after the emptying shows that the kept geometry can be built on again and
    // that its new blocks are released too.
    ASSERT_NE(QY_AddPoint(object, 0.0, 0.0, 1.0), nullptr);
    QY_FreeObject(&object);
    EXPECT_EQ(object, nullptr);
    // Closed before counting, so that what the host itself holds is gone; TearDown then closes it
    // once more.
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}
