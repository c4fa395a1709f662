// Half-edges: one per polygon side, listed at its start point, paired with
// the opposite side (or a twin made for an open side), and the table of
// unique edges.
#include "geometry/geometry.h"
#include "mode/host.h"

namespace {

// Builds the half-edges of a mesh and pairs them. CreatePolygonEdges hangs one half-edge per
// polygon side on the EdgeList of its start point; Link then walks the points, joins opposite
// sides through Twin and appends one half-edge of each pair to UniqueEdges. Sides of all polygons
// must be made before Link runs, because a side without a partner at its turn gets a made twin at
// once. The point lists own the half-edges, while the table only refers to them.
constexpr uint32_t kUniqueEdgeStep = 10000;

// Compares points rather than vertices, since two polygons meeting at a point each have their own
// vertex record there.
bool Runs(const HalfEdge* e, const PointRecord* from, const PointRecord* to) {
    return e->From && e->To && e->From->Point == from && e->To->Point == to;
}

// The first half-edge from `first` on without a twin that joins F and T
// either way. A list the caller made itself holds only half-edges that start
// at its point `at` (NULL: not known): there only their far end is read.
HalfEdge* FindPartner(HalfEdge* first, const HalfEdge* self, const PointRecord* f, const PointRecord* t,
                      const PointRecord* at) {
    for (HalfEdge* e = first; e; e = e->NextAtPoint) {
        // A half-edge pairs once. Where three polygons share a side, two of them pair and the
        // third gets a made twin and a table entry of its own.
        if (e == self || e->Twin) continue;
        if (at) {
            if (!e->From || !e->To) continue;
            const PointRecord* end = e->To->Point;
            // The first case is the opposite run, starting at T and ending at F; the second is a
            // side running the same way from F, as when two neighbours have unlike winding.
            if ((at == t && end == f) || (at == f && end == t)) return e;
        } else if (Runs(e, t, f) || Runs(e, f, t)) {
            return e;
        }
    }
    return nullptr;
}

bool AppendUnique(ObjectGeometry* g, HalfEdge* e) {
    // Room is checked only at multiples of 10,000: count 0 allocates 20,000 entries and count
    // 10,000 grows to 30,000. Between multiples the caller must already have the room, which Link
    // restores before it appends.
    if (g->UniqueEdgeCount % kUniqueEdgeStep == 0) {
        uint64_t entries = (uint64_t(g->UniqueEdgeCount) / kUniqueEdgeStep + 2) * kUniqueEdgeStep;
        HalfEdge** grown = g->UniqueEdges
                               ? static_cast<HalfEdge**>(HostReallocBlock(g->UniqueEdges, entries * sizeof(HalfEdge*)))
                               : static_cast<HalfEdge**>(HostAllocBlock(entries, sizeof(HalfEdge*)));
        if (!grown) {
            ReportOutOfMemory();
            return false;
        }
        g->UniqueEdges = grown;
    }
    g->UniqueEdges[g->UniqueEdgeCount++] = e;
    return true;
}

}  // namespace

void EdgeListAppend(PointEdgeList* list, HalfEdge* edge) {
    if (!list || !edge) return;
    // The edge becomes the end of the list, so it must not already be on one: its old successors
    // would be cut off.
    edge->NextAtPoint = nullptr;
    if (!list->Head) {
        list->Head = list->Tail = edge;
    } else {
        list->Tail->NextAtPoint = edge;
        list->Tail = edge;
    }
}

void PointEdgeAppend(PointEdgeList* list, HalfEdge* edge) {
    if (edge) EdgeListAppend(list, edge);
}

// Direction 1 runs from vertex i to the next, any other value runs back. For side 2 of a triangle
// j wraps to 0, so direction 1 gives 2 to 0 and the reverse gives 0 to 2. The half-edge joins the
// list of whichever point it starts at, hence the check on that point.
HalfEdge* CreateEdge(ObjectRecord* object, PolygonRecord* polygon, int32_t i, uint32_t direction) {
    (void)object;
    if (!polygon || polygon->VertexCount == 0 || !polygon->Vertices) return nullptr;
    if (i < 0 || static_cast<uint32_t>(i) >= polygon->VertexCount) return nullptr;
    uint32_t j = (static_cast<uint32_t>(i) + 1) % polygon->VertexCount;
    PolygonVertex* from = polygon->Vertices[direction == 1 ? i : j];
    PolygonVertex* to = polygon->Vertices[direction == 1 ? j : i];
    if (!from || !to || !from->Point) return nullptr;
    auto* edge = static_cast<HalfEdge*>(HostAllocBlock(1, sizeof(HalfEdge)));
    if (!edge) {
        ReportOutOfMemory();
        return nullptr;
    }
    edge->From = from;
    edge->To = to;
    edge->Polygon = polygon;
    edge->Direction = static_cast<uint8_t>(direction & 0xFF);
    PointEdgeAppend(&from->Point->EdgeList, edge);
    return edge;
}

namespace {

// With `fresh`, every list holds only the half-edges made for it since it
// was emptied: each starts at the list's point.
void Link(ObjectRecord* object, bool fresh, PairingWatcher* watcher) {
    if (!object || !object->Geometry) return;
    ObjectGeometry* g = object->Geometry;
    if (!g->Points) return;
    // An earlier walk left the table at exactly its count, and a release
    // leaves no table at all: restore the room the steps of 10,000 assume
    // before this walk appends.
    if (!g->UniqueEdges) {
        // A count of 0 makes the first append allocate; a stale count could skip the allocation.
        g->UniqueEdgeCount = 0;
    } else if (g->UniqueEdgeCount % kUniqueEdgeStep != 0) {
        // With 12,345 entries this gives room for 20,000, which lasts until AppendUnique checks
        // again at 20,000.
        uint64_t entries = (uint64_t(g->UniqueEdgeCount) / kUniqueEdgeStep + 1) * kUniqueEdgeStep;
        auto* room = static_cast<HalfEdge**>(HostReallocBlock(g->UniqueEdges, entries * sizeof(HalfEdge*)));
        if (!room) {
            ReportOutOfMemory();
            return;
        }
        g->UniqueEdges = room;
    }
    for (uint32_t i = 0; i < g->PointCount; ++i) {
        PointRecord* point = g->Points[i];
        if (watcher) watcher->Reached(i);
        for (HalfEdge* e = point ? point->EdgeList.Head : nullptr; e; e = e->NextAtPoint) {
            // An open half-edge without a twin is left when making its twin failed; it already has
            // its table entry, so a second walk must not append it again.
            if (e->Twin || (e->EdgeFlags & EDGE_FLAG_OPEN) || !e->From || !e->To) continue;
            PointRecord* f = fresh ? point : e->From->Point;
            PointRecord* t = e->To->Point;
            if (!f || !t) continue;
            // The opposite side starts at T, so T's list is searched first. The second search
            // covers sides running the same way and starts after e, because earlier entries have
            // had their turn.
            HalfEdge* partner = FindPartner(t->EdgeList.Head, e, f, t, fresh ? t : nullptr);
            if (!partner) partner = FindPartner(e->NextAtPoint, e, f, t, fresh ? f : nullptr);
            if (partner) {
                e->Twin = partner;
                partner->Twin = e;
                e->EdgeFlags |= EDGE_FLAG_PAIRED;
                partner->EdgeFlags |= EDGE_FLAG_PAIRED | EDGE_FLAG_SECOND;
                // Only the half-edge met first enters the table; its partner carries the SECOND
                // flag instead.
                if (!AppendUnique(g, e)) return;
                continue;
            }
            if (!AppendUnique(g, e)) return;
            e->EdgeFlags |= EDGE_FLAG_OPEN;
            // Position serves as the side's index, so it must match the vertex's place in the
            // polygon's table. The twin starts at T and joins T's list, where the walk skips it
            // because Twin is set by then.
            HalfEdge* twin = CreateEdge(object, e->Polygon, e->From->Position, 0xFFFFFFFF);
            if (!twin) return;
            twin->EdgeFlags |= EDGE_FLAG_OPEN | EDGE_FLAG_SECOND | EDGE_FLAG_PAIRED;
            e->EdgeFlags |= EDGE_FLAG_PAIRED;
            e->Twin = twin;
            twin->Twin = e;
            if (watcher) watcher->TwinAdded(twin->From->Point);
        }
        if (watcher) watcher->Paired(i);
    }
    if (g->UniqueEdgeCount >= 1 && g->UniqueEdges) {
        auto* exact = static_cast<HalfEdge**>(
            HostReallocBlock(g->UniqueEdges, uint64_t(g->UniqueEdgeCount) * sizeof(HalfEdge*)));
        // If shrinking fails the larger table stays in use, which does no harm as the count is
        // unchanged.
        if (exact) g->UniqueEdges = exact;
    }
}

}  // namespace

void EdgeLink(ObjectRecord* object) { Link(object, false, nullptr); }

void LinkNewEdges(ObjectRecord* object, PairingWatcher* watcher) { Link(object, true, watcher); }

void FreePointEdgeLists(PointRecord** points, int32_t count) {
    if (!points) return;
    for (int32_t i = 0; i < count; ++i) {
        PointRecord* point = points[i];
        if (!point) continue;
        for (HalfEdge* e = point->EdgeList.Head; e;) {
            // The successor is read before the block is freed. Twins are not followed: each lies
            // on the list of its own start point, so freeing some points alone leaves Twin
            // pointers elsewhere that must not be used.
            HalfEdge* next = e->NextAtPoint;
            HostFreeBlock(e);
            e = next;
        }
        point->EdgeList.Head = point->EdgeList.Tail = nullptr;
    }
}

void QY_FreeEdgeList(ObjectRecord* object) {
    if (!object || !object->Geometry) return;
    ObjectGeometry* g = object->Geometry;
    if (g->Points) FreePointEdgeLists(g->Points, static_cast<int32_t>(g->PointCount));
    HostFreeBlock(g->UniqueEdges);
    // The count is left alone here; ResetEdgeList clears it, and Link does so when it finds no
    // table.
    g->UniqueEdges = nullptr;
}

namespace {

void ResetEdgeList(ObjectRecord* object) {
    if (!object || !object->Geometry) return;
    // A rebuild starts clean: older half-edges point at vertices that may be gone.
    QY_FreeEdgeList(object);
    object->Geometry->UniqueEdgeCount = 0;
}

void BuildEdgeList(ObjectRecord* object) {
    if (!object || !object->Geometry) return;
    ObjectGeometry* g = object->Geometry;
    ResetEdgeList(object);
    // Stops at the first half-edge that cannot be made, but those already made are still linked.
    bool made = true;
    for (uint32_t p = 0; made && g->Polygons && p < g->PolygonCount; ++p)
        if (PolygonRecord* polygon = g->Polygons[p]) made = CreatePolygonEdges(object, polygon);
    EdgeLink(object);
}

}  // namespace

// Returns 1 whatever happened, so the result says nothing about success. The polygons' Normal1
// must be current, since the smoothing step compares them.
int32_t QY_EdgeListCreate(ObjectRecord* object) {
    BuildEdgeList(object);
    ComputeSmoothVertices(object);
    return 1;
}

bool CreatePolygonEdges(ObjectRecord* object, PolygonRecord* polygon, uint16_t clearVertexFlags) {
    for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
        if (!polygon->Vertices || !polygon->Vertices[v] || !polygon->Vertices[v]->Point) continue;
        HalfEdge* edge = CreateEdge(object, polygon, static_cast<int32_t>(v), 1);
        if (!edge) return false;
        // Clearing the marks here lets a later marking walk start without a clearing pass of its
        // own.
        edge->From->VertexFlags &= static_cast<uint16_t>(~clearVertexFlags);
        edge->To->VertexFlags &= static_cast<uint16_t>(~clearVertexFlags);
    }
    return true;
}
