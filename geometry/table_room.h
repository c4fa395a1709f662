// Spare room behind the point and polygon tables while an object is being
// built (see table_room.cpp).
#pragma once
#include <cstdint>
#include "host/geometry.h"
#include "host/object_record.h"

enum class TableKind { Points, Polygons };

// What the mode remembers of a table: the block, its count, its first and
// last entries and the entries the block holds.
struct TableShape {
    const void* table;
    uint32_t count;
    const void* first;
    const void* last;
};

template <class T>
TableShape ShapeOf(T* const* table, uint32_t count) {
    return {table, count, table && count ? table[0] : nullptr, table && count ? table[count - 1] : nullptr};
}

// The entries the table's block holds: the remembered capacity when the
// table is as the mode left it, else exactly count.
uint32_t TableCapacity(TableKind kind, const ObjectGeometry* geometry, const TableShape& shape);
void RememberTable(TableKind kind, const ObjectGeometry* geometry, const TableShape& shape, uint32_t capacity);
void ForgetTable(const void* table);
// A block with room for at least one entry more than count: the old one
// when its capacity allows, else twice count (cleared past count, capacity
// updated); NULL when it cannot be had (the old block stays). Reports
// nothing.
void* RoomForOneMore(void* table, uint32_t count, uint32_t& capacity);
// How QY_AddPoint and QY_AddPolygon make room for one more entry of the
// object's point or polygon table: the entries its block then holds (0: no
// room, reported).
using TableGrowth = uint32_t (*)(ObjectRecord* object, TableKind kind);
uint32_t GrowGeometrically(ObjectRecord* object, TableKind kind);
// QY_AddPoint and QY_AddPolygon with the table growth given.
PointRecord* AddPointRecord(ObjectRecord* object, double x, double y, double z, TableGrowth grow);
PolygonRecord* AddPolygonRecord(ObjectRecord* object, uint16_t typeWord, int32_t count, const int32_t* indices,
                                uint16_t surface, TableGrowth grow);

// Gives the room back (the block shrunk to count entries) and forgets it.
void* TrimRoom(TableKind kind, const ObjectGeometry* geometry, void* table, const TableShape& shape);
