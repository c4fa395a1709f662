// Releasing object records at three depths: the whole record, its geometry
// only, or the geometry's contents while its surfaces stay.
#include "geometry/geometry.h"
#include "host/fileio_server.h"
#include "host/geometry.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "objects/objects.h"

namespace {

// What ClearMotion is asked to clear when the record goes.
constexpr int32_t kClearMotionWhat = 41;
constexpr int32_t kClearMotionFlags = 63;

// A server that loaded the object releases what it made; otherwise the
// surfaces are the mode's.
void ReleaseLoadedOrSurfaces(ObjectRecord* object, ObjectGeometry* geometry) {
    // One side does the release: with a server set, the early return leaves the surface list and
    // table alone. The callers go on using their geometry pointer, so FreeLoadedObject must not
    // free the geometry block. Clearing LoaderServer keeps a later release from asking the server
    // again.
    if (object->LoaderServer) {
        if (object->LoaderServer->FreeLoadedObject) object->LoaderServer->FreeLoadedObject(object);
        object->LoaderServer = nullptr;
        return;
    }
    FreeSurfaceList(geometry->SurfaceList);
    geometry->SurfaceList = nullptr;
    HostFreeBlock(geometry->SurfaceTable);
    geometry->SurfaceTable = nullptr;
}

void ReleaseUVMaps(ObjectRecord* object, ObjectGeometry* geometry) {
    if (geometry->UVMaps) {
        for (int32_t i = 0; i < geometry->UVMapCount; ++i) {
            UVMapRecord* map = geometry->UVMaps[i];
            if (!map) continue;
            // The map is passed by its index, so this comes before its blocks are freed and its
            // slot is emptied.
            DeleteDCUVPolys(object, i);
            HostFreeBlock(map->OwnedBlock1);
            HostFreeBlock(map->OwnedBlock2);
            HostFreeBlock(map->DiscEntries);
            HostFreeBlock(map->PointUVs);
            HostFreeBlock(map);
            geometry->UVMaps[i] = nullptr;
        }
    }
    HostFreeBlock(geometry->UVMaps);
    geometry->UVMaps = nullptr;
}

// PointCount must still match the table here. It is left unchanged, so a caller that keeps the
// geometry has to zero it afterwards.
void ReleasePoints(ObjectRecord* object, ObjectGeometry* geometry) {
    if (!geometry->Points) return;
    QY_FreeEdgeList(object);
    for (uint32_t i = 0; i < geometry->PointCount; ++i) {
        if (PointRecord* point = geometry->Points[i]) {
            HostFreeBlock(point->Data);
            HostFreeBlock(point);
        }
    }
    HostFreeBlock(geometry->Points);
    geometry->Points = nullptr;
}

// The table is freed by PolygonCount, so the count may be reset only after this call.
void ReleasePolygons(ObjectGeometry* geometry) {
    FreePolygonTable(geometry->Polygons, static_cast<int32_t>(geometry->PolygonCount));
    geometry->Polygons = nullptr;
}


void ReleaseLayer(ObjectRecord* object) {
    if (!object->LayerInfo) return;
    HostFreeBlock(object->LayerInfo->name);
    HostFreeBlock(object->LayerInfo);
    object->LayerInfo = nullptr;
}

}  // namespace

// Frees the record and nulls the caller's pointer. Next, Prev, Parent and the host's item counts
// are not touched here, so a record in the hierarchy has to be unlinked by the caller.
void QY_FreeObject(ObjectRecord** out) {
    if (!out) return;
    ObjectRecord* object = *out;
    if (!object) return;
    if (ObjectGeometry* geometry = object->Geometry) {
        ReleaseLoadedOrSurfaces(object, geometry);
        ReleaseUVMaps(object, geometry);
        ReleasePoints(object, geometry);
        ReleasePolygons(geometry);
        HostFreeBlock(geometry);
        object->Geometry = nullptr;
    }
    ReleaseLayer(object);
    HostFreeBlock(object->Exclusive);
    HostFreeBlock(object->Name);
    HostFreeBlock(object->File);
    HostFreeBlock(object->Path);
    object->Exclusive = nullptr;
    object->Name = object->File = object->Path = nullptr;
    // The ID packs a list and an index, which the two helpers take apart. The entry was registered
    // with the record's pointer, so it goes before the block is freed.
    if (object->MasterID != 0 && QY_IDMasterListItemDelete && masterIDList)
        QY_IDMasterListItemDelete(*masterIDList, MasterIDList(object->MasterID), MasterIDIndex(object->MasterID));
    // Motion lies inside the record, so it has to be cleared while the block still exists.
    if (ClearMotion) ClearMotion(&object->Motion, kClearMotionWhat, kClearMotionFlags);
    HostFreeBlock(object);
    *out = nullptr;
}

// The record stays usable: its name, exclusive block, master ID and motion survive, and *out is
// unchanged. Geometry is null afterwards.
void QY_FreeObjectGeometryOnly(ObjectRecord** out) {
    if (!out || !*out) return;
    ObjectRecord* object = *out;
    if (ObjectGeometry* geometry = object->Geometry) {
        ReleaseLoadedOrSurfaces(object, geometry);
        ReleasePoints(object, geometry);
        ReleaseUVMaps(object, geometry);
        ReleasePolygons(geometry);
        HostFreeBlock(geometry);
        object->Geometry = nullptr;
    }
    ReleaseLayer(object);
    // A null text makes the rename free the string and clear the field.
    QY_ObjectRenameFile(object, nullptr);
    QY_ObjectRenamePath(object, nullptr);
}

// The geometry block lives on with its surface list and table, and File and Path stay too. Every
// count of a freed table must therefore drop to zero, or later loops would run over a null table.
void QY_FreeObjectGeometryOnlyKeepSurfaces(ObjectRecord** out) {
    if (!out || !*out) return;
    ObjectRecord* object = *out;
    if (ObjectGeometry* geometry = object->Geometry) {
        // The surfaces stay, so the loading server is not asked to release.
        object->LoaderServer = nullptr;
        if (geometry->Points) {
            ReleasePoints(object, geometry);  // the edge lists go first, by their counts
            // The counts are reset after the release, which loops by them. With 5 points, a
            // PointCount zeroed first would free none of the 5 before the table itself went.
            geometry->SecondEdgeCount = 0;
            geometry->UniqueEdgeCount = 0;
            geometry->PointCount = 0;
        }
        ReleaseUVMaps(object, geometry);
        geometry->UVMapCount = 0;
        if (geometry->Polygons) {
            ReleasePolygons(geometry);
            geometry->PolygonCount = 0;
            geometry->PolygonTotal = 0;
            geometry->PolygonCounterA = 0;
            geometry->PolygonCounterB = 0;
        }
    }
    ReleaseLayer(object);
}
