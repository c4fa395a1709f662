// Spare room behind the point and polygon tables while an object is being
// built: QY_AddPoint and QY_AddPolygon grow them geometrically, and the mode
// remembers how many entries each block really holds. The records and the
// counts the host reads are unchanged; the room is given back when the edit
// ends.
//
// A remembered capacity is trusted only while the table still looks exactly
// as the mode left it: same geometry, same table address, same count, and
// the same first and last entries. Anything else (a table the host made,
// resized or replaced itself) counts as exactly full, which is always safe.
#include "geometry/table_room.h"
#include <cstring>
#include "mode/host.h"

namespace {

struct Room {
    const ObjectGeometry* geometry = nullptr;
    const void* table = nullptr;
    uint32_t count = 0, capacity = 0;
    const void* first = nullptr;
    const void* last = nullptr;
};

// A few objects are built at a time; a forgotten entry only costs a
// reallocation.
constexpr size_t kSlots = 64;
Room gRooms[2][kSlots];

Room& Slot(TableKind kind, const ObjectGeometry* geometry) {
    const auto key = reinterpret_cast<uintptr_t>(geometry);
    return gRooms[kind == TableKind::Points ? 0 : 1][(key >> 4 ^ key >> 12) % kSlots];
}

}  // namespace

uint32_t TableCapacity(TableKind kind, const ObjectGeometry* geometry, const TableShape& shape) {
    const Room& room = Slot(kind, geometry);
    if (shape.count == 0 || !shape.table || room.geometry != geometry || room.table != shape.table ||
        room.count != shape.count || room.first != shape.first || room.last != shape.last)
        return shape.count;
    return room.capacity;
}

void RememberTable(TableKind kind, const ObjectGeometry* geometry, const TableShape& shape, uint32_t capacity) {
    Room& room = Slot(kind, geometry);
    if (shape.count == 0 || !shape.table)
        room = Room{};
    else
        room = Room{geometry, shape.table, shape.count, capacity, shape.first, shape.last};
}

void ForgetTable(const void* table) {
    if (!table) return;
    for (auto& rooms : gRooms)
        for (Room& room : rooms)
            if (room.table == table) room = Room{};
}

void* RoomForOneMore(void* table, uint32_t count, uint32_t& capacity) {
    if (count < capacity) return table;
    // Doubling keeps the copies linear; the room left over is at most the
    // table's own size, a small part of the records it points at.
    const uint64_t wanted = count < 8 ? 16 : uint64_t(count) * 2;
    if (wanted > UINT32_MAX) return nullptr;
    auto* grown = static_cast<unsigned char*>(table ? HostReallocBlock(table, wanted * sizeof(void*))
                                                    : HostAllocBlock(wanted, sizeof(void*)));
    if (!grown) return nullptr;
    std::memset(grown + count * sizeof(void*), 0, (wanted - count) * sizeof(void*));
    capacity = static_cast<uint32_t>(wanted);
    return grown;
}

void* TrimRoom(TableKind kind, const ObjectGeometry* geometry, void* table, const TableShape& shape) {
    if (table && shape.count && TableCapacity(kind, geometry, shape) > shape.count) {
        // Should the host keep the larger block, the table stays as it was.
        if (void* exact = HostReallocBlock(table, uint64_t(shape.count) * sizeof(void*))) table = exact;
    }
    ForgetTable(shape.table);
    return table;
}
