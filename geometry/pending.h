// Geometry releases the object records call; the geometry code fills them.
#pragma once
#include <cstdint>

struct ObjectRecord;
struct SurfaceRecord;
struct PolygonRecord;

void FreeSurfaceList(SurfaceRecord* first);
void DeleteDCUVPolys(ObjectRecord* object, int32_t mapIndex);
void FreePolygonTable(PolygonRecord** table, int32_t count);
void QY_FreeEdgeList(ObjectRecord* object);
