// The stand-in host's geometry services and commands.
#include "hostsim/sim_geometry.h"
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "host/geometry.h"
#include "hostsim/sim_host.h"

namespace {

// Blocks attached to each record, keyed by the record's address. The map is built on first use, so
// it does not depend on the order in which static objects are initialised.
std::map<const void*, std::vector<void*>>& Instances() {
    static std::map<const void*, std::vector<void*>> instances;
    return instances;
}

// Frees the record's blocks and forgets the record, so a second call does nothing. Call it before
// the record itself is freed: otherwise a new record at the same address would inherit the old
// blocks.
void DataInstanceFreeAll(void* record) {
    auto it = Instances().find(record);
    if (it == Instances().end()) return;
    for (void* block : it->second) sim::Host::Get().Free(block);
    Instances().erase(it);
}

void ClearList(void* list) {
    if (!list) return;
    auto* head = static_cast<HostList*>(list);
    for (void* node = head->First; node;) {
        // The first pointer-sized word of a node is its link to the next one, and it must be read
        // before the node is freed.
        void* next = *static_cast<void**>(node);
        sim::Host::Get().Free(node);
        node = next;
    }
    // The head belongs to the caller and is not freed; emptied like this, it can take new nodes
    // through AppendListNode.
    head->First = head->Last = nullptr;
}

// The cast is unchecked, so F must match the real signature exactly. Callers test the result for
// null before calling.
template <class F>
F Published(sim::Host& host, const char* name) {
    return reinterpret_cast<F>(host.Lookup(name));
}

// Reads one number starting at index at and moves at just past it. On failure at stays where it
// was.
bool ParseDouble(const std::string& text, size_t& at, double& out) {
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (begin < end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc()) return false;
    at = static_cast<size_t>(ptr - text.data());
    return true;
}

// "x,y,z" read without the locale.
bool ParsePoint(const std::string& text, double* xyz) {
    // For "1,2.5,-3" the index runs 0, 1, 2, 5, 6, 8 and ends at the text's length. "1,2" fails
    // for want of a second comma, and "1,2,3x" fails the final length test.
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        if (!ParseDouble(text, at, xyz[k])) return false;
        if (k < 2) {
            if (at >= text.size() || text[at] != ',') return false;
            ++at;
        }
    }
    return at == text.size();
}

// Accepts a whole number from 1 to limit with nothing after it, so "0", "-1" and "12x" are
// refused. With a limit of 4096, "5000" is also refused but has already been written to out, so
// out is meaningful only when the result is true.
bool ParseCount(const std::string& text, uint32_t limit, uint32_t& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && out >= 1 && out <= limit;
}

}  // namespace

namespace sim::geometry {

void* AttachDataInstance(void* record, uint64_t size) {
    void* block = Host::Get().Alloc(1, size);
    // A failed allocation must not reach the map, because indexing it would create an empty entry
    // for the record.
    if (block) Instances()[record].push_back(block);
    return block;
}

size_t DataInstanceCount(const void* record) {
    auto it = Instances().find(record);
    return it == Instances().end() ? 0 : it->second.size();
}

void* AppendListNode(void* list, uint64_t size) {
    auto* head = static_cast<HostList*>(list);
    // The node needs room for its link even when the caller asks for less: with 8-byte pointers, a
    // request for 4 becomes 8. The link is not written here, so the end of the list relies on
    // Alloc returning zeroed memory.
    void* node = Host::Get().Alloc(1, size < sizeof(void*) ? sizeof(void*) : size);
    if (!node) return nullptr;
    if (head->Last)
        *static_cast<void**>(head->Last) = node;
    else
        head->First = node;
    head->Last = node;
    return node;
}

// Frees the geometry from the leaves up, since each table and count is needed to reach the blocks
// below it. The object itself is kept.
void ReleaseGeometry(ObjectRecord* object) {
    ObjectGeometry* g = object ? object->Geometry : nullptr;
    if (!g) return;
    Host& h = Host::Get();
    // With LoaderServer set, the surfaces and their table are left untouched; everything else in
    // the geometry is still freed.
    if (!object->LoaderServer) {
        for (SurfaceRecord* s = g->SurfaceList; s;) {
            SurfaceRecord* next = s->Next;
            h.Free(s->Name);
            h.Free(s->OwnedText);
            h.Free(s->OwnedData);
            // Runs while s is still allocated, so its address cannot yet have been given to
            // another record.
            DataInstanceFreeAll(s);
            ClearList(&s->List);
            h.Free(s);
            s = next;
        }
        h.Free(g->SurfaceTable);
    }
    for (int32_t m = 0; g->UVMaps && m < g->UVMapCount; ++m) {
        UVMapRecord* map = g->UVMaps[m];
        if (!map) continue;
        // The per-polygon UV blocks and their table go back through std::free, unlike the
        // host-allocated blocks around them. Whatever fills them must use the C allocator to
        // match.
        for (uint32_t p = 0; map->PolyUVs && p < g->PolygonCount; ++p) std::free(map->PolyUVs[p]);
        std::free(map->PolyUVs);
        h.Free(map->OwnedBlock1);
        h.Free(map->OwnedBlock2);
        h.Free(map->DiscEntries);
        h.Free(map->PointUVs);
        h.Free(map);
    }
    h.Free(g->UVMaps);
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i) {
        PointRecord* point = g->Points[i];
        if (!point) continue;
        // Half edges are freed through the point whose chain holds them, so each one must be on
        // exactly one point's chain.
        for (HalfEdge* e = point->EdgeList.Head; e;) {
            HalfEdge* next = e->NextAtPoint;
            h.Free(e);
            e = next;
        }
        h.Free(point->Data);
        h.Free(point);
    }
    h.Free(g->Points);
    // Freed as a single block; no edge is visited through it, as the points' chains have already
    // released theirs.
    h.Free(g->UniqueEdges);
    for (uint32_t i = 0; g->Polygons && i < g->PolygonCount; ++i) {
        PolygonRecord* polygon = g->Polygons[i];
        if (!polygon) continue;
        for (uint32_t v = 0; polygon->Vertices && v < polygon->VertexCount; ++v) {
            if (PolygonVertex* vertex = polygon->Vertices[v]) {
                h.Free(vertex->Curve);
                h.Free(vertex->Extra);
                h.Free(vertex);
            }
        }
        h.Free(polygon->Vertices);
        h.Free(polygon->Data);
        h.Free(polygon);
    }
    h.Free(g->Polygons);
    h.Free(g);
    // Makes a second call return early and stops SceneLineSuffix from reading freed counts.
    object->Geometry = nullptr;
}

// Starts with a space so it can follow a name directly: 9 points and 4 polygons give " points=9
// polygons=4".
std::string SceneLineSuffix(const ObjectRecord* object) {
    if (!object || !object->Geometry) return "";
    return " points=" + std::to_string(object->Geometry->PointCount) +
           " polygons=" + std::to_string(object->Geometry->PolygonCount);
}

}  // namespace sim::geometry

SIM_PROVIDER(GeometryServices) {
    Instances().clear();
    host.Int("iAppearance_Flag", 0);
    host.AddFunction("qyDataInstanceFreeAll", &DataInstanceFreeAll);
    host.AddFunction("ClearList", &ClearList);
}

SIM_COMMAND("triangulate", "triangulate \"x,y,z\" \"x,y,z\" ...   the triangles of the polygon through these points") {
    using TripleFn = int32_t (*)(ObjectRecord*, uint32_t*, int32_t, uint32_t**);
    auto triple = Published<TripleFn>(host, "QY_PolygonTriple");
    if (!triple) {
        host.Print("triangulate: the mode is not running");
        return 1;
    }
    // All points are parsed before anything is allocated from the host, so a bad argument can
    // return without cleanup. Point i takes entries 3i to 3i+2, which puts the y of point 2 at
    // entry 7.
    std::vector<double> coords(args.size() * 3);
    for (size_t i = 0; i < args.size(); ++i) {
        if (!ParsePoint(args[i], &coords[3 * i])) {
            host.Print("triangulate: not a point: " + args[i]);
            return 1;
        }
    }
    // A bare record with only the point table: the triangulator reads no more.
    const size_t n = args.size();
    auto* object = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
    auto* g = static_cast<ObjectGeometry*>(host.Alloc(1, sizeof(ObjectGeometry)));
    // At least one slot is requested, so running with no points does not ask for a zero-sized
    // block.
    auto** points = static_cast<PointRecord**>(host.Alloc(n ? n : 1, sizeof(PointRecord*)));
    std::vector<uint32_t> indices(n ? n : 1);
    bool built = object && g && points;
    for (size_t i = 0; built && i < n; ++i) {
        points[i] = static_cast<PointRecord*>(host.Alloc(1, sizeof(PointRecord)));
        built = points[i] != nullptr;
        if (!built) break;
        for (int k = 0; k < 3; ++k) points[i]->Coords0[k] = coords[3 * i + k];
        points[i]->Index = static_cast<uint32_t>(i);
        indices[i] = static_cast<uint32_t>(i);
    }
    int status = 1;
    if (built) {
        g->Points = points;
        g->PointCount = static_cast<uint32_t>(n);
        object->Geometry = g;
        uint32_t* triangles = nullptr;
        // The result is a flat array with three point indexes per triangle, so triangle 1 is
        // entries 3, 4 and 5.
        int32_t count = triple(object, indices.data(), static_cast<int32_t>(n), &triangles);
        host.Print(std::to_string(count) + " triangles:");
        for (int32_t t = 0; triangles && t < count; ++t)
            host.Print("(" + std::to_string(triangles[3 * t]) + ", " + std::to_string(triangles[3 * t + 1]) + ", " +
                       std::to_string(triangles[3 * t + 2]) + ")");
        status = 0;
    } else {
        host.Print("triangulate: out of memory");
    }
    // Reached on success and failure alike, so each pointer is released in one place whether or
    // not the build finished.
    for (size_t i = 0; points && i < n; ++i) host.Free(points[i]);
    host.Free(points);
    host.Free(g);
    host.Free(object);
    return status;
}

SIM_COMMAND("grid", "grid NAME W H        a geometric object of W x H quads after the current item") {
    if (args.size() != 3) {
        host.Print("usage: grid NAME W H");
        return 1;
    }
    uint32_t w = 0, h = 0;
    if (!ParseCount(args[1], 4096, w) || !ParseCount(args[2], 4096, h)) {
        host.Print("grid: W and H are whole numbers from 1 to 4096");
        return 1;
    }
    // Every function needed for the build is looked up before the object is created, so a missing
    // one leaves nothing half made.
    auto create = Published<int32_t (*)(ObjectRecord**, const char*)>(host, "QY_ObjectGeometricCreate");
    auto surface = Published<int32_t (*)(ObjectRecord*, const char*)>(host, "QY_SurfaceCreate");
    auto addPoint = Published<PointRecord* (*)(ObjectRecord*, double, double, double)>(host, "QY_AddPoint");
    auto addPolygon =
        Published<PolygonRecord* (*)(ObjectRecord*, uint16_t, int32_t, const int32_t*, uint16_t)>(host, "QY_AddPolygon");
    auto editEnd = Published<int32_t (*)(ObjectRecord*)>(host, "QY_ObjectEditEnd");
    auto insert = Published<int32_t (*)(ObjectRecord*, ObjectRecord*, int32_t)>(host, "QY_ObjectSiblingSet");
    if (!create || !surface || !addPoint || !addPolygon || !editEnd || !insert) {
        host.Print("grid: the mode is not running");
        return 1;
    }
    // Not part of the check above, because it is needed only when creation fails.
    auto release = Published<void (*)(ObjectRecord**)>(host, "QY_FreeObject");
    ObjectRecord* object = nullptr;
    if (!create(&object, args[0].c_str()) || !object) {
        // A failed create may leave the object it made: it is not the scene's.
        if (object && release) release(&object);
        host.Print("grid: no object made");
        return 1;
    }
    surface(object, nullptr);
    bool built = true;
    // Both loops include their upper bound, because W quads in a row need W+1 points. Points are
    // added row by row, and the index formula below depends on that order.
    for (uint32_t j = 0; built && j <= h; ++j)
        for (uint32_t i = 0; built && i <= w; ++i) built = addPoint(object, i, j, 0.0) != nullptr;
    // Point numbers count along a row first. The 4096 limit gives at most 4097 x 4097 = 16785409
    // points, which fits in int32_t.
    const auto at = [w](uint32_t i, uint32_t j) { return static_cast<int32_t>(j * (w + 1) + i); };
    for (uint32_t j = 0; built && j < h; ++j) {
        for (uint32_t i = 0; built && i < w; ++i) {
            // Corners go round the quad rather than row by row. In a 2 x 2 grid, the quad at i=1,
            // j=0 is 1, 2, 5, 4.
            const int32_t quad[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            built = addPolygon(object, 0, 4, quad, 1) != nullptr;
        }
    }
    // Editing ends only after every point and polygon is in, and a zero result counts as an
    // incomplete build.
    if (built) built = editEnd(object) != 0;
    // The object joins the scene even when the build stopped early, and the message and return
    // value then report it as incomplete. Without a current item that has data, the scene root is
    // passed instead, with 1 as the last argument.
    HostItem* current = host.iface->CurrentItem;
    if (current && current->Data)
        insert(current->Data, object, 0);
    else
        insert(reinterpret_cast<ObjectRecord*>(&host.iface->ObjectRoot), object, 1);
    host.Print(std::string(built ? "added " : "grid: incomplete ") + (object->Name ? object->Name : "(none)") +
               sim::geometry::SceneLineSuffix(object));
    return built ? 0 : 1;
}
