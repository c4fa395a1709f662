// Geometric objects: creation with an empty geometry, and render proxies
// that stand for an object with a renderer's mesh.
#include <cstdio>
#include <cstring>
#include "geometry/geometry.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "objects/objects.h"

namespace {

constexpr uint32_t kProxyPolygonStep = 10000;
// What ClearMotion is asked to clear when a record goes.
constexpr int32_t kClearMotionWhat = 41;
constexpr int32_t kClearMotionFlags = 63;

}  // namespace

int32_t QY_ObjectGeometricCreate(ObjectRecord** out, const char* name) {
    if (!out) return 0;
    if (!QY_ObjectAdd(out, OBJECT_GEOMETRIC)) {
        *out = nullptr;
        return 0;
    }
    ObjectRecord* object = *out;
    if (InitObjectInfo) InitObjectInfo(object);
    object->Flags |= OBJECT_FLAG_GEOMETRIC_CREATE;
    if (iAppearance_Flag) object->Appearance = static_cast<uint8_t>(*iAppearance_Flag);

    // Names of up to 255 characters; a longer one is cut.
    char work[kNameBufferSize];
    std::snprintf(work, sizeof work, "%s", name ? name : "");
    // Without memory for the name list the name is unknown to be free: the
    // object stays unnamed rather than taking a name in use.
    if (CreateObjectName2(work, NAME_FLAGS) >= 0) QY_ObjectRename(object, work);

    object->Geometry = static_cast<ObjectGeometry*>(HostAllocBlock(1, sizeof(ObjectGeometry)));
    if (!object->Geometry) {
        ReportOutOfMemory();
        return 0;
    }
    return 1;
}

int32_t CreateCorvaneRenderProxyObject(RenderMesh* mesh, ObjectRecord* source) {
    if (!mesh || !source) return 0;
    char name[512];
    std::snprintf(name, sizeof name, "%s_proxy", source->Name ? source->Name : "");
    ObjectRecord* proxy = nullptr;
    if (!QY_ObjectGeometricCreate(&proxy, name) || !proxy || !proxy->Geometry) return 0;
    ObjectGeometry* g = proxy->Geometry;
    if (mesh->PointCount <= 0 || !mesh->Coords) return 0;

    const uint32_t pointCount = static_cast<uint32_t>(mesh->PointCount);
    g->Points = static_cast<PointRecord**>(HostAllocBlock(pointCount, sizeof(PointRecord*)));
    if (!g->Points) {
        ReportOutOfMemory();
        return 0;
    }
    for (uint32_t i = 0; i < pointCount; ++i) {
        auto* point = static_cast<PointRecord*>(HostAllocBlock(1, sizeof(PointRecord)));
        if (!point) {
            ReportOutOfMemory();
            return 0;
        }
        QY_SetPoint(point, mesh->Coords[3 * i], mesh->Coords[3 * i + 1], mesh->Coords[3 * i + 2]);
        point->Index = i;
        g->Points[i] = point;
        g->PointCount = i + 1;   // what was built stays releasable
    }

    // The counters follow every stored polygon, so a proxy left half-built
    // by a failure is still released whole.
    uint32_t k = 0;
    uint32_t capacity = 0;
    for (RenderPolygon* node = mesh->PolygonList ? mesh->PolygonList->First : nullptr; node;
         node = node->Next, ++k) {
        if (k % kProxyPolygonStep == 0) {
            uint64_t entries = uint64_t(k) + kProxyPolygonStep;
            auto* table = g->Polygons
                              ? static_cast<PolygonRecord**>(HostReallocBlock(g->Polygons, entries * sizeof(void*)))
                              : static_cast<PolygonRecord**>(HostAllocBlock(entries, sizeof(void*)));
            if (!table) {
                ReportOutOfMemory();
                return 0;
            }
            g->Polygons = table;
            capacity = static_cast<uint32_t>(entries);
        }
        if (node->VertexCount < 1 || k >= capacity) return 0;
        auto* polygon = static_cast<PolygonRecord*>(HostAllocBlock(1, sizeof(PolygonRecord)));
        if (!polygon) {
            ReportOutOfMemory();
            return 0;
        }
        polygon->Index = k;
        polygon->TypeWord = 0;
        polygon->Surface = node->Surface;
        polygon->Vertices =
            static_cast<PolygonVertex**>(HostAllocBlock(static_cast<uint64_t>(node->VertexCount), sizeof(void*)));
        g->Polygons[k] = polygon;
        ++g->PolygonCount;
        ++g->PolygonTotal;
        if (!polygon->Vertices) {
            ReportOutOfMemory();
            return 0;
        }
        uint32_t kept = 0;
        RenderVertex* rv = node->FirstVertex;
        for (int32_t j = 0; j < node->VertexCount && rv; ++j, rv = rv->Next) {
            // A vertex outside the mesh's points is left out of its polygon.
            if (rv->PointIndex < 0 || static_cast<uint32_t>(rv->PointIndex) >= g->PointCount) continue;
            auto* vertex = static_cast<PolygonVertex*>(HostAllocBlock(1, sizeof(PolygonVertex)));
            if (!vertex) {
                ReportOutOfMemory();
                return 0;
            }
            vertex->Point = g->Points[rv->PointIndex];
            vertex->Position = static_cast<uint16_t>(kept);
            polygon->Vertices[kept++] = vertex;
            polygon->VertexCount = kept;
        }
    }
    if (g->PolygonCount == 0) return 0;
    if (auto* exact = static_cast<PolygonRecord**>(HostReallocBlock(g->Polygons, uint64_t(g->PolygonCount) * sizeof(void*))))
        g->Polygons = exact;

    g->SurfaceList = source->Geometry ? source->Geometry->SurfaceList : nullptr;
    g->SurfaceTable = source->Geometry ? source->Geometry->SurfaceTable : nullptr;
    g->SurfaceCount = source->Geometry ? source->Geometry->SurfaceCount : 0;

    // The hard-vertex marks are taken from the face normals: give them first.
    QY_NormalSetPolygonAll(proxy, 0, 2);
    QY_EdgeListCreate(proxy);
    QY_NormalInit(proxy, 0);
    return 1;
}

void FreeCorvaneRenderProxyObject(ObjectRecord** address) {
    if (!address) return;
    ObjectRecord* proxy = *address;
    if (!proxy) return;
    if (ObjectGeometry* g = proxy->Geometry) {
        if (g->Points) {
            QY_FreeEdgeList(proxy);
            for (uint32_t i = 0; i < g->PointCount; ++i) {
                if (!g->Points[i]) continue;
                HostFreeBlock(g->Points[i]->Data);
                HostFreeBlock(g->Points[i]);
            }
            HostFreeBlock(g->Points);
        }
        FreePolygonTable(g->Polygons, static_cast<int32_t>(g->PolygonCount));
        // The surfaces are the source object's.
        HostFreeBlock(g);
        proxy->Geometry = nullptr;
    }
    HostFreeBlock(proxy->Exclusive);
    HostFreeBlock(proxy->Name);
    HostFreeBlock(proxy->File);
    HostFreeBlock(proxy->Path);
    if (proxy->MasterID && QY_IDMasterListItemDelete)
        QY_IDMasterListItemDelete(masterIDList ? *masterIDList : nullptr,
                                  MasterIDList(proxy->MasterID), MasterIDIndex(proxy->MasterID));
    // The motion block QY_ObjectAdd set up goes with the record, as in the
    // object release; otherwise what the host put there would be lost.
    if (ClearMotion) ClearMotion(&proxy->Motion, kClearMotionWhat, kClearMotionFlags);
    HostFreeBlock(proxy);
    *address = nullptr;
}
