/*
 * Works out an array's room from its record count alone, so no capacity is stored and callers must
 * append one record at a time.
 */
#include "script/grow.h"
#include <cstring>
#include "mode/host.h"

namespace {

// Room for count records: 4, then doubled.
uint64_t Room(uint64_t count) {
    if (count == 0) return 0;
    uint64_t room = 4;
    while (room < count) room *= 2;
    return room;
}

}  // namespace

bool GrowRecordArray(void** array, int32_t count, size_t size) {
    if (!array || count < 0) return false;
    uint64_t n = static_cast<uint64_t>(count);
    // With 4 records, Room(4) is 4, so record 4 moves the array to Room(5) = 8; with 5 held
    // nothing moves.
    uint64_t held = *array ? Room(n) : 0;
    if (n >= held) {
        uint64_t room = Room(n + 1);
        void* grown = *array ? HostReallocBlock(*array, room * size) : HostAllocBlock(room, size);
        if (!grown) return false;
        *array = grown;
    }
    std::memset(static_cast<char*>(*array) + n * size, 0, size);
    return true;
}
