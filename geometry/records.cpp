// Points, polygons, surfaces, bounding boxes, type words, UV polygons, curve
// records and their release.
#include <cstdlib>
#include <cstring>
#include "geometry/geometry.h"
#include "geometry/table_room.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

// A null object and an object without geometry both come back as null, so callers need a single
// test.
ObjectGeometry* GeometryOf(ObjectRecord* object) { return object ? object->Geometry : nullptr; }

// Grows or makes a table of pointers to newCount entries; entries past
// oldCount are cleared. A failed growth keeps the old table.
template <class T>
int32_t ResizeTable(T**& table, uint32_t oldCount, uint32_t newCount) {
    // A count of zero is refused and the table stays as it was; emptying a table is left to the
    // release functions.
    if (newCount == 0) return 0;
    if (table) {
        T** grown = static_cast<T**>(HostReallocBlock(table, uint64_t(newCount) * sizeof(T*)));
        if (!grown) {
            ReportOutOfMemory();
            return 0;
        }
        table = grown;
        // The larger block's new tail must read as null, because the release code skips null
        // entries but follows others. Growing from 4 to 6 clears entries 4 and 5. When shrinking
        // nothing is cleared, and the records cut off are not freed here.
        if (newCount > oldCount) std::memset(table + oldCount, 0, (newCount - oldCount) * sizeof(T*));
        return 1;
    }
    // With no table yet, oldCount plays no part.
    T** fresh = static_cast<T**>(HostAllocBlock(newCount, sizeof(T*)));
    if (!fresh) {
        ReportOutOfMemory();
        return 0;
    }
    table = fresh;
    return 1;
}

// A zero-filled record with its own data block of dataSize bytes (none for
// 0). A record whose data cannot be had is not made at all.
template <class T>
T* AllocRecordWithData(uint32_t dataSize) {
    auto* record = static_cast<T*>(HostAllocBlock(1, sizeof(T)));
    if (record && dataSize) {
        record->Data = HostAllocBlock(1, dataSize);
        if (!record->Data) {
            HostFreeBlock(record);
            record = nullptr;
        }
    }
    if (!record) ReportOutOfMemory();
    return record;
}

// Folds only the letters A to Z, whatever the locale, and compares other bytes exactly. Both
// strings must be non-null. "Default" matches "DEFAULT", while "Default" and "Default2" part where
// one has its closing zero and the other '2'.
bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// Frees the polygon with its data, its vertices and their curve and extra blocks. The points stay,
// since vertices only refer to records held by the geometry's point table. VertexCount must not
// exceed the length of the vertex table; null slots within it are passed over.
void FreePolygon(PolygonRecord* polygon) {
    if (!polygon) return;
    HostFreeBlock(polygon->Data);
    if (polygon->Vertices) {
        for (uint32_t i = 0; i < polygon->VertexCount; ++i) {
            PolygonVertex* vertex = polygon->Vertices[i];
            if (!vertex) continue;
            HostFreeBlock(vertex->Curve);
            HostFreeBlock(vertex->Extra);
            HostFreeBlock(vertex);
        }
        HostFreeBlock(polygon->Vertices);
    }
    HostFreeBlock(polygon);
}

}  // namespace

// Changes the length of the table only: PointCount is left to the caller, and a smaller table does
// not free the records it drops.
int32_t ResizePointTable(ObjectRecord* object, uint32_t newCount) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g) return 0;
    // Done before the resize, while g->Points still holds the address being forgotten; afterwards
    // the table may have moved.
    ForgetTable(g->Points);
    return ResizeTable(g->Points, g->PointCount, newCount);
}

// As with the points, neither PolygonCount nor the polygon records themselves are touched.
int32_t ResizePolygonTable(ObjectRecord* object, uint32_t newCount) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g) return 0;
    ForgetTable(g->Polygons);
    return ResizeTable(g->Polygons, g->PolygonCount, newCount);
}

// Room for one more entry of a point or polygon table, grown
// geometrically; when the larger block cannot be had, the table grows by
// one entry as the published resize does (reporting a failure).
template <class T>
uint32_t RoomForEntry(ObjectRecord* object, TableKind kind, T**& table, uint32_t count) {
    // The geometry is not checked here; AddPointRecord and AddPolygonRecord have done so before
    // they ask for room.
    ObjectGeometry* g = object->Geometry;
    uint32_t capacity = TableCapacity(kind, g, ShapeOf(table, count));
    if (void* room = RoomForOneMore(table, count, capacity)) {
        table = static_cast<T**>(room);
        return capacity;
    }
    // The resize functions store the new address in the geometry itself, and table refers to that
    // same field, so it needs no update here. The result is then exactly count + 1 entries, or 0
    // for failure.
    const bool grown = kind == TableKind::Points ? ResizePointTable(object, count + 1) != 0
                                                 : ResizePolygonTable(object, count + 1) != 0;
    return grown ? count + 1 : 0;
}

uint32_t GrowGeometrically(ObjectRecord* object, TableKind kind) {
    ObjectGeometry* g = object->Geometry;
    return kind == TableKind::Points ? RoomForEntry(object, kind, g->Points, g->PointCount)
                                     : RoomForEntry(object, kind, g->Polygons, g->PolygonCount);
}

// The old length is taken from VertexCount, which must therefore match the table. The caller
// raises it once the new slots are filled.
int32_t ResizePolygonVertexTable(PolygonRecord* polygon, uint32_t newCount) {
    if (!polygon) return 0;
    return ResizeTable(polygon->Vertices, polygon->VertexCount, newCount);
}

// Stores a new record in an existing slot. The index is not checked against the table's length, so
// room must have been made first. PointCount does not change, and a record already in the slot is
// not freed.
PointRecord* AllocPointRecord(ObjectRecord* object, int32_t index, uint32_t dataSize) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g || !g->Points || index < 0) return nullptr;
    auto* point = AllocRecordWithData<PointRecord>(dataSize);
    if (!point) return nullptr;
    point->Index = static_cast<uint32_t>(index);
    g->Points[index] = point;
    return point;
}

int32_t QY_SetPoint(PointRecord* point, double x, double y, double z) {
    if (!point) return 0;
    // All three coordinate sets start out equal, so a new point has the same position whichever
    // set is read.
    double* sets[3] = {point->Coords0, point->Coords1, point->Coords2};
    for (double* c : sets) {
        c[0] = x;
        c[1] = y;
        c[2] = z;
    }
    point->Weight = 1.0f;
    return 1;
}

// Makes room, fills the slot at PointCount, then raises the count, so the count never covers a
// slot without a record. With 5 points the new one gets index 5 and the count becomes 6. The grow
// argument decides how the table gets its room.
PointRecord* AddPointRecord(ObjectRecord* object, double x, double y, double z, TableGrowth grow) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g) return nullptr;
    const uint32_t capacity = grow(object, TableKind::Points);
    if (!capacity) return nullptr;
    PointRecord* point = AllocPointRecord(object, static_cast<int32_t>(g->PointCount), g->PointDataSize);
    if (point) {
        QY_SetPoint(point, x, y, z);
        ++g->PointCount;
    }
    // Runs on failure too: the table may have grown although no point was made, and that room
    // serves the next call.
    RememberTable(TableKind::Points, g, ShapeOf(g->Points, g->PointCount), capacity);
    return point;
}

PointRecord* QY_AddPoint(ObjectRecord* object, double x, double y, double z) {
    return AddPointRecord(object, x, y, z, GrowGeometrically);
}

void QY_GeometryGetType(uint16_t typeWord, uint16_t* out) {
    if (out) *out = typeWord & POLYGON_KIND_MASK;
}

// Replaces only the kind bits and keeps the rest of the word. The kind is not masked, so it must
// have no bits outside POLYGON_KIND_MASK.
void QY_GeometrySetType(uint16_t* typeWord, uint16_t kind) {
    if (typeWord) *typeWord = static_cast<uint16_t>((*typeWord & ~POLYGON_KIND_MASK) | kind);
}

void QY_GeometryGetHighFlag(uint16_t typeWord, uint8_t* out) {
    (void)typeWord;
    if (out) *out = 0;
}

void QY_GeometrySetHighFlag(uint16_t* typeWord, uint8_t flag) {
    if (typeWord) *typeWord = static_cast<uint16_t>((*typeWord & 0x3FF) | (uint16_t(flag) << 8));
}

// Like AllocPointRecord, needs a slot that already exists and leaves the counters alone. The type
// word starts at zero; AddPolygonRecord sets the real one.
PolygonRecord* AllocPolygonRecord(ObjectRecord* object, int32_t index, uint32_t dataSize) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g || !g->Polygons || index < 0) return nullptr;
    auto* polygon = AllocRecordWithData<PolygonRecord>(dataSize);
    if (!polygon) return nullptr;
    polygon->Index = static_cast<uint32_t>(index);
    polygon->TypeWord = 0;
    QY_GeometrySetType(&polygon->TypeWord, 0);
    g->Polygons[index] = polygon;
    return polygon;
}

// Position must lie within the vertex table, which is not checked here, and VertexCount is left to
// the caller. The point is only referred to, so it must outlive the vertex.
PolygonVertex* AllocPolygonVertex(PolygonRecord* polygon, PointRecord* point, int32_t position) {
    if (!polygon || !polygon->Vertices || position < 0) return nullptr;
    auto* vertex = static_cast<PolygonVertex*>(HostAllocBlock(1, sizeof(PolygonVertex)));
    if (!vertex) {
        ReportOutOfMemory();
        return nullptr;
    }
    vertex->Position = static_cast<uint16_t>(position);
    vertex->Point = point;
    polygon->Vertices[position] = vertex;
    return vertex;
}

PolygonRecord* AddPolygonRecord(ObjectRecord* object, uint16_t typeWord, int32_t count, const int32_t* indices,
                                uint16_t surface, TableGrowth grow) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g) return nullptr;
    // Indices come from files: refuse a bad polygon before anything changes.
    if (count < 0 || count > 0xFFFF || (count > 0 && (!indices || !g->Points))) return nullptr;
    // Each index must name a point already counted: with 8 points, 0 to 7 pass and 8 is refused.
    // The upper limit on count above keeps positions within the 16 bits of
    // PolygonVertex::Position.
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] < 0 || static_cast<uint32_t>(indices[i]) >= g->PointCount) return nullptr;

    const uint32_t capacity = grow(object, TableKind::Polygons);
    if (!capacity) return nullptr;
    // Whatever happens below, the room stays known.
    struct Remember {
        ObjectGeometry* g;
        uint32_t capacity;
        // Reads the table and count only when the function returns, so a success records the
        // raised PolygonCount and a failure the old one. It covers every return below without a
        // call at each.
        ~Remember() { RememberTable(TableKind::Polygons, g, ShapeOf(g->Polygons, g->PolygonCount), capacity); }
    } remember{g, capacity};
    PolygonRecord* polygon = AllocPolygonRecord(object, static_cast<int32_t>(g->PolygonCount), g->PolygonDataSize);
    if (!polygon) return nullptr;
    polygon->TypeWord = typeWord;
    polygon->Surface = surface;
    if (count > 0) {
        // The record is new, so its VertexCount is 0 and this makes a cleared table of count
        // slots. Those null slots are what allow a release halfway through the loop.
        bool built = ResizePolygonVertexTable(polygon, polygon->VertexCount + static_cast<uint32_t>(count)) != 0;
        for (int32_t i = 0; built && i < count; ++i)
            built = AllocPolygonVertex(polygon, g->Points[indices[i]], i) != nullptr;
        if (!built) {
            // Nothing of a half-built polygon stays behind the counters.
            polygon->VertexCount = static_cast<uint32_t>(count);
            // The slot must not keep the address of the record about to be freed.
            g->Polygons[g->PolygonCount] = nullptr;
            // FreePolygon walks the full count set above and skips slots not reached. If the
            // second of three vertices fails, slot 0 is freed and slots 1 and 2 are still null.
            FreePolygon(polygon);
            return nullptr;
        }
    }
    polygon->VertexCount += static_cast<uint32_t>(count);
    // Both counters rise only once the polygon is complete, so walks over the table never meet a
    // partly built one.
    ++g->PolygonTotal;
    ++g->PolygonCount;
    return polygon;
}

PolygonRecord* QY_AddPolygon(ObjectRecord* object, uint16_t typeWord, int32_t count, const int32_t* indices,
                             uint16_t surface) {
    return AddPolygonRecord(object, typeWord, count, indices, surface, GrowGeometrically);
}

int32_t QY_SurfaceSetDefault(SurfaceRecord* surface) {
    if (!surface) return 0;
    surface->Colour[0] = surface->Colour[1] = surface->Colour[2] = 200;
    // The same grey as the byte colour: 200 / 255 is about 0.784. The two forms have to be changed
    // together.
    surface->ColourF[0] = surface->ColourF[1] = surface->ColourF[2] = 200.0f / 255.0f;
    const float params[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(surface->Params, params, sizeof params);
    surface->SurfaceFlags = SURFACE_FLAG_SMOOTHING;
    surface->Param6 = 0.25f;
    surface->Param7 = 1.0f;
    surface->SmoothingAngle = 89.5f;
    surface->Param8 = 0;
    return 1;
}

// Appends a surface under a name not yet in the list, ignoring case; a name already there gives 0
// and no new record. A null name becomes "Default". SurfaceTable is not rebuilt here, so it lacks
// the new surface until BuildSurfaceTable runs.
int32_t QY_SurfaceCreate(ObjectRecord* object, const char* name) {
    if (!object) return 1;
    ObjectGeometry* g = object->Geometry;
    if (!g) return 0;
    if (!name) name = "Default";
    SurfaceRecord* last = nullptr;
    // One walk does both jobs: it looks for the name and leaves last at the tail. Adding at the
    // tail keeps creation order, which later decides each surface's index.
    for (SurfaceRecord* s = g->SurfaceList; s; s = s->Next) {
        if (s->Name && SameNameIgnoringCase(s->Name, name)) return 0;
        last = s;
    }
    auto* surface = static_cast<SurfaceRecord*>(HostAllocBlock(1, sizeof(SurfaceRecord)));
    if (!surface) {
        ReportOutOfMemory();
        return 0;
    }
    // The name is copied before the record is linked, so a failure here has only the unlinked
    // record to free.
    surface->Name = HostStrDup(name);
    if (!surface->Name) {
        HostFreeBlock(surface);
        ReportOutOfMemory();
        return 0;
    }
    if (last)
        last->Next = surface;
    else
        g->SurfaceList = surface;
    ++g->SurfaceCount;
    QY_SurfaceSetDefault(surface);
    return 1;
}

namespace {

// The box's extent over the points added, in the order added.
struct BoxExtent {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // The first point sets both limits. Starting from the zeros instead would draw the origin into
    // the box of an object that lies away from it.
    bool first = true;

    void Add(const PointRecord* p) {
        for (int k = 0; k < 3; ++k) {
            double v = p->Coords0[k];
            if (first) {
                lo[k] = hi[k] = v;
            } else {
                // Comparisons with a NaN are false, so one from a later point is ignored while one
                // from the first point stays. This is why the order of adding can matter.
                if (v > hi[k]) hi[k] = v;
                if (v < lo[k]) lo[k] = v;
            }
        }
        first = false;
    }

    // Writes eight records, so box must have room for them. Points (1,2,3) and (4,0,5) give limits
    // (1,0,3) and (4,2,5); corner 0 then has Coords0 (1,2,5) and Coords1 (4,2,5). With no points
    // added every coordinate is 0.
    void Into(PointRecord* box) const {
        // Per corner: which of min (0) or max (1) for x, y, z of Coords0; Coords1
        // is the same corner with the other x.
        static constexpr uint8_t kCorners[8][3] = {
            {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1},
        };
        for (int c = 0; c < 8; ++c) {
            for (int k = 0; k < 3; ++k) box[c].Coords0[k] = kCorners[c][k] ? hi[k] : lo[k];
            box[c].Coords1[0] = kCorners[c][0] ? lo[0] : hi[0];
            box[c].Coords1[1] = box[c].Coords0[1];
            box[c].Coords1[2] = box[c].Coords0[2];
        }
    }
};

}  // namespace

// Null entries are skipped. A table with no usable point still succeeds and gives a box of zeros.
int32_t QY_BoundingBoxGet(PointRecord** points, int32_t count, PointRecord* box) {
    if (!points || !box) return 0;
    BoxExtent extent;
    for (int32_t i = 0; i < count; ++i)
        if (const PointRecord* p = points[i]) extent.Add(p);
    extent.Into(box);
    return 1;
}

int32_t QY_BoundingBoxInit(ObjectRecord* object) {
    if (!object || !object->Geometry) return 0;
    // Only the two coordinate sets that hold the box are cleared; other fields of the corner
    // records keep their values.
    for (PointRecord& corner : object->Geometry->BoundingBox) {
        std::memset(corner.Coords0, 0, sizeof corner.Coords0);
        std::memset(corner.Coords1, 0, sizeof corner.Coords1);
    }
    return 1;
}

// Rebuilds the array that gives access to surfaces by index. It only refers to the records in
// SurfaceList, so the old array is freed without them. False means no surfaces or no memory, and
// the table is null in both cases. The object must have a geometry.
bool BuildSurfaceTable(ObjectRecord* object) {
    ObjectGeometry* g = object->Geometry;
    HostFreeBlock(g->SurfaceTable);
    g->SurfaceTable = nullptr;
    if (g->SurfaceCount == 0) return false;
    g->SurfaceTable = static_cast<SurfaceRecord**>(HostAllocBlock(g->SurfaceCount, sizeof(SurfaceRecord*)));
    if (!g->SurfaceTable) {
        ReportOutOfMemory();
        return false;
    }
    uint32_t i = 0;
    // Both limits are needed: a list longer than SurfaceCount must not run past the array, and a
    // shorter one leaves null entries at the end. The index stored in each record is its place in
    // the array.
    for (SurfaceRecord* s = g->SurfaceList; s && i < g->SurfaceCount; s = s->Next, ++i) {
        g->SurfaceTable[i] = s;
        s->Tag = TAG_SURFACE_RECORD;
        s->Index = i;
        s->ObjectID = object->MasterID;
    }
    return true;
}

// Closes the building of an object: trims the tables, indexes the surfaces, then renews the box,
// half-edges and normals. The order matters, as old edges and normals must be gone before new ones
// are made, and face normals must exist before the marking that reads them.
int32_t QY_ObjectEditEnd(ObjectRecord* object) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g) return 0;
    // The building is over: the tables give their room back.
    g->Points = static_cast<PointRecord**>(
        TrimRoom(TableKind::Points, g, g->Points, ShapeOf(g->Points, g->PointCount)));
    g->Polygons = static_cast<PolygonRecord**>(
        TrimRoom(TableKind::Polygons, g, g->Polygons, ShapeOf(g->Polygons, g->PolygonCount)));
    // An object without surfaces stops here with 0: its tables are trimmed, but box, edges and
    // normals are as before.
    if (!BuildSurfaceTable(object)) return 0;
    // QY_BoundingBoxGet, the release of older half-edges and the clearing of
    // the point normals, in one walk over the points.
    BoxExtent extent;
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i) {
        PointRecord* point = g->Points[i];
        if (!point) continue;
        extent.Add(point);
        FreePointEdgeLists(&g->Points[i], 1);
        // Face normals are added onto the point normals further down, so a value left from an
        // earlier call would be counted again.
        ClearPointNormal(point);
    }
    if (g->Points) extent.Into(g->BoundingBox);
    // The unique edge table belongs to the old half-edges just released, so it is dropped along
    // with its count.
    HostFreeBlock(g->UniqueEdges);
    g->UniqueEdges = nullptr;
    g->UniqueEdgeCount = 0;
    // What QY_NormalSetPolygonAll on set 0 with both slots, QY_EdgeListCreate
    // and QY_NormalInit on set 0 did one after another, in fewer passes:
    // - each polygon's face normal is computed once, before the hard-vertex
    //   marks that read it, and added to its points right away (neither the
    //   half-edges nor the marks touch point normals);
    // - the half-edges are all new: their vertices' marks are cleared as they
    //   are made, and the pairing and marking read only what new lists need;
    //   the points' normals are scaled during the marking walk;
    // - the QY_NormalUpdateWork on set 1 that closed the smoothing is left
    //   out: QY_NormalInit on set 0 replaced all it wrote. Only its clearing
    //   of the changed mark remains.
    bool made = true;
    for (uint32_t p = 0; g->Polygons && p < g->PolygonCount; ++p) {
        PolygonRecord* polygon = g->Polygons[p];
        if (!polygon) continue;
        if (g->Points && HasFaceNormal(polygon)) {
            ComputePolygonNormal(g->Points, polygon, 0, 2);
            AddFaceNormalToPoints(polygon);
        }
        // After one failure no more half-edges are made, but the loop goes on, because the
        // remaining polygons must still add their face normals to the points.
        if (made) made = CreatePolygonEdges(object, polygon, HARD_VERTEX_MARKS);
    }
    // On success the marking walk has already scaled the point normals, so the changed mark can
    // go. Otherwise they are still plain sums and are scaled separately, with the mark left as it
    // was.
    if (LinkAndMarkNewEdgesNormalising(object))
        object->UpdateFlags &= ~OBJECT_UPDATE_NORMALS;
    else
        NormalisePointNormals(g);
    // Comes last because the point normals are only final after either branch above.
    UpdateVertexNormals(object);
    if (NotifyModes) NotifyModes(nullptr, object, 11, 0x800);
    return 1;
}

// The per-polygon UV table keeps its length in the slot before it: polygons
// may be added between two calls, and the map record has no field for it.
static uint32_t PolyUVTableLength(PolyUVEntry** table) {
    // The slot before the first entry holds a number stored as a pointer, never an address to
    // follow. A null table has length 0.
    return table ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(table[-1])) : 0;
}

// Grows the table but never shrinks it. For 3 polygons the block has 4 slots: the length, then
// entries 0 to 2, with PolyUVs pointing at the second slot. On failure the old table and its
// length stay valid.
static bool GrowPolyUVTable(UVMapRecord* map, uint32_t count) {
    uint32_t length = PolyUVTableLength(map->PolyUVs);
    if (map->PolyUVs && length >= count) return true;
    // realloc must get the address the block began with, one slot before PolyUVs.
    PolyUVEntry** base = map->PolyUVs ? map->PolyUVs - 1 : nullptr;
    auto* grown = static_cast<PolyUVEntry**>(std::realloc(base, (uint64_t{count} + 1) * sizeof(PolyUVEntry*)));
    if (!grown) return false;
    // Uses the old length, so the entries already made are kept. Going from 3 to 5 polygons clears
    // slots 4 and 5 of the new block, which are entries 3 and 4.
    std::memset(grown + 1 + length, 0, (count - length) * sizeof(PolyUVEntry*));
    grown[0] = reinterpret_cast<PolyUVEntry*>(static_cast<uintptr_t>(count));
    map->PolyUVs = grown + 1;
    return true;
}

// Builds UVs per polygon vertex in three passes: take the UV of each vertex's point, override it
// where a DiscEntries item names that polygon and point, then drop polygons with a vertex still
// unset. A null entry afterwards means the polygon has no complete set. Calling it again refills
// the entries that exist.
void CreateDCUVPolys(ObjectRecord* object, int32_t mapIndex) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g || !g->UVMaps || mapIndex < 0 || mapIndex >= g->UVMapCount) return;
    UVMapRecord* map = g->UVMaps[mapIndex];
    if (!map || map->DiscCount == 0 || g->PolygonCount == 0 || !g->Polygons) return;
    if (!GrowPolyUVTable(map, g->PolygonCount)) return;
    for (uint32_t p = 0; p < g->PolygonCount; ++p) {
        PolygonRecord* polygon = g->Polygons[p];
        if (!polygon) continue;
        PolyUVEntry*& uvs = map->PolyUVs[p];
        // Allocated with calloc, so it must go back through std::free, as DeleteDCUVPolys does,
        // and not through HostFreeBlock. At least one element is asked for, since calloc may
        // return null for zero.
        if (!uvs) uvs = static_cast<PolyUVEntry*>(std::calloc(polygon->VertexCount ? polygon->VertexCount : 1,
                                                              sizeof(PolyUVEntry)));
        if (!uvs) continue;
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            // -1 marks a vertex with no UV yet; the last pass looks for it.
            uvs[v].u = uvs[v].v = -1.0f;
            const PolygonVertex* vertex = polygon->Vertices[v];
            const PointRecord* point = vertex ? vertex->Point : nullptr;
            if (map->PointUVs && point && point->Index < g->PointCount && map->PointUVs[point->Index]) {
                uvs[v].u = map->PointUVs[point->Index]->u;
                uvs[v].v = map->PointUVs[point->Index]->v;
            }
        }
    }
    for (uint32_t e = 0; map->DiscEntries && e < map->DiscCount; ++e) {
        const DiscUVEntry& entry = map->DiscEntries[e];
        const PolygonRecord* polygon = entry.Polygon;
        // An entry counts only if the polygon it names sits in this object's table at its own
        // index.
        if (!polygon || polygon->Index >= g->PolygonCount || g->Polygons[polygon->Index] != polygon) continue;
        PolyUVEntry* uvs = map->PolyUVs[polygon->Index];
        if (!uvs) continue;
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            // Matched by the point's address, and only the first vertex on that point is changed.
            // If two entries name the same polygon and point, the later one wins.
            if (polygon->Vertices[v] && polygon->Vertices[v]->Point == entry.Point) {
                uvs[v].u = entry.u;
                uvs[v].v = entry.v;
                break;
            }
        }
    }
    for (uint32_t p = 0; p < g->PolygonCount; ++p) {
        PolyUVEntry*& uvs = map->PolyUVs[p];
        const PolygonRecord* polygon = g->Polygons[p];
        if (!uvs || !polygon) continue;
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            // One unset vertex drops the whole polygon: a triangle with UVs for two corners and -1
            // for the third ends with a null entry. Only u is tested, so a real UV with a negative
            // u counts as unset too.
            if (uvs[v].u < 0.0f) {
                std::free(uvs);
                uvs = nullptr;
                break;
            }
        }
    }
}

void DeleteDCUVPolys(ObjectRecord* object, int32_t mapIndex) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g || !g->UVMaps || mapIndex < 0 || mapIndex >= g->UVMapCount) return;
    UVMapRecord* map = g->UVMaps[mapIndex];
    if (!map || !map->PolyUVs) return;
    // The stored length is used rather than PolygonCount, which may have changed since the table
    // was made.
    uint32_t length = PolyUVTableLength(map->PolyUVs);
    for (uint32_t p = 0; p < length; ++p) std::free(map->PolyUVs[p]);
    // The block starts at the length slot, so that address is freed and not PolyUVs itself.
    std::free(map->PolyUVs - 1);
    map->PolyUVs = nullptr;
}

int32_t QY_AllocateCurveInfo(ObjectRecord* object) {
    ObjectGeometry* g = GeometryOf(object);
    if (!g || g->PointCount < 3 || g->PolygonCount == 0 || !g->Polygons) return 0;
    for (uint32_t p = 0; p < g->PolygonCount; ++p) {
        PolygonRecord* polygon = g->Polygons[p];
        if (!polygon || !polygon->Vertices) continue;
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            PolygonVertex* vertex = polygon->Vertices[v];
            if (!vertex) continue;
            // A vertex that already has a curve record ends the walk with success; the vertices
            // after it are not looked at.
            if (vertex->Curve) return 1;
            vertex->Curve = HostAllocBlock(1, CURVE_RECORD_SIZE);
            if (!vertex->Curve) {
                ReportOutOfMemory();
                return 0;
            }
        }
    }
    return 1;
}

void FreePolygonTable(PolygonRecord** table, int32_t count) {
    if (!table) return;
    // Forgotten before the block is freed, as its address may then be given to another table.
    ForgetTable(table);
    // Empty slots are fine, since FreePolygon returns at once on null. The caller's own pointer
    // and counters are not reset and must not be used for the table afterwards.
    for (int32_t i = 0; i < count; ++i) FreePolygon(table[i]);
    HostFreeBlock(table);
}

// Frees every record of the chain with its name and owned blocks. The caller's list head,
// SurfaceTable and SurfaceCount are not changed, so they must be reset or released with the
// geometry.
void FreeSurfaceList(SurfaceRecord* first) {
    while (first) {
        // Read before the record is freed, as the link lies inside it.
        SurfaceRecord* next = first->Next;
        HostFreeBlock(first->Name);
        HostFreeBlock(first->OwnedText);
        HostFreeBlock(first->OwnedData);
        if (qyDataInstanceFreeAll) qyDataInstanceFreeAll(first);
        // The list is a member of the record, so it has to be cleared while the record still
        // exists.
        if (ClearList) ClearList(&first->List);
        HostFreeBlock(first);
        first = next;
    }
}
