// The host's geometry records: points, polygons, polygon vertices, surfaces,
// UV maps, half-edges and the renderer's mesh nodes. The host, the import
// servers and other modules read them in place; every record is allocated
// zero-filled through the host unless its comment says otherwise.
// Fixed-width types only; the host is a 64-bit program.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/host_interface.h"

struct HalfEdge;
struct PolygonRecord;

// A point's list of outgoing half-edges, in creation order.
struct PointEdgeList {
    void* HostWord;   // not used by the mode
    HalfEdge* Head;
    HalfEdge* Tail;
};
static_assert(sizeof(PointEdgeList) == 24);

struct PointRecord {
    double Coords0[3];      // coordinate set 0: the bounding box is taken from it
    uint32_t Index;         // position in ObjectGeometry::Points
    uint32_t Pad32a;
    double Coords1[3];      // coordinate set 1
    double Coords2[3];      // coordinate set 2
    float Normal0[3];       // point-normal slot 0
    float Normal1[3];       // point-normal slot 1: the current normal
    void* Data;             // owned per-point data of PointDataSize bytes, or NULL
    float Weight;
    uint32_t Pad32b;
    PointEdgeList EdgeList;
    uint16_t PointFlags;
    uint16_t Pad16[3];
};
static_assert(offsetof(PointRecord, Coords0) == 0);
static_assert(offsetof(PointRecord, Index) == 24);
static_assert(offsetof(PointRecord, Coords1) == 32);
static_assert(offsetof(PointRecord, Coords2) == 56);
static_assert(offsetof(PointRecord, Normal0) == 80);
static_assert(offsetof(PointRecord, Normal1) == 92);
static_assert(offsetof(PointRecord, Data) == 104);
static_assert(offsetof(PointRecord, Weight) == 112);
static_assert(offsetof(PointRecord, EdgeList) == 120);
static_assert(offsetof(PointRecord, PointFlags) == 144);
static_assert(sizeof(PointRecord) == 152);

constexpr uint16_t POINT_FLAG_HARD = 0x1;   // the point has a hard vertex

// The owned curve record a vertex may carry; its content is the host's.
constexpr uint64_t CURVE_RECORD_SIZE = 144;

struct PolygonVertex {
    PointRecord* Point;
    void* Curve;            // owned CURVE_RECORD_SIZE-byte record, or NULL
    float Normal[3];        // the vertex normal
    uint32_t Pad32;
    void* Extra;            // owned block, released with the vertex
    uint16_t Position;      // position within the polygon
    uint16_t VertexFlags;
    uint32_t Pad32b;
};
static_assert(offsetof(PolygonVertex, Point) == 0);
static_assert(offsetof(PolygonVertex, Curve) == 8);
static_assert(offsetof(PolygonVertex, Normal) == 16);
static_assert(offsetof(PolygonVertex, Extra) == 32);
static_assert(offsetof(PolygonVertex, Position) == 40);
static_assert(offsetof(PolygonVertex, VertexFlags) == 42);
static_assert(sizeof(PolygonVertex) == 48);

constexpr uint16_t VERTEX_FLAG_ACCUMULATED = 0x4;  // normal summed, to be normalised
constexpr uint16_t VERTEX_FLAG_HARD = 0x10;

struct PolygonRecord {
    float Normal0[3];       // face-normal slot 0
    float Normal1[3];       // face-normal slot 1: the current normal
    uint32_t Index;         // position in ObjectGeometry::Polygons
    uint32_t VertexCount;
    PolygonVertex** Vertices;
    uint16_t TypeWord;      // kind in the low 3 bits, a flag in the upper byte
    uint16_t Surface;       // 1-based position in ObjectGeometry::SurfaceTable
    uint32_t Pad32;
    void* Data;             // owned per-polygon data of PolygonDataSize bytes, or NULL
};
static_assert(offsetof(PolygonRecord, Normal0) == 0);
static_assert(offsetof(PolygonRecord, Normal1) == 12);
static_assert(offsetof(PolygonRecord, Index) == 24);
static_assert(offsetof(PolygonRecord, VertexCount) == 28);
static_assert(offsetof(PolygonRecord, Vertices) == 32);
static_assert(offsetof(PolygonRecord, TypeWord) == 40);
static_assert(offsetof(PolygonRecord, Surface) == 42);
static_assert(offsetof(PolygonRecord, Data) == 48);
static_assert(sizeof(PolygonRecord) == 56);

constexpr uint16_t POLYGON_KIND_MASK = 0x7;

// A host list embedded in a record; the host's ClearList empties it.
struct HostList {
    void* First;
    void* Last;
};
static_assert(sizeof(HostList) == 16);

struct SurfaceRecord {
    uint16_t Tag;               // TAG_SURFACE_RECORD
    uint16_t Pad16a;
    uint32_t Index;             // 0-based position in ObjectGeometry::SurfaceTable
    uint32_t ObjectID;          // MasterID of the owning object
    uint32_t Pad32a;
    char* Name;                 // owned
    void* OwnedText;            // owned, released with the surface
    uint8_t Colour[3];
    uint8_t Pad8;
    float ColourF[3];
    float Params[5];
    uint16_t SurfaceFlags;
    uint16_t Pad16b;
    float Param6;
    float Param7;
    void* OwnedData;            // owned, released with the surface
    float SmoothingAngle;       // degrees
    float SmoothingCos;
    uint32_t Param8;
    uint32_t Pad32b;
    HostList List;
    SurfaceRecord* Next;
};
static_assert(offsetof(SurfaceRecord, Tag) == 0);
static_assert(offsetof(SurfaceRecord, Index) == 4);
static_assert(offsetof(SurfaceRecord, ObjectID) == 8);
static_assert(offsetof(SurfaceRecord, Name) == 16);
static_assert(offsetof(SurfaceRecord, OwnedText) == 24);
static_assert(offsetof(SurfaceRecord, Colour) == 32);
static_assert(offsetof(SurfaceRecord, ColourF) == 36);
static_assert(offsetof(SurfaceRecord, Params) == 48);
static_assert(offsetof(SurfaceRecord, SurfaceFlags) == 68);
static_assert(offsetof(SurfaceRecord, Param6) == 72);
static_assert(offsetof(SurfaceRecord, Param7) == 76);
static_assert(offsetof(SurfaceRecord, OwnedData) == 80);
static_assert(offsetof(SurfaceRecord, SmoothingAngle) == 88);
static_assert(offsetof(SurfaceRecord, SmoothingCos) == 92);
static_assert(offsetof(SurfaceRecord, Param8) == 96);
static_assert(offsetof(SurfaceRecord, List) == 104);
static_assert(offsetof(SurfaceRecord, Next) == 120);
static_assert(sizeof(SurfaceRecord) == 128);

constexpr uint16_t SURFACE_FLAG_SMOOTHING = 0x4;

// UV maps.
struct UVPair {
    float u, v;
};
static_assert(sizeof(UVPair) == 8);

// The UV a point has in one particular polygon.
struct DiscUVEntry {
    float u, v;
    PointRecord* Point;
    PolygonRecord* Polygon;
};
static_assert(sizeof(DiscUVEntry) == 24);
static_assert(offsetof(DiscUVEntry, Point) == 8);
static_assert(offsetof(DiscUVEntry, Polygon) == 16);

// One per polygon vertex in a polygon's UV array; w stays 0.
struct PolyUVEntry {
    float u, v, w;
};
static_assert(sizeof(PolyUVEntry) == 12);

struct UVMapRecord {
    void* OwnedBlock1;
    void* HostWord;             // not used by the mode
    void* OwnedBlock2;
    UVPair** PointUVs;          // indexed by point Index; NULL where a point has none
    uint32_t DiscCount;
    uint32_t Pad32;
    DiscUVEntry* DiscEntries;   // DiscCount entries
    PolyUVEntry** PolyUVs;      // one per polygon, general-purpose heap (not the host's)
};
static_assert(offsetof(UVMapRecord, OwnedBlock1) == 0);
static_assert(offsetof(UVMapRecord, OwnedBlock2) == 16);
static_assert(offsetof(UVMapRecord, PointUVs) == 24);
static_assert(offsetof(UVMapRecord, DiscCount) == 32);
static_assert(offsetof(UVMapRecord, DiscEntries) == 40);
static_assert(offsetof(UVMapRecord, PolyUVs) == 48);
static_assert(sizeof(UVMapRecord) == 56);

// One side of an edge.
struct HalfEdge {
    PolygonVertex* From;
    PolygonVertex* To;
    PolygonRecord* Polygon;
    uint16_t EdgeFlags;
    uint8_t Direction;          // HALF_EDGE_FORWARD or HALF_EDGE_MADE_TWIN
    uint8_t Pad8[5];
    HalfEdge* Twin;
    HalfEdge* NextAtPoint;      // next in the start point's EdgeList
};
static_assert(offsetof(HalfEdge, From) == 0);
static_assert(offsetof(HalfEdge, To) == 8);
static_assert(offsetof(HalfEdge, Polygon) == 16);
static_assert(offsetof(HalfEdge, EdgeFlags) == 24);
static_assert(offsetof(HalfEdge, Direction) == 26);
static_assert(offsetof(HalfEdge, Twin) == 32);
static_assert(offsetof(HalfEdge, NextAtPoint) == 40);
static_assert(sizeof(HalfEdge) == 48);

constexpr uint16_t EDGE_FLAG_OPEN = 0x2;      // an open side, or the twin made for one
constexpr uint16_t EDGE_FLAG_PAIRED = 0x8;
constexpr uint16_t EDGE_FLAG_SECOND = 0x10;   // second half of a pair: not in UniqueEdges
constexpr uint16_t EDGE_FLAG_SMOOTH_MARKS = 0x40 | 0x80;
constexpr uint8_t HALF_EDGE_FORWARD = 1;
constexpr uint8_t HALF_EDGE_MADE_TWIN = 0xFF;

struct ObjectGeometry {
    PointRecord** Points;
    PolygonRecord** Polygons;
    SurfaceRecord* SurfaceList;     // chained through Next in creation order
    SurfaceRecord** SurfaceTable;   // SurfaceCount entries, built by QY_ObjectEditEnd
    int32_t UVMapCount;
    uint32_t Pad32a;
    UVMapRecord** UVMaps;           // entries may be NULL
    uint32_t SecondEdgeCount;
    uint32_t UniqueEdgeCount;
    HalfEdge** UniqueEdges;         // one half-edge per distinct edge
    uint32_t PolygonCount;
    uint32_t PolygonTotal;
    uint32_t PolygonCounterA;
    uint32_t PolygonCounterB;
    uint32_t SurfaceCount;
    uint32_t PointCount;
    PointRecord BoundingBox[8];     // corner records; Coords0 and Coords1 are used
    uint32_t PointDataSize;         // bytes of per-point data for each new point
    uint32_t PolygonDataSize;       // bytes of per-polygon data for each new polygon
};
static_assert(offsetof(ObjectGeometry, Points) == 0);
static_assert(offsetof(ObjectGeometry, Polygons) == 8);
static_assert(offsetof(ObjectGeometry, SurfaceList) == 16);
static_assert(offsetof(ObjectGeometry, SurfaceTable) == 24);
static_assert(offsetof(ObjectGeometry, UVMapCount) == 32);
static_assert(offsetof(ObjectGeometry, UVMaps) == 40);
static_assert(offsetof(ObjectGeometry, SecondEdgeCount) == 48);
static_assert(offsetof(ObjectGeometry, UniqueEdgeCount) == 52);
static_assert(offsetof(ObjectGeometry, UniqueEdges) == 56);
static_assert(offsetof(ObjectGeometry, PolygonCount) == 64);
static_assert(offsetof(ObjectGeometry, PolygonTotal) == 68);
static_assert(offsetof(ObjectGeometry, PolygonCounterA) == 72);
static_assert(offsetof(ObjectGeometry, PolygonCounterB) == 76);
static_assert(offsetof(ObjectGeometry, SurfaceCount) == 80);
static_assert(offsetof(ObjectGeometry, PointCount) == 84);
static_assert(offsetof(ObjectGeometry, BoundingBox) == 88);
static_assert(offsetof(ObjectGeometry, PointDataSize) == 1304);
static_assert(offsetof(ObjectGeometry, PolygonDataSize) == 1308);
static_assert(sizeof(ObjectGeometry) == 1312);

// A renderer's mesh, read in place. Words are 8 bytes.
struct RenderVertex {
    int32_t PointIndex;
    uint32_t Pad32;
    void* RendererWord;         // not read
    RenderVertex* Next;         // next vertex of the same polygon, word 3
};
static_assert(offsetof(RenderVertex, PointIndex) == 0);
static_assert(offsetof(RenderVertex, Next) == 16);

struct RenderPolygon {
    uint32_t RendererWord;      // not read
    int32_t VertexCount;
    uint16_t Surface;           // 1-based surface number, word 2
    uint16_t Pad16[3];
    RenderVertex* FirstVertex;  // word 3
    RenderPolygon* Next;        // word 4
};
static_assert(offsetof(RenderPolygon, VertexCount) == 4);
static_assert(offsetof(RenderPolygon, Surface) == 8);
static_assert(offsetof(RenderPolygon, FirstVertex) == 16);
static_assert(offsetof(RenderPolygon, Next) == 24);

struct RenderPolygonList {
    void* RendererWords[2];     // not read
    RenderPolygon* First;       // word 3
};
static_assert(offsetof(RenderPolygonList, First) == 16);

struct RenderMesh {
    int32_t PointCount;
    uint32_t Pad32;
    RenderPolygonList* PolygonList;
    double* Coords;             // PointCount points of x, y, z
};
static_assert(offsetof(RenderMesh, PointCount) == 0);
static_assert(offsetof(RenderMesh, PolygonList) == 8);
static_assert(offsetof(RenderMesh, Coords) == 16);
