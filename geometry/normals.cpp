// Face, point and vertex normals, and the smoothing-angle marks.
#include <cmath>
#include <cstring>
#include "geometry/geometry.h"

// Derives normals in three layers: one per polygon, their sums per point, and one per polygon
// vertex taken from either. Smoothing angles decide which vertices are hard, and hard vertices
// gather only the neighbours their surface accepts. The marking reads the polygons' Normal1, so
// face normals must exist before it; it then sets OBJECT_UPDATE_NORMALS, without which
// QY_NormalUpdateWork does nothing. UpdateVertexNormals reads the marks and the point lists of
// half-edges, so it comes last. LinkAndMarkNewEdgesNormalising does the marking during the pairing
// walk instead of after it.
bool HasFaceNormal(const PolygonRecord* polygon) { return (polygon->TypeWord & POLYGON_KIND_MASK) <= 1; }

namespace {

// Any set other than 1 or 2 falls back to Coords0.
const double* CoordSet(const PointRecord* point, uint32_t coordSet) {
    switch (coordSet) {
    case 1: return point->Coords1;
    case 2: return point->Coords2;
    default: return point->Coords0;
    }
}

// Length of a single-precision vector: the sum of squares in single
// precision, its root in double.
float Length(const float* v) {
    float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

// Scales to unit length; a zero vector stays as it is.
void Normalise(float* v) {
    float length = Length(v);
    if (length > 0.0f) {
        float r = 1.0f / length;
        v[0] *= r;
        v[1] *= r;
        v[2] *= r;
    }
}

void Add(float* to, const float* v) {
    to[0] += v[0];
    to[1] += v[1];
    to[2] += v[2];
}

void Copy(float* to, const float* v) { std::memcpy(to, v, 3 * sizeof(float)); }

// Sum of the edge cross products (the Newell normal) over all vertices.
bool NewellNormal(PointRecord** points, const PolygonRecord* polygon, uint32_t coordSet, double* n) {
    (void)points;
    n[0] = n[1] = n[2] = 0;
    const uint32_t count = polygon->VertexCount;
    for (uint32_t i = 0; i < count; ++i) {
        const PolygonVertex* vi = polygon->Vertices[i];
        const PolygonVertex* vj = polygon->Vertices[(i + 1) % count];
        // On false n holds only a partial sum and must not be used.
        if (!vi || !vj || !vi->Point || !vj->Point) return false;
        const double* p = CoordSet(vi->Point, coordSet);
        const double* q = CoordSet(vj->Point, coordSet);
        // The result is twice the enclosed area along the normal: the square (0,0), (1,0), (1,1),
        // (0,1) in the xy plane gives (0, 0, 2).
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    return true;
}

// Polygons and points of an object that has both tables.
ObjectGeometry* MeshOf(ObjectRecord* object) {
    // Only the geometry itself is checked; callers test Points and Polygons where they need them.
    if (!object || !object->Geometry) return nullptr;
    return object->Geometry;
}

bool SmoothingOn(const SurfaceRecord* surface) { return surface && (surface->SurfaceFlags & SURFACE_FLAG_SMOOTHING); }

// The caller must have made sure that Polygons is set. Other polygon kinds keep whatever normal
// they had.
void FaceNormalsInto(ObjectRecord* object, uint32_t coordSet, uint32_t slotMode) {
    ObjectGeometry* g = object->Geometry;
    for (uint32_t i = 0; i < g->PolygonCount; ++i) {
        PolygonRecord* polygon = g->Polygons[i];
        if (polygon && HasFaceNormal(polygon)) ComputePolygonNormal(g->Points, polygon, coordSet, slotMode);
    }
}

}  // namespace

// Mode 1 selects Normal1, mode 2 both slots and any other mode Normal0. In the single modes both
// pointers name the same array, so the caller can write through both without a special case and
// the other slot stays untouched.
void PolygonNormalSlots(PolygonRecord* polygon, uint32_t slotMode, float** first, float** second) {
    switch (slotMode) {
    case 1: *first = *second = polygon->Normal1; break;
    case 2:
        *first = polygon->Normal0;
        *second = polygon->Normal1;
        break;
    default: *first = *second = polygon->Normal0; break;
    }
}

// Yields the last, first and second vertices, that is, the corner at vertex 0. There must be at
// least two vertices and these three must have points, which ComputePolygonNormal checks
// beforehand.
void PolygonNormalCorners(PointRecord** points, PolygonRecord* polygon, uint32_t coordSet, const double** a,
                          const double** b, const double** c) {
    (void)points;
    const uint32_t count = polygon->VertexCount;
    *a = CoordSet(polygon->Vertices[count - 1]->Point, coordSet);
    *b = CoordSet(polygon->Vertices[0]->Point, coordSet);
    *c = CoordSet(polygon->Vertices[1]->Point, coordSet);
}

// Returns 0 only for a missing argument. A polygon with too few vertices, a missing point or no
// measurable area gets a zero normal and still returns 1, so it adds nothing when summed into its
// points.
int32_t ComputePolygonNormal(PointRecord** points, PolygonRecord* polygon, uint32_t coordSet, uint32_t slotMode) {
    if (!points || !polygon) return 0;
    float *first, *second;
    PolygonNormalSlots(polygon, slotMode, &first, &second);
    const uint32_t count = polygon->VertexCount;
    bool usable = count >= 3 && polygon->Vertices;
    for (uint32_t i = 0; usable && i < count; ++i) usable = polygon->Vertices[i] && polygon->Vertices[i]->Point;
    if (!usable) {
        std::memset(first, 0, 3 * sizeof(float));
        std::memset(second, 0, 3 * sizeof(float));
        return 1;
    }
    const double *A, *B, *C;
    PolygonNormalCorners(points, polygon, coordSet, &A, &B, &C);
    const double d1[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    const double d2[3] = {A[0] - C[0], A[1] - C[1], A[2] - C[2]};
    // For A (0,1,0), B (0,0,0), C (1,0,0) the differences are (0,1,0) and (-1,1,0), giving
    // (0,0,1): counter-clockwise winding faces the viewer. The product sits unscaled in the first
    // slot until the end.
    first[0] = static_cast<float>(d1[1] * d2[2] - d1[2] * d2[1]);
    first[1] = static_cast<float>(d1[2] * d2[0] - d1[0] * d2[2]);
    first[2] = static_cast<float>(d1[0] * d2[1] - d1[1] * d2[0]);
    float length = Length(first);
    if (count > 3) {
        // A reflex or collinear first corner gives a short or reversed
        // normal: the sum over all edges is right for every simple polygon.
        double newell[3];
        if (NewellNormal(points, polygon, coordSet, newell)) {
            // With vertices (1,1), (0,0), (4,0), (0,4) the first corner is reflex: its product is
            // -4 along z while the full sum is 12. The dot product of -48 is negative, so the sum
            // replaces it and the normal becomes (0,0,1).
            double dot = first[0] * newell[0] + first[1] * newell[1] + first[2] * newell[2];
            if (1e-7 > length || dot < 0) {
                for (int k = 0; k < 3; ++k) first[k] = static_cast<float>(newell[k]);
                length = Length(first);
            }
        }
    }
    // The limit applies to the product before scaling, so it depends on size: a right triangle
    // with both legs 0.0001 gives 1e-8 and ends with a zero normal. It also keeps the division
    // below away from zero.
    if (1e-7 > length) {
        std::memset(first, 0, 3 * sizeof(float));
        std::memset(second, 0, 3 * sizeof(float));
        return 1;
    }
    float r = 1.0f / length;
    float unit[3] = {first[0] * r, first[1] * r, first[2] * r};
    Copy(first, unit);
    Copy(second, unit);
    return 1;
}

SurfaceRecord* PolygonSurface(const ObjectGeometry* geometry, const PolygonRecord* polygon) {
    if (!geometry || !polygon || !geometry->SurfaceTable) return nullptr;
    // Surface numbers count from 1: number 1 reads entry 0, and 0 means no surface. The entry
    // found may itself be NULL.
    if (polygon->Surface < 1 || polygon->Surface > geometry->SurfaceCount) return nullptr;
    return geometry->SurfaceTable[polygon->Surface - 1];
}

// The dot product of two polygons' current normals, in single precision.
static float FaceDot(const PolygonRecord* p1, const PolygonRecord* p2) {
    // Only Normal1 is read, so a normal computed into slot 0 alone has no effect on smoothing.
    return p1->Normal1[0] * p2->Normal1[0] + p1->Normal1[1] * p2->Normal1[1] + p1->Normal1[2] * p2->Normal1[2];
}

// The smoothing test given the polygons' dot product.
static bool SmoothingPassesDot(const SurfaceRecord* surface, float dot) {
    if (!SmoothingOn(surface)) return false;
    // The two limits decide without the cosine. In between, SmoothingCos must already have been
    // set by StartMarking: at 60 degrees it is 0.5, so faces 45 degrees apart (0.707) pass and
    // faces at right angles (0) fail. As the sign of the product is dropped, faces pointing
    // opposite ways pass like parallel ones, and a surface angle above 90 degrees, with its
    // negative cosine, lets every pair pass.
    if (surface->SmoothingAngle > 179.9f) return true;
    if (surface->SmoothingAngle < 0.001f) return false;
    return static_cast<double>(std::fabs(dot)) >= static_cast<double>(surface->SmoothingCos);
}

bool SmoothingPasses(const SurfaceRecord* surface, const PolygonRecord* p1, const PolygonRecord* p2) {
    return SmoothingPassesDot(surface, FaceDot(p1, p2));
}

// Missing point or polygon tables give 0 here, whereas QY_NormalUpdateFaceNormals returns 1 for
// them.
int32_t QY_NormalSetPolygonAll(ObjectRecord* object, uint32_t coordSet, uint32_t slotMode) {
    ObjectGeometry* g = MeshOf(object);
    if (!g || !g->Points || !g->Polygons) return 0;
    FaceNormalsInto(object, coordSet, slotMode);
    return 1;
}

// Refreshes Normal1 alone; points and vertices keep their old normals until another step updates
// them.
int32_t QY_NormalUpdateFaceNormals(ObjectRecord* object, uint32_t coordSet) {
    ObjectGeometry* g = MeshOf(object);
    if (!g) return 0;
    if (g->PolygonCount == 0 || !g->Polygons) return 1;
    if (!g->Points) return 1;
    FaceNormalsInto(object, coordSet, 1);
    return 1;
}

void ClearPointNormal(PointRecord* p) {
    std::memset(p->Normal0, 0, sizeof p->Normal0);
    std::memset(p->Normal1, 0, sizeof p->Normal1);
}

static void ClearPointNormals(ObjectGeometry* g) {
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i)
        if (PointRecord* p = g->Points[i]) ClearPointNormal(p);
}

void AddFaceNormalToPoints(const PolygonRecord* polygon) {
    for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
        PolygonVertex* vertex = polygon->Vertices[v];
        if (!vertex || !vertex->Point) continue;
        // Each polygon adds its unit normal, so a large face weighs no more than a small one. The
        // sums stay unscaled until NormalisePointNormals or NewPointTurn scales them.
        Add(vertex->Point->Normal0, polygon->Normal0);
        Copy(vertex->Point->Normal1, vertex->Point->Normal0);
    }
}

void NormalisePointNormals(ObjectGeometry* g) {
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i) {
        if (PointRecord* p = g->Points[i]) {
            Normalise(p->Normal0);
            Copy(p->Normal1, p->Normal0);
        }
    }
}

// Rebuilds every layer regardless of OBJECT_UPDATE_NORMALS, and leaves that flag as it was. The
// point normals have to be cleared before the sums and scaled after the last polygon, because the
// vertex step copies them as they stand.
int32_t QY_NormalInit(ObjectRecord* object, uint32_t coordSet) {
    ObjectGeometry* g = MeshOf(object);
    if (!g) return 0;
    ClearPointNormals(g);
    for (uint32_t i = 0; g->Points && g->Polygons && i < g->PolygonCount; ++i) {
        PolygonRecord* polygon = g->Polygons[i];
        if (!polygon || !HasFaceNormal(polygon)) continue;
        // Mode 2 fills both slots: the point sums read Normal0, the vertex step reads Normal1.
        ComputePolygonNormal(g->Points, polygon, coordSet, 2);
        AddFaceNormalToPoints(polygon);
    }
    NormalisePointNormals(g);
    UpdateVertexNormals(object);
    return 1;
}

// Works only when the update flag is set, and returns 0 otherwise. It recomputes the Normal1 slots
// of polygons and points, so the Normal0 slots keep their earlier values.
int32_t QY_NormalUpdateWork(ObjectRecord* object, uint32_t coordSet) {
    if (!object) return 0;
    if (!(object->UpdateFlags & OBJECT_UPDATE_NORMALS)) return 0;
    // Cleared before the geometry is checked, so a request on an object without geometry is used
    // up too.
    object->UpdateFlags &= ~OBJECT_UPDATE_NORMALS;
    ObjectGeometry* g = object->Geometry;
    if (!g) return 0;
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i)
        if (PointRecord* p = g->Points[i]) std::memset(p->Normal1, 0, sizeof p->Normal1);
    for (uint32_t i = 0; g->Points && g->Polygons && i < g->PolygonCount; ++i) {
        PolygonRecord* polygon = g->Polygons[i];
        if (!polygon || !HasFaceNormal(polygon)) continue;
        ComputePolygonNormal(g->Points, polygon, coordSet, 1);
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            PolygonVertex* vertex = polygon->Vertices[v];
            if (vertex && vertex->Point) Add(vertex->Point->Normal1, polygon->Normal1);
        }
    }
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i)
        if (PointRecord* p = g->Points[i]) Normalise(p->Normal1);
    UpdateVertexNormals(object);
    return 1;
}

void UpdateVertexNormals(ObjectRecord* object) {
    ObjectGeometry* g = MeshOf(object);
    if (!g || !g->Polygons) return;
    // Without the object's hard mark the marks on points and vertices are ignored, and every
    // smoothed vertex takes its point's normal.
    const bool hard = (object->Flags & OBJECT_FLAG_HARD_EDGES) != 0;
    for (uint32_t i = 0; i < g->PolygonCount; ++i) {
        PolygonRecord* polygon = g->Polygons[i];
        if (!polygon) continue;
        const bool smooth = SmoothingOn(PolygonSurface(g, polygon));
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            PolygonVertex* vertex = polygon->Vertices[v];
            if (!vertex) continue;
            // Reset so that the last loop scales only vertices that gather neighbours in this
            // call.
            vertex->VertexFlags &= ~VERTEX_FLAG_ACCUMULATED;
            const PointRecord* point = vertex->Point;
            // A vertex takes its polygon's own normal when its surface does not smooth, when it
            // has no point, or when both it and its point are hard. For a hard vertex this is the
            // starting value to which the neighbours are added below.
            bool own = !smooth || !point ||
                       (hard && (vertex->VertexFlags & VERTEX_FLAG_HARD) && (point->PointFlags & POINT_FLAG_HARD));
            Copy(vertex->Normal, own ? polygon->Normal1 : point->Normal1);
        }
    }
    if (!hard || !g->Points) return;

    // A hard vertex adds the normals of the neighbouring polygons that lie
    // within its surface's angle. Made twins repeat a polygon already met
    // through its own half-edge: they are skipped on both sides.
    for (uint32_t i = 0; i < g->PointCount; ++i) {
        PointRecord* point = g->Points[i];
        if (!point || !(point->PointFlags & POINT_FLAG_HARD)) continue;
        for (HalfEdge* e1 = point->EdgeList.Head; e1; e1 = e1->NextAtPoint) {
            if (e1->Direction == HALF_EDGE_MADE_TWIN || !e1->From || !(e1->From->VertexFlags & VERTEX_FLAG_HARD))
                continue;
            const PolygonRecord* p1 = e1->Polygon;
            const SurfaceRecord* s1 = PolygonSurface(g, p1);
            if (!p1 || !SmoothingOn(s1)) continue;
            for (HalfEdge* e2 = point->EdgeList.Head; e2; e2 = e2->NextAtPoint) {
                const PolygonRecord* p2 = e2->Polygon;
                // The vertex's own polygon is passed over because its normal is already in the sum
                // from the first loop.
                if (e2->Direction == HALF_EDGE_MADE_TWIN || !p2 || p2 == p1) continue;
                // Only the angle of the vertex's own surface counts here. With faces (0,0,1),
                // (0,0,1) and (1,0,0) around a point and an angle of 60 degrees, the first two
                // vertices each sum to (0,0,2) while the third keeps (1,0,0).
                if (SmoothingPasses(s1, p1, p2)) {
                    Add(e1->From->Normal, p2->Normal1);
                    e1->From->VertexFlags |= VERTEX_FLAG_ACCUMULATED;
                }
            }
        }
    }
    for (uint32_t i = 0; i < g->PolygonCount; ++i) {
        PolygonRecord* polygon = g->Polygons[i];
        if (!polygon || !SmoothingOn(PolygonSurface(g, polygon))) continue;
        for (uint32_t v = 0; v < polygon->VertexCount; ++v) {
            PolygonVertex* vertex = polygon->Vertices[v];
            // Brings the sums back to unit length, so (0,0,2) becomes (0,0,1). Vertices that
            // gathered nothing hold plain copies and need no scaling.
            if (vertex && (vertex->VertexFlags & VERTEX_FLAG_ACCUMULATED)) Normalise(vertex->Normal);
        }
    }
}

void ComputeSmoothVertices(ObjectRecord* object) {
    // The marking raises the flag that QY_NormalUpdateWork asks for, so the update runs whenever
    // marking did. It uses coordinate set 1, while the marking itself compared the normals present
    // on entry.
    if (MarkHardVertices(object)) QY_NormalUpdateWork(object, 1);
}

namespace {

// A point's half-edges in list order, taken ahead of their turn so that the
// polygons' normals are on their way meanwhile; a longer list is walked as
// it stands.
struct TakenEdges {
    static constexpr uint32_t kRoom = 16;
    HalfEdge* edges[kRoom];
    const PolygonRecord* polygons[kRoom];
    uint32_t count = 0;
    // False when the list has more than 16 half-edges. The arrays then hold just the beginning of
    // it, and the point must be walked through ListCursor instead.
    bool whole = true;
};

void TakeEdges(const PointRecord* point, TakenEdges& out) {
    out.count = 0;
    out.whole = true;
    // A missing point leaves an empty, whole set, so its slot in the ring holds nothing from an
    // earlier point.
    if (!point) return;
    for (HalfEdge* e = point->EdgeList.Head; e; e = e->NextAtPoint) {
        if (out.count == TakenEdges::kRoom) {
            out.whole = false;
            return;
        }
        out.edges[out.count] = e;
        out.polygons[out.count] = e->Polygon;
        // Normal1 is what FaceDot reads. The prefetch is only a hint and changes no result.
        if (e->Polygon) __builtin_prefetch(e->Polygon->Normal1);
        ++out.count;
    }
}

// Steps through a point's half-edges: along the list, or through those taken.
struct ListCursor {
    // Both cursors give the same half-edges in the same order and can be copied freely, which lets
    // MarkPoint start its inner walk from a copy of the outer one.
    HalfEdge* e;
    bool Done() const { return !e; }
    void Next() { e = e->NextAtPoint; }
    HalfEdge* Edge() const { return e; }
    const PolygonRecord* Polygon() const { return e->Polygon; }
};
struct TakenCursor {
    // Refers to the taken set without copying it, so the set must not be refilled while the cursor
    // is in use.
    const TakenEdges* taken;
    uint32_t k;
    bool Done() const { return k >= taken->count; }
    void Next() { ++k; }
    HalfEdge* Edge() const { return taken->edges[k]; }
    const PolygonRecord* Polygon() const { return taken->polygons[k]; }
};

// The hard marks of one point: an edge whose polygon fails the smoothing
// test with a later one's makes both vertices hard, and every later one's.
template <typename Cursor>
bool MarkPoint(const ObjectGeometry* g, PointRecord* point, Cursor first) {
    bool anyHard = false;
    auto makeHard = [&](HalfEdge* e) {
        // The vertex and the point are marked together, since UpdateVertexNormals needs both marks
        // before it treats a vertex as hard.
        if (e->From) e->From->VertexFlags |= VERTEX_FLAG_HARD;
        point->PointFlags |= POINT_FLAG_HARD;
        anyHard = true;
    };
    for (Cursor c1 = first; !c1.Done(); c1.Next()) {
        const PolygonRecord* p1 = c1.Polygon();
        if (!p1) continue;
        const SurfaceRecord* s1 = PolygonSurface(g, p1);
        bool found = false;
        Cursor c2 = c1;
        for (c2.Next(); !c2.Done(); c2.Next()) {
            const PolygonRecord* p2 = c2.Polygon();
            if (found) {
                // After the first failure the rest of the list is marked without testing: if
                // polygon 1 fails with 2, those of 3 and 4 are hard as well. Marks are only ever
                // set here, so walking a point again can add marks but never lose any.
                if (HalfEdge* e2 = c2.Edge(); e2->From) e2->From->VertexFlags |= VERTEX_FLAG_HARD;
                continue;
            }
            if (!p2) continue;
            // Both tests use the same product.
            const float dot = FaceDot(p1, p2);
            // Each side is judged by its own surface. For faces 45 degrees apart (0.707), a 30
            // degree surface (0.866) fails and its vertex becomes hard, while a 60 degree one
            // (0.5) passes and its vertex is not marked by this pair, though later ones still are.
            if (!SmoothingPassesDot(s1, dot)) {
                makeHard(c1.Edge());
                found = true;
            }
            if (!SmoothingPassesDot(PolygonSurface(g, p2), dot)) {
                makeHard(c2.Edge());
                found = true;
            }
        }
    }
    return anyHard;
}

// The smoothing cosines, and the object's hard mark cleared; NULL when there
// is nothing to mark.
ObjectGeometry* StartMarking(ObjectRecord* object) {
    ObjectGeometry* g = MeshOf(object);
    if (!g || g->PolygonCount == 0 || !g->Polygons) return nullptr;
    object->Flags &= ~OBJECT_FLAG_HARD_EDGES;
    // The cosines are taken afresh at each marking, so a changed SmoothingAngle has no effect
    // until then. Angles are in degrees: 60 gives 0.5.
    for (uint32_t i = 0; g->SurfaceTable && i < g->SurfaceCount; ++i) {
        if (SurfaceRecord* s = g->SurfaceTable[i])
            s->SmoothingCos = static_cast<float>(std::cos(static_cast<double>(s->SmoothingAngle) * 0.0174532925));
    }
    return g;
}

void FinishMarking(ObjectRecord* object, bool anyHard) {
    if (anyHard) object->Flags |= OBJECT_FLAG_HARD_EDGES;
    // Raised even when nothing is hard, because vertices that were hard before may now need smooth
    // normals.
    object->UpdateFlags |= OBJECT_UPDATE_NORMALS;
}

// A point's turn where the marks start clear: only the point walked gets its
// mark, so clearing it as its turn comes is clearing all first.
bool NewPointTurn(const ObjectGeometry* g, PointRecord* point) {
    point->PointFlags &= ~POINT_FLAG_HARD;
    // Normal0 must hold the complete sum of the face normals by now; scaling it before the last
    // polygon was added would distort the result.
    Normalise(point->Normal0);
    Copy(point->Normal1, point->Normal0);
    return MarkPoint(g, point, ListCursor{point->EdgeList.Head});
}

}  // namespace

bool MarkHardVertices(ObjectRecord* object) {
    ObjectGeometry* g = StartMarking(object);
    if (!g) return false;
    auto clearMarks = [](HalfEdge* e) {
        e->EdgeFlags &= ~EDGE_FLAG_SMOOTH_MARKS;
        if (e->From) e->From->VertexFlags &= ~HARD_VERTEX_MARKS;
        if (e->To) e->To->VertexFlags &= ~HARD_VERTEX_MARKS;
    };
    // Clearing is a full pass of its own because a vertex is reached through several half-edges,
    // as the start of one and the end of another. Clearing during the marking would wipe marks set
    // at an earlier point.
    for (uint32_t i = 0; g->Points && i < g->PointCount; ++i) {
        PointRecord* point = g->Points[i];
        if (!point) continue;
        point->PointFlags &= ~POINT_FLAG_HARD;
        for (HalfEdge* e = point->EdgeList.Head; e; e = e->NextAtPoint) {
            clearMarks(e);
            if (e->Twin) clearMarks(e->Twin);
        }
    }
    bool anyHard = false;
    // Each point's marks touch only that point and the vertices of its own
    // half-edges: the next points' half-edges are taken a few turns ahead.
    constexpr uint32_t kAhead = 2;
    // Three slots serve the current point and the two after it. At point 4, slot 1 is in use, slot
    // 2 holds point 5 and slot 0 is filled with point 6.
    TakenEdges ring[kAhead + 1];
    const uint32_t count = g->Points ? g->PointCount : 0;
    for (uint32_t i = 0; i < kAhead && i < count; ++i) TakeEdges(g->Points[i], ring[i]);
    for (uint32_t i = 0; i < count; ++i) {
        // Comes before the check for a missing point, so that skipping one does not leave a later
        // slot unfilled.
        if (i + kAhead < count) TakeEdges(g->Points[i + kAhead], ring[(i + kAhead) % (kAhead + 1)]);
        PointRecord* point = g->Points[i];
        if (!point) continue;
        const TakenEdges& taken = ring[i % (kAhead + 1)];
        if (taken.whole ? MarkPoint(g, point, TakenCursor{&taken, 0})
                        : MarkPoint(g, point, ListCursor{point->EdgeList.Head}))
            anyHard = true;
    }
    FinishMarking(object, anyHard);
    return true;
}

bool LinkAndMarkNewEdgesNormalising(ObjectRecord* object) {
    ObjectGeometry* g = StartMarking(object);
    if (!g) {
        // Without polygons there is nothing to mark, but the half-edges are still paired.
        LinkNewEdges(object);
        return false;
    }
    // A point is marked right after its half-edges are paired; a twin made
    // later for one already marked joins the end of its list, whose marks
    // are then taken again over the whole list (they only add to those of
    // the list's start).
    struct Marker final : PairingWatcher {
        ObjectGeometry* g;
        // Points below this position have had their turn; it moves on even past an empty table
        // entry.
        uint32_t marked = 0;
        bool anyHard = false;
        explicit Marker(ObjectGeometry* geometry) : g(geometry) {}
        void Reached(uint32_t i) override {
            for (const HalfEdge* e = g->Points[i] ? g->Points[i]->EdgeList.Head : nullptr; e; e = e->NextAtPoint)
                if (e->Polygon) __builtin_prefetch(e->Polygon->Normal1);
        }
        void Paired(uint32_t i) override {
            // By now the point's own half-edges are all paired, and twins made for its neighbours
            // so far are already on its list.
            if (PointRecord* point = g->Points[i]) anyHard |= NewPointTurn(g, point);
            marked = i + 1;
        }
        void TwinAdded(PointRecord* point) override {
            // With marked at 5, a twin joining point 2 calls for another walk of that list, while
            // one joining point 7 is simply met when its turn comes. Since marks only add up, the
            // repeated walk cannot undo the first.
            if (point && point->Index < marked && g->Points[point->Index] == point)
                anyHard |= MarkPoint(g, point, ListCursor{point->EdgeList.Head});
        }
    } marker(g);
    // If the walk ends early, marked stays at the first unfinished point, and the loop below gives
    // that point and the rest their marks and unit normals.
    LinkNewEdges(object, &marker);
    // The pairing stops early when memory runs out.
    for (uint32_t i = marker.marked; g->Points && i < g->PointCount; ++i)
        if (PointRecord* point = g->Points[i]) marker.anyHard |= NewPointTurn(g, point);
    // Vertex normals are not computed here; the update flag raised by this call leaves them to a
    // later QY_NormalUpdateWork.
    FinishMarking(object, marker.anyHard);
    return true;
}
