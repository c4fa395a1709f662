// Geometry services: building points, polygons and surfaces, bounding boxes,
// UV polygons, triangulation, normals and smoothing, half-edges, render
// proxies and image reduction.
#pragma once
#include <cstdint>
#include "host/geometry.h"
#include "host/object_record.h"

// Building.
int32_t QY_ObjectGeometricCreate(ObjectRecord** out, const char* name);
int32_t QY_SurfaceCreate(ObjectRecord* object, const char* name);
int32_t QY_SurfaceSetDefault(SurfaceRecord* surface);
PointRecord* QY_AddPoint(ObjectRecord* object, double x, double y, double z);
int32_t QY_SetPoint(PointRecord* point, double x, double y, double z);
PolygonRecord* QY_AddPolygon(ObjectRecord* object, uint16_t typeWord, int32_t count, const int32_t* indices,
                             uint16_t surface);
int32_t QY_ObjectEditEnd(ObjectRecord* object);
// The first steps of QY_ObjectEditEnd: the old surface table released and a
// new one filled in chain order (false: no surfaces, or out of memory).
bool BuildSurfaceTable(ObjectRecord* object);
int32_t QY_BoundingBoxInit(ObjectRecord* object);
int32_t QY_BoundingBoxGet(PointRecord** points, int32_t count, PointRecord* box);
void QY_GeometryGetType(uint16_t typeWord, uint16_t* out);
void QY_GeometrySetType(uint16_t* typeWord, uint16_t kind);
void QY_GeometryGetHighFlag(uint16_t typeWord, uint8_t* out);
void QY_GeometrySetHighFlag(uint16_t* typeWord, uint8_t flag);
void CreateDCUVPolys(ObjectRecord* object, int32_t mapIndex);
void DeleteDCUVPolys(ObjectRecord* object, int32_t mapIndex);
int32_t QY_AllocateCurveInfo(ObjectRecord* object);

PointRecord* AllocPointRecord(ObjectRecord* object, int32_t index, uint32_t dataSize);
int32_t ResizePointTable(ObjectRecord* object, uint32_t newCount);
PolygonRecord* AllocPolygonRecord(ObjectRecord* object, int32_t index, uint32_t dataSize);
int32_t ResizePolygonTable(ObjectRecord* object, uint32_t newCount);
PolygonVertex* AllocPolygonVertex(PolygonRecord* polygon, PointRecord* point, int32_t position);
int32_t ResizePolygonVertexTable(PolygonRecord* polygon, uint32_t newCount);
void FreePolygonTable(PolygonRecord** table, int32_t count);
void FreeSurfaceList(SurfaceRecord* first);

// Triangulation. Both keep their results in buffers of their own, valid
// until the same function is called again.
constexpr int32_t TRIANGULATE_MAX_VERTICES = 4096;
constexpr int32_t TRIANGULATE_MAX_TRIANGLES = 4096;
int32_t QY_PolygonTriple(ObjectRecord* object, uint32_t* indices, int32_t n, uint32_t** triangles);
int32_t QY_PolygonTriple2(ObjectRecord* object, uint32_t* indices, uint32_t* values, int32_t n,
                          uint32_t** triangles, uint32_t** valueTriangles);
int32_t PointInTriangle2D(const double* triangle, int32_t corners, const double* point);
// The first steps of both: false when the call ends with no triangles (the
// output pointers then set as it requires), else each vertex's x, y, z
// copied into work.
bool ReadTriangulationInput(ObjectRecord* object, const uint32_t* indices, int32_t n, uint32_t** triangles,
                            uint32_t** valueTriangles, uint32_t* triangleBuffer, uint32_t* valueBuffer,
                            double (*work)[3]);
// The plane of a polygon whose n vertices' x, y, z stand in work: the
// winding there (1 or 2; 0 for a degenerate polygon, work then unchanged)
// with each vertex's u and v moved into work[i][0] and work[i][1].
int32_t ProjectForTriangulation(double (*work)[3], int32_t n);

// Normals and smoothing.
int32_t QY_NormalInit(ObjectRecord* object, uint32_t coordSet);
int32_t QY_NormalUpdateWork(ObjectRecord* object, uint32_t coordSet);
int32_t QY_NormalSetPolygonAll(ObjectRecord* object, uint32_t coordSet, uint32_t slotMode);
int32_t QY_NormalUpdateFaceNormals(ObjectRecord* object, uint32_t coordSet);
void UpdateVertexNormals(ObjectRecord* object);
void ComputeSmoothVertices(ObjectRecord* object);
int32_t ComputePolygonNormal(PointRecord** points, PolygonRecord* polygon, uint32_t coordSet, uint32_t slotMode);
void PolygonNormalSlots(PolygonRecord* polygon, uint32_t slotMode, float** first, float** second);
void PolygonNormalCorners(PointRecord** points, PolygonRecord* polygon, uint32_t coordSet, const double** a,
                          const double** b, const double** c);
// The steps of QY_NormalInit: both point-normal slots cleared; a polygon's
// Normal0 added to its points' Normal0 (and the sum copied to Normal1); the
// points' normals scaled to unit length into both slots.
void ClearPointNormal(PointRecord* point);
void AddFaceNormalToPoints(const PolygonRecord* polygon);
void NormalisePointNormals(ObjectGeometry* geometry);
// Only polygons of kind 0 and 1 have face normals.
bool HasFaceNormal(const PolygonRecord* polygon);
// ComputeSmoothVertices up to (not including) its closing
// QY_NormalUpdateWork: the smoothing cosines and hard-vertex marks, and the
// changed mark set. False when it did nothing.
bool MarkHardVertices(ObjectRecord* object);
// The vertex marks MarkHardVertices clears first.
constexpr uint16_t HARD_VERTEX_MARKS = VERTEX_FLAG_ACCUMULATED | VERTEX_FLAG_HARD;
// LinkNewEdges, then MarkHardVertices, in one walk: the half-edges were all
// made since the lists were emptied (their smoothing marks still clear) and
// the marks of their vertices were cleared as they were made; each point's
// normal is scaled to unit length into both slots at its turn. False when
// there was nothing to mark (no polygons): the normals are then untouched.
bool LinkAndMarkNewEdgesNormalising(ObjectRecord* object);
// The smoothing test of a surface between two polygons (NULL: smoothing off).
bool SmoothingPasses(const SurfaceRecord* surface, const PolygonRecord* p1, const PolygonRecord* p2);
// The polygon's surface, or NULL when its number lies outside the table.
SurfaceRecord* PolygonSurface(const ObjectGeometry* geometry, const PolygonRecord* polygon);

// Half-edges.
int32_t QY_EdgeListCreate(ObjectRecord* object);
// A polygon's half-edges made in vertex order, as QY_EdgeListCreate makes
// them (false once an allocation failed); the flags given are cleared on
// both vertices of each half-edge made.
bool CreatePolygonEdges(ObjectRecord* object, PolygonRecord* polygon, uint16_t clearVertexFlags = 0);
HalfEdge* CreateEdge(ObjectRecord* object, PolygonRecord* polygon, int32_t vertexIndex, uint32_t direction);
void EdgeLink(ObjectRecord* object);
// Told by the pairing walk as it goes: a point's turn comes (its position in
// the table), its own half-edges are paired, a made twin joined a list.
struct PairingWatcher {
    virtual void Reached(uint32_t index) = 0;
    virtual void Paired(uint32_t index) = 0;
    virtual void TwinAdded(PointRecord* point) = 0;
protected:
    ~PairingWatcher() = default;
};
// EdgeLink where every half-edge was made by CreatePolygonEdges since the
// lists were emptied: the same pairs, reading fewer vertices.
void LinkNewEdges(ObjectRecord* object, PairingWatcher* watcher = nullptr);
void QY_FreeEdgeList(ObjectRecord* object);
void EdgeListAppend(PointEdgeList* list, HalfEdge* edge);
void PointEdgeAppend(PointEdgeList* list, HalfEdge* edge);
void FreePointEdgeLists(PointRecord** points, int32_t count);

// Render proxies.
int32_t CreateCorvaneRenderProxyObject(RenderMesh* mesh, ObjectRecord* source);
void FreeCorvaneRenderProxyObject(ObjectRecord** proxy);

// Image reduction.
void QY_cShrinkImage(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* destination,
                     uint32_t destinationWidth, int32_t destinationHeight, int32_t channels);
void QY_fShrinkImage(const float* source, uint32_t sourceWidth, uint32_t sourceHeight, float* destination,
                     uint32_t destinationWidth, int32_t destinationHeight, int32_t channels);
void QY_sShrinkImage(const uint16_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint16_t* destination,
                     uint32_t destinationWidth, int32_t destinationHeight, int32_t channels);
// Per source pixel of an axis: {share in the current destination pixel,
// share in the next one (-1: ends on the boundary)}. 2n doubles from the
// general-purpose heap (free()), NULL on failure.
double* ShrinkWeights(int32_t n, int32_t m, int32_t normalise);
