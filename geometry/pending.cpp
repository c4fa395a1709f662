/*
 * Gives four geometry release functions empty bodies; they free nothing.
 */
#include "geometry/pending.h"

void FreeSurfaceList(SurfaceRecord*) {}
void DeleteDCUVPolys(ObjectRecord*, int32_t) {}
void FreePolygonTable(PolygonRecord**, int32_t) {}
void QY_FreeEdgeList(ObjectRecord*) {}
