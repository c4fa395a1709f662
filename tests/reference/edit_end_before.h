// Building and finishing an object as it stood before the tables grew
// geometrically and before the edit end left out the normal passes it
// repeats: points and polygons added one table slot at a time (the rest of
// the adding is the mode's, unchanged), and the edit end running
// QY_NormalSetPolygonAll, QY_EdgeListCreate (with its smoothing and normal
// update on set 1) and QY_NormalInit in full. Kept as the
// reference the differential tests and the benchmarks compare with; not
// part of the mode.
#pragma once
#include "geometry/geometry.h"
#include "geometry/table_room.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace reference {

// The tables grew by one slot per point or polygon.
inline uint32_t GrowOneSlot(ObjectRecord* object, TableKind kind) {
    ObjectGeometry* g = object->Geometry;
    const uint32_t count = kind == TableKind::Points ? g->PointCount : g->PolygonCount;
    const int32_t grown =
        kind == TableKind::Points ? ResizePointTable(object, count + 1) : ResizePolygonTable(object, count + 1);
    return grown ? count + 1 : 0;
}

inline PointRecord* AddPoint(ObjectRecord* object, double x, double y, double z) {
    return AddPointRecord(object, x, y, z, GrowOneSlot);
}

inline PolygonRecord* AddPolygon(ObjectRecord* object, uint16_t typeWord, int32_t count, const int32_t* indices,
                                 uint16_t surface) {
    return AddPolygonRecord(object, typeWord, count, indices, surface, GrowOneSlot);
}

inline int32_t ObjectEditEnd(ObjectRecord* object) {
    ObjectGeometry* g = object ? object->Geometry : nullptr;
    if (!g) return 0;
    if (!BuildSurfaceTable(object)) return 0;  // the mode's own, unchanged
    QY_BoundingBoxGet(g->Points, static_cast<int32_t>(g->PointCount), g->BoundingBox);
    QY_NormalSetPolygonAll(object, 0, 2);
    QY_EdgeListCreate(object);
    QY_NormalInit(object, 0);
    if (NotifyModes) NotifyModes(nullptr, object, 11, 0x800);
    return 1;
}

}  // namespace reference
