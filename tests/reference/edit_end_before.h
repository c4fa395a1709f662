// Building and finishing an object as it stood before the tables grew
// geometrically and before the edit end left out the normal passes it
// repeats: points and polygons added one table slot at a time, and the edit
// end running QY_NormalSetPolygonAll, QY_EdgeListCreate (with its smoothing
// and normal update on set 1) and QY_NormalInit in full. Kept as the
// reference the differential tests and the benchmarks compare with; not
// part of the mode.
#pragma once
#include "geometry/geometry.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace reference {

inline PointRecord* AddPoint(ObjectRecord* object, double x, double y, double z) {
    ObjectGeometry* g = object ? object->Geometry : nullptr;
    if (!g) return nullptr;
    if (!ResizePointTable(object, g->PointCount + 1)) return nullptr;
    PointRecord* point = AllocPointRecord(object, static_cast<int32_t>(g->PointCount), g->PointDataSize);
    if (!point) return nullptr;
    QY_SetPoint(point, x, y, z);
    ++g->PointCount;
    return point;
}

inline PolygonRecord* AddPolygon(ObjectRecord* object, uint16_t typeWord, int32_t count, const int32_t* indices,
                                 uint16_t surface) {
    ObjectGeometry* g = object ? object->Geometry : nullptr;
    if (!g) return nullptr;
    if (count < 0 || count > 0xFFFF || (count > 0 && (!indices || !g->Points))) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] < 0 || static_cast<uint32_t>(indices[i]) >= g->PointCount) return nullptr;
    if (!ResizePolygonTable(object, g->PolygonCount + 1)) return nullptr;
    PolygonRecord* polygon = AllocPolygonRecord(object, static_cast<int32_t>(g->PolygonCount), g->PolygonDataSize);
    if (!polygon) return nullptr;
    polygon->TypeWord = typeWord;
    polygon->Surface = surface;
    if (count > 0) {
        bool built = ResizePolygonVertexTable(polygon, polygon->VertexCount + static_cast<uint32_t>(count)) != 0;
        for (int32_t i = 0; built && i < count; ++i)
            built = AllocPolygonVertex(polygon, g->Points[indices[i]], i) != nullptr;
        if (!built) {
            polygon->VertexCount = static_cast<uint32_t>(count);
            g->Polygons[g->PolygonCount] = nullptr;
            HostFreeBlock(polygon->Data);
            for (uint32_t v = 0; polygon->Vertices && v < polygon->VertexCount; ++v) {
                if (PolygonVertex* vertex = polygon->Vertices[v]) {
                    HostFreeBlock(vertex->Curve);
                    HostFreeBlock(vertex->Extra);
                    HostFreeBlock(vertex);
                }
            }
            HostFreeBlock(polygon->Vertices);
            HostFreeBlock(polygon);
            return nullptr;
        }
    }
    polygon->VertexCount += static_cast<uint32_t>(count);
    ++g->PolygonTotal;
    ++g->PolygonCount;
    return polygon;
}

inline int32_t ObjectEditEnd(ObjectRecord* object) {
    ObjectGeometry* g = object ? object->Geometry : nullptr;
    if (!g) return 0;
    HostFreeBlock(g->SurfaceTable);
    g->SurfaceTable = nullptr;
    if (g->SurfaceCount == 0) return 0;
    g->SurfaceTable = static_cast<SurfaceRecord**>(HostAllocBlock(g->SurfaceCount, sizeof(SurfaceRecord*)));
    if (!g->SurfaceTable) {
        ReportOutOfMemory();
        return 0;
    }
    uint32_t i = 0;
    for (SurfaceRecord* s = g->SurfaceList; s && i < g->SurfaceCount; s = s->Next, ++i) {
        g->SurfaceTable[i] = s;
        s->Tag = TAG_SURFACE_RECORD;
        s->Index = i;
        s->ObjectID = object->MasterID;
    }
    QY_BoundingBoxGet(g->Points, static_cast<int32_t>(g->PointCount), g->BoundingBox);
    QY_NormalSetPolygonAll(object, 0, 2);
    QY_EdgeListCreate(object);
    QY_NormalInit(object, 0);
    if (NotifyModes) NotifyModes(nullptr, object, 11, 0x800);
    return 1;
}

}  // namespace reference
